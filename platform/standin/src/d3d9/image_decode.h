// Image files as D3DX reads them: PNG, JPEG, BMP, TGA and DDS, decoded from
// their bytes in memory into 32-bit A8R8G8B8 pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"
#include "standin/d3dx9.h"

namespace standin {

// Images wider or taller than this are refused, so that a damaged header
// cannot ask for gigabytes.
constexpr unsigned MaxImageDimension = 8192;

// What a file says about itself without decoding its pixels.
struct ImageHeader {
  unsigned width;
  unsigned height;
  D3DFORMAT format;
  D3DXIMAGE_FILEFORMAT fileFormat;
};

// Pixels 0xAARRGGBB, row-major, top row first, no padding.
using Image = imaging::Picture;

std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> file);
std::optional<Image> DecodeImage(std::span<const uint8_t> file);

}  // namespace standin
