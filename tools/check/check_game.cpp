/*
 * Checks a game folder in the order its configuration is loaded, collecting findings in one Report
 * that is returned sorted. The settings file comes first, because it decides which HUD description
 * file is read; the description is then read into the same HUD_Config. LineIndex objects made from
 * the text of both files supply the line numbers, while IniReader supplies the values. A missing
 * file, or a car for which no HUD is shown, ends the check early with what was found so far.
 */
#include "check_game.h"

#include <algorithm>

#include "check_hud.h"
#include "check_ini.h"
#include "check_screen.h"
#include "config/config_keys.h"
#include "config/game_files.h"
#include "config/hud_config.h"
#include "config/ini_reader.h"
#include "config/load_config.h"

namespace {

constexpr char kSettingsKind[] = "settings file";
constexpr char kHudKind[] = "HUD description file";

int FirstLine(const LineIndex& index, const char* section,
              std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (int line = index.Key(section, key)) return line;
  return std::max(index.Header(section), 1);
}

// An empty path is left alone, and a forward slash is accepted as well as a backslash. A path
// 'HUD\Mine' followed by 'a.ini' would become 'HUD\Minea.ini'.
void CheckHudPath(const IniReader& settings, const LineIndex& index, const std::string& file,
                  Report& report) {
  std::string path = settings.ReadString(kGeneralSection, kHudPathKey, "");
  if (path.empty() || path.back() == '\\' || path.back() == '/') return;
  report.Warning(file, FirstLine(index, kGeneralSection, {kHudPathKey}),
                 std::string(kHudPathKey) + " '" + path +
                     "' does not end with a backslash; the folder and file names run together");
}

bool AnySectionEnabled(const HUD_Config& config) {
  bool any = false;
  ForEachSection(config, [&](const char*, const auto& record) { any = any || record.Enabled; });
  return any;
}

// The settings file is the player's: a section that hangs from its Anchor
// lands elsewhere for anyone the HUD is shared with, or as a car's own HUD.
void CheckOwnAnchors(const HUD_Config& config, const IniReader& settings,
                     const LineIndex& settingsIndex, const LineIndex& hudIndex,
                     const std::string& hudFile, Report& report) {
  // Without an Anchor in the settings file there is nothing of the player's for a section to hang
  // from.
  if (!settingsIndex.Key(kGeneralSection, "Anchor")) return;
  // In the file's order, named at the first of them.
  std::vector<std::pair<int, std::string>> sections;
  ForEachSection(config, [&](const char* section, const auto& record) {
    if (record.Enabled && !hudIndex.Key(section, "Anchor"))
      sections.push_back({hudIndex.Header(section), std::string("[") + section + "]"});
  });
  if (sections.empty()) return;
  std::sort(sections.begin(), sections.end());
  std::vector<std::string> relying;
  for (const auto& [header, name] : sections) relying.push_back(name);
  report.Note(
      hudFile, std::max(sections.front().first, 1),
      JoinedAnd(relying) +
          (relying.size() == 1 ? " has no Anchor of its own and hangs"
                               : " have no Anchor of their own and hang") +
          " from the settings file's Anchor=" + settings.ReadString(kGeneralSection, "Anchor", "") +
          ", which is the player's; give each section its own Anchor so that the HUD "
          "lands where you placed it for everyone");
}

}  // namespace

std::vector<Finding> CheckGame(const GameFolder& game, const std::string& carName) {
  Report report;
  // The key tables never change while the program runs.
  static const FileSchema settingsSchema = SettingsSchema();
  static const FileSchema hudSchema = HudSchema();

  const std::string settingsFile = game.Display(kSettingsFile);
  std::string settingsText;
  if (!ReadWholeFile(game.Openable(kSettingsFile), settingsText)) {
    report.Error(settingsFile, 1,
                 "settings file not found; every setting takes its default and no HUD is found");
    return report.Sorted();
  }
  LineIndex settingsIndex =
      CheckIniFile({settingsFile, settingsText, &settingsSchema, &hudSchema, kHudKind}, report);

  IniReader settings(game.Openable(kSettingsFile).c_str());
  HUD_Config config;
  // Has to come before the HUD is chosen: CustomCarHUDs, used below, is filled in here.
  ReadSettings(settings, config);
  CheckHudPath(settings, settingsIndex, settingsFile, report);

  bool carHasHud = false;
  if (!carName.empty()) {
    std::string carFile = GetCarHudFile(carName);
    // The name is tested first, so an unsafe one is never used to open a file and counts as a car
    // without a HUD.
    carHasHud = IsSafeCarName(carName) && CanOpenForReading(game.Openable(carFile));
    if (!carHasHud && config.CustomCarHUDs == HUD_Config::kOwnHudsOnly) {
      // The default HUD is not shown for this car, so nothing in it matters.
      report.Error(game.Display(carFile), 1,
                   "the car '" + carName +
                       "' has no HUD of its own; with CustomCarHUDs 2 no HUD is shown for it");
      return report.Sorted();
    }
    if (!carHasHud)
      report.Note(game.Display(carFile), 1,
                  "the car '" + carName + "' has no HUD of its own; it gets the default HUD");
    else if (config.CustomCarHUDs == 0)
      report.Warning(settingsFile, FirstLine(settingsIndex, kGeneralSection, {"CustomCarHUDs"}),
                     "per-car HUDs are off (CustomCarHUDs is 0); the car's own HUD is not used");
  }

  HudFiles hud = ChooseHudFiles(settings, config.CustomCarHUDs, carHasHud, carName);
  const std::string hudFile = game.Display(hud.description);
  std::string hudText;
  if (!ReadWholeFile(game.Openable(hud.description), hudText)) {
    report.Error(settingsFile,
                 FirstLine(settingsIndex, kGeneralSection, {kIniNameKey, kHudPathKey}),
                 "HUD description file not found: " + hudFile);
    return report.Sorted();
  }
  LineIndex hudIndex =
      CheckIniFile({hudFile, hudText, &hudSchema, &settingsSchema, kSettingsKind}, report);

  // This is not a local: it keeps its value after the call, and the next check that gets this far
  // overwrites it.
  hudFolder = hud.folder;
  IniReader description(game.Openable(hud.description).c_str());
  config.Read(description);
  CheckOwnAnchors(config, settings, settingsIndex, hudIndex, hudFile, report);
  // Only a warning, so the record checks below still run; they skip disabled sections and then
  // find nothing.
  if (!AnySectionEnabled(config))
    report.Warning(hudFile, 1, "no section is enabled; the HUD is empty");
  // A HUD cut short by a texture is measured once its textures load.
  if (CheckHudRecords(config, hudIndex, hudFile, game, report))
    CheckScreenShapes(config, hudIndex, hudFile, report);
  return report.Sorted();
}
