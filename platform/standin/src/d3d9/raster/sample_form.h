// What the rasteriser reads of a texture level besides its texels, derived
// from them when the level is first drawn and kept until it is locked.
#pragma once

#include <cstdint>

#include "standin/src/objects.h"

namespace standin {

// One byte per texel, row by row without padding: 1 where the texel and its
// eight neighbours all lie inside the level and have alpha 0 once `opaque`
// is or-ed in. Any sample, point or linear, whose coordinate falls in such a
// texel reads alpha 0 alone, so a blend that leaves the target as it is for
// alpha 0 may pass the pixel by. Null while the level is locked: its texels
// may change at any moment then.
const uint8_t* ClearAround(const Texture::Level& level, uint32_t opaque);

// Four floats per texel, row by row without padding: each byte of the
// texel, `opaque` or-ed in, over 255, in the bytes' order in memory (blue,
// green, red, alpha), as the sampler unpacks it. Null while the level is
// locked.
const float* Unpacked(const Texture::Level& level, uint32_t opaque);

}  // namespace standin
