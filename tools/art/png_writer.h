// PNG files of a picture, for the small textures where every texel counts
// and memory does not.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace art {

std::vector<uint8_t> EncodePng(const Picture& picture);

}  // namespace art
