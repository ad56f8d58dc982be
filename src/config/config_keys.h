// The keys of every configuration record: name, encoding, default and the
// field each one fills. Reading the records and checking a HUD author's
// files both work from these tables, so they can never disagree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "config/anchor.h"
#include "config/hud_config.h"
#include "config/ini_reader.h"

enum class KeyEncoding {
  kSwitch,            // integer, on when not 0
  kSwitchDefaultOn,   // integer defaulting to 1, on when not 0
  kSwitchExactlyOne,  // integer, on only when exactly 1
  kBlendMode,         // a switch choosing the alternative blend
  kColour,            // integer, low 32 bits as 0xAARRGGBB
  kInteger,           // integer, low 32 bits
  kFloat,
  kTexture,  // text, prefixed with the HUD folder unless empty
  kText,
  kAnchor,  // one of AnchorNames(); anything else is BottomRight
};

template <class Record>
struct VectorPart {
  D3DXVECTOR2 Record::*vector;
  float D3DXVECTOR2::*part;
};

// Where a key's value goes; nothing for settings used only while loading.
template <class Record>
using KeyField =
    std::variant<std::monostate, bool Record::*, int32_t Record::*, D3DCOLOR Record::*,
                 float Record::*, std::string Record::*, VectorPart<Record>, Anchor Record::*>;

template <class Record>
struct KeySpec {
  const char* name;
  KeyEncoding encoding;
  KeyField<Record> field;
  float defaultValue = 0.0f;  // float keys
};

// The keys a record reads itself, in reading order, after those of the
// record it extends.
template <class Record>
std::span<const KeySpec<Record>> OwnKeys();
template <>
std::span<const KeySpec<HUD_ElementConfig>> OwnKeys<HUD_ElementConfig>();
template <>
std::span<const KeySpec<HUD_StaticConfig>> OwnKeys<HUD_StaticConfig>();
template <>
std::span<const KeySpec<HUD_UnitsConfig>> OwnKeys<HUD_UnitsConfig>();
template <>
std::span<const KeySpec<HUD_ShiftIconConfig>> OwnKeys<HUD_ShiftIconConfig>();
template <>
std::span<const KeySpec<HUD_DigitConfig>> OwnKeys<HUD_DigitConfig>();
template <>
std::span<const KeySpec<HUD_DigitalConfig>> OwnKeys<HUD_DigitalConfig>();
template <>
std::span<const KeySpec<HUD_LiniarConfig>> OwnKeys<HUD_LiniarConfig>();
template <>
std::span<const KeySpec<HUD_GaugeConfig>> OwnKeys<HUD_GaugeConfig>();

template <class Record>
struct ExtendedRecord {
  using type = HUD_ElementConfig;
};
template <>
struct ExtendedRecord<HUD_DigitalConfig> {
  using type = HUD_DigitConfig;
};

// Every key of a record, those of the records it extends first.
template <class Record, class Visit>
void ForEachKey(Visit&& visit) {
  if constexpr (!std::is_same_v<Record, HUD_ElementConfig>)
    ForEachKey<typename ExtendedRecord<Record>::type>(visit);
  for (const KeySpec<Record>& entry : OwnKeys<Record>()) visit(entry);
}

// The settings file.
inline constexpr char kSettingsFile[] = "scripts\\Dashwright.ini";
inline constexpr char kGeneralSection[] = "GENERAL";
inline constexpr char kHudPathKey[] = "HUDpath";
inline constexpr char kIniNameKey[] = "IniName";

struct SettingSpec {
  const char* section;
  KeySpec<HUD_Config> key;
};
std::span<const SettingSpec> SettingKeys();

// Reads one key into its field of `record` by the key's encoding.
template <class Record>
void ReadKey(const KeySpec<Record>& entry, Record& record, const IniReader& reader,
             const char* section) {
  const char* key = entry.name;
  if (auto* field = std::get_if<bool Record::*>(&entry.field)) {
    if (entry.encoding == KeyEncoding::kSwitchDefaultOn)
      record.*(*field) = reader.ReadInteger(section, key, 1) != 0;
    else if (entry.encoding == KeyEncoding::kSwitchExactlyOne)
      record.*(*field) = reader.ReadInteger(section, key, 0) == 1;
    else
      record.*(*field) = reader.ReadInteger(section, key, 0) != 0;
  } else if (auto* field = std::get_if<int32_t Record::*>(&entry.field)) {
    record.*(*field) = static_cast<int32_t>(reader.ReadInteger(section, key, 0));
  } else if (auto* field = std::get_if<D3DCOLOR Record::*>(&entry.field)) {
    record.*(*field) = static_cast<D3DCOLOR>(reader.ReadInteger(section, key, 0));
  } else if (auto* field = std::get_if<float Record::*>(&entry.field)) {
    record.*(*field) = reader.ReadFloat(section, key, entry.defaultValue);
  } else if (auto* field = std::get_if<std::string Record::*>(&entry.field)) {
    record.*(*field) = entry.encoding == KeyEncoding::kTexture
                           ? HUD_ElementConfig::ReadTexturePath(reader, section, key)
                           : reader.ReadString(section, key, "");
  } else if (auto* part = std::get_if<VectorPart<Record>>(&entry.field)) {
    record.*(part->vector).*(part->part) = reader.ReadFloat(section, key, entry.defaultValue);
  } else if (auto* field = std::get_if<Anchor Record::*>(&entry.field)) {
    // Missing or empty, the key leaves the anchor the record already has:
    // for a section of the HUD that is the settings' anchor.
    const std::string text = reader.ReadString(section, key, "");
    if (text.empty()) return;
    Anchor anchor = Anchor::BottomRight;
    ParseAnchor(text, &anchor);
    record.*(*field) = anchor;
  }
}
