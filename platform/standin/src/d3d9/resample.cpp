#include "resample.h"

#include <algorithm>
#include <cmath>

namespace standin {
namespace {

// The two source texels a target texel lies between along one axis, and the
// weight of the second.
struct Tap {
  unsigned first;
  unsigned second;
  float weight;
};

std::vector<Tap> Taps(unsigned source, unsigned target) {
  std::vector<Tap> taps(target);
  const float ratio = static_cast<float>(source) / static_cast<float>(target);
  for (unsigned i = 0; i < target; ++i) {
    const float position = std::clamp((static_cast<float>(i) + 0.5f) * ratio - 0.5f, 0.0f,
                                      static_cast<float>(source - 1));
    const unsigned first = static_cast<unsigned>(position);
    taps[i] = {first, std::min(first + 1, source - 1), position - static_cast<float>(first)};
  }
  return taps;
}

float Channel(uint32_t texel, int shift) { return static_cast<float>(texel >> shift & 0xFF); }

}  // namespace

unsigned NextPowerOfTwo(unsigned n) {
  unsigned power = 1;
  while (power < n) power <<= 1;
  return power;
}

Image Resample(const Image& image, unsigned width, unsigned height) {
  if (image.width == width && image.height == height) return image;
  const std::vector<Tap> columns = Taps(image.width, width);
  const std::vector<Tap> rows = Taps(image.height, height);
  Image out;
  out.width = width;
  out.height = height;
  out.argb.resize(size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    const uint32_t* upper = &image.argb[size_t{rows[y].first} * image.width];
    const uint32_t* lower = &image.argb[size_t{rows[y].second} * image.width];
    const float wy = rows[y].weight;
    for (unsigned x = 0; x < width; ++x) {
      const Tap& c = columns[x];
      uint32_t texel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float top = Channel(upper[c.first], shift) * (1 - c.weight) +
                          Channel(upper[c.second], shift) * c.weight;
        const float bottom = Channel(lower[c.first], shift) * (1 - c.weight) +
                             Channel(lower[c.second], shift) * c.weight;
        const float value = top * (1 - wy) + bottom * wy;
        texel |= static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f))) << shift;
      }
      out.argb[size_t{y} * width + x] = texel;
    }
  }
  return out;
}

}  // namespace standin
