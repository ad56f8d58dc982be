/*
 * Loads both faces on the first call and hands every caller the same pointer, which the static
 * keeps owning.
 */
#include "hud_fonts.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace art {

const HudFonts* LoadHudFonts() {
  static const std::unique_ptr<HudFonts> fonts = [] {
    auto loaded = std::make_unique<HudFonts>();
    const std::string folder = DW_FONT_DIR;
    // One unreadable face drops both, and the null result is kept, so later calls do not try
    // again.
    if (!loaded->regular.Load(folder + "/DejaVuSans.ttf") ||
        !loaded->bold.Load(folder + "/DejaVuSans-Bold.ttf"))
      loaded.reset();
    return loaded;
  }();
  return fonts.get();
}

std::string FontLicence() {
  std::ifstream in(DW_FONT_LICENCE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace art
