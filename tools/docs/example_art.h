// The textures of the guide's example HUDs (docs/examples/), drawn with the
// art library when the guide is regenerated, so that no picture file needs
// to live in the repository.
#pragma once

#include <string>

// Writes every texture into `examplesFolder`, beside the description files
// that name them, and the whole default HUD into its example. False when
// the fonts cannot be read or a file cannot be written.
bool WriteExampleTextures(const std::string& examplesFolder);
