// The pictures of the readouts and small pieces: the digits strip, the
// speed-unit labels, the shift icon, the bars and the soft shade behind
// the whole cluster.
#pragma once

#include "canvas.h"
#include "hud_fonts.h"

namespace art {

// 12 cells side by side across `width` × `height`: the digits 0 to 9, then
// N and R, white on transparent, as the digit elements expect. The cells are
// width / 12 wide whether or not that is a whole number of texels, so each
// glyph keeps clear of its cell's edges.
Picture DigitStrip(unsigned width, unsigned height, const HudFonts& fonts);

// "MPH" on the left half, "KM/H" on the right, white on transparent.
Picture UnitLabels(unsigned width, unsigned height, const HudFonts& fonts);

// A rounded badge in `badge` colour with a white double chevron pointing up.
Picture ShiftIcon(unsigned size, uint32_t badge);

// A band of `segments` rounded cells across a square picture: along x
// between the fractions `from` and `to` of its height, or, when `vertical`,
// along y between those fractions of its width.
Picture SegmentedBar(unsigned size, float from, float to, bool vertical, int segments);

// A black shade, darkest at (`centreX`, `centreY`) (fractions of the side),
// fading out over the fraction `reach` of the side, at most `opacity` dark.
Picture Shade(unsigned size, float centreX, float centreY, float reach, float opacity);

}  // namespace art
