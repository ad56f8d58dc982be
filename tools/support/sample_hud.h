// A small complete game folder to draw a HUD from when no real one is at
// hand: the settings file and the default HUD that ships with the plug-in,
// which uses all fifteen sections.
#pragma once

#include <string>

// Writes the sample into `hostFolder`, which becomes the game's folder;
// folders are created as needed and existing files overwritten. False when
// a file cannot be written.
bool WriteSampleGame(const std::string& hostFolder);
