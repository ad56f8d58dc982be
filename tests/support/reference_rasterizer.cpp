// A second rasteriser, for the tests to hold the device's pictures to. It
// is a plainer derivation of the same Direct3D 9 rules, written apart from
// platform/standin/src/d3d9/raster/ on purpose: a yardstick that shared the
// device's sampling, stages or blends, or copied them, would agree with any
// fault in them. So it shares only the interface types of rasterizer.h, it
// takes the slow and obvious road (every pixel of the bounding box tried
// by the exact edge test, every stage state read per pixel, every channel
// by itself), and it does not change when the device's paths do. Where a
// value feeds a comparison with the device's, it is worked out with the
// same floating-point operations in the same order, so that the two agree
// to the bit wherever the rules do.
#include "support/reference_rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace reference_raster {

using standin::Color;
using standin::DeviceState;
using standin::MaxTexCoordSets;
using standin::RasterVertex;
using standin::RenderTarget;
using standin::SamplerStateCount;
using standin::StageCount;
using standin::TexGradient;
using standin::Texture;

namespace {

// ---- Colours -----------------------------------------------------------

// A colour with its channels in the order red, green, blue, alpha, so that
// a rule for every channel is a loop over them.
using Rgba = std::array<float, 4>;
constexpr int kAlpha = 3;

// Where each channel's byte stands in an A8R8G8B8 word; its byte in memory
// is the shift over 8.
constexpr int kShift[4] = {16, 8, 0, 24};

float FromByte(uint32_t byte) { return static_cast<float>(byte) * (1.0f / 255.0f); }

// The channel clamped to [0, 1], not-a-number to 0, to the nearest byte.
uint32_t ToByte(float value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 1) return 255;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

Rgba FromArgb(uint32_t argb) {
  Rgba c;
  for (int k = 0; k < 4; ++k) c[k] = FromByte(argb >> kShift[k] & 0xff);
  return c;
}

Rgba FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }

Rgba Between(const Rgba& from, const Rgba& to, float share) {
  Rgba c;
  for (int k = 0; k < 4; ++k) c[k] = from[k] + (to[k] - from[k]) * share;
  return c;
}

// ---- Texels ------------------------------------------------------------

// Which texel of a row or column `size` long coordinate i reads: i lies in
// repeat q = floor(i / size) of the texture, r = i − q·size texels in, and
// the address mode says what the repeats other than the texture itself
// read. None where that is the border colour.
std::optional<int> Address(int i, int size, DWORD mode) {
  const int q = static_cast<int>(std::floor(static_cast<double>(i) / size));
  const int r = i - q * size;
  if (q == 0) return r;
  switch (mode) {
    case D3DTADDRESS_WRAP:
      return r;
    case D3DTADDRESS_MIRROR:  // every other repeat reads backwards
      return q % 2 == 0 ? r : size - 1 - r;
    case D3DTADDRESS_BORDER:
      return std::nullopt;
    default:  // CLAMP, and the modes this device does not offer
      return q < 0 ? 0 : size - 1;
  }
}

// The texel a coordinate in texels falls in; not-a-number reads texel 0 and
// coordinates far outside any texture are pulled in first.
int TexelOf(float t) {
  if (std::isnan(t)) return 0;
  return static_cast<int>(std::floor(std::clamp(t, -1.0e8f, 1.0e8f)));
}

// One stage's texture as its sampler states address it.
struct Sampler {
  const Texture* texture;
  const std::array<DWORD, SamplerStateCount>* states;

  Rgba Texel(const Texture::Level& level, int x, int y) const {
    const std::optional<int> column =
        Address(x, static_cast<int>(level.width), (*states)[D3DSAMP_ADDRESSU]);
    const std::optional<int> row =
        Address(y, static_cast<int>(level.height), (*states)[D3DSAMP_ADDRESSV]);
    if (!column || !row) return FromArgb((*states)[D3DSAMP_BORDERCOLOR]);
    // Texels lie in memory as bytes blue, green, red, alpha.
    const uint8_t* texel = level.bytes.data() + static_cast<size_t>(*row) * level.pitch +
                           4 * static_cast<size_t>(*column);
    Rgba c;
    for (int k = 0; k < 4; ++k) c[k] = FromByte(texel[kShift[k] / 8]);
    if (texture->Format() == D3DFMT_X8R8G8B8) c[kAlpha] = FromByte(0xff);  // a byte of no meaning
    return c;
  }

  // Texel i covers coordinates [i, i + 1) times the level's size, with its
  // centre at i + 0.5: the point filter reads the texel a coordinate falls
  // in, the linear filter the four centres around it, weighted by nearness.
  Rgba Read(const Texture::Level& level, DWORD filter, float u, float v) const {
    const float tu = u * static_cast<float>(level.width);
    const float tv = v * static_cast<float>(level.height);
    if (filter == D3DTEXF_NONE || filter == D3DTEXF_POINT)
      return Texel(level, TexelOf(tu), TexelOf(tv));
    const int left = TexelOf(tu - 0.5f), top = TexelOf(tv - 0.5f);
    const float across = std::clamp(tu - 0.5f - static_cast<float>(left), 0.0f, 1.0f);
    const float down = std::clamp(tv - 0.5f - static_cast<float>(top), 0.0f, 1.0f);
    const Rgba upper = Between(Texel(level, left, top), Texel(level, left + 1, top), across);
    const Rgba lower =
        Between(Texel(level, left, top + 1), Texel(level, left + 1, top + 1), across);
    return Between(upper, lower, down);
  }
};

// ---- Mip levels --------------------------------------------------------

// The levels a stage reads for one triangle, and the filter within them.
struct Levels {
  UINT fine;
  UINT coarse;
  float coarseShare;  // of each sample; 0 reads `fine` alone
  DWORD filter;
};

// How many texels of `level` a pixel step of (du, dv) in texture
// coordinates crosses.
float TexelsPerStep(const Texture::Level& level, float du, float dv) {
  return std::hypot(du * static_cast<float>(level.width), dv * static_cast<float>(level.height));
}

// MIPMAPLODBIAS holds a float; one that is not finite biases nothing.
float BiasOf(DWORD bits) {
  float bias;
  std::memcpy(&bias, &bits, sizeof bias);
  return std::isfinite(bias) ? bias : 0.0f;
}

// The level of detail: log2 of the texels of level 0 that a pixel step
// along the screen's x or y crosses, the longer of the two, plus the bias,
// in the steps of 1/256 that hardware keeps it in. None where the steps
// are not a finite length above 0: the coordinates do not move.
std::optional<float> LevelOfDetail(const Texture& texture, const TexGradient& g, DWORD biasBits) {
  const float texels = std::max(TexelsPerStep(texture.Level0(), g.dudx, g.dvdx),
                                TexelsPerStep(texture.Level0(), g.dudy, g.dvdy));
  if (!(texels > 0) || !std::isfinite(texels)) return std::nullopt;
  return std::round((std::log2(texels) + BiasOf(biasBits)) * 256.0f) / 256.0f;
}

// A level of detail d at or below 0 (or none) magnifies; above 0 it
// minifies, and d names the level whose texels match the pixels: the mip
// filter reads the nearest level (POINT) or blends level floor(d) into the
// next by d's fraction (LINEAR and better). Only levels from the most
// detailed allowed (MAXMIPLEVEL or SetLOD, whichever is coarser) to the
// last are read; a choice past either end reads that end.
Levels LevelsFor(const Texture& texture, const std::array<DWORD, SamplerStateCount>& states,
                 const TexGradient& gradient) {
  const UINT last = texture.LevelCount() - 1;
  const UINT first = std::min<UINT>(
      texture.Lod() > states[D3DSAMP_MAXMIPLEVEL] ? texture.Lod() : states[D3DSAMP_MAXMIPLEVEL],
      last);
  auto only = [](UINT level, DWORD filter) { return Levels{level, level, 0, filter}; };
  auto within = [&](float level) {
    if (level <= static_cast<float>(first)) return first;
    if (level >= static_cast<float>(last)) return last;
    return static_cast<UINT>(level);
  };
  const std::optional<float> detail =
      LevelOfDetail(texture, gradient, states[D3DSAMP_MIPMAPLODBIAS]);
  if (!detail || *detail <= 0) return only(first, states[D3DSAMP_MAGFILTER]);
  const float lod = *detail;
  const DWORD filter = states[D3DSAMP_MINFILTER];
  const DWORD mip = states[D3DSAMP_MIPFILTER];
  if (mip == D3DTEXF_NONE) return only(first, filter);
  if (mip == D3DTEXF_POINT) return only(within(std::floor(lod + 0.5f)), filter);
  const float below = std::floor(lod);
  if (below < static_cast<float>(first) || below >= static_cast<float>(last))
    return only(within(below), filter);
  const UINT level = static_cast<UINT>(below);
  return Levels{level, level + 1, lod - below, filter};
}

// ---- Texture stages ----------------------------------------------------

float AtMostOne(float x) { return std::min(1.0f, x); }

// One channel of a stage's operation on its two arguments.
float Combine(DWORD op, float first, float second) {
  switch (op) {
    case D3DTOP_SELECTARG2:
      return second;
    case D3DTOP_MODULATE:
      return first * second;
    case D3DTOP_MODULATE2X:
      return AtMostOne(2 * first * second);
    case D3DTOP_MODULATE4X:
      return AtMostOne(4 * first * second);
    case D3DTOP_ADD:
      return AtMostOne(first + second);
    default:  // SELECTARG1, and operations this device does not offer
      return first;
  }
}

// What one triangle's stages sample: the texture bound to each, if live,
// and the levels its gradient calls for.
struct StageTexture {
  std::optional<Sampler> sampler;
  Levels levels;
};

// Texture coordinates of one pixel, every set the vertices carry.
using TexCoords = std::array<std::array<float, 2>, MaxTexCoordSets>;

// The texture-stage cascade for one pixel, from the stage states as they
// stand: stages run until the first whose colour operation is DISABLE;
// CURRENT starts as the diffuse colour; each stage writes CURRENT, or TEMP
// by its RESULTARG.
Rgba Shade(const DeviceState& state, const std::array<StageTexture, StageCount>& textures,
           int texSets, const Rgba& diffuse, const TexCoords& tex) {
  Rgba current = diffuse;
  Rgba temp{0, 0, 0, 0};
  for (int i = 0; i < StageCount; ++i) {
    const auto& stage = state.stage[i];
    if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    const StageTexture& bound = textures[i];
    // A stage without a live texture reads it as opaque black; one whose
    // coordinate set the vertices do not carry reads at (0, 0).
    Rgba texel{0, 0, 0, 1};
    if (bound.sampler) {
      const DWORD set = stage[D3DTSS_TEXCOORDINDEX] & 0xffff;
      const float u = static_cast<int>(set) < texSets ? tex[set][0] : 0;
      const float v = static_cast<int>(set) < texSets ? tex[set][1] : 0;
      const Levels& l = bound.levels;
      const Texture& texture = *bound.sampler->texture;
      texel = bound.sampler->Read(texture.LevelAt(l.fine), l.filter, u, v);
      if (l.coarseShare > 0)
        texel = Between(texel, bound.sampler->Read(texture.LevelAt(l.coarse), l.filter, u, v),
                        l.coarseShare);
    }
    // The registers an argument selects, in the order of the D3DTA_
    // selectors from DIFFUSE to CONSTANT. The vertices carry no specular
    // colour, which reads as black.
    const Rgba registers[] = {diffuse,
                              current,
                              texel,
                              FromArgb(state.render[D3DRS_TEXTUREFACTOR]),
                              Rgba{0, 0, 0, 0},
                              temp,
                              FromArgb(stage[D3DTSS_CONSTANT])};
    auto argument = [&](DWORD arg) {
      const DWORD select = arg & D3DTA_SELECTMASK;
      Rgba value = select < std::size(registers) ? registers[select] : Rgba{0, 0, 0, 0};
      if (arg & D3DTA_COMPLEMENT)
        for (float& channel : value) channel = 1 - channel;
      if (arg & D3DTA_ALPHAREPLICATE)
        value = {value[kAlpha], value[kAlpha], value[kAlpha], value[kAlpha]};
      return value;
    };
    const Rgba colour1 = argument(stage[D3DTSS_COLORARG1]);
    const Rgba colour2 = argument(stage[D3DTSS_COLORARG2]);
    Rgba result = current;  // alpha passes through a stage whose alpha is DISABLE
    for (int k = 0; k < kAlpha; ++k)
      result[k] = Combine(stage[D3DTSS_COLOROP], colour1[k], colour2[k]);
    if (stage[D3DTSS_ALPHAOP] != D3DTOP_DISABLE) {
      result[kAlpha] = Combine(stage[D3DTSS_ALPHAOP], argument(stage[D3DTSS_ALPHAARG1])[kAlpha],
                               argument(stage[D3DTSS_ALPHAARG2])[kAlpha]);
    }
    ((stage[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? temp : current) = result;
  }
  return current;
}

// ---- Alpha test and blending ---------------------------------------------

// Whether the alpha test lets a pixel of alpha `alpha` through: its byte
// against ALPHAREF's low byte. A comparison passes on the outcomes it names.
bool AlphaPasses(const DeviceState& state, float alpha) {
  if (!state.render[D3DRS_ALPHATESTENABLE]) return true;
  const uint32_t a = ToByte(alpha), ref = state.render[D3DRS_ALPHAREF] & 0xff;
  struct Passes {
    bool less, equal, greater;
  };
  constexpr Passes kPasses[] = {
      {false, false, false},  // NEVER
      {true, false, false},   // LESS
      {false, true, false},   // EQUAL
      {true, true, false},    // LESSEQUAL
      {false, false, true},   // GREATER
      {true, false, true},    // NOTEQUAL
      {false, true, true},    // GREATEREQUAL
  };
  const DWORD func = state.render[D3DRS_ALPHAFUNC];
  if (func < D3DCMP_NEVER || func > D3DCMP_GREATEREQUAL) return true;  // ALWAYS, and the rest
  const Passes& p = kPasses[func - D3DCMP_NEVER];
  return a < ref ? p.less : a == ref ? p.equal : p.greater;
}

// The factor a blend mode weighs channel k with.
float Weight(DWORD mode, int k, const Rgba& src, const Rgba& dst) {
  switch (mode) {
    case D3DBLEND_ONE:
      return 1;
    case D3DBLEND_SRCCOLOR:
      return src[k];
    case D3DBLEND_INVSRCCOLOR:
      return 1 - src[k];
    case D3DBLEND_SRCALPHA:
      return src[kAlpha];
    case D3DBLEND_INVSRCALPHA:
      return 1 - src[kAlpha];
    case D3DBLEND_DESTALPHA:
      return dst[kAlpha];
    case D3DBLEND_INVDESTALPHA:
      return 1 - dst[kAlpha];
    case D3DBLEND_DESTCOLOR:
      return dst[k];
    case D3DBLEND_INVDESTCOLOR:
      return 1 - dst[k];
    case D3DBLEND_SRCALPHASAT:
      return k == kAlpha ? 1 : std::min(src[kAlpha], 1 - dst[kAlpha]);
    default:  // ZERO, and factors this device does not offer
      return 0;
  }
}

// The pixel written over `destination`: the source weighed by SRCBLEND
// plus the destination weighed by DESTBLEND (alpha by their own pair when
// SEPARATEALPHABLENDENABLE), or the source alone without blending; only
// the channels COLORWRITEENABLE names (bit k for channel k) change.
uint32_t Merge(const DeviceState& state, const Rgba& source, uint32_t destination) {
  const auto& render = state.render;
  const Rgba dst = FromArgb(destination);
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t kept = destination >> kShift[k] & 0xff;
    if (!(render[D3DRS_COLORWRITEENABLE] >> k & 1)) {
      out |= kept << kShift[k];
      continue;
    }
    float value = source[k];
    if (render[D3DRS_ALPHABLENDENABLE]) {
      const bool ownPair = k == kAlpha && render[D3DRS_SEPARATEALPHABLENDENABLE];
      const DWORD srcMode = render[ownPair ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND];
      const DWORD destMode = render[ownPair ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND];
      value =
          source[k] * Weight(srcMode, k, source, dst) + dst[k] * Weight(destMode, k, source, dst);
    }
    out |= ToByte(value) << kShift[k];
  }
  return out;
}

// ---- Coverage ----------------------------------------------------------

// Which side of the line from `from` to `to` the point (x, y) lies on:
// positive to the right of the direction of travel, which is the inside
// of a triangle running clockwise on the screen (y grows downward). The
// line is measured from the same end whichever way it runs, the end first
// in (y, x) order, so that two triangles sharing an edge see exactly
// opposite values and no centre on it is drawn twice or missed.
double Side(const RasterVertex& from, const RasterVertex& to, double x, double y) {
  if (from.y > to.y || (from.y == to.y && from.x > to.x)) return -Side(to, from, x, y);
  return (static_cast<double>(to.x) - from.x) * (y - from.y) -
         (static_cast<double>(to.y) - from.y) * (x - from.x);
}

// A centre exactly on an edge of a clockwise triangle is inside when the
// edge is a top edge (level, the inside below: it runs rightward) or a left
// edge (the inside to its right: it runs upward).
bool OwnsCentresOn(const RasterVertex& from, const RasterVertex& to) {
  const bool top = to.y == from.y && to.x > from.x;
  const bool left = to.y < from.y;
  return top || left;
}

// The slopes along the screen's x and y of the plane through the values
// qa, qb, qc at the corners a, b, c: by Cramer's rule on
//   (b − a) · slopes = qb − qa,   (c − a) · slopes = qc − qa,
// whose determinant is the triangle's doubled area.
std::array<float, 2> PlaneSlopes(const RasterVertex& a, const RasterVertex& b,
                                 const RasterVertex& c, double determinant, float qa, float qb,
                                 float qc) {
  const float bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  const float qba = qb - qa, qca = qc - qa;
  return {static_cast<float>((qba * cy - qca * by) / determinant),
          static_cast<float>((bx * qca - cx * qba) / determinant)};
}

}  // namespace

void DrawTriangle(const DeviceState& state, const RenderTarget& target, int texSets,
                  const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2) {
  // Twice the signed area, positive where the vertices run clockwise on
  // the screen; CULLMODE CW culls those, CCW the others.
  const double area = (static_cast<double>(v1.x) - v0.x) * (static_cast<double>(v2.y) - v0.y) -
                      (static_cast<double>(v2.x) - v0.x) * (static_cast<double>(v1.y) - v0.y);
  if (area == 0 || !std::isfinite(area)) return;
  const bool clockwise = area > 0;
  const DWORD cull = state.render[D3DRS_CULLMODE];
  if ((cull == D3DCULL_CW && clockwise) || (cull == D3DCULL_CCW && !clockwise)) return;
  // From here on the corners run clockwise.
  const RasterVertex& a = v0;
  const RasterVertex& b = clockwise ? v1 : v2;
  const RasterVertex& c = clockwise ? v2 : v1;
  const double determinant = clockwise ? area : -area;

  // Texture-coordinate gradients, the planes' slopes: one per triangle,
  // exact for quads flat on the screen and the affine approximation in
  // perspective.
  std::array<TexGradient, MaxTexCoordSets> gradients{};
  for (int set = 0; set < texSets; ++set) {
    const auto u = PlaneSlopes(a, b, c, determinant, a.tex[set][0], b.tex[set][0], c.tex[set][0]);
    const auto v = PlaneSlopes(a, b, c, determinant, a.tex[set][1], b.tex[set][1], c.tex[set][1]);
    gradients[set] = TexGradient{.dudx = u[0], .dudy = u[1], .dvdx = v[0], .dvdy = v[1]};
  }
  std::array<StageTexture, StageCount> textures{};
  for (int i = 0; i < StageCount && state.stage[i][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++i) {
    const Texture* texture = state.textures[i];
    if (!texture || texture->Dead()) continue;
    const DWORD set = state.stage[i][D3DTSS_TEXCOORDINDEX] & 0xffff;
    const TexGradient still{};  // coordinates the vertices do not carry
    textures[i].sampler = Sampler{texture, &state.sampler[i]};
    textures[i].levels = LevelsFor(*texture, state.sampler[i],
                                   static_cast<int>(set) < texSets ? gradients[set] : still);
  }

  // Every pixel centre of the bounding box that lies in the viewport and
  // the target, tried one by one.
  const D3DVIEWPORT9& vp = state.viewport;
  const double clipLeft = std::max<double>(vp.X, 0);
  const double clipTop = std::max<double>(vp.Y, 0);
  const double clipRight = std::min<double>(static_cast<double>(vp.X) + vp.Width, target.width);
  const double clipBottom = std::min<double>(static_cast<double>(vp.Y) + vp.Height, target.height);
  const double boxLeft = std::max<double>(std::ceil(std::min({a.x, b.x, c.x})), clipLeft);
  const double boxRight = std::min<double>(std::floor(std::max({a.x, b.x, c.x})), clipRight - 1);
  const double boxTop = std::max<double>(std::ceil(std::min({a.y, b.y, c.y})), clipTop);
  const double boxBottom = std::min<double>(std::floor(std::max({a.y, b.y, c.y})), clipBottom - 1);
  if (boxLeft > boxRight || boxTop > boxBottom) return;

  // Values are interpolated by the centre's weights towards each corner,
  // divided by w at the corners where their 1/w differ (perspective) and
  // plain on the screen where all are the same.
  const bool perspective =
      a.rhw > 0 && b.rhw > 0 && c.rhw > 0 && (a.rhw != b.rhw || a.rhw != c.rhw);
  const double rhw[3] = {perspective ? a.rhw : 1.0, perspective ? b.rhw : 1.0,
                         perspective ? c.rhw : 1.0};
  const RasterVertex* corner[3] = {&a, &b, &c};
  const Rgba diffuse[3] = {FromColor(a.diffuse), FromColor(b.diffuse), FromColor(c.diffuse)};

  for (int y = static_cast<int>(boxTop); y <= static_cast<int>(boxBottom); ++y) {
    for (int x = static_cast<int>(boxLeft); x <= static_cast<int>(boxRight); ++x) {
      // The side of the edge opposite each corner.
      double side[3];
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        const RasterVertex& from = *corner[(i + 1) % 3];
        const RasterVertex& to = *corner[(i + 2) % 3];
        side[i] = Side(from, to, x, y);
        inside = inside && (side[i] > 0 || (side[i] == 0 && OwnsCentresOn(from, to)));
      }
      if (!inside) continue;
      const double wa = side[0] * rhw[0], wb = side[1] * rhw[1], wc = side[2] * rhw[2];
      const double sum = wa + wb + wc;
      const float towardB = static_cast<float>(wb / sum), towardC = static_cast<float>(wc / sum);
      auto interpolate = [&](float qa, float qb, float qc) {
        return qa + towardB * (qb - qa) + towardC * (qc - qa);
      };
      Rgba colour;
      for (int k = 0; k < 4; ++k)
        colour[k] = interpolate(diffuse[0][k], diffuse[1][k], diffuse[2][k]);
      TexCoords tex{};
      for (int set = 0; set < texSets; ++set)
        for (int k = 0; k < 2; ++k)
          tex[set][k] = interpolate(a.tex[set][k], b.tex[set][k], c.tex[set][k]);
      const Rgba shaded = Shade(state, textures, texSets, colour, tex);
      if (!AlphaPasses(state, shaded[kAlpha])) continue;
      uint32_t& pixel = target.pixels[static_cast<size_t>(y) * target.width + x];
      pixel = Merge(state, shaded, pixel);
    }
  }
}

}  // namespace reference_raster
