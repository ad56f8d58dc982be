/*
 * Shrinks a picture to the next mip level and supplies two ways to merge a block into one texel.
 * Halve gathers each block and hands it to the combining function it was given, which sees between
 * one and four texels.
 */
#include "imaging/halve.h"

#include <algorithm>
#include <array>

namespace imaging {

Picture Halve(const Picture& picture, CombineBlock combine) {
  Picture half;
  half.width = std::max(1u, picture.width / 2);
  half.height = std::max(1u, picture.height / 2);
  half.argb.resize(size_t{half.width} * half.height);
  // A side of 1 steps by 1, which keeps At inside the picture.
  const unsigned stepX = picture.width > 1 ? 2 : 1, stepY = picture.height > 1 ? 2 : 1;
  std::array<uint32_t, 4> block;
  for (unsigned y = 0; y < half.height; ++y) {
    for (unsigned x = 0; x < half.width; ++x) {
      size_t count = 0;
      for (unsigned dy = 0; dy < stepY; ++dy)
        for (unsigned dx = 0; dx < stepX; ++dx)
          block[count++] = picture.At(x * stepX + dx, y * stepY + dy);
      half.argb[size_t{y} * half.width + x] = combine(std::span(block.data(), count));
    }
  }
  return half;
}

uint32_t BoxMean(std::span<const uint32_t> block) {
  const uint32_t count = static_cast<uint32_t>(block.size());
  uint32_t mean = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = 0;
    for (uint32_t texel : block) sum += Channel(texel, shift);
    // Half the count is added to round: a sum of 10 over 4 texels gives 12 / 4 = 3.
    mean |= (sum + count / 2) / count << shift;
  }
  return mean;
}

uint32_t AlphaWeightedMean(std::span<const uint32_t> block) {
  uint32_t sum[4] = {0, 0, 0, 0};  // alpha-weighted red, green, blue; alpha
  for (uint32_t texel : block) {
    const uint32_t a = Channel(texel, 24);
    sum[0] += Channel(texel, 16) * a;
    sum[1] += Channel(texel, 8) * a;
    sum[2] += Channel(texel, 0) * a;
    sum[3] += a;
  }
  // Without this the weighted mean below would divide by zero.
  if (sum[3] == 0) return block[0] & 0xFFFFFF;
  const uint32_t count = static_cast<uint32_t>(block.size());
  const uint32_t alpha = (sum[3] + count / 2) / count;
  auto channel = [&](int i) { return (sum[i] + sum[3] / 2) / sum[3]; };
  return alpha << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
}

}  // namespace imaging
