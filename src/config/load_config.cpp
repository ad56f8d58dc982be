/*
 * Fills hudConfig in two passes: first from the settings file, then from the HUD description that
 * those settings and the current car select. LoadConfig runs the sequence; ChooseHudFiles only
 * builds paths and leaves checking the disk to its callers. The car name and HUD flag are globals
 * that must be current before a load.
 */
#include "config/load_config.h"

#include <algorithm>

#include "config/config_keys.h"
#include "config/game_files.h"
#include "system.h"

std::string lastCarName;
bool currentCarHasHud = false;

namespace {

std::string CarHudFolder(const std::string& carName) {
  return "CARS\\" + carName + "\\Dashwright\\";
}

}  // namespace

bool IsSafeCarName(const std::string& carName) {
  if (carName.empty()) return false;
  // "." and ".." name the folder itself or leave it; Windows also drops
  // trailing dots, so any name of dots alone is one of those.
  if (carName.find_first_not_of('.') == std::string::npos) return false;
  return std::none_of(carName.begin(), carName.end(), [](char c) {
    // Where plain char is signed, byte 0xE9 would be negative and count as below 0x20; the cast
    // makes it 233, so accented names pass.
    unsigned char u = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || c == ':' || u < 0x20 || u == 0x7F;
  });
}

std::string GetCarHudFile(const std::string& carName) {
  if (!IsSafeCarName(carName)) return {};
  return CarHudFolder(carName) + "hud.ini";
}

bool CarHasOwnHud(const std::string& carName) {
  // For a refused name GetCarHudFile returns an empty path, which FileExists would resolve to the
  // game's folder itself.
  return IsSafeCarName(carName) && FileExists(GetCarHudFile(carName));
}

bool FileExists(const std::string& path) { return CanOpenForReading(ExecutableFolder() + path); }

bool IsHudSuppressed() {
  return hudConfig.CustomCarHUDs == HUD_Config::kOwnHudsOnly && !currentCarHasHud;
}

void ReadSettings(const IniReader& settings, HUD_Config& config) {
  for (const SettingSpec& setting : SettingKeys())
    ReadKey(setting.key, config, settings, setting.section);
}

HudFiles ChooseHudFiles(const IniReader& settings, int32_t customCarHUDs, bool carHasHud,
                        const std::string& carName) {
  if (customCarHUDs != 0 && carHasHud && IsSafeCarName(carName)) {
    std::string folder = CarHudFolder(carName);
    return {folder, folder + "hud.ini", true};
  }
  // No separator goes between the parts: HUDpath is expected to end with a
  // backslash and IniName to be a bare file name.
  std::string folder = "scripts\\" + settings.ReadString(kGeneralSection, kHudPathKey, "");
  return {folder, folder + settings.ReadString(kGeneralSection, kIniNameKey, ""), false};
}

void LoadConfig() {
  IniReader settings(kSettingsFile);
  // A fresh object keeps values of the previous load from surviving a reload.
  hudConfig = HUD_Config();
  ReadSettings(settings, hudConfig);
  // Must follow ReadSettings, which fills in CustomCarHUDs.
  HudFiles hud = ChooseHudFiles(settings, hudConfig.CustomCarHUDs, currentCarHasHud, lastCarName);
  hudFolder = hud.folder;
  // Loading continues after the message: an unreadable description acts as an empty file.
  if (!hud.carsOwn && !FileExists(hud.description)) {
    std::string text = "HUD config not found: \n" + hud.description;
    MessageBoxA(nullptr, text.c_str(), "Dashwright", MB_ICONERROR);
  }
  IniReader description(hud.description.c_str());
  hudConfig.Read(description);
}
