#include "imaging/dds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include "imaging/halve.h"
#include "imaging/little_endian.h"

namespace imaging {
namespace {

constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
constexpr uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;

using Block = std::array<uint32_t, 16>;

bool Compressed(DdsFormat format) {
  return format == DdsFormat::kDxt1 || format == DdsFormat::kDxt3 || format == DdsFormat::kDxt5;
}

unsigned LevelCount(unsigned width, unsigned height) {
  unsigned levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

// The texels of the block whose top-left texel is (left, top).
Block BlockAt(const Picture& level, unsigned left, unsigned top) {
  Block block{};
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x)
      block[y * 4 + x] =
          level.At(std::min(left + x, level.width - 1), std::min(top + y, level.height - 1));
  return block;
}

// The block as R, G, B, A bytes, the order the compressor takes.
std::array<unsigned char, 64> RgbaBytes(const Block& block) {
  std::array<unsigned char, 64> rgba{};
  for (size_t i = 0; i < 16; ++i) {
    rgba[4 * i + 0] = static_cast<unsigned char>(Channel(block[i], 16));
    rgba[4 * i + 1] = static_cast<unsigned char>(Channel(block[i], 8));
    rgba[4 * i + 2] = static_cast<unsigned char>(Channel(block[i], 0));
    rgba[4 * i + 3] = static_cast<unsigned char>(Channel(block[i], 24));
  }
  return rgba;
}

void PutCompressed(std::vector<uint8_t>& out, const Block& block, bool withAlpha) {
  std::array<unsigned char, 64> rgba = RgbaBytes(block);
  unsigned char packed[16];
  stb_compress_dxt_block(packed, rgba.data(), withAlpha ? 1 : 0, STB_DXT_NORMAL);
  out.insert(out.end(), packed, packed + (withAlpha ? 16 : 8));
}

uint32_t Expand565(uint32_t c) {
  const uint32_t r = c >> 11 & 0x1F, g = c >> 5 & 0x3F, b = c & 0x1F;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift));
    sum += d * d;
  }
  return sum;
}

// DXT1's other mode: three colours and transparent black, chosen by end
// points in rising order. The end points are the compressor's for the
// opaque texels alone.
void PutPunchThroughBlock(std::vector<uint8_t>& out, const Block& block) {
  auto opaque = [](uint32_t texel) { return Channel(texel, 24) >= 128; };
  const auto first = std::find_if(block.begin(), block.end(), opaque);
  Block colours = block;
  if (first != block.end())
    for (uint32_t& texel : colours)
      if (!opaque(texel)) texel = *first;
  std::vector<uint8_t> packed;
  PutCompressed(packed, colours, false);
  uint32_t c0 = packed[0] | packed[1] << 8, c1 = packed[2] | packed[3] << 8;
  if (c0 > c1) std::swap(c0, c1);
  const uint32_t a = Expand565(c0), b = Expand565(c1);
  uint32_t mean = 0;
  for (int shift = 0; shift < 24; shift += 8)
    mean |= (Channel(a, shift) + Channel(b, shift)) / 2 << shift;
  const std::array<uint32_t, 3> palette{a, b, mean};
  uint32_t indices = 0;
  for (size_t i = 0; i < 16; ++i) {
    uint32_t best = 3;
    if (opaque(block[i])) {
      best = 0;
      for (uint32_t k = 1; k < 3; ++k)
        if (Distance(block[i], palette[k]) < Distance(block[i], palette[best])) best = k;
    }
    indices |= best << (2 * i);
  }
  Put16(out, c0);
  Put16(out, c1);
  Put32(out, indices);
}

// Four bits of alpha a texel, two texels a byte.
void PutExplicitAlpha(std::vector<uint8_t>& out, const Block& block) {
  for (size_t i = 0; i < 16; i += 2) {
    const uint32_t first = (Channel(block[i], 24) + 8) / 17,
                   second = (Channel(block[i + 1], 24) + 8) / 17;
    out.push_back(static_cast<uint8_t>(first | second << 4));
  }
}

// A block of sixteen equal texels, exactly: both colour and both alpha end
// points are the texel, every index 0. Most blocks of the HUD's pictures are
// empty ground, and this spares the compressor them.
void PutUniformBlock(std::vector<uint8_t>& out, uint32_t texel, DdsFormat format) {
  const uint32_t alpha = Channel(texel, 24);
  const uint32_t rgb565 = (Channel(texel, 16) * 31 + 127) / 255 << 11 |
                          (Channel(texel, 8) * 63 + 127) / 255 << 5 |
                          (Channel(texel, 0) * 31 + 127) / 255;
  if (format == DdsFormat::kDxt5) {
    out.insert(out.end(), {static_cast<uint8_t>(alpha), static_cast<uint8_t>(alpha)});
    out.resize(out.size() + 6, 0);
  } else if (format == DdsFormat::kDxt3) {
    const uint32_t nibble = (alpha + 8) / 17;
    out.resize(out.size() + 8, static_cast<uint8_t>(nibble | nibble << 4));
  } else if (alpha < 128) {
    Put32(out, 0);
    Put32(out, 0xFFFFFFFF);
    return;
  }
  Put16(out, rgb565);
  Put16(out, rgb565);
  Put32(out, 0);
}

void PutBlock(std::vector<uint8_t>& out, const Block& block, DdsFormat format) {
  if (std::all_of(block.begin(), block.end(), [&](uint32_t t) { return t == block[0]; })) {
    PutUniformBlock(out, block[0], format);
  } else if (format == DdsFormat::kDxt5) {
    PutCompressed(out, block, true);
  } else if (format == DdsFormat::kDxt3) {
    PutExplicitAlpha(out, block);
    PutCompressed(out, block, false);
  } else if (std::any_of(block.begin(), block.end(),
                         [](uint32_t t) { return Channel(t, 24) < 128; })) {
    PutPunchThroughBlock(out, block);
  } else {
    PutCompressed(out, block, false);
  }
}

void PutLevel(std::vector<uint8_t>& out, const Picture& level, DdsFormat format) {
  if (!Compressed(format)) {
    for (uint32_t texel : level.argb) Put32(out, texel);
    return;
  }
  for (unsigned top = 0; top < level.height; top += 4)
    for (unsigned left = 0; left < level.width; left += 4)
      PutBlock(out, BlockAt(level, left, top), format);
}

}  // namespace

std::vector<uint8_t> DdsHeader(unsigned width, unsigned height, DdsFormat format, unsigned levels) {
  const bool dxt = Compressed(format);
  const uint32_t blockBytes = format == DdsFormat::kDxt1 ? 8 : 16;
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  Put32(out, 124);
  Put32(out, kCaps | kHeight | kWidth | kPixelFormat | kMipMapCount | (dxt ? kLinearSize : kPitch));
  Put32(out, height);
  Put32(out, width);
  Put32(out, dxt ? std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * blockBytes
                 : width * 4);
  Put32(out, 0);  // depth
  Put32(out, levels);
  out.resize(out.size() + 11 * 4, 0);
  // The pixel format.
  Put32(out, 32);
  if (dxt) {
    const char digit = format == DdsFormat::kDxt1 ? '1' : format == DdsFormat::kDxt3 ? '3' : '5';
    Put32(out, kFourCC);
    out.insert(out.end(), {'D', 'X', 'T', static_cast<uint8_t>(digit)});
    out.resize(out.size() + 5 * 4, 0);
  } else {
    const bool alpha = format == DdsFormat::kArgb;
    Put32(out, kRgb | (alpha ? kAlphaPixels : 0));
    Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, alpha ? 0xFF000000 : 0);
  }
  Put32(out, kTexture | (levels > 1 ? kComplex | kMipMap : 0));
  out.resize(out.size() + 4 * 4, 0);
  return out;
}

std::vector<uint8_t> EncodeDds(const Picture& picture, DdsFormat format, MipLevels levels) {
  const unsigned count = levels == MipLevels::kAll ? LevelCount(picture.width, picture.height) : 1;
  std::vector<uint8_t> out = DdsHeader(picture.width, picture.height, format, count);
  Picture level = picture;
  for (unsigned i = 1;; ++i) {
    PutLevel(out, level, format);
    if (i == count) break;
    level = Halve(level, AlphaWeightedMean);
  }
  return out;
}

}  // namespace imaging
