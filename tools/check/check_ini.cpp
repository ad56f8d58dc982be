#include "check_ini.h"

#include <cmath>
#include <cstdint>

#include "config/ini_numbers.h"
#include "config/ini_reader.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && IniReader::StartsWith(a, b, false);
}

const KeyRule* FindRule(const std::vector<KeyRule>& rules, std::string_view key) {
  for (const KeyRule& rule : rules)
    if (rule.name == key) return &rule;
  return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Hints for a key the section does not know.
std::string UnknownKeyMessage(const FileSchema& schema, const std::string& section,
                              const std::string& key) {
  std::string message = "unknown key " + Quoted(key) + " in [" + section + "]";
  for (const KeyRule& rule : schema.at(section))
    if (SameIgnoringCase(rule.name, key))
      return message + "; did you mean " + Quoted(rule.name) + "?";
  for (const auto& [other, rules] : schema)
    if (other != section && FindRule(rules, key))
      return message + "; it belongs in [" + other + "]";
  return message;
}

std::string UnknownSectionMessage(const IniFile& file, const std::string& section) {
  std::string message = "unknown section [" + section + "]";
  for (const auto& [known, rules] : *file.schema)
    if (SameIgnoringCase(known, section)) return message + "; did you mean [" + known + "]?";
  for (const auto& [known, rules] : *file.otherSchema)
    if (SameIgnoringCase(known, section))
      return message + "; [" + known + "] belongs in the " + file.otherKind;
  return message;
}

int IntegerDefault(KeyEncoding encoding) {
  return encoding == KeyEncoding::kSwitchDefaultOn ? 1 : 0;
}

void CheckInteger(const IniFile& file, const IniLine& line, const KeyRule& rule, Report& report) {
  const std::string& value = line.value;
  IniInteger number = IniReader::ConvertInteger(value);
  std::string fallback =
      "; " + rule.name + " keeps its default " + std::to_string(IntegerDefault(rule.encoding));
  if (!number.converted) {
    report.Error(file.displayName, line.number,
                 (value.empty() ? "no value" : Quoted(value) + " is not a number") + fallback);
    return;
  }
  if (number.overflow) {
    report.Error(file.displayName, line.number,
                 Quoted(value) + " does not fit into 64 bits" + fallback);
    return;
  }
  if (number.end < value.size())
    report.Warning(file.displayName, line.number,
                   "text after the number is ignored: " + Quoted(value.substr(number.end)));
  bool wide = rule.encoding == KeyEncoding::kColour || rule.encoding == KeyEncoding::kInteger;
  if (wide && (number.value < INT32_MIN || number.value > int64_t{UINT32_MAX}))
    report.Warning(file.displayName, line.number,
                   Quoted(value) + " does not fit into 32 bits; only its low 32 bits are used");
  if (rule.encoding == KeyEncoding::kSwitchExactlyOne && number.value != 0 && number.value != 1)
    report.Warning(
        file.displayName, line.number,
        "only exactly 1 turns " + rule.name + " on; " + Quoted(value) + " leaves it off");
}

void CheckFloat(const IniFile& file, const IniLine& line, const KeyRule& rule, Report& report) {
  const std::string& value = line.value;
  IniFloat number = ParseIniFloat(value);
  if (!number.converted) {
    report.Error(file.displayName, line.number,
                 (value.empty() ? "no value" : Quoted(value) + " is not a number") + "; " +
                     rule.name + " becomes 0");
    return;
  }
  if (number.end < value.size()) {
    std::string rest = value.substr(number.end);
    report.Warning(file.displayName, line.number,
                   "text after the number is ignored: " + Quoted(rest) +
                       (rest.front() == ',' ? " (the decimal separator is a period)" : ""));
  }
  if (!std::isfinite(static_cast<float>(number.value)))
    report.Warning(file.displayName, line.number, Quoted(value) + " is not a finite number");
}

void CheckValue(const IniFile& file, const IniLine& line, const KeyRule& rule, Report& report) {
  switch (rule.encoding) {
    case KeyEncoding::kSwitch:
    case KeyEncoding::kSwitchDefaultOn:
    case KeyEncoding::kSwitchExactlyOne:
    case KeyEncoding::kBlendMode:
    case KeyEncoding::kColour:
    case KeyEncoding::kInteger:
      CheckInteger(file, line, rule, report);
      break;
    case KeyEncoding::kFloat:
      CheckFloat(file, line, rule, report);
      break;
    case KeyEncoding::kTexture:
    case KeyEncoding::kText:
      break;
  }
}

template <class Record>
std::vector<KeyRule> RulesOf() {
  std::vector<KeyRule> rules;
  ForEachKey<Record>([&](const auto& entry) { rules.push_back({entry.name, entry.encoding}); });
  return rules;
}

}  // namespace

FileSchema SettingsSchema() {
  FileSchema schema;
  for (const SettingSpec& setting : SettingKeys())
    schema[setting.section].push_back({setting.key.name, setting.key.encoding});
  return schema;
}

FileSchema HudSchema() {
  FileSchema schema;
  HUD_Config layout;
  ForEachSection(layout, [&](const char* section, auto& record) {
    schema[section] = RulesOf<std::remove_cvref_t<decltype(record)>>();
  });
  return schema;
}

int LineIndex::Header(const std::string& section) const {
  auto it = headers.find(section);
  return it == headers.end() ? 0 : it->second;
}

int LineIndex::Key(const std::string& section, const std::string& key) const {
  auto s = keys.find(section);
  if (s == keys.end()) return 0;
  auto k = s->second.find(key);
  return k == s->second.end() ? 0 : k->second;
}

LineIndex CheckIniFile(const IniFile& file, Report& report) {
  LineIndex index;
  const FileSchema& schema = *file.schema;
  bool seenHeader = false;
  std::string section;
  IniReader::ForEachLine(file.text, [&](const IniLine& line) {
    if (line.kind == IniLine::kHeader) {
      seenHeader = true;
      section = line.name;
      if (index.headers.emplace(section, line.number).second && !schema.count(section))
        report.Error(file.displayName, line.number, UnknownSectionMessage(file, section));
      return;
    }
    if (!line.hasEquals) {
      report.Error(file.displayName, line.number,
                   std::string("line is neither a [SECTION] header nor key=value") +
                       (line.name.front() == '[' ? "; is a ']' missing?" : ""));
    }
    auto [first, isFirst] = index.keys[section].emplace(line.name, line.number);
    if (!seenHeader) {
      if (line.hasEquals && isFirst)
        report.Error(file.displayName, line.number,
                     Quoted(line.name) + " stands before any [SECTION] header and has no effect");
      return;
    }
    auto known = schema.find(section);
    if (known == schema.end()) return;
    if (!isFirst) {
      report.Warning(file.displayName, line.number,
                     Quoted(line.name) + " is repeated in [" + section +
                         "]; the first one, on line " + std::to_string(first->second) +
                         ", is used");
      return;
    }
    if (!line.hasEquals) return;
    if (const KeyRule* rule = FindRule(known->second, line.name))
      CheckValue(file, line, *rule, report);
    else
      report.Error(file.displayName, line.number, UnknownKeyMessage(schema, section, line.name));
  });
  return index;
}
