// Colours as four floats in one vector, for the rasteriser's inner loops.
// Lanes follow the bytes of an A8R8G8B8 pixel in memory: blue, green, red,
// alpha. Every operation acts lane by lane with the same single-precision
// steps as the scalar form of the rules, so results are the same to the
// bit; only the count of instructions differs.
#pragma once

#include <cstdint>

namespace standin::raster {

typedef float Vec4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

constexpr int kAlpha = 3;

inline Vec4 Splat(float value) { return Vec4{value, value, value, value}; }

// Every byte over 255, as Unpack computes it.
struct ByteScale {
  float value[256];
  constexpr ByteScale() : value() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<float>(i) * (1.0f / 255.0f);
  }
};
inline constexpr ByteScale kByteScale{};

// Each lane's byte of `argb` over 255, as Unpack does.
inline Vec4 UnpackV(uint32_t argb) {
  const float* s = kByteScale.value;
  return Vec4{s[argb & 0xff], s[(argb >> 8) & 0xff], s[(argb >> 16) & 0xff], s[argb >> 24]};
}

// Each lane clamped to [0, 1] (not-a-number to 0) and rounded to 8 bits,
// as Pack does.
inline uint32_t PackV(Vec4 c) {
  const Vec4 zero = Splat(0), one = Splat(1);
  const Vec4 positive = c > zero ? c : zero;
  const Vec4 capped = one < positive ? one : positive;
  const Int4 bytes = __builtin_convertvector(capped * Splat(255.0f) + Splat(0.5f), Int4);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The alpha lane rounded to 8 bits, as the alpha test reads it.
inline uint32_t AlphaByte(Vec4 c) {
  const float a = c[kAlpha];
  if (!(a > 0)) return 0;
  return static_cast<uint32_t>((a < 1.0f ? a : 1.0f) * 255.0f + 0.5f);
}

inline Vec4 SplatAlpha(Vec4 c) { return Splat(c[kAlpha]); }

// min(1, x) lane by lane, as std::min(1.0f, x) reads it.
inline Vec4 AtMostOne(Vec4 x) {
  const Vec4 one = Splat(1);
  return x < one ? x : one;
}

}  // namespace standin::raster
