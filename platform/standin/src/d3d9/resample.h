// Stretching an image onto the power-of-two texture D3DX holds it in, and
// the smaller levels of its mip chain.
#pragma once

#include "image_decode.h"

namespace standin {

// The smallest power of two not below `n` (n >= 1).
unsigned NextPowerOfTwo(unsigned n);

// `image` stretched to width × height by bilinear filtering: each target
// texel centre maps back onto the source's texel grid and blends the four
// nearest source texels, clamped at the edges, channel by channel (alpha
// included, not premultiplied). Equal sizes copy the texels unchanged.
Image Resample(const Image& image, unsigned width, unsigned height);

// The next level of a mip chain: half the size on each side (a side of 1
// stays 1), each texel the rounded average of the 2 × 2 texels it covers
// (2 × 1 or 1 × 2 where a side was 1), channel by channel.
Image HalveBox(const Image& image);

}  // namespace standin
