// The sprite fast paths: triangles whose pixels all take one diffuse
// colour and the first stage's texture, with or without a mask stage after
// it. Each gives the pixels of the general path (PaintGeneral), or within
// the few units in the last place that a comment at each path accounts for.
#pragma once

#include "triangle.h"

namespace standin::raster {

// A sprite drawn texel for pixel: the texel under each pixel centre is
// found by adding a whole offset, and its colour is the texel's times the
// one diffuse colour.
struct TexelCopy {
  const Stage* stage;
  int dx, dy;  // texel = pixel + (dx, dy)
  Vec4 diffuse;
};

// Whether `t` maps each pixel centre to the centre of a texel of the
// sprite stage's level, one pixel to one texel, without rotation, every
// texel inside the level; the offset goes to `copy`.
bool FindsTexelCopy(const Triangle& t, const Pipeline& pipeline, TexelCopy& copy);

template <BlendKind K>
void PaintCopy(const Triangle& t, const Pipeline& pipeline, const TexelCopy& copy,
               const RenderTarget& target);

// A sprite scaled or turned: the first stage's sample times the one
// diffuse colour, its alpha times the mask's where a mask stage follows.
// Pixels where either sample is clear in every level it reads are passed by.
//
// Where every stage filters linearly, each pixel's coordinates are read off
// their planes in double precision instead of dividing out its barycentric
// weights in single precision as PaintGeneral does: the two agree to a few
// units in the last place of a float, which a linear filter's weights turn
// into at most one step of a channel's eight bits. Point sampling picks
// whole texels, where such a unit can pick the neighbour, so it keeps the
// general path's arithmetic.
template <BlendKind K>
void PaintSampled(const Triangle& t, const Pipeline& pipeline, const Stage& stage,
                  const Stage* mask, Vec4 diffuse, const RenderTarget& target);

}  // namespace standin::raster
