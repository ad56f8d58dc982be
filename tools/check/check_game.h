// The whole check of a game folder: the configuration loaded as the plug-in
// loads it, and everything found wrong on the way.
#pragma once

#include <string>
#include <vector>

#include "findings.h"
#include "game_folder.h"

// Checks the settings file and the HUD it selects: the default HUD, as at
// start-up, or with `carName` the HUD the plug-in uses once that car is
// driven.
std::vector<Finding> CheckGame(const GameFolder& game, const std::string& carName);
