// The two faces the HUD's numerals and labels are set in, read once per
// process: every picture of every HUD written shares them.
#pragma once

#include <string>

#include "font.h"

namespace art {

struct HudFonts {
  Font regular;
  Font bold;
};

// The fonts, or null when their files cannot be read.
const HudFonts* LoadHudFonts();

// The licence of the fonts, as shipped beside the art; empty when missing.
std::string FontLicence();

}  // namespace art
