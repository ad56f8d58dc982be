// Small image files made on the fly for tests: PNG, JPEG, TGA, BMP and DDS
// (32-bit and DXT1/3/5) in memory, and a writer that puts them on disk. PNG,
// JPEG and DDS are the imaging library's encoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/dds.h"
#include "imaging/picture.h"
#include "imaging/picture_files.h"

namespace imagefiles {

// Pixels 0xAARRGGBB, row-major, top row first.
using imaging::DdsFormat;
using imaging::Picture;
using imaging::WriteFile;

// A picture every texel of which is `colour`.
Picture Filled(unsigned width, unsigned height, uint32_t colour);

std::vector<uint8_t> PngBytes(const Picture& picture);
// Lossy; alpha is dropped.
std::vector<uint8_t> JpegBytes(const Picture& picture, int quality = 95);
// 32-bit BGRA, uncompressed, top row first.
std::vector<uint8_t> TgaBytes(const Picture& picture);
// 24-bit, bottom row first, rows padded to four bytes; alpha is dropped.
std::vector<uint8_t> BmpBytes(const Picture& picture);

// A DDS header of one level for `format` followed by `data` as it is, which
// lets tests hand-make DXT blocks or cut the pixel data short.
std::vector<uint8_t> DdsBytes(unsigned width, unsigned height, DdsFormat format,
                              const std::vector<uint8_t>& data);
// `picture` encoded in `format`, without mip levels. The DXT encoders are
// exact for blocks holding at most two colours that RGB565 represents,
// approximate otherwise; DXT1 turns texels with alpha below 128 into its
// transparent black.
std::vector<uint8_t> DdsBytes(const Picture& picture, DdsFormat format);

}  // namespace imagefiles
