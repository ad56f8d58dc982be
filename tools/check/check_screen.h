// Checks where the elements land on the screen shapes players have.
#pragma once

#include <string>

#include "check_ini.h"
#include "config/hud_config.h"
#include "findings.h"

// Warns of every element that reaches past an edge of a 4:3, 16:9 or 21:9
// screen, as the plug-in places the elements of `config`; its textures must
// all load.
void CheckScreenShapes(const HUD_Config& config, const LineIndex& index, const std::string& file,
                       Report& report);
