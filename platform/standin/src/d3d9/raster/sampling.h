// Texture sampling: the texel under a coordinate by the address modes,
// the point and linear filters, and the mip levels one triangle reads.
// What a pixel reads is in line here, so that every painting path gets it
// without a call; choosing the levels is once per triangle.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "standin/src/d3d9/rasterizer.h"
#include "vector.h"

namespace standin::raster {
[[gnu::always_inline]] inline Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * Splat(t); }

// floor(t) as a texel index; coordinates far outside any texture (or not a
// number) are pulled in before the conversion.
inline int TexelIndex(float t) {
  if (std::isnan(t)) return 0;
  return static_cast<int>(std::clamp(std::floor(t), -1.0e8f, 1.0e8f));
}

struct LevelView {
  const uint8_t* bytes;
  size_t pitch;
  int width;
  int height;
  const Texture::Level* source;
  const float* unpacked;  // Unpacked(*source), once a sampling path asks for it
};

// A bound texture, the levels of its mip chain that one triangle reads,
// and its sampler states, read once per triangle.
struct TextureView {
  LevelView fine;
  LevelView coarse;
  float coarseWeight;  // share of `coarse` in each sample; 0 reads `fine` only
  uint32_t opaque;     // or-ed into texels of formats without alpha
  DWORD addressU;
  DWORD addressV;
  Vec4 border;
  DWORD filter;
  unsigned set;  // texture coordinates used
};

// The texel index for coordinate i of a texture `size` texels wide; -1
// stands for the border colour.
inline int WrapIndex(int i, int size, DWORD mode) {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case D3DTADDRESS_WRAP:
      return ((i % size) + size) % size;
    case D3DTADDRESS_MIRROR: {
      const int period = ((i % (2 * size)) + 2 * size) % (2 * size);
      return period < size ? period : 2 * size - 1 - period;
    }
    case D3DTADDRESS_BORDER:
      return -1;
    default:
      return std::clamp(i, 0, size - 1);
  }
}

inline uint32_t TexelAt(const uint8_t* bytes) {
  uint32_t texel;
  std::memcpy(&texel, bytes, 4);
  return texel;
}

inline Vec4 Fetch(const TextureView& t, const LevelView& level, int x, int y) {
  const int ax = WrapIndex(x, level.width, t.addressU);
  const int ay = WrapIndex(y, level.height, t.addressV);
  if (ax < 0 || ay < 0) return t.border;
  return UnpackV(
      TexelAt(level.bytes + level.pitch * static_cast<size_t>(ay) + 4 * static_cast<size_t>(ax)) |
      t.opaque);
}

// The linear filter over the texel of floats at `p`, the one to its right
// and the two `below` floats further on: along the rows by `sx`, then
// between them by `sy`.
[[gnu::always_inline]] inline Vec4 Bilinear(const float* p, size_t below, float sx, float sy) {
  Vec4 t00, t10, t01, t11;
  std::memcpy(&t00, p, sizeof t00);
  std::memcpy(&t10, p + 4, sizeof t10);
  std::memcpy(&t01, p + below, sizeof t01);
  std::memcpy(&t11, p + below + 4, sizeof t11);
  return Lerp(Lerp(t00, t10, sx), Lerp(t01, t11, sx), sy);
}

// A linear sample at texel coordinates (tu, tv) from the level's floats,
// when its four texels lie inside the level: floor is then a truncation and
// the weights need no clamping. False elsewhere, and before the floats are
// made.
inline bool LinearInside(const LevelView& level, float tu, float tv, Vec4& out) {
  const float fx = tu - 0.5f, fy = tv - 0.5f;
  if (!(level.unpacked && fx >= 0 && fy >= 0 && fx < static_cast<float>(level.width - 1) &&
        fy < static_cast<float>(level.height - 1)))
    return false;
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const float sx = fx - static_cast<float>(x), sy = fy - static_cast<float>(y);
  const size_t below = 4 * static_cast<size_t>(level.width);
  out = Bilinear(level.unpacked + below * y + 4 * static_cast<size_t>(x), below, sx, sy);
  return true;
}

// Texel centres lie at (i + 0.5) / width; (tu, tv) are texel coordinates,
// the texture coordinates times the level's size.
inline Vec4 SampleTexels(const TextureView& t, const LevelView& level, float tu, float tv) {
  if (t.filter <= D3DTEXF_POINT) return Fetch(t, level, TexelIndex(tu), TexelIndex(tv));
  Vec4 inside;
  if (LinearInside(level, tu, tv, inside)) return inside;
  const float fx = tu - 0.5f, fy = tv - 0.5f;
  const int x = TexelIndex(fx), y = TexelIndex(fy);
  const float sx = std::clamp(tu - 0.5f - static_cast<float>(x), 0.0f, 1.0f);
  const float sy = std::clamp(tv - 0.5f - static_cast<float>(y), 0.0f, 1.0f);
  Vec4 t00, t10, t01, t11;
  if (x >= 0 && y >= 0 && x + 1 < level.width && y + 1 < level.height) {
    const uint8_t* p =
        level.bytes + level.pitch * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
    t00 = UnpackV(TexelAt(p) | t.opaque);
    t10 = UnpackV(TexelAt(p + 4) | t.opaque);
    t01 = UnpackV(TexelAt(p + level.pitch) | t.opaque);
    t11 = UnpackV(TexelAt(p + level.pitch + 4) | t.opaque);
  } else {
    t00 = Fetch(t, level, x, y);
    t10 = Fetch(t, level, x + 1, y);
    t01 = Fetch(t, level, x, y + 1);
    t11 = Fetch(t, level, x + 1, y + 1);
  }
  return Lerp(Lerp(t00, t10, sx), Lerp(t01, t11, sx), sy);
}

inline Vec4 SampleLevel(const TextureView& t, const LevelView& level, float u, float v) {
  return SampleTexels(t, level, u * static_cast<float>(level.width),
                      v * static_cast<float>(level.height));
}

inline Vec4 Sample(const TextureView& t, float u, float v) {
  const Vec4 fine = SampleLevel(t, t.fine, u, v);
  if (t.coarseWeight <= 0) return fine;
  return Lerp(fine, SampleLevel(t, t.coarse, u, v), t.coarseWeight);
}

// Chooses the filter and the mip levels as Direct3D 9 does: a level of
// detail at or below 0 magnifies the most detailed level allowed; above 0
// the minifying filter applies, and the mip filter picks the nearest level
// (POINT) or blends the two around it (LINEAR). Levels more detailed than
// MAXMIPLEVEL or the texture's SetLOD are never read.
void ChooseLevels(const Texture& texture, const std::array<DWORD, SamplerStateCount>& sampler,
                  const TexGradient& gradient, TextureView& view);

}  // namespace standin::raster
