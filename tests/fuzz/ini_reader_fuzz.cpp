// Any bytes as an INI file. The reader must not crash, must store only what
// its line rules let through, and must convert numbers exactly as the C
// library does in the "C" locale.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/ini_numbers.h"
#include "config/ini_reader.h"
#include "fuzz_game.h"

namespace {

void CheckStoredText(const std::string& text) {
  Require(text.find('\n') == std::string::npos, "no line feed is stored");
  Require(text.find(';') == std::string::npos, "semicolon comments are removed");
  if (text.empty()) return;
  Require(!IsIniSpace(text.front()) && !IsIniSpace(text.back()), "stored text is trimmed");
}

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckLookups(const IniReader& reader, const std::string& section, const std::string& key,
                  const std::string& value) {
  const char* s = section.c_str();
  const char* k = key.c_str();
  Require(reader.GetValue(s, k, "<none>") == value, "a stored key is found");

  char* end = nullptr;
  errno = 0;
  int base = value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') ? 16 : 10;
  long long converted = std::strtoll(value.c_str(), &end, base);
  int64_t expected = end == value.c_str() || errno == ERANGE ? 7 : converted;
  Require(reader.ReadInteger(s, k, 7) == expected, "ReadInteger agrees with strtoll");

  float expectedFloat = static_cast<float>(std::strtod(value.c_str(), nullptr));
  Require(SameFloat(reader.ReadFloat(s, k, 5.5f), expectedFloat), "ReadFloat agrees with atof");

  auto isQuote = [](char c) { return c == '"' || c == '\''; };
  std::string unquoted = value.substr(!value.empty() && isQuote(value.front()) ? 1 : 0);
  if (!unquoted.empty() && isQuote(unquoted.back())) unquoted.pop_back();
  Require(reader.ReadString(s, k, "default") == unquoted,
          "ReadString removes at most one quote at each end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetFuzzProcess();
  WriteGameFile("fuzz.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  IniReader reader("fuzz.ini");
  for (const auto& [section, keys] : reader.sections) {
    CheckStoredText(section);
    for (const auto& [key, value] : keys) {
      CheckStoredText(key);
      CheckStoredText(value);
      // Lookups take C strings, which cannot name text holding a NUL.
      if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos ||
          value.find('\0') != std::string::npos)
        continue;
      CheckLookups(reader, section, key, value);
    }
  }
  return 0;
}
