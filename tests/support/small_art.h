// The sample HUD with its art shrunk to a few texels, for tests of what
// the HUD does rather than what its textures look like: loading and
// drawing them would only slow those tests down.
#pragma once

#include <string>

// Writes the sample game into `hostFolder` (WriteSampleGame), then every
// PNG and DDS file of its default HUD as an 8 × 8 PNG of one colour. False
// when a file cannot be written.
bool WriteSampleGameWithSmallArt(const std::string& hostFolder);
