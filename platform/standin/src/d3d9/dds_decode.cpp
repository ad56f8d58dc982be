#include "dds_decode.h"

#include <array>
#include <cstring>

namespace standin {
namespace {

constexpr size_t HeaderEnd = 128;  // "DDS " and the 124-byte header
constexpr size_t HeightField = 12;
constexpr size_t WidthField = 16;
constexpr size_t PixelFlagsField = 80;
constexpr size_t FourCCField = 84;
constexpr size_t BitCountField = 88;
constexpr size_t RedMaskField = 92;
constexpr size_t GreenMaskField = 96;
constexpr size_t BlueMaskField = 100;
constexpr size_t AlphaMaskField = 104;

constexpr uint32_t HasAlphaPixels = 0x1;
constexpr uint32_t HasFourCC = 0x4;
constexpr uint32_t HasRgb = 0x40;

uint32_t Read32(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// How level 0 is stored, as far as decoding it is concerned.
struct Layout {
  ImageHeader header;
  unsigned blockBytes;  // 0 for uncompressed 32-bit texels
  uint64_t dataBytes;
};

std::optional<Layout> ReadLayout(std::span<const uint8_t> file) {
  if (!IsDds(file) || file.size() < HeaderEnd) return std::nullopt;
  Layout layout{};
  layout.header.width = Read32(file, WidthField);
  layout.header.height = Read32(file, HeightField);
  layout.header.fileFormat = D3DXIFF_DDS;
  const unsigned width = layout.header.width, height = layout.header.height;
  if (width == 0 || height == 0 || width > MaxImageDimension || height > MaxImageDimension)
    return std::nullopt;

  const uint32_t flags = Read32(file, PixelFlagsField);
  if (flags & HasFourCC) {
    const uint32_t fourCC = Read32(file, FourCCField);
    if (fourCC == D3DFMT_DXT1) {
      layout.blockBytes = 8;
    } else if (fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5) {
      layout.blockBytes = 16;
    } else {
      return std::nullopt;
    }
    layout.header.format = static_cast<D3DFORMAT>(fourCC);
    layout.dataBytes = uint64_t{(width + 3) / 4} * ((height + 3) / 4) * layout.blockBytes;
  } else if (flags & HasRgb) {
    const bool hasAlpha = (flags & HasAlphaPixels) && Read32(file, AlphaMaskField) == 0xFF000000u;
    if (Read32(file, BitCountField) != 32 || Read32(file, RedMaskField) != 0x00FF0000u ||
        Read32(file, GreenMaskField) != 0x0000FF00u || Read32(file, BlueMaskField) != 0x000000FFu)
      return std::nullopt;
    layout.header.format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    layout.dataBytes = uint64_t{width} * height * 4;
  } else {
    return std::nullopt;
  }
  if (layout.dataBytes > file.size() - HeaderEnd) return std::nullopt;
  return layout;
}

uint32_t Expand565(uint16_t c) {
  const uint32_t r = c >> 11 & 0x1F, g = c >> 5 & 0x3F, b = c & 0x1F;
  return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Weighted mean of two opaque colours, channel by channel, rounded down.
uint32_t Mix(uint32_t a, int wa, uint32_t b, int wb) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    out |= ((ca * wa + cb * wb) / (wa + wb)) << shift;
  }
  return out;
}

// The 16 texels of a DXT colour block. DXT3 and DXT5 always use four
// colours; DXT1 switches to three colours and transparent black when the
// first endpoint is not greater than the second.
std::array<uint32_t, 16> ColourBlock(const uint8_t* block, bool allowPunchThrough) {
  const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
  std::array<uint32_t, 4> palette{Expand565(c0), Expand565(c1), 0, 0};
  if (c0 > c1 || !allowPunchThrough) {
    palette[2] = Mix(palette[0], 2, palette[1], 1);
    palette[3] = Mix(palette[0], 1, palette[1], 2);
  } else {
    palette[2] = Mix(palette[0], 1, palette[1], 1);
    palette[3] = 0x00000000u;
  }
  std::array<uint32_t, 16> texels{};
  for (int i = 0; i < 16; ++i) texels[i] = palette[block[4 + i / 4] >> (2 * (i % 4)) & 3];
  return texels;
}

void SetAlpha(uint32_t& texel, uint32_t alpha) { texel = (texel & 0x00FFFFFFu) | alpha << 24; }

std::array<uint32_t, 16> Dxt3Block(const uint8_t* block) {
  std::array<uint32_t, 16> texels = ColourBlock(block + 8, false);
  for (int i = 0; i < 16; ++i) SetAlpha(texels[i], (block[i / 2] >> (4 * (i % 2)) & 0xF) * 17);
  return texels;
}

std::array<uint32_t, 16> Dxt5Block(const uint8_t* block) {
  std::array<uint32_t, 16> texels = ColourBlock(block + 8, false);
  const uint32_t a0 = block[0], a1 = block[1];
  std::array<uint32_t, 8> alphas{a0, a1};
  if (a0 > a1) {
    for (uint32_t k = 1; k <= 6; ++k) alphas[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (uint32_t k = 1; k <= 4; ++k) alphas[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
  uint64_t indices = 0;
  for (int b = 0; b < 6; ++b) indices |= uint64_t{block[2 + b]} << (8 * b);
  for (int i = 0; i < 16; ++i) SetAlpha(texels[i], alphas[indices >> (3 * i) & 7]);
  return texels;
}

}  // namespace

bool IsDds(std::span<const uint8_t> file) {
  return file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0;
}

std::optional<ImageHeader> ReadDdsHeader(std::span<const uint8_t> file) {
  std::optional<Layout> layout = ReadLayout(file);
  if (!layout) return std::nullopt;
  return layout->header;
}

std::optional<Image> DecodeDds(std::span<const uint8_t> file) {
  std::optional<Layout> layout = ReadLayout(file);
  if (!layout) return std::nullopt;
  Image image;
  image.width = layout->header.width;
  image.height = layout->header.height;
  image.argb.resize(size_t{image.width} * image.height);
  const uint8_t* data = file.data() + HeaderEnd;

  if (layout->blockBytes == 0) {
    const bool opaque = layout->header.format == D3DFMT_X8R8G8B8;
    for (size_t i = 0; i < image.argb.size(); ++i) {
      uint32_t texel = Read32(file, HeaderEnd + 4 * i);
      image.argb[i] = opaque ? texel | 0xFF000000u : texel;
    }
    return image;
  }

  const unsigned blocksWide = (image.width + 3) / 4, blocksHigh = (image.height + 3) / 4;
  for (unsigned by = 0; by < blocksHigh; ++by) {
    for (unsigned bx = 0; bx < blocksWide; ++bx) {
      const uint8_t* block = data + (size_t{by} * blocksWide + bx) * layout->blockBytes;
      std::array<uint32_t, 16> texels;
      switch (layout->header.format) {
        case D3DFMT_DXT1:
          texels = ColourBlock(block, true);
          break;
        case D3DFMT_DXT3:
          texels = Dxt3Block(block);
          break;
        default:
          texels = Dxt5Block(block);
          break;
      }
      // Blocks on the right and bottom edges may stick out of the image.
      for (unsigned y = 0; y < 4 && by * 4 + y < image.height; ++y)
        for (unsigned x = 0; x < 4 && bx * 4 + x < image.width; ++x)
          image.argb[size_t{by * 4 + y} * image.width + bx * 4 + x] = texels[y * 4 + x];
    }
  }
  return image;
}

}  // namespace standin
