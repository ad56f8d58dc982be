// Stretching an image onto the power-of-two texture D3DX holds it in.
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

}  // namespace standin
