// Checks of what the HUD builder and the elements will make of each enabled
// section: the textures they load, the colours they draw with and the
// numbers they divide by or choose a behaviour with.
#pragma once

#include <span>
#include <string>

#include "check_ini.h"
#include "config/hud_config.h"
#include "findings.h"
#include "game_folder.h"

// True when every texture of the enabled sections loads, so that the
// plug-in builds the whole HUD.
bool CheckHudRecords(const HUD_Config& config, const LineIndex& index, const std::string& file,
                     const GameFolder& game, Report& report);

// The sections in the order the plug-in builds their elements: a texture
// that fails to load ends the build, and the sections after it get none.
std::span<const char* const> BuildOrder();
