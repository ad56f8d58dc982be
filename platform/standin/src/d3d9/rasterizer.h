// The software pipeline behind the stand-in device: triangles with
// pre-transformed vertices, the fixed-function texture stages, alpha test
// and alpha blending, as Direct3D 9 defines them.
#pragma once

#include <array>
#include <cstdint>

#include "standin/src/objects.h"

namespace standin {

// A colour with channels in [0, 1].
struct Color {
  float r;
  float g;
  float b;
  float a;
};

Color Unpack(uint32_t argb);

constexpr int MaxTexCoordSets = 8;

// One vertex in screen space: pixel centres lie on integer x and y.
struct RasterVertex {
  float x;
  float y;
  float rhw;
  Color diffuse;
  std::array<std::array<float, 2>, MaxTexCoordSets> tex;
};

// How one set of texture coordinates changes per pixel step along the
// screen's x and y, in texture-coordinate units.
struct TexGradient {
  float dudx;
  float dudy;
  float dvdx;
  float dvdy;
};

struct RenderTarget {
  uint32_t* pixels;
  int width;
  int height;
};

// Draws one triangle with `state` (stages, samplers with their mip levels,
// textures, alpha test, blending, culling), clipped to the viewport and
// the target; the vertices
// carry `texSets` sets of texture coordinates. A pixel is covered when its
// centre is inside; centres on an edge belong to the triangle only on its
// top and left edges.
void DrawTriangle(const DeviceState& state, const RenderTarget& target, int texSets,
                  const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2);

// The triangle rasteriser the device draws with. Tests that hold the
// device's pictures to another rasteriser put it in this one's place;
// null restores this one.
using TriangleRasterizer = void (*)(const DeviceState& state, const RenderTarget& target,
                                    int texSets, const RasterVertex& v0, const RasterVertex& v1,
                                    const RasterVertex& v2);
void UseTriangleRasterizer(TriangleRasterizer rasterizer);

// Alpha blending (or plain writing) of `source` onto a back-buffer pixel by
// the render states ALPHABLENDENABLE, SRCBLEND, DESTBLEND,
// SEPARATEALPHABLENDENABLE, SRCBLENDALPHA, DESTBLENDALPHA and
// COLORWRITEENABLE. Every blend operation adds (BLENDOP_ADD is the only one
// offered).
uint32_t BlendPixel(const std::array<DWORD, RenderStateCount>& render, const Color& source,
                    uint32_t destination);

}  // namespace standin
