// The next level of a mip chain: half the size on each side (a side of 1
// stays 1), each texel combined from the block of texels it covers. The
// tools' DDS files and the stand-in's D3DX loader combine differently; both
// walk the blocks here.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace imaging {

// One texel from the texels of its block, in row order: 2 × 2, or 2 × 1 and
// 1 × 2 where the picture is one texel tall or wide. The block's first texel
// is its top-left one.
using CombineBlock = uint32_t (*)(std::span<const uint32_t> block);

// The half of `picture`: an odd side's last row or column falls out, as in a
// box filter that halves the side by integer division.
Picture Halve(const Picture& picture, CombineBlock combine);

// Each channel, alpha included, the rounded mean of the block's: D3DX's box
// filter.
uint32_t BoxMean(std::span<const uint32_t> block);

// Alpha the rounded mean of the block's; colour the mean weighted by alpha,
// so that transparent texels lend no colour to their neighbours. A wholly
// transparent block keeps its first texel's colour, the matte that the
// picture was drawn over.
uint32_t AlphaWeightedMean(std::span<const uint32_t> block);

}  // namespace imaging
