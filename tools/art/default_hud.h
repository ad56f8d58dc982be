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

enum class HudTheme {
  kDefault,     // the HUD the settings name
  kExampleCar,  // the example per-car HUD: another colour theme, same layout
};

// The files of a HUD, "hud.ini" among them, drawn afresh; empty when the
// fonts cannot be read.
std::vector<HudFile> DrawHud(HudTheme theme);
// The same files, drawn once per process.
const std::vector<HudFile>& HudFiles(HudTheme theme);
// Writes `files` into `folder` (created as needed); false when there are
// none or one cannot be written.
bool WriteFiles(const std::string& folder, const std::vector<HudFile>& files);

}  // namespace art

// Writes the default HUD into `folder` (created as needed): "hud.ini", its
// textures and the fonts' licence. False when anything cannot be written.
bool WriteDefaultHud(const std::string& folder);
// The same for the example per-car HUD.
bool WriteExampleCarHud(const std::string& folder);
