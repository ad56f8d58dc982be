#include "config/ini_reader.h"

#include <new>

#include "config/game_files.h"
#include "config/number_text.h"

namespace {

// Names with a colon are absolute; the empty name is the executable's own
// INI file; everything else lies in the game's folder, not the current one.
std::string ResolvePath(const std::string& name) {
  if (name.find(':') != std::string::npos) return name;
  if (name.empty()) {
    std::string exe = ExecutablePath();
    return exe.substr(0, exe.find_last_of('.')) + ".ini";
  }
  return ExecutableFolder() + name;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

IniReader::IniReader(const char* name) {
  try {
    path = ResolvePath(name ? name : "");
    std::string text;
    if (ReadWholeFile(path, text)) Parse(text);
  } catch (const std::bad_alloc&) {
    sections.clear();
  }
}

void IniReader::Parse(std::string_view text) {
  std::map<std::string, std::string>* current = nullptr;
  ForEachLine(text, [&](const IniLine& line) {
    if (line.kind == IniLine::kHeader) {
      current = &sections[line.name];
      return;
    }
    std::map<std::string, std::string>& target = current ? *current : sections[std::string()];
    target.emplace(line.name, line.value);
  });
}

const std::string* IniReader::Find(const char* section, const char* key) const {
  auto s = sections.find(section);
  if (s == sections.end()) return nullptr;
  auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

std::string IniReader::GetValue(const char* section, const char* key,
                                const std::string& defaultText) const {
  const std::string* value = Find(section, key);
  return value ? *value : defaultText;
}

IniInteger IniReader::ConvertInteger(std::string_view text) {
  return ParseIniInteger(text, StartsWith(text, "0x", false) ? 16 : 10);
}

int64_t IniReader::ReadInteger(const char* section, const char* key, int32_t defaultValue) const {
  try {
    IniInteger number = ConvertInteger(GetValue(section, key, std::to_string(defaultValue)));
    if (!number.converted || number.overflow) return defaultValue;
    return number.value;
  } catch (const std::bad_alloc&) {
    return defaultValue;
  }
}

float IniReader::ReadFloat(const char* section, const char* key, float defaultValue) const {
  try {
    // A missing key yields the default as "%f" would print it.
    const std::string defaultText = number_text::Fixed(defaultValue, 6);
    return static_cast<float>(ParseIniFloat(GetValue(section, key, defaultText)).value);
  } catch (const std::bad_alloc&) {
    return defaultValue;
  }
}

std::string IniReader::ReadString(const char* section, const char* key,
                                  const char* defaultValue) const {
  const char* fallback = defaultValue ? defaultValue : "";
  try {
    const std::string* stored = Find(section, key);
    if (!stored) return fallback;
    std::string value = *stored;
    if (!value.empty() && IsQuote(value.front())) value.erase(0, 1);
    if (!value.empty() && IsQuote(value.back())) value.pop_back();
    return value;
  } catch (const std::bad_alloc&) {
    return fallback;
  }
}
