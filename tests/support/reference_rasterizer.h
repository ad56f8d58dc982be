// The stand-in's software rasteriser as it was before its spans and fast
// paths: a pixel-by-pixel, float-by-float reading of Direct3D 9's rules,
// kept only so that tests can hold the device's pictures to it.
#pragma once

#include "standin/src/d3d9/rasterizer.h"

namespace reference_raster {

// Draws one triangle as standin::DrawTriangle does, pixel by pixel.
void DrawTriangle(const standin::DeviceState& state, const standin::RenderTarget& target,
                  int texSets, const standin::RasterVertex& v0, const standin::RasterVertex& v1,
                  const standin::RasterVertex& v2);

}  // namespace reference_raster
