/*
 * Turns three screen vertices into a painted triangle. SetUp settles the winding, culls, clips the
 * bounding box to whole pixel coordinates and works out texture gradients, or returns nothing when
 * there is nothing to paint. PaintGeneral then takes the resulting Triangle, walks its covered
 * runs through ForEachRun, and interpolates, shades, tests and blends pixel by pixel. A Triangle
 * holds references to the vertices given to SetUp, so those must outlive it.
 */
#include "triangle.h"

#include <algorithm>
#include <cmath>

namespace standin::raster {

std::optional<SetUpTriangle> SetUp(const DeviceState& state, const RenderTarget& target,
                                   int texSets, const RasterVertex& v0, const RasterVertex& v1,
                                   const RasterVertex& v2) {
  // Positive area: the vertices run clockwise on screen (y grows downward).
  const double area = (static_cast<double>(v1.x) - v0.x) * (static_cast<double>(v2.y) - v0.y) -
                      (static_cast<double>(v2.x) - v0.x) * (static_cast<double>(v1.y) - v0.y);
  // A zero area would be a zero divisor below. An infinite or NaN coordinate makes the area
  // non-finite too, so the later conversions to int see only finite bounds.
  if (area == 0 || !std::isfinite(area)) return std::nullopt;
  const DWORD cull = state.render[D3DRS_CULLMODE];
  if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return std::nullopt;
  const RasterVertex& a = v0;
  // Swapping b and c turns a counter-clockwise triangle clockwise, as the edge functions require.
  // For (0,0), (0,4), (4,0) the area is -16, so b becomes (4,0) and c (0,4).
  const RasterVertex& b = area > 0 ? v1 : v2;
  const RasterVertex& c = area > 0 ? v2 : v1;
  const double size = std::fabs(area);

  // Pixel centres inside the bounding box, the viewport and the target.
  const D3DVIEWPORT9& vp = state.viewport;
  const double left = std::max<double>(vp.X, 0);
  const double top = std::max<double>(vp.Y, 0);
  const double right = std::min<double>(static_cast<double>(vp.X) + vp.Width, target.width);
  const double bottom = std::min<double>(static_cast<double>(vp.Y) + vp.Height, target.height);
  // Must come before the clamps, since std::clamp needs its low bound no greater than its high
  // one.
  if (left >= right || top >= bottom) return std::nullopt;
  const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  // Clamped before conversion, so that far-away vertices stay harmless.
  const int y0 = static_cast<int>(std::clamp(std::ceil(minY), top, bottom));
  // The low bound is top - 1 so that a box above the viewport comes out empty: with top 0 and y
  // from -20 to -5, y0 is 0 and y1 is -1.
  const int y1 = static_cast<int>(std::clamp(std::floor(maxY), top - 1, bottom - 1));
  const int x0 = static_cast<int>(std::clamp(std::ceil(std::max(left, minX)), left, right));
  const int x1 =
      static_cast<int>(std::clamp(std::floor(std::min(right - 1, maxX)), left - 1, right - 1));
  if (y0 > y1 || x0 > x1) return std::nullopt;

  // Texture-coordinate gradients over the screen, one per set. They are
  // the triangle's own, so the level of detail is chosen once per
  // triangle: exact for the screen-space quads of sprites and text, whose
  // coordinates are affine on the screen, and the affine approximation for
  // triangles in perspective.
  std::array<TexGradient, MaxTexCoordSets> gradients{};
  for (int set = 0; set < texSets; ++set) {
    // Solves the plane through the three values. With a (0,0), b (4,0), c (0,4) and u of 0, 1, 0,
    // this gives (1·4 - 0·0) / 16 = 0.25 per pixel. Dividing by the absolute area is right because
    // b and c are already in clockwise order.
    auto dx = [&](int k) {
      return static_cast<float>(((b.tex[set][k] - a.tex[set][k]) * (c.y - a.y) -
                                 (c.tex[set][k] - a.tex[set][k]) * (b.y - a.y)) /
                                size);
    };
    auto dy = [&](int k) {
      return static_cast<float>(((c.tex[set][k] - a.tex[set][k]) * (b.x - a.x) -
                                 (b.tex[set][k] - a.tex[set][k]) * (c.x - a.x)) /
                                size);
    };
    gradients[set] = TexGradient{dx(0), dy(0), dx(1), dy(1)};
  }

  // Interpolation is perspective-correct when the vertices carry differing
  // 1/w; screen-space quads (all 1/w equal) interpolate linearly.
  const bool perspective =
      a.rhw > 0 && b.rhw > 0 && c.rhw > 0 && (a.rhw != b.rhw || a.rhw != c.rhw);
  // Each edge is the one opposite a, b and c in turn, so its value serves as that vertex's weight.
  // Factors of 1.0 leave the weights linear.
  return SetUpTriangle{Triangle{a, b, c, Edge(b, c), Edge(c, a), Edge(a, b), texSets, perspective,
                                perspective ? a.rhw : 1.0, perspective ? b.rhw : 1.0,
                                perspective ? c.rhw : 1.0, x0, x1, y0, y1, left, right, minX, maxX},
                       gradients};
}

template <BlendKind K>
void PaintGeneral(const Triangle& t, const Pipeline& pipeline, const RenderTarget& target) {
  const Blending& blending = pipeline.Blend();
  const Vec4 da = ToVec(t.a.diffuse), db = ToVec(t.b.diffuse), dc = ToVec(t.c.diffuse);
  const Vec4 dba = db - da, dca = dc - da;
  Fragment p{};
  ForEachRun(t, target.pixels, target.width,
             [&](uint32_t* row, int, const RowTerms& r, int first, int last) {
               for (int x = first; x <= last; ++x) {
                 // An edge value grows with the distance from that edge, and scaling it by 1/w
                 // makes the weight perspective-correct. Halfway between a and b with 1/w of 1 and
                 // 0.5, the weights stand as 1 to 0.5, so fb is 1/3 rather than 1/2.
                 const double wa = t.bc.At(r.bc, x) * t.qa, wb = t.ca.At(r.ca, x) * t.qb,
                              wc = t.ab.At(r.ab, x) * t.qc;
                 const double sum = wa + wb + wc;
                 const float fb = static_cast<float>(wb / sum), fc = static_cast<float>(wc / sum);
                 // The weight of a is implied as 1 - fb - fc, so equal vertex colours give exactly
                 // that colour.
                 p.diffuse = da + Splat(fb) * dba + Splat(fc) * dca;
                 for (int set = 0; set < t.texSets; ++set) {
                   for (int k = 0; k < 2; ++k) {
                     const float va = t.a.tex[set][k];
                     p.tex[set][k] = va + fb * (t.b.tex[set][k] - va) + fc * (t.c.tex[set][k] - va);
                   }
                 }
                 const Vec4 shaded = pipeline.Shade(p);
                 // A rejected pixel keeps its old value in the target.
                 if (!pipeline.AlphaPasses(AlphaByte(shaded))) continue;
                 row[x] = blending.Apply<K>(shaded, row[x]);
               }
             });
}

// The template's body is visible only in this source file, so each blend kind used elsewhere needs
// an instantiation here to link.
template void PaintGeneral<BlendKind::Write>(const Triangle&, const Pipeline&, const RenderTarget&);
template void PaintGeneral<BlendKind::OverAlpha>(const Triangle&, const Pipeline&,
                                                 const RenderTarget&);
template void PaintGeneral<BlendKind::OverColor>(const Triangle&, const Pipeline&,
                                                 const RenderTarget&);
template void PaintGeneral<BlendKind::General>(const Triangle&, const Pipeline&,
                                               const RenderTarget&);

}  // namespace standin::raster
