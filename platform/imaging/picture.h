// A picture in memory, as the tools draw it, the tests make it and the
// stand-in reads and saves it: 0xAARRGGBB texels, not premultiplied,
// row-major, top row first, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint32_t> argb;

  uint32_t At(unsigned x, unsigned y) const { return argb[size_t{y} * width + x]; }
};

// The channel of a texel whose byte starts at bit `shift`: 24 alpha, 16 red,
// 8 green, 0 blue.
inline uint32_t Channel(uint32_t argb, int shift) { return argb >> shift & 0xFF; }

}  // namespace imaging
