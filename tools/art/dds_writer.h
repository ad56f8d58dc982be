// DDS files of a picture with its whole mip chain, as the game's loader
// takes them: DXT5 where four bits and a bit of blockiness are fine (a
// quarter of the memory), uncompressed A8R8G8B8 where alpha needs every
// step (thin rings that a mask cuts, needles).
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace art {

enum class DdsFormat { kDxt5, kArgb };

// The bytes of the file. The picture's sides must be powers of two.
std::vector<uint8_t> EncodeDds(const Picture& picture, DdsFormat format);

// The next mip level: each texel the mean of four, weighted by alpha, so
// that transparent texels lend no colour to their neighbours.
Picture HalvePicture(const Picture& picture);

}  // namespace art
