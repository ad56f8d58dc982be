// The HUD that ships with the plug-in, drawn from code: its pictures, its
// description file and the fonts' licence, written into a HUD folder. The
// output is the same, byte for byte, every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// One file of a HUD folder.
struct HudFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The files of the default HUD and of the example per-car HUD (another
// colour theme over the same layout); "hud.ini" among them. Drawn once per
// process; empty when the fonts cannot be read.
const std::vector<HudFile>& DefaultHudFiles();
const std::vector<HudFile>& ExampleCarHudFiles();

}  // namespace art

// Writes the default HUD into `folder` (created as needed): "hud.ini", its
// textures and the fonts' licence. False when anything cannot be written.
bool WriteDefaultHud(const std::string& folder);
// The same for the example per-car HUD.
bool WriteExampleCarHud(const std::string& folder);
