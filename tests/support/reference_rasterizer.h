// A second rasteriser, written apart from the stand-in's on purpose: a
// plainer derivation of the same Direct3D 9 rules, pixel by pixel, that
// shares only rasterizer.h's interface types with the device, so that
// tests can hold the device's pictures to it.
#pragma once

#include "standin/src/d3d9/rasterizer.h"

namespace reference_raster {

// Draws one triangle by the rules standin::DrawTriangle follows.
void DrawTriangle(const standin::DeviceState& state, const standin::RenderTarget& target,
                  int texSets, const standin::RasterVertex& v0, const standin::RasterVertex& v1,
                  const standin::RasterVertex& v2);

}  // namespace reference_raster
