#include "support/image_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace imagefiles {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// The picture as R, G, B, A bytes, for the stb writers.
std::vector<uint8_t> Rgba(const Picture& picture) {
  std::vector<uint8_t> bytes;
  bytes.reserve(picture.argb.size() * 4);
  for (uint32_t p : picture.argb) {
    bytes.insert(bytes.end(), {Channel(p, 16), Channel(p, 8), Channel(p, 0), Channel(p, 24)});
  }
  return bytes;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// ---- DXT encoding ----------------------------------------------------------

uint16_t Pack565(uint32_t argb) {
  return static_cast<uint16_t>((Channel(argb, 16) >> 3) << 11 | (Channel(argb, 8) >> 2) << 5 |
                               Channel(argb, 0) >> 3);
}

uint32_t Unpack565(uint16_t c) {
  const uint32_t r = c >> 11 & 0x1F, g = c >> 5 & 0x3F, b = c & 0x1F;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

uint32_t Mix(uint32_t a, int wa, uint32_t b, int wb) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((Channel(a, shift) * wa + Channel(b, shift) * wb) / (wa + wb)) << shift;
  return out;
}

int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return sum;
}

using Block = std::array<uint32_t, 16>;

Block BlockAt(const Picture& picture, unsigned bx, unsigned by) {
  Block block{};
  // Texels past the picture's edge repeat its last row or column.
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x)
      block[y * 4 + x] = picture.At(std::min(bx * 4 + x, picture.width - 1),
                                    std::min(by * 4 + y, picture.height - 1));
  return block;
}

// Eight bytes: two RGB565 endpoints and sixteen 2-bit indices. With
// `punchThrough` the block uses DXT1's three colours plus transparent black
// (index 3) for the texels whose alpha is below 128.
void PutColourBlock(std::vector<uint8_t>& out, const Block& block, bool punchThrough) {
  auto counts = [&](uint32_t p) { return !punchThrough || Channel(p, 24) >= 128; };
  // The endpoints are the two colours farthest apart.
  uint32_t lo = 0, hi = 0;
  int widest = -1;
  for (uint32_t a : block) {
    for (uint32_t b : block) {
      if (counts(a) && counts(b) && Distance(a, b) > widest) {
        widest = Distance(a, b);
        lo = a;
        hi = b;
      }
    }
  }
  uint16_t c0 = Pack565(hi), c1 = Pack565(lo);
  if (punchThrough ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  std::array<uint32_t, 4> palette{Unpack565(c0), Unpack565(c1), 0, 0};
  int colours = 4;
  if (punchThrough) {
    palette[2] = Mix(palette[0], 1, palette[1], 1);
    colours = 3;
  } else {
    palette[2] = Mix(palette[0], 2, palette[1], 1);
    palette[3] = Mix(palette[0], 1, palette[1], 2);
  }
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t best = 0;
    if (punchThrough && Channel(block[i], 24) < 128) {
      best = 3;
    } else {
      for (int k = 1; k < colours; ++k)
        if (Distance(block[i], palette[k]) < Distance(block[i], palette[best])) best = k;
    }
    indices |= best << (2 * i);
  }
  Put16(out, c0);
  Put16(out, c1);
  Put32(out, indices);
}

void PutExplicitAlpha(std::vector<uint8_t>& out, const Block& block) {
  for (int i = 0; i < 16; i += 2) {
    const int first = (Channel(block[i], 24) + 8) / 17,
              second = (Channel(block[i + 1], 24) + 8) / 17;
    out.push_back(static_cast<uint8_t>(first | second << 4));
  }
}

void PutInterpolatedAlpha(std::vector<uint8_t>& out, const Block& block) {
  uint32_t a0 = 0, a1 = 255;
  for (uint32_t p : block) {
    a0 = std::max<uint32_t>(a0, Channel(p, 24));
    a1 = std::min<uint32_t>(a1, Channel(p, 24));
  }
  std::array<uint32_t, 8> alphas{a0, a1};
  for (uint32_t k = 1; k <= 6; ++k) alphas[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  uint64_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    const int a = Channel(block[i], 24);
    uint64_t best = 0;
    // Equal endpoints select the six-value mode, where index 0 still is a0.
    for (int k = 1; k < 8 && a0 > a1; ++k)
      if (std::abs(a - static_cast<int>(alphas[k])) < std::abs(a - static_cast<int>(alphas[best])))
        best = k;
    indices |= best << (3 * i);
  }
  out.push_back(static_cast<uint8_t>(a0));
  out.push_back(static_cast<uint8_t>(a1));
  for (int b = 0; b < 6; ++b) out.push_back(static_cast<uint8_t>(indices >> (8 * b)));
}

}  // namespace

Picture Filled(unsigned width, unsigned height, uint32_t colour) {
  return Picture{width, height, std::vector<uint32_t>(size_t{width} * height, colour)};
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<uint8_t> PngBytes(const Picture& picture) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> rgba = Rgba(picture);
  stbi_write_png_to_func(Append, &out, static_cast<int>(picture.width),
                         static_cast<int>(picture.height), 4, rgba.data(),
                         static_cast<int>(picture.width * 4));
  return out;
}

std::vector<uint8_t> JpegBytes(const Picture& picture, int quality) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> rgba = Rgba(picture);
  stbi_write_jpg_to_func(Append, &out, static_cast<int>(picture.width),
                         static_cast<int>(picture.height), 4, rgba.data(), quality);
  return out;
}

std::vector<uint8_t> TgaBytes(const Picture& picture) {
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, picture.width);
  Put16(out, picture.height);
  out.push_back(32);
  out.push_back(0x28);  // eight alpha bits, top row first
  for (uint32_t p : picture.argb) Put32(out, p);
  return out;
}

std::vector<uint8_t> BmpBytes(const Picture& picture) {
  const uint32_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = rowBytes * picture.height;
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, picture.width);
  Put32(out, picture.height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (unsigned y = picture.height; y-- > 0;) {
    for (unsigned x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.At(x, y);
      out.insert(out.end(), {Channel(p, 0), Channel(p, 8), Channel(p, 16)});
    }
    out.resize(out.size() + rowBytes - picture.width * 3, 0);
  }
  return out;
}

std::vector<uint8_t> DdsBytes(unsigned width, unsigned height, DdsFormat format,
                              const std::vector<uint8_t>& data) {
  const bool compressed = format != DdsFormat::A8R8G8B8 && format != DdsFormat::X8R8G8B8;
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (compressed ? 0x80000 : 0x8));
  Put32(out, height);
  Put32(out, width);
  Put32(out, compressed ? static_cast<uint32_t>(data.size()) : width * 4);
  Put32(out, 0);  // depth
  Put32(out, 0);  // mip levels
  out.resize(out.size() + 11 * 4, 0);
  Put32(out, 32);  // pixel format size
  switch (format) {
    case DdsFormat::A8R8G8B8:
    case DdsFormat::X8R8G8B8: {
      const bool alpha = format == DdsFormat::A8R8G8B8;
      Put32(out, 0x40 | (alpha ? 0x1 : 0));
      Put32(out, 0);
      Put32(out, 32);
      Put32(out, 0x00FF0000);
      Put32(out, 0x0000FF00);
      Put32(out, 0x000000FF);
      Put32(out, alpha ? 0xFF000000 : 0);
      break;
    }
    case DdsFormat::DXT1:
    case DdsFormat::DXT3:
    case DdsFormat::DXT5: {
      const char digit = format == DdsFormat::DXT1 ? '1' : format == DdsFormat::DXT3 ? '3' : '5';
      Put32(out, 0x4);
      out.insert(out.end(), {'D', 'X', 'T', static_cast<uint8_t>(digit)});
      out.resize(out.size() + 5 * 4, 0);
      break;
    }
  }
  Put32(out, 0x1000);  // caps: texture
  out.resize(out.size() + 4 * 4, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> DdsBytes(const Picture& picture, DdsFormat format) {
  std::vector<uint8_t> data;
  if (format == DdsFormat::A8R8G8B8 || format == DdsFormat::X8R8G8B8) {
    for (uint32_t p : picture.argb) Put32(data, p);
  } else {
    for (unsigned by = 0; by < (picture.height + 3) / 4; ++by) {
      for (unsigned bx = 0; bx < (picture.width + 3) / 4; ++bx) {
        const Block block = BlockAt(picture, bx, by);
        if (format == DdsFormat::DXT3) PutExplicitAlpha(data, block);
        if (format == DdsFormat::DXT5) PutInterpolatedAlpha(data, block);
        const bool punchThrough = format == DdsFormat::DXT1 &&
                                  std::any_of(block.begin(), block.end(),
                                              [](uint32_t p) { return Channel(p, 24) < 128; });
        PutColourBlock(data, block, punchThrough);
      }
    }
  }
  return DdsBytes(picture.width, picture.height, format, data);
}

}  // namespace imagefiles
