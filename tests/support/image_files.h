// Small image files made on the fly for tests: PNG, JPEG, TGA, BMP and DDS
// (32-bit and DXT1/3/5) in memory, and a writer that puts them on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagefiles {

// Pixels 0xAARRGGBB, row-major, top row first.
struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint32_t> argb;

  uint32_t At(unsigned x, unsigned y) const { return argb[size_t{y} * width + x]; }
};

// A picture every texel of which is `colour`.
Picture Filled(unsigned width, unsigned height, uint32_t colour);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> PngBytes(const Picture& picture);
// Lossy; alpha is dropped.
std::vector<uint8_t> JpegBytes(const Picture& picture, int quality = 95);
// 32-bit BGRA, uncompressed, top row first.
std::vector<uint8_t> TgaBytes(const Picture& picture);
// 24-bit, bottom row first, rows padded to four bytes; alpha is dropped.
std::vector<uint8_t> BmpBytes(const Picture& picture);

enum class DdsFormat { A8R8G8B8, X8R8G8B8, DXT1, DXT3, DXT5 };

// A DDS header for `format` followed by `data` as it is, which lets tests
// hand-make DXT blocks or cut the pixel data short.
std::vector<uint8_t> DdsBytes(unsigned width, unsigned height, DdsFormat format,
                              const std::vector<uint8_t>& data);
// `picture` encoded in `format`. The DXT encoders are simple (the two
// colours farthest apart as endpoints, nearest palette entry): exact for blocks holding at most two
// colours that RGB565 represents, approximate otherwise. DXT1 turns texels
// with alpha below 128 into its transparent black.
std::vector<uint8_t> DdsBytes(const Picture& picture, DdsFormat format);

}  // namespace imagefiles
