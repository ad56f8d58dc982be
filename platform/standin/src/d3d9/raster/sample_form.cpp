#include "sample_form.h"

#include <cstring>

#include "vector.h"

namespace standin {

const uint8_t* ClearAround(const Texture::Level& level, uint32_t opaque) {
  if (level.locked) return nullptr;
  std::vector<uint8_t>& out = level.clearAround;
  if (level.clearAroundFresh) return out.data();
  const size_t w = level.width, h = level.height;
  out.assign(w * h, 0);
  // Clear runs of three along each row, then of three rows, in place: each
  // row and-ed with the one below it top-down, then with the one above it
  // bottom-up, gives rows y − 1, y and y + 1.
  if (!(opaque & 0xff000000u) && w >= 3 && h >= 3) {
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* alpha = level.bytes.data() + level.pitch * y + 3;
      uint8_t* row = &out[y * w];
      for (size_t x = 1; x + 1 < w; ++x)
        row[x] = (alpha[4 * (x - 1)] | alpha[4 * x] | alpha[4 * (x + 1)]) == 0;
    }
    for (size_t y = 0; y + 1 < h; ++y)
      for (size_t x = 0; x < w; ++x) out[y * w + x] &= out[(y + 1) * w + x];
    for (size_t y = h - 1; y > 0; --y)
      for (size_t x = 0; x < w; ++x) out[y * w + x] &= out[(y - 1) * w + x];
    std::memset(&out[0], 0, w);
    std::memset(&out[(h - 1) * w], 0, w);
  }
  level.clearAroundFresh = true;
  return out.data();
}

const float* Unpacked(const Texture::Level& level, uint32_t opaque) {
  if (level.locked) return nullptr;
  std::vector<float>& out = level.unpacked;
  if (level.unpackedFresh) return out.data();
  const size_t w = level.width, h = level.height;
  out.resize(4 * w * h);
  float* texel = out.data();
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = level.bytes.data() + level.pitch * y;
    for (size_t x = 0; x < w; ++x, texel += 4) {
      uint32_t bytes;
      std::memcpy(&bytes, row + 4 * x, 4);
      const raster::Vec4 v = raster::UnpackV(bytes | opaque);
      std::memcpy(texel, &v, sizeof v);
    }
  }
  level.unpackedFresh = true;
  return out.data();
}

}  // namespace standin
