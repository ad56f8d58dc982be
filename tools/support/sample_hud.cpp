#include "sample_hud.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "sample_art.h"

namespace {

// The debug overlay is on so that the sample shows the raw numbers beside
// the HUD that draws them.
constexpr char kSettings[] =
    "[GENERAL]\r\n"
    "HUDpath=Dashwright\\\r\n"
    "IniName=hud.ini\r\n"
    "Scale=1.0\r\n"
    "ShowDebugInfo=1\r\n"
    "CustomCarHUDs=0\r\n";

// Sizes and margins in units of a 1080-unit-high screen: the label and the
// icon sit centred under and above the middle of the 440-unit dial.
constexpr char kHud[] =
    "[BACKGROUND]\r\n"
    "Enabled=1\r\n"
    "Size=440\r\n"
    "PositionX=20\r\n"
    "PositionY=20\r\n"
    "Color=0xFFFFFFFF\r\n"
    "Texture=dial.png\r\n"
    "\r\n"
    "[UNITS]\r\n"
    "Enabled=1\r\n"
    "Size=60\r\n"
    "PositionX=180\r\n"
    "PositionY=110\r\n"
    "Color=0xFFFFD24A\r\n"
    "UnitsTexture=units.png\r\n"
    "\r\n"
    "[SHIFT_ICON]\r\n"
    "Enabled=1\r\n"
    "Size=90\r\n"
    "PositionX=195\r\n"
    "PositionY=270\r\n"
    "Color=0xFFFFFFFF\r\n"
    "IconTexture=shift.png\r\n"
    "BlinkMode=0\r\n";

bool WriteText(const std::filesystem::path& path, const char* text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file.flush());
}

}  // namespace

bool WriteSampleGame(const std::string& hostFolder) {
  const std::filesystem::path scripts = std::filesystem::path(hostFolder) / "scripts";
  const std::filesystem::path hud = scripts / "Dashwright";
  std::error_code error;
  std::filesystem::create_directories(hud, error);
  if (error) return false;
  return WriteText(scripts / "Dashwright.ini", kSettings) && WriteText(hud / "hud.ini", kHud) &&
         sampleart::WritePng((hud / "dial.png").string(), sampleart::Dial(256)) &&
         sampleart::WritePng((hud / "units.png").string(), sampleart::UnitLabels()) &&
         sampleart::WritePng((hud / "shift.png").string(), sampleart::ShiftArrow(64));
}
