// Procedurally drawn textures for the sample HUD: dial plates, numbers and
// needles of the gauges, the ring the masked arcs cut, digit strips, bars,
// the speed-unit labels and a shift-up arrow. The preview tool and the tests
// draw with them, so no picture file needs to live in the repository.
// Angles are those of the gauges: 0 points left, growing clockwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampleart {

// Pixels 0xAARRGGBB, row-major, top row first.
struct Art {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint32_t> argb;
};

// A dark dial plate with a bright rim and a tick every 30 degrees,
// transparent outside its circle.
Art Dial(unsigned size);
// 256 × 64: white "MPH" on the left half, white "KM/H" on the right, on
// transparent ground, as the units element expects its two labels.
Art UnitLabels();
// An orange disc with a white arrow pointing up.
Art ShiftArrow(unsigned size);

// A gauge's plate: a dark disc with a bright rim, transparent outside.
Art GaugeFace(unsigned size);
// White ticks and numerals of a dial, transparent elsewhere: `labels`
// spread evenly from `minAngle` to `maxAngle`, a short tick between two.
Art GaugeNumbers(unsigned size, float minAngle, float maxAngle,
                 const std::vector<std::string>& labels);
// A white ring between the fractions `inner` and `outer` of the radius: the
// picture that a gauge's masked arcs cut their sector from.
Art Ring(unsigned size, float inner, float outer);
// A white needle pointing left along the middle of a `width` × width / 2
// texture, its tip at the left edge, with a hub at the fraction `hub` of
// the width from the tip.
Art Needle(unsigned width, float hub);
// A strip of 12 cells of `cellWidth` × `cellHeight`: the digits 0 to 9,
// then N and R, white on transparent.
Art DigitStrip(unsigned cellWidth, unsigned cellHeight);
// A square with a white rounded band across it (along x, or along y when
// `vertical`) between the fractions `from` and `to` of the other axis.
Art Band(unsigned size, float from, float to, bool vertical);
// A square whose rows below the fraction `top` hold a dark, translucent
// panel with rounded corners.
Art Panel(unsigned size, float top);

bool WritePng(const std::string& path, const Art& art);

}  // namespace sampleart
