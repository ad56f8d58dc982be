// DDS files of a picture, as the game's loader takes them: DXT5 where four
// bits and a bit of blockiness are fine (a quarter of the memory),
// uncompressed A8R8G8B8 where alpha needs every step (thin rings that a
// mask cuts, needles). DXT1, DXT3 and X8R8G8B8 serve the tests of the
// stand-in's loader.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/picture.h"

namespace imaging {

enum class DdsFormat { kArgb, kXrgb, kDxt1, kDxt3, kDxt5 };

// The 128 bytes in front of the texels: "DDS " and the header of a file of
// `levels` mip levels whose largest is `width` × `height`.
std::vector<uint8_t> DdsHeader(unsigned width, unsigned height, DdsFormat format, unsigned levels);

enum class MipLevels { kAll, kFirst };

// The bytes of the file: the picture, and with kAll its whole mip chain down
// to 1 × 1, for which its sides must be powers of two, each level halved
// from the one before by AlphaWeightedMean. Blocks that run past the
// picture's edge repeat its last row and column. DXT1 turns texels whose
// alpha is below 128 into its transparent black.
std::vector<uint8_t> EncodeDds(const Picture& picture, DdsFormat format,
                               MipLevels levels = MipLevels::kAll);

}  // namespace imaging
