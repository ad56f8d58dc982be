// A picture the preview writes: 32-bit ARGB pixels, row-major, top row first.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint32_t> argb;

  uint32_t At(unsigned x, unsigned y) const { return argb[size_t{y} * width + x]; }
};
