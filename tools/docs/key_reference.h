// The guide's reference of every section and key, generated as Markdown
// from the key tables that the plug-in reads with and the checker checks
// with, so that it cannot drift from what the plug-in does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "config/config_keys.h"
#include "config/hud_config.h"
#include "key_descriptions.h"

// The name under which the words for each record's keys are filed.
template <class Record>
inline constexpr const char* kRecordName = nullptr;
template <>
inline constexpr const char* kRecordName<HUD_Config> = "settings";
template <>
inline constexpr const char* kRecordName<HUD_ElementConfig> = "element";
template <>
inline constexpr const char* kRecordName<HUD_StaticConfig> = "static";
template <>
inline constexpr const char* kRecordName<HUD_GaugeConfig> = "gauge";
template <>
inline constexpr const char* kRecordName<HUD_LiniarConfig> = "bar";
template <>
inline constexpr const char* kRecordName<HUD_DigitConfig> = "digit";
template <>
inline constexpr const char* kRecordName<HUD_DigitalConfig> = "digital";
template <>
inline constexpr const char* kRecordName<HUD_UnitsConfig> = "units";
template <>
inline constexpr const char* kRecordName<HUD_ShiftIconConfig> = "shift icon";

// How the reference names a key's type.
const char* TypeName(KeyEncoding encoding);

// The words for `key` of the record filed as `record`; empty when there are none.
const char* KeyWords(const char* record, const char* key);

// The reference: settings, keys of every section, then one table per kind
// of section naming the sections of that kind.
std::string KeyReference();

// Every key without a description, every description of a key or record
// that does not exist, and every kind of section without a title: one line
// each, empty when the words and the tables agree.
std::vector<std::string> DescriptionProblems(std::span<const KeyDescription> keys,
                                             std::span<const RecordDescription> records);
std::vector<std::string> DescriptionProblems();
