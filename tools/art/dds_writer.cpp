/*
 * Turns a picture into the bytes of a DDS file: a 128-byte header, then the texels of every mip
 * level from full size down to one by one. EncodeDds alternates between encoding a level and
 * halving it, each level made from the one before. The helpers append to one shared byte vector,
 * so the order of calls is the file's layout. Levels follow each other without padding or offsets;
 * a reader finds them from the size, format and level count in the header alone.
 */
#include "dds_writer.h"

#include <algorithm>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

namespace art {

namespace {

constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
constexpr uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;

// Lowest byte first whatever the host's byte order, as DDS requires.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Must halve exactly as HalvePicture does, or the header would promise a different number of
// levels than EncodeDds writes. A picture of 8 by 2 gives 8x2, 4x1, 2x1 and 1x1, so 4.
unsigned Levels(unsigned width, unsigned height) {
  unsigned levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

void PutHeader(std::vector<uint8_t>& out, const Picture& picture, DdsFormat format) {
  const bool dxt = format == DdsFormat::kDxt5;
  const unsigned levels = Levels(picture.width, picture.height);
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  Put32(out, 124);
  Put32(out, kCaps | kHeight | kWidth | kPixelFormat | kMipMapCount | (dxt ? kLinearSize : kPitch));
  Put32(out, picture.height);
  Put32(out, picture.width);
  // For DXT5 the byte size of the top level, 16 per block: 256 by 128 gives 64 * 32 * 16 = 32768.
  // Otherwise the bytes in one row.
  Put32(out,
        dxt ? std::max(1u, (picture.width + 3) / 4) * std::max(1u, (picture.height + 3) / 4) * 16
            : picture.width * 4);
  Put32(out, 0);  // depth
  Put32(out, levels);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  // The pixel format.
  Put32(out, 32);
  // Both branches write 28 bytes, which with the size field before them make up the 32 announced.
  if (dxt) {
    Put32(out, kFourCC);
    out.insert(out.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) Put32(out, 0);
  } else {
    Put32(out, kRgb | kAlphaPixels);
    Put32(out, 0);
    Put32(out, 32);
    // The masks for red, green, blue and alpha match the layout of a texel in Picture, so PutArgb
    // can write texels unchanged.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
  }
  Put32(out, kTexture | (levels > 1 ? kComplex | kMipMap : 0));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
}

void PutArgb(std::vector<uint8_t>& out, const Picture& level) {
  for (uint32_t texel : level.argb) Put32(out, texel);
}

// A block of sixteen equal texels, exactly: both colour and both alpha
// end points are the texel, every index 0. Most blocks of the HUD's
// pictures are empty ground, and this spares the compressor them.
void PutUniformBlock(std::vector<uint8_t>& out, uint32_t texel) {
  const uint32_t r = texel >> 16 & 0xFF, g = texel >> 8 & 0xFF, b = texel & 0xFF;
  // Each channel is rounded to the nearest step, not cut off: red 128 becomes (3968 + 127) / 255 =
  // 16 of 31. Alpha keeps its full eight bits.
  const auto rgb565 = static_cast<uint16_t>((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 |
                                            (b * 31 + 127) / 255);
  const auto alpha = static_cast<uint8_t>(texel >> 24);
  const uint8_t block[16] = {alpha,
                             alpha,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             static_cast<uint8_t>(rgb565),
                             static_cast<uint8_t>(rgb565 >> 8),
                             static_cast<uint8_t>(rgb565),
                             static_cast<uint8_t>(rgb565 >> 8),
                             0,
                             0,
                             0,
                             0};
  out.insert(out.end(), block, block + 16);
}

// Blocks of four by four texels; levels smaller than a block repeat their
// edge texels.
void PutDxt5(std::vector<uint8_t>& out, const Picture& level) {
  unsigned char block[64];
  unsigned char packed[16];
  for (unsigned by = 0; by < level.height; by += 4) {
    for (unsigned bx = 0; bx < level.width; bx += 4) {
      const uint32_t corner = level.argb[size_t{by} * level.width + bx];
      bool uniform = true;
      for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
          // Clamping keeps the reads inside small levels: one 2 texels wide fills the block's
          // columns from 0, 1, 1, 1.
          const unsigned tx = std::min(bx + x, level.width - 1);
          const unsigned ty = std::min(by + y, level.height - 1);
          const uint32_t texel = level.argb[size_t{ty} * level.width + tx];
          uniform = uniform && texel == corner;
          unsigned char* rgba = block + 4 * (y * 4 + x);
          rgba[0] = static_cast<unsigned char>(texel >> 16);
          rgba[1] = static_cast<unsigned char>(texel >> 8);
          rgba[2] = static_cast<unsigned char>(texel);
          rgba[3] = static_cast<unsigned char>(texel >> 24);
        }
      }
      if (uniform) {
        PutUniformBlock(out, corner);
        continue;
      }
      // The 1 asks for an alpha block too, which makes the output 16 bytes rather than 8.
      stb_compress_dxt_block(packed, block, 1, STB_DXT_NORMAL);
      out.insert(out.end(), packed, packed + 16);
    }
  }
}

}  // namespace

Picture HalvePicture(const Picture& picture) {
  Picture half;
  half.width = std::max(1u, picture.width / 2);
  half.height = std::max(1u, picture.height / 2);
  half.argb.resize(size_t{half.width} * half.height);
  // A side already down to 1 is not halved, so it steps by 1; a step of 2 would read past the
  // picture.
  const unsigned stepX = picture.width > 1 ? 2 : 1, stepY = picture.height > 1 ? 2 : 1;
  for (unsigned y = 0; y < half.height; ++y) {
    for (unsigned x = 0; x < half.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};  // alpha-weighted red, green, blue; alpha
      uint32_t first = 0;
      for (unsigned dy = 0; dy < stepY; ++dy) {
        for (unsigned dx = 0; dx < stepX; ++dx) {
          const uint32_t t = picture.argb[size_t{y * stepY + dy} * picture.width + x * stepX + dx];
          const uint32_t a = t >> 24;
          if (dx == 0 && dy == 0) first = t;
          sum[0] += (t >> 16 & 0xFF) * a;
          sum[1] += (t >> 8 & 0xFF) * a;
          sum[2] += (t & 0xFF) * a;
          sum[3] += a;
        }
      }
      const unsigned count = stepX * stepY;
      uint32_t& out = half.argb[size_t{y} * half.width + x];
      // Without this the colour division below would divide by zero.
      if (sum[3] == 0) {
        out = first & 0xFFFFFF;  // keeps the matte colour
        continue;
      }
      // Alpha is averaged over all texels, colour over their alpha. One opaque red texel among
      // three clear ones gives alpha (255 + 2) / 4 = 64 with red still 255.
      const uint32_t alpha = (sum[3] + count / 2) / count;
      auto channel = [&](int i) { return (sum[i] + sum[3] / 2) / sum[3]; };
      out = alpha << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  }
  return half;
}

std::vector<uint8_t> EncodeDds(const Picture& picture, DdsFormat format) {
  std::vector<uint8_t> out;
  PutHeader(out, picture, format);
  Picture level = picture;
  while (true) {
    if (format == DdsFormat::kDxt5)
      PutDxt5(out, level);
    else
      PutArgb(out, level);
    // Tested after encoding, so that the one by one level is written too.
    if (level.width == 1 && level.height == 1) break;
    level = HalvePicture(level);
  }
  return out;
}

}  // namespace art
