// A small complete game folder to draw a HUD from when no real one is at
// hand: the settings file, a HUD description that uses all fifteen
// sections (two large gauges, three small ones, the readouts, the bars, the
// gear and nitrous count, the units label and the shift icon on a panel in
// the bottom-right corner), and their textures.
#pragma once

#include <string>

// Writes the sample into `hostFolder`, which becomes the game's folder;
// folders are created as needed and existing files overwritten. False when
// a file cannot be written.
bool WriteSampleGame(const std::string& hostFolder);
