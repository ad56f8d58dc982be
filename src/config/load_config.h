// Loading the whole configuration: the settings file, the choice between
// the default HUD and a car's own, and the HUD description file read into
// hudConfig.
#pragma once

#include <cstdint>
#include <string>

#include "config/hud_config.h"
#include "config/ini_reader.h"

// The player's car as the frame driver last saw it, and whether it has a
// HUD of its own. Only the frame driver writes them.
extern std::string lastCarName;
extern bool currentCarHasHud;

// Re-reads everything into hudConfig from zero. Never fails; a missing
// default HUD description file is reported in a message box.
void LoadConfig();

// "CARS\" + carName + "\Dashwright\hud.ini"; empty for a name that is not a
// safe folder name, since no path is ever built from one.
std::string GetCarHudFile(const std::string& carName);
bool CarHasOwnHud(const std::string& carName);

// Whether `path`, taken relative to the game's folder, can be opened.
bool FileExists(const std::string& path);

bool IsHudSuppressed();

// The car name comes from the game's memory and goes into a file path: it
// must name one folder directly below "CARS\" and nothing else.
bool IsSafeCarName(const std::string& carName);

// The HUD in force and its description file, both relative to the game.
struct HudFiles {
  std::string folder;
  std::string description;
  bool carsOwn;
};
HudFiles ChooseHudFiles(const IniReader& settings, int32_t customCarHUDs, bool carHasHud,
                        const std::string& carName);

// The six settings that live in hudConfig.
void ReadSettings(const IniReader& settings, HUD_Config& config);
