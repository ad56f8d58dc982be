#include "check_ini.h"

#include <cmath>
#include <cstdint>

#include "config/anchor.h"
#include "config/ini_numbers.h"
#include "config/ini_reader.h"
#include "hud_package.h"
#include "spelling.h"
#include "value_effects.h"

namespace {

const KeyRule* FindRule(const std::vector<KeyRule>& rules, std::string_view key) {
  for (const KeyRule& rule : rules)
    if (rule.name == key) return &rule;
  return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> KeyNames(const std::vector<KeyRule>& rules) {
  std::vector<std::string> names;
  for (const KeyRule& rule : rules) names.push_back(rule.name);
  return names;
}

std::vector<std::string> SectionNames(const FileSchema& schema) {
  std::vector<std::string> names;
  for (const auto& [name, rules] : schema) names.push_back(name);
  return names;
}

// Hints for a key the section does not know: a slip of the case, the section
// the key belongs in, then a slip of a few letters.
std::string UnknownKeyMessage(const FileSchema& schema, const std::string& section,
                              const std::string& key) {
  std::string message = "unknown key " + Quoted(key) + " in [" + section + "]";
  std::string closest = ClosestName(key, KeyNames(schema.at(section)));
  std::string didYouMean = message + "; did you mean " + Quoted(closest) + "?";
  if (!closest.empty() && EditDistance(closest, key) == 0) return didYouMean;
  for (const auto& [other, rules] : schema)
    if (other != section && FindRule(rules, key))
      return message + "; it belongs in [" + other + "]";
  return closest.empty() ? message : didYouMean;
}

std::string UnknownSectionMessage(const IniFile& file, const std::string& section) {
  std::string message = "unknown section [" + section + "]";
  std::string closest = ClosestName(section, SectionNames(*file.schema));
  std::string other = ClosestName(section, SectionNames(*file.otherSchema));
  if (!closest.empty() && EditDistance(closest, section) == 0)
    return message + "; did you mean [" + closest + "]?";
  if (!other.empty() && EditDistance(other, section) == 0)
    return message + "; [" + other + "] belongs in the " + file.otherKind;
  if (!closest.empty()) return message + "; did you mean [" + closest + "]?";
  if (!other.empty())
    return message + "; did you mean [" + other + "]? It belongs in the " + file.otherKind;
  return message;
}

int IntegerDefault(KeyEncoding encoding) {
  return encoding == KeyEncoding::kSwitchDefaultOn ? 1 : 0;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A colour typed as its hexadecimal digits alone, or after a '#': it reads
// as a decimal number, or as none.
std::string HexColourHint(const std::string& value) {
  std::string digits = !value.empty() && value.front() == '#' ? value.substr(1) : value;
  if (digits.size() < 6 || IniReader::StartsWith(digits, "0x", false)) return "";
  for (char c : digits)
    if (!IsHexDigit(c)) return "";
  return "; write 0x" + digits + " for a hexadecimal colour";
}

// The value as the plug-in holds it after reading, and what the player sees
// of it.
std::string Outcome(const std::string& section, const KeyRule& rule, int64_t value) {
  auto low = static_cast<uint32_t>(static_cast<uint64_t>(value));
  if (rule.encoding == KeyEncoding::kColour) return ColourText(low) + ColourEffect(low);
  if (rule.encoding == KeyEncoding::kInteger) value = static_cast<int32_t>(low);
  return std::to_string(value) + ValueEffect(section, rule.name, static_cast<double>(value));
}

std::string Outcome(const std::string& section, const KeyRule& rule, float value) {
  return FloatText(value) + ValueEffect(section, rule.name, value);
}

std::string IgnoredRest(const std::string& rest) {
  return "; " + Quoted(rest) + " is ignored" +
         (rest.front() == ',' ? " (the decimal separator is a period)" : "");
}

void CheckInteger(const IniFile& file, const std::string& section, const IniLine& line,
                  const KeyRule& rule, Report& report) {
  const std::string& value = line.value;
  IniInteger number = IniReader::ConvertInteger(value);
  std::string hint = rule.encoding == KeyEncoding::kColour ? HexColourHint(value) : std::string();
  std::string fallback = "; " + rule.name + " keeps its default " +
                         Outcome(section, rule, int64_t{IntegerDefault(rule.encoding)}) + hint;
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
    report.Error(file.displayName, line.number,
                 rule.name + " becomes " + Outcome(section, rule, number.value) +
                     IgnoredRest(value.substr(number.end)) + hint);
  else if (!hint.empty())
    report.Warning(file.displayName, line.number,
                   Quoted(value) + " is a decimal number, " + rule.name + " becomes " +
                       Outcome(section, rule, number.value) + hint);
  bool wide = rule.encoding == KeyEncoding::kColour || rule.encoding == KeyEncoding::kInteger;
  if (wide && (number.value < INT32_MIN || number.value > int64_t{UINT32_MAX}))
    report.Warning(file.displayName, line.number,
                   Quoted(value) + " does not fit into 32 bits; only its low 32 bits are used");
  if (rule.encoding == KeyEncoding::kSwitchExactlyOne && number.value != 0 && number.value != 1)
    report.Warning(
        file.displayName, line.number,
        "only exactly 1 turns " + rule.name + " on; " + Quoted(value) + " leaves it off");
}

void CheckFloat(const IniFile& file, const std::string& section, const IniLine& line,
                const KeyRule& rule, Report& report) {
  const std::string& value = line.value;
  IniFloat number = ParseIniFloat(value);
  if (!number.converted) {
    report.Error(file.displayName, line.number,
                 (value.empty() ? "no value" : Quoted(value) + " is not a number") + "; " +
                     rule.name + " becomes " + Outcome(section, rule, 0.0f));
    return;
  }
  const auto read = static_cast<float>(number.value);
  if (number.end < value.size())
    report.Error(file.displayName, line.number,
                 rule.name + " becomes " + Outcome(section, rule, read) +
                     IgnoredRest(value.substr(number.end)));
  if (!std::isfinite(read))
    report.Warning(file.displayName, line.number, Quoted(value) + " is not a finite number");
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Read as IniReader::ReadString reads it: an empty value keeps the anchor
// the element already has, anything unknown hangs it from the default.
void CheckAnchor(const IniFile& file, const IniLine& line, const KeyRule& rule, Report& report) {
  std::string text = line.value;
  if (!text.empty() && IsQuote(text.front())) text.erase(0, 1);
  if (!text.empty() && IsQuote(text.back())) text.pop_back();
  Anchor anchor;
  if (text.empty() || ParseAnchor(text, &anchor)) return;
  std::vector<std::string> names(AnchorNames().begin(), AnchorNames().end());
  std::string closest = ClosestName(text, names);
  report.Error(file.displayName, line.number,
               "unknown " + rule.name + " " + Quoted(text) +
                   (closest.empty() ? ";" : "; did you mean " + Quoted(closest) + "?") + " " +
                   AnchorName(Anchor::BottomRight) + " is used; the anchors are " +
                   JoinedAnd(names));
}

void CheckValue(const IniFile& file, const std::string& section, const IniLine& line,
                const KeyRule& rule, Report& report) {
  switch (rule.encoding) {
    case KeyEncoding::kSwitch:
    case KeyEncoding::kSwitchDefaultOn:
    case KeyEncoding::kSwitchExactlyOne:
    case KeyEncoding::kBlendMode:
    case KeyEncoding::kColour:
    case KeyEncoding::kInteger:
      CheckInteger(file, section, line, rule, report);
      break;
    case KeyEncoding::kFloat:
      CheckFloat(file, section, line, rule, report);
      break;
    case KeyEncoding::kAnchor:
      CheckAnchor(file, line, rule, report);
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
  // Read by the packages' README, not by the plug-in.
  for (const char* key : HudInfoKeys())
    schema[kHudInfoSection].push_back({key, KeyEncoding::kText});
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
      CheckValue(file, section, line, *rule, report);
    else
      report.Error(file.displayName, line.number, UnknownKeyMessage(schema, section, line.name));
  });
  return index;
}
