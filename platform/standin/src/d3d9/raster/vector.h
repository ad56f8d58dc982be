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
typedef uint32_t UInt4 __attribute__((vector_size(16)));

constexpr int kAlpha = 3;

[[gnu::always_inline]] inline Vec4 Splat(float value) { return Vec4{value, value, value, value}; }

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

// Each lane clamped to [0, 1], not-a-number to 0. SSE's maximum and
// minimum pick the same lanes as the comparisons (the second operand where
// either is not a number); the compiler writes the comparisons out as
// masks.
[[gnu::always_inline]] inline Vec4 Clamp01(Vec4 c) {
  const Vec4 zero = Splat(0), one = Splat(1);
#if defined(__SSE__)
  return __builtin_ia32_minps(one, __builtin_ia32_maxps(c, zero));
#else
  const Vec4 positive = c > zero ? c : zero;
  return one < positive ? one : positive;
#endif
}

// Each lane clamped to [0, 1] (not-a-number to 0) and rounded to 8 bits.
inline uint32_t PackV(Vec4 c) {
  const Int4 bytes = __builtin_convertvector(Clamp01(c) * Splat(255.0f) + Splat(0.5f), Int4);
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

// ---- Four pixels at once ------------------------------------------------
// Four neighbouring pixels held channel by channel: lane i of `channel[c]`
// is pixel i's lane c. Each lane goes through the very operations of the
// one-pixel forms above, so a pixel comes out the same either way. These
// and the sampling steps they meet are forced in line: a call passes a
// Quad through memory.

struct Quad {
  Vec4 channel[4];
};

// The colours of four pixels turned into their channels, or back.
[[gnu::always_inline]] inline Quad Transpose(Vec4 p0, Vec4 p1, Vec4 p2, Vec4 p3) {
  const Vec4 low01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
  const Vec4 low23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
  const Vec4 high01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
  const Vec4 high23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
  return Quad{{__builtin_shufflevector(low01, low23, 0, 1, 4, 5),
               __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
               __builtin_shufflevector(high01, high23, 0, 1, 4, 5),
               __builtin_shufflevector(high01, high23, 2, 3, 6, 7)}};
}

// Four pixels unpacked as UnpackV does each: a byte converted exactly and
// times the same float 1/255 as kByteScale's entries.
[[gnu::always_inline]] inline Quad UnpackFour(UInt4 argb) {
  Quad q;
  for (int c = 0; c < 4; ++c) {
    const Int4 bytes = reinterpret_cast<Int4>((argb >> (8 * c)) & 0xff);
    q.channel[c] = __builtin_convertvector(bytes, Vec4) * Splat(1.0f / 255.0f);
  }
  return q;
}

// One channel of four pixels clamped and rounded to bytes, as PackV does
// each lane (and AlphaByte the alpha lane).
[[gnu::always_inline]] inline UInt4 ChannelBytes(Vec4 c) {
  return reinterpret_cast<UInt4>(
      __builtin_convertvector(Clamp01(c) * Splat(255.0f) + Splat(0.5f), Int4));
}

[[gnu::always_inline]] inline UInt4 PackFour(const Quad& q) {
  return ChannelBytes(q.channel[0]) | ChannelBytes(q.channel[1]) << 8 |
         ChannelBytes(q.channel[2]) << 16 | ChannelBytes(q.channel[3]) << 24;
}

}  // namespace standin::raster
