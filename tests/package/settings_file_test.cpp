// The settings file players get: every setting written out, each with its
// default unless the package chooses otherwise, each under a note.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "config/anchor.h"
#include "config/config_keys.h"
#include "config/ini_reader.h"
#include "standin/control.h"
#include "support/temp_folder.h"

namespace {

const std::string kPackagedSettings = std::string(DW_PACKAGE_FILES) + "/Dashwright.ini";
constexpr char kExe[] = "C:\\Games\\Racer\\Racer.exe";
constexpr int kF9 = 0x78;  // Windows virtual-key code

// The settings the package sets away from the reader's defaults: a reload
// key, per-car HUDs on so that a renamed example car folder works, and the
// default HUD the archive carries.
const std::map<std::string, std::string> kChosen = {
    {"HotReloadKey", std::to_string(kF9)},
    {"CustomCarHUDs", "1"},
    {kHudPathKey, "Dashwright\\"},
    {kIniNameKey, "hud.ini"},
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PackagedSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    text = ReadWhole(kPackagedSettings);
    ASSERT_FALSE(text.empty()) << kPackagedSettings;
    game.Write("scripts/Dashwright.ini", text);
    standin::SetGameFolder(game.path(), kExe);
  }

  TempFolder game;
  std::string text;
};

// Each setting's value as the plug-in reads it, written as text so that
// integers, floats and names compare alike.
std::string ValueAsRead(const IniReader& reader, const SettingSpec& setting) {
  const KeySpec<HUD_Config>& key = setting.key;
  if (key.encoding == KeyEncoding::kFloat)
    return std::to_string(reader.ReadFloat(setting.section, key.name, -12345.0f));
  if (key.encoding == KeyEncoding::kText || key.encoding == KeyEncoding::kAnchor)
    return reader.ReadString(setting.section, key.name, "");
  return std::to_string(reader.ReadInteger(setting.section, key.name, -12345));
}

std::string DefaultValue(const SettingSpec& setting) {
  const KeySpec<HUD_Config>& key = setting.key;
  if (key.encoding == KeyEncoding::kFloat) return std::to_string(key.defaultValue);
  if (key.encoding == KeyEncoding::kText) return "";
  if (key.encoding == KeyEncoding::kAnchor) return AnchorName(Anchor::BottomRight);
  return "0";
}

TEST_F(PackagedSettingsTest, HoldsEverySettingWithItsDefaultOrChosenValue) {
  IniReader reader(kSettingsFile);
  std::set<std::string> chosenSeen;
  for (const SettingSpec& setting : SettingKeys()) {
    const char* name = setting.key.name;
    auto section = reader.sections.find(setting.section);
    ASSERT_NE(section, reader.sections.end()) << setting.section;
    EXPECT_TRUE(section->second.count(name)) << name << " is not written out";
    auto chosen = kChosen.find(name);
    std::string expected = chosen != kChosen.end() ? chosen->second : DefaultValue(setting);
    if (chosen != kChosen.end()) chosenSeen.insert(name);
    EXPECT_EQ(ValueAsRead(reader, setting), expected) << name;
  }
  EXPECT_EQ(chosenSeen.size(), kChosen.size()) << "a chosen value names no setting";
}

TEST_F(PackagedSettingsTest, HoldsNothingElse) {
  std::set<std::pair<std::string, std::string>> known;
  for (const SettingSpec& setting : SettingKeys())
    known.insert({setting.section, setting.key.name});
  IniReader reader(kSettingsFile);
  for (const auto& [section, keys] : reader.sections) {
    for (const auto& entry : keys)
      EXPECT_TRUE(known.count({section, entry.first})) << "[" << section << "] " << entry.first;
  }
}

// A one-line note right above every setting; the reload key's names the key.
TEST_F(PackagedSettingsTest, EverySettingHasANoteAbove) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int entries = 0;
  IniReader::ForEachLine(text, [&](const IniLine& line) {
    if (line.kind != IniLine::kEntry) return;
    ++entries;
    ASSERT_GE(line.number, 2) << line.name;
    const std::string& note = lines[line.number - 2];
    EXPECT_TRUE(note.size() > 2 && note[0] == ';') << line.name << " has no note above";
    if (line.name == "HotReloadKey") EXPECT_NE(note.find("F9"), std::string::npos) << note;
  });
  EXPECT_EQ(entries, static_cast<int>(SettingKeys().size()));
}

}  // namespace
