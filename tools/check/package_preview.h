// The preview.png of a HUD package: the HUD of a game folder drawn at 16:9
// (1280 × 720) over the preview's scene, at speed with every optional gauge
// shown, as a player deciding on it would want to see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG's bytes for the HUD the game in `hostFolder` shows for `car`;
// empty where this build has no device to draw on (Windows). Starts the
// stand-in's simulated process afresh.
std::vector<uint8_t> DrawPackagePreview(const std::string& hostFolder, const std::string& car);
