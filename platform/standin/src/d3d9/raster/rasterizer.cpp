// Which path paints which triangle, tried in this order:
//
// 1. Texel for pixel (PaintCopy, sprite_paths.cpp): one sprite stage, no
//    mask, no perspective, one diffuse colour, and every pixel centre on a
//    texel centre of one mip level without rotation. Texels are copied, or
//    times the colour, without sampling.
// 2. Sampled sprite (PaintSampled, sprite_paths.cpp): one sprite stage,
//    with or without a mask stage over it, no perspective, one diffuse
//    colour. Clear texels are passed by; linear filtering reads its
//    coordinates off planes, four pixels at a time.
// 3. Everything else (PaintGeneral, triangle.cpp): interpolation, the
//    stage cascade, the alpha test and the blend, pixel by pixel.
//
// Each path is compiled once per blend the HUD uses (BlendKind), so the
// inner loops carry no test of the blend states. Sampling is sampling.h,
// the stages and blends pipeline.h, set-up and spans triangle.h.
//
// The tests hold every path's pictures to tests/support/reference_rasterizer.cpp:
// a second, plainer derivation of the same rules, written apart on purpose.
// It shares only the interface types of rasterizer.h with this code, so a
// fault here cannot hide by being in both, and it does not change when
// these paths do.
#include "standin/src/d3d9/rasterizer.h"

#include "sprite_paths.h"

namespace standin {

namespace {

using raster::BlendKind;
using raster::Pipeline;
using raster::Triangle;

TriangleRasterizer replacement = nullptr;

template <BlendKind K>
void Paint(const Triangle& t, Pipeline& pipeline, const RenderTarget& target) {
  raster::TexelCopy copy{};
  const raster::Stage* sprite = pipeline.SpriteStage();
  if (raster::FindsTexelCopy(t, pipeline, copy)) {
    raster::PaintCopy<K>(t, pipeline, copy, target);
    return;
  }
  pipeline.UnpackTextures();
  if (sprite && !t.perspective && static_cast<int>(sprite->texture.set) < t.texSets &&
      raster::SameDiffuse(t)) {
    raster::PaintSampled<K>(t, pipeline, *sprite, pipeline.MaskStage(), raster::ToVec(t.a.diffuse),
                            target);
  } else {
    raster::PaintGeneral<K>(t, pipeline, target);
  }
}

}  // namespace

Color Unpack(uint32_t argb) {
  constexpr float scale = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xff) * scale,
          static_cast<float>((argb >> 8) & 0xff) * scale, static_cast<float>(argb & 0xff) * scale,
          static_cast<float>(argb >> 24) * scale};
}

uint32_t BlendPixel(const std::array<DWORD, RenderStateCount>& render, const Color& source,
                    uint32_t destination) {
  return raster::Blending(render).Apply<BlendKind::General>(raster::ToVec(source), destination);
}

void UseTriangleRasterizer(TriangleRasterizer rasterizer) { replacement = rasterizer; }

void DrawTriangle(const DeviceState& state, const RenderTarget& target, int texSets,
                  const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2) {
  if (replacement) {
    replacement(state, target, texSets, v0, v1, v2);
    return;
  }
  const std::optional<raster::SetUpTriangle> setUp =
      raster::SetUp(state, target, texSets, v0, v1, v2);
  if (!setUp) return;
  const Triangle& t = setUp->triangle;
  Pipeline pipeline(state, texSets, setUp->gradients);
  switch (pipeline.Blend().kind) {
    case BlendKind::Write:
      return Paint<BlendKind::Write>(t, pipeline, target);
    case BlendKind::OverAlpha:
      return Paint<BlendKind::OverAlpha>(t, pipeline, target);
    case BlendKind::OverColor:
      return Paint<BlendKind::OverColor>(t, pipeline, target);
    default:
      return Paint<BlendKind::General>(t, pipeline, target);
  }
}

}  // namespace standin
