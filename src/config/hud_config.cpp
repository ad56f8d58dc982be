#include "config/hud_config.h"

#include "config/config_keys.h"

HUD_Config hudConfig;
std::string hudFolder;

namespace {

template <class Record>
void ReadOwnKeys(Record& record, const IniReader& reader, const char* section) {
  for (const KeySpec<Record>& entry : OwnKeys<Record>()) ReadKey(entry, record, reader, section);
}

}  // namespace

std::string GetHudFolder() { return hudFolder; }

std::string HUD_ElementConfig::ReadTexturePath(const IniReader& reader, const char* section,
                                               const char* key) {
  std::string value = reader.ReadString(section, key, "");
  return value.empty() ? value : GetHudFolder() + value;
}

void HUD_ElementConfig::Read(const IniReader& reader, const char* section) {
  std::span<const KeySpec<HUD_ElementConfig>> keys = OwnKeys<HUD_ElementConfig>();
  ReadKey(keys.front(), *this, reader, section);
  if (!Enabled) return;
  for (const KeySpec<HUD_ElementConfig>& entry : keys.subspan(1))
    ReadKey(entry, *this, reader, section);
}

// A disabled background or shift icon still reads its keys; the builder
// ignores them all the same.
void HUD_StaticConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  ReadOwnKeys(*this, reader, section);
}

void HUD_ShiftIconConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  ReadOwnKeys(*this, reader, section);
}

void HUD_UnitsConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  if (Enabled) ReadOwnKeys(*this, reader, section);
}

void HUD_DigitConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  if (Enabled) ReadOwnKeys(*this, reader, section);
}

void HUD_DigitalConfig::Read(const IniReader& reader, const char* section) {
  HUD_DigitConfig::Read(reader, section);
  if (Enabled) ReadOwnKeys(*this, reader, section);
}

void HUD_LiniarConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  if (Enabled) ReadOwnKeys(*this, reader, section);
}

void HUD_GaugeConfig::Read(const IniReader& reader, const char* section) {
  HUD_ElementConfig::Read(reader, section);
  if (Enabled) ReadOwnKeys(*this, reader, section);
}

void HUD_Config::Read(const IniReader& reader) {
  ForEachSection(*this, [&](const char* section, auto& record) {
    record.Anchor = Anchor;
    record.Read(reader, section);
  });
}
