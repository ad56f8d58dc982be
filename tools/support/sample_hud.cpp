#include "sample_hud.h"

#include <filesystem>
#include <fstream>

#include "default_hud.h"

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

}  // namespace

bool WriteSampleGame(const std::string& hostFolder) {
  const std::filesystem::path scripts = std::filesystem::path(hostFolder) / "scripts";
  if (!WriteDefaultHud((scripts / "Dashwright").string())) return false;
  std::ofstream file(scripts / "Dashwright.ini", std::ios::binary | std::ios::trunc);
  file << kSettings;
  return static_cast<bool>(file.flush());
}
