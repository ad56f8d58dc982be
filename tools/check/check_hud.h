// Checks of what the HUD builder and the elements will make of each enabled
// section: the textures they load and the numbers they divide by or choose
// a behaviour with.
#pragma once

#include <string>

#include "check_ini.h"
#include "config/hud_config.h"
#include "findings.h"
#include "game_folder.h"

void CheckHudRecords(const HUD_Config& config, const LineIndex& index, const std::string& file,
                     const GameFolder& game, Report& report);
