// Procedurally drawn textures for a small sample HUD: a dial plate, the
// speed-unit labels and a shift-up arrow. The preview tool and the tests
// draw with them, so no picture file needs to live in the repository.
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

bool WritePng(const std::string& path, const Art& art);

}  // namespace sampleart
