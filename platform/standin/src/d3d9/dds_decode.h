// DDS files: level 0 of 32-bit A8R8G8B8 / X8R8G8B8 and of the block
// compressed DXT1, DXT3 and DXT5 formats.
#pragma once

#include "image_decode.h"

namespace standin {

bool IsDds(std::span<const uint8_t> file);
// Null for a damaged file, an unsupported pixel format, or pixel data
// shorter than the header promises.
std::optional<ImageHeader> ReadDdsHeader(std::span<const uint8_t> file);
std::optional<Image> DecodeDds(std::span<const uint8_t> file);

}  // namespace standin
