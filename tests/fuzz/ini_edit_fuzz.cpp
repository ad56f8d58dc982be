// Any bytes as an INI file, and one edit of it: a key it has, a key of the
// tables in a section it has or lacks, with a value real HUDs use or one
// the dialect cannot hold. The input's last four bytes choose the edit; the
// rest is the file. An edit made must read back as the new value for its
// key and exactly the old values for every other, and change the bytes of
// one line only (or add the lines of a new key or section); an edit refused
// leaves the text as it was, and an edit of plain names and values is never
// refused.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "config/config_keys.h"
#include "config/hud_config.h"
#include "config/ini_edit.h"
#include "config/ini_reader.h"
#include "fuzz_game.h"

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

struct Names {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
};

const Names& TableNames() {
  static const Names names = [] {
    Names out;
    for (const SettingSpec& setting : SettingKeys()) {
      out.sections.push_back(setting.section);
      out.keys.push_back(setting.key.name);
    }
    HUD_Config layout;
    ForEachSection(layout, [&](const char* section, auto& record) {
      using Record = std::remove_cvref_t<decltype(record)>;
      out.sections.push_back(section);
      ForEachKey<Record>([&](const auto& key) { out.keys.push_back(key.name); });
    });
    return out;
  }();
  return names;
}

// Values as HUDs write them, and some the dialect cannot hold.
const std::string kValues[] = {
    "0",          "1",          "57.5",
    "-30",        "0xFFFF5533", "TopLeft",
    "needle.dds", "0,85",       "\"Dashwright\\\"",
    "",           " 12",        "12 ",
    "a;b",        "x //y",      "//x",
    "3\x1A",      "two\nlines", "[GEAR]",
    "=",
};

bool Plain(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  });
}

Sections ReadBack(const std::string& text) {
  WriteGameFile("edit.ini", text);
  return IniReader("edit.ini").sections;
}

std::string_view Middle(std::string_view text, size_t prefix, size_t suffix) {
  return text.substr(prefix, text.size() - prefix - suffix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t mode = data[size - 4];
  const size_t index = data[size - 3] | static_cast<size_t>(data[size - 2]) << 8;
  const uint8_t valueChoice = data[size - 1];
  const std::string text(reinterpret_cast<const char*>(data), size - 4);
  ResetFuzzProcess();
  const Sections before = ReadBack(text);
  const Names& names = TableNames();

  std::string section, key;
  switch (mode % 4) {
    case 0: {  // a key the file has
      std::vector<std::pair<std::string, std::string>> keys;
      for (const auto& [s, entries] : before)
        for (const auto& entry : entries) keys.emplace_back(s, entry.first);
      if (keys.empty()) return 0;
      std::tie(section, key) = keys[index % keys.size()];
      break;
    }
    case 1: {  // a section the file has, a key of the tables
      if (before.empty()) return 0;
      section = std::next(before.begin(), static_cast<long>(index % before.size()))->first;
      key = names.keys[index % names.keys.size()];
      break;
    }
    case 2:
      section = names.sections[index % names.sections.size()];
      key = names.keys[(index >> 4) % names.keys.size()];
      break;
    default:
      key = names.keys[index % names.keys.size()];
      break;
  }
  std::string value;
  if (valueChoice < std::size(kValues)) {
    value = kValues[valueChoice];
  } else if (!text.empty()) {
    const size_t at = (index * 7) % text.size();
    value = text.substr(at, valueChoice % 24);
  }

  const IniEditResult edit = EditIniValue(text, section, key, value);
  if (!edit.error.empty()) {
    Require(edit.text == text, "a refused edit leaves the text");
    // Names of the file's own may be beyond a line of their own; the
    // tables' names and plain values always fit.
    Require(
        !(Plain(section) && Plain(key) && Plain(value) && section.find('\0') == std::string::npos),
        "an edit of plain names and values is made");
    return 0;
  }

  // Read back: the new value in force, every other key as it was.
  Sections after = ReadBack(edit.text);
  Require(after[section][key] == value, "the edited key reads as its new value");
  const bool existed = before.count(section) && before.at(section).count(key);
  after[section].erase(key);
  if (!before.count(section) && after[section].empty()) after.erase(section);
  Sections expected = before;
  if (existed) expected[section].erase(key);
  Require(after == expected, "every other key keeps its value");

  // The bytes differ on one line: what lies between the common start and
  // the common end holds no line feed, or is only added.
  const std::string_view old = text, now = edit.text;
  size_t prefix = 0;
  while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
         old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
    ++suffix;
  const std::string_view removed = Middle(old, prefix, suffix);
  const std::string_view added = Middle(now, prefix, suffix);
  if (existed) {
    Require(
        removed.find('\n') == std::string_view::npos && added.find('\n') == std::string_view::npos,
        "a key in place changes its own line only");
  } else {
    Require(removed.empty(), "a new key or section only adds");
    Require(std::count(added.begin(), added.end(), '\n') <= 3,
            "a new key adds its line, a new section its header and a blank");
  }

  // The line the edit names holds the key.
  int seenAt = 0;
  std::string seenValue;
  IniReader::ForEachLine(edit.text, [&](const IniLine& line) {
    if (line.number == edit.line && line.kind == IniLine::kEntry && line.name == key) {
      seenAt = line.number;
      seenValue = line.value;
    }
  });
  Require(seenAt == edit.line && seenValue == value, "the edit names the key's line");
  return 0;
}
