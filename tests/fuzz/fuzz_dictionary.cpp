// Writes the fuzz targets' libFuzzer dictionary from the key tables the
// plug-in reads with: every section header, every key followed by its '='
// and every anchor name. The build makes it afresh whenever the tables
// change, so it names exactly the keys there are.
#include <cstdio>
#include <set>
#include <string>
#include <type_traits>

#include "config/anchor.h"
#include "config/config_keys.h"
#include "config/hud_config.h"

namespace {

// In the dictionary's quoting: backslashes and quotes escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.dict\n", argv[0]);
    return 2;
  }
  std::set<std::string> entries;
  for (const SettingSpec& setting : SettingKeys()) {
    entries.insert(std::string("[") + setting.section + "]");
    entries.insert(std::string(setting.key.name) + "=");
  }
  HUD_Config layout;
  ForEachSection(layout, [&](const char* section, auto& record) {
    using Record = std::remove_cvref_t<decltype(record)>;
    entries.insert(std::string("[") + section + "]");
    ForEachKey<Record>([&](const auto& key) { entries.insert(std::string(key.name) + "="); });
  });
  for (const char* anchor : AnchorNames()) entries.insert(anchor);

  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# Made by dw-fuzz-dictionary from the key tables; not to be edited.\n");
  for (const std::string& entry : entries) std::fprintf(out, "%s\n", Quoted(entry).c_str());
  return std::fclose(out) == 0 ? 0 : 1;
}
