// The stand-in's rasteriser as it was, kept word for word but for its
// namespace: the pictures of the device's fast paths are held to it. It is
// a second copy on purpose: a yardstick that called the device's sampling,
// stages or blends would agree with any fault in them, so it shares nothing
// with platform/standin/src/d3d9/raster/ but the interface types of
// rasterizer.h, and it does not change when the device's paths do.
#include "support/reference_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace reference_raster {

using standin::Color;
using standin::DeviceState;
using standin::MaxTexCoordSets;
using standin::RasterVertex;
using standin::RenderStateCount;
using standin::RenderTarget;
using standin::SamplerStateCount;
using standin::StageCount;
using standin::TexGradient;
using standin::Texture;

namespace {

uint32_t ToByte(float value) {
  if (!(value > 0)) return 0;  // also for NaN
  return static_cast<uint32_t>(std::min(value, 1.0f) * 255.0f + 0.5f);
}

Color UnpackColor(uint32_t argb) {
  constexpr float scale = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xff) * scale,
          static_cast<float>((argb >> 8) & 0xff) * scale, static_cast<float>(argb & 0xff) * scale,
          static_cast<float>(argb >> 24) * scale};
}

uint32_t PackColor(const Color& c) {
  return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
}

Color Complement(const Color& c) { return {1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a}; }

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// floor(t) as a texel index; coordinates far outside any texture (or not a
// number) are pulled in before the conversion.
int TexelIndex(float t) {
  if (std::isnan(t)) return 0;
  return static_cast<int>(std::clamp(std::floor(t), -1.0e8f, 1.0e8f));
}

// ---- Sampling ----------------------------------------------------------

struct LevelView {
  const uint8_t* bytes;
  size_t pitch;
  int width;
  int height;
};

// A bound texture, the levels of its mip chain that one triangle reads,
// and its sampler states, read once per triangle.
struct TextureView {
  LevelView fine;
  LevelView coarse;
  float coarseWeight;  // share of `coarse` in each sample; 0 reads `fine` only
  uint32_t opaque;     // or-ed into texels of formats without alpha
  DWORD addressU;
  DWORD addressV;
  uint32_t border;
  DWORD filter;
  unsigned set;  // texture coordinates used
};

// The texel index for coordinate i of a texture `size` texels wide; -1
// stands for the border colour.
int WrapIndex(int i, int size, DWORD mode) {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case D3DTADDRESS_WRAP:
      return ((i % size) + size) % size;
    case D3DTADDRESS_MIRROR: {
      const int period = ((i % (2 * size)) + 2 * size) % (2 * size);
      return period < size ? period : 2 * size - 1 - period;
    }
    case D3DTADDRESS_BORDER:
      return -1;
    default:
      return std::clamp(i, 0, size - 1);
  }
}

Color Fetch(const TextureView& t, const LevelView& level, int x, int y) {
  const int ax = WrapIndex(x, level.width, t.addressU);
  const int ay = WrapIndex(y, level.height, t.addressV);
  if (ax < 0 || ay < 0) return UnpackColor(t.border);
  uint32_t texel;
  std::memcpy(&texel,
              level.bytes + level.pitch * static_cast<size_t>(ay) + 4 * static_cast<size_t>(ax), 4);
  return UnpackColor(texel | t.opaque);
}

// Texel centres lie at (i + 0.5) / width.
Color SampleLevel(const TextureView& t, const LevelView& level, float u, float v) {
  const float tu = u * static_cast<float>(level.width), tv = v * static_cast<float>(level.height);
  if (t.filter <= D3DTEXF_POINT) return Fetch(t, level, TexelIndex(tu), TexelIndex(tv));
  // Linear and better filters: blend the four texels around the point.
  const int x = TexelIndex(tu - 0.5f), y = TexelIndex(tv - 0.5f);
  const float sx = std::clamp(tu - 0.5f - static_cast<float>(x), 0.0f, 1.0f);
  const float sy = std::clamp(tv - 0.5f - static_cast<float>(y), 0.0f, 1.0f);
  const Color top = Lerp(Fetch(t, level, x, y), Fetch(t, level, x + 1, y), sx);
  const Color bottom = Lerp(Fetch(t, level, x, y + 1), Fetch(t, level, x + 1, y + 1), sx);
  return Lerp(top, bottom, sy);
}

Color Sample(const TextureView& t, float u, float v) {
  const Color fine = SampleLevel(t, t.fine, u, v);
  if (t.coarseWeight <= 0) return fine;
  return Lerp(fine, SampleLevel(t, t.coarse, u, v), t.coarseWeight);
}

LevelView ViewOf(const Texture::Level& level) {
  return LevelView{level.bytes.data(), level.pitch, static_cast<int>(level.width),
                   static_cast<int>(level.height)};
}

// The level of detail of a texture `width` × `height` texels large under
// texture-coordinate gradient `g`: log2 of the longer of the two screen
// axes' steps in texels, plus the sampler's bias, in steps of 1/256 as
// hardware keeps it. Minus infinity where the coordinates do not move.
float LevelOfDetail(const TexGradient& g, float width, float height, DWORD biasBits) {
  const float alongX = std::hypot(g.dudx * width, g.dvdx * height);
  const float alongY = std::hypot(g.dudy * width, g.dvdy * height);
  const float rho = std::max(alongX, alongY);
  if (!(rho > 0) || !std::isfinite(rho)) return -std::numeric_limits<float>::infinity();
  float bias;
  std::memcpy(&bias, &biasBits, sizeof bias);
  if (!std::isfinite(bias)) bias = 0;
  return std::round((std::log2(rho) + bias) * 256.0f) / 256.0f;
}

// Chooses the filter and the mip levels as Direct3D 9 does: a level of
// detail at or below 0 magnifies the most detailed level allowed; above 0
// the minifying filter applies, and the mip filter picks the nearest level
// (POINT) or blends the two around it (LINEAR). Levels more detailed than
// MAXMIPLEVEL or the texture's SetLOD are never read.
void ChooseLevels(const Texture& texture, const std::array<DWORD, SamplerStateCount>& sampler,
                  const TexGradient& gradient, TextureView& view) {
  const Texture::Level& level0 = texture.Level0();
  const float lod =
      LevelOfDetail(gradient, static_cast<float>(level0.width), static_cast<float>(level0.height),
                    sampler[D3DSAMP_MIPMAPLODBIAS]);
  const int last = static_cast<int>(texture.LevelCount()) - 1;
  const int base = static_cast<int>(
      std::min<DWORD>(std::max(sampler[D3DSAMP_MAXMIPLEVEL], texture.Lod()), last));
  int fine = base, coarse = base;
  view.coarseWeight = 0;
  if (lod <= 0) {
    view.filter = sampler[D3DSAMP_MAGFILTER];
  } else {
    view.filter = sampler[D3DSAMP_MINFILTER];
    const float capped = std::min(lod, static_cast<float>(last) + 1);
    switch (sampler[D3DSAMP_MIPFILTER]) {
      case D3DTEXF_NONE:
        break;
      case D3DTEXF_POINT:
        fine = coarse = std::clamp(static_cast<int>(std::floor(capped + 0.5f)), base, last);
        break;
      default: {
        const float whole = std::floor(capped);
        fine = std::clamp(static_cast<int>(whole), base, last);
        coarse = std::clamp(static_cast<int>(whole) + 1, base, last);
        if (coarse != fine) view.coarseWeight = capped - whole;
        break;
      }
    }
  }
  view.fine = ViewOf(texture.LevelAt(static_cast<UINT>(fine)));
  view.coarse = ViewOf(texture.LevelAt(static_cast<UINT>(coarse)));
}

// ---- Texture stages ----------------------------------------------------

struct Stage {
  DWORD colorOp;
  DWORD alphaOp;
  DWORD colorArg1;
  DWORD colorArg2;
  DWORD alphaArg1;
  DWORD alphaArg2;
  bool toTemp;
  bool usesTexture;
  bool hasTexture;
  TextureView texture;
  Color constant;
};

struct Fragment {
  Color diffuse;
  std::array<std::array<float, 2>, MaxTexCoordSets> tex;
};

float Operate(DWORD op, float arg1, float arg2) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      return arg1;
    case D3DTOP_SELECTARG2:
      return arg2;
    case D3DTOP_MODULATE:
      return arg1 * arg2;
    case D3DTOP_MODULATE2X:
      return std::min(1.0f, 2 * arg1 * arg2);
    case D3DTOP_MODULATE4X:
      return std::min(1.0f, 4 * arg1 * arg2);
    case D3DTOP_ADD:
      return std::min(1.0f, arg1 + arg2);
    default:  // operations this device does not offer pass the first argument
      return arg1;
  }
}

// ---- Blending ----------------------------------------------------------

Color Factor(DWORD blend, const Color& src, const Color& dst) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return {0, 0, 0, 0};
    case D3DBLEND_ONE:
      return {1, 1, 1, 1};
    case D3DBLEND_SRCCOLOR:
      return src;
    case D3DBLEND_INVSRCCOLOR:
      return Complement(src);
    case D3DBLEND_SRCALPHA:
      return {src.a, src.a, src.a, src.a};
    case D3DBLEND_INVSRCALPHA:
      return {1 - src.a, 1 - src.a, 1 - src.a, 1 - src.a};
    case D3DBLEND_DESTALPHA:
      return {dst.a, dst.a, dst.a, dst.a};
    case D3DBLEND_INVDESTALPHA:
      return {1 - dst.a, 1 - dst.a, 1 - dst.a, 1 - dst.a};
    case D3DBLEND_DESTCOLOR:
      return dst;
    case D3DBLEND_INVDESTCOLOR:
      return Complement(dst);
    case D3DBLEND_SRCALPHASAT: {
      const float f = std::min(src.a, 1 - dst.a);
      return {f, f, f, 1};
    }
    default:  // factors this device does not offer contribute nothing
      return {0, 0, 0, 0};
  }
}

// The output merger's states, read once per triangle.
struct Blending {
  explicit Blending(const std::array<DWORD, RenderStateCount>& render)
      : enabled(render[D3DRS_ALPHABLENDENABLE] != 0),
        separate(render[D3DRS_SEPARATEALPHABLENDENABLE] != 0),
        src(render[D3DRS_SRCBLEND]),
        dest(render[D3DRS_DESTBLEND]),
        srcAlpha(render[D3DRS_SRCBLENDALPHA]),
        destAlpha(render[D3DRS_DESTBLENDALPHA]) {
    const DWORD enabledChannels = render[D3DRS_COLORWRITEENABLE];
    if (enabledChannels & 1) mask |= 0x00ff0000;
    if (enabledChannels & 2) mask |= 0x0000ff00;
    if (enabledChannels & 4) mask |= 0x000000ff;
    if (enabledChannels & 8) mask |= 0xff000000;
  }

  uint32_t Apply(const Color& source, uint32_t destination) const {
    uint32_t written;
    if (enabled) {
      const Color dst = UnpackColor(destination);
      const Color sf = Factor(src, source, dst);
      const Color df = Factor(dest, source, dst);
      Color out{source.r * sf.r + dst.r * df.r, source.g * sf.g + dst.g * df.g,
                source.b * sf.b + dst.b * df.b, source.a * sf.a + dst.a * df.a};
      if (separate) {
        out.a =
            source.a * Factor(srcAlpha, source, dst).a + dst.a * Factor(destAlpha, source, dst).a;
      }
      written = PackColor(out);
    } else {
      written = PackColor(source);
    }
    return (written & mask) | (destination & ~mask);
  }

  bool enabled;
  bool separate;
  DWORD src;
  DWORD dest;
  DWORD srcAlpha;
  DWORD destAlpha;
  uint32_t mask = 0;
};

// Everything the pixels of one triangle need from the device state.
class Pipeline {
 public:
  Pipeline(const DeviceState& state, int texSets,
           const std::array<TexGradient, MaxTexCoordSets>& gradients)
      : blending_(state.render),
        factor_(UnpackColor(state.render[D3DRS_TEXTUREFACTOR])),
        alphaTest_(state.render[D3DRS_ALPHATESTENABLE] != 0),
        alphaFunc_(state.render[D3DRS_ALPHAFUNC]),
        alphaRef_(state.render[D3DRS_ALPHAREF] & 0xff) {
    for (int i = 0; i < StageCount; ++i) {
      const auto& ts = state.stage[i];
      if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
      Stage& s = stages_[count_++];
      s.colorOp = ts[D3DTSS_COLOROP];
      s.alphaOp = ts[D3DTSS_ALPHAOP];
      s.colorArg1 = ts[D3DTSS_COLORARG1];
      s.colorArg2 = ts[D3DTSS_COLORARG2];
      s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
      s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
      s.toTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
      s.constant = UnpackColor(ts[D3DTSS_CONSTANT]);
      auto reads = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
      s.usesTexture = reads(s.colorArg1) || reads(s.colorArg2) ||
                      (s.alphaOp != D3DTOP_DISABLE && (reads(s.alphaArg1) || reads(s.alphaArg2)));
      const Texture* texture = state.textures[i];
      s.hasTexture = texture && !texture->Dead();
      if (s.hasTexture) {
        const auto& sampler = state.sampler[i];
        s.texture.opaque = texture->Format() == D3DFMT_X8R8G8B8 ? 0xff000000u : 0u;
        s.texture.addressU = sampler[D3DSAMP_ADDRESSU];
        s.texture.addressV = sampler[D3DSAMP_ADDRESSV];
        s.texture.border = sampler[D3DSAMP_BORDERCOLOR];
        s.texture.set = std::min<unsigned>(ts[D3DTSS_TEXCOORDINDEX] & 0xffff, MaxTexCoordSets);
        // Coordinates the vertices do not carry stay put: no gradient.
        const TexGradient still{};
        ChooseLevels(*texture, sampler,
                     static_cast<int>(s.texture.set) < texSets ? gradients[s.texture.set] : still,
                     s.texture);
      }
    }
  }

  // The texture-stage cascade; a disabled stage ends it, and stage 0's
  // CURRENT is the diffuse colour.
  Color Shade(const Fragment& p) const {
    Color current = p.diffuse;
    Color temp{0, 0, 0, 0};
    for (int i = 0; i < count_; ++i) {
      const Stage& s = stages_[i];
      Color texel{0, 0, 0, 1};  // an unbound stage reads opaque black
      if (s.usesTexture && s.hasTexture) {
        texel = s.texture.set < MaxTexCoordSets
                    ? Sample(s.texture, p.tex[s.texture.set][0], p.tex[s.texture.set][1])
                    : Sample(s.texture, 0, 0);
      }
      auto argument = [&](DWORD arg) {
        Color value;
        switch (arg & D3DTA_SELECTMASK) {
          case D3DTA_DIFFUSE:
            value = p.diffuse;
            break;
          case D3DTA_CURRENT:
            value = current;
            break;
          case D3DTA_TEXTURE:
            value = texel;
            break;
          case D3DTA_TFACTOR:
            value = factor_;
            break;
          case D3DTA_TEMP:
            value = temp;
            break;
          case D3DTA_CONSTANT:
            value = s.constant;
            break;
          default:  // D3DTA_SPECULAR: the vertices carry none, which reads as black
            value = {0, 0, 0, 0};
            break;
        }
        if (arg & D3DTA_COMPLEMENT) value = Complement(value);
        if (arg & D3DTA_ALPHAREPLICATE) value.r = value.g = value.b = value.a;
        return value;
      };
      const Color c1 = argument(s.colorArg1), c2 = argument(s.colorArg2);
      Color out{Operate(s.colorOp, c1.r, c2.r), Operate(s.colorOp, c1.g, c2.g),
                Operate(s.colorOp, c1.b, c2.b), current.a};
      if (s.alphaOp != D3DTOP_DISABLE)
        out.a = Operate(s.alphaOp, argument(s.alphaArg1).a, argument(s.alphaArg2).a);
      (s.toTemp ? temp : current) = out;
    }
    return current;
  }

  bool AlphaPasses(float alpha) const {
    if (!alphaTest_) return true;
    const uint32_t a = ToByte(alpha);
    switch (alphaFunc_) {
      case D3DCMP_NEVER:
        return false;
      case D3DCMP_LESS:
        return a < alphaRef_;
      case D3DCMP_EQUAL:
        return a == alphaRef_;
      case D3DCMP_LESSEQUAL:
        return a <= alphaRef_;
      case D3DCMP_GREATER:
        return a > alphaRef_;
      case D3DCMP_NOTEQUAL:
        return a != alphaRef_;
      case D3DCMP_GREATEREQUAL:
        return a >= alphaRef_;
      default:
        return true;
    }
  }

  uint32_t Blend(const Color& source, uint32_t destination) const {
    return blending_.Apply(source, destination);
  }

 private:
  std::array<Stage, StageCount> stages_{};
  int count_ = 0;
  Blending blending_;
  Color factor_;
  bool alphaTest_;
  DWORD alphaFunc_;
  uint32_t alphaRef_;
};

// ---- Edges -------------------------------------------------------------

// Edge function of a→b at p: positive on the inside of a triangle whose
// vertices run clockwise on screen. Evaluated from a canonical end so that
// the two triangles sharing an edge get exactly opposite values.
struct Edge {
  double ax, ay, bx, by;
  bool flipped;
  bool topLeft;

  Edge(const RasterVertex& a, const RasterVertex& b) {
    flipped = std::tie(a.y, a.x) > std::tie(b.y, b.x);
    const RasterVertex& p = flipped ? b : a;
    const RasterVertex& q = flipped ? a : b;
    ax = p.x, ay = p.y, bx = q.x, by = q.y;
    topLeft = (a.y == b.y && b.x > a.x) || b.y < a.y;
  }

  double operator()(double px, double py) const {
    const double e = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return flipped ? -e : e;
  }

  bool Covers(double e) const { return e > 0 || (e == 0 && topLeft); }

  // Narrows [from, to] on row y to the x where the edge can cover, with a
  // pixel to spare on each side; the exact test decides at the ends.
  void Narrow(double y, double& from, double& to) const {
    const double dx = flipped ? ax - bx : bx - ax;  // direction a→b
    const double dy = flipped ? ay - by : by - ay;
    // e(x) = dx·(y − ay) − dy·(x − ax), so the inside is where dy·x ≤ …
    if (dy == 0) return;
    const double bound = ax + dx * (y - ay) / dy;
    if (dy > 0) {
      to = std::min(to, bound + 1);
    } else {
      from = std::max(from, bound - 1);
    }
  }
};

}  // namespace

void DrawTriangle(const DeviceState& state, const RenderTarget& target, int texSets,
                  const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2) {
  // Positive area: the vertices run clockwise on screen (y grows downward).
  const double area = (static_cast<double>(v1.x) - v0.x) * (static_cast<double>(v2.y) - v0.y) -
                      (static_cast<double>(v2.x) - v0.x) * (static_cast<double>(v1.y) - v0.y);
  if (area == 0 || !std::isfinite(area)) return;
  const DWORD cull = state.render[D3DRS_CULLMODE];
  if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return;
  const RasterVertex& a = v0;
  const RasterVertex& b = area > 0 ? v1 : v2;
  const RasterVertex& c = area > 0 ? v2 : v1;
  const double size = std::fabs(area);
  const Edge bc(b, c), ca(c, a), ab(a, b);

  // Pixel centres inside the bounding box, the viewport and the target.
  const D3DVIEWPORT9& vp = state.viewport;
  const double left = std::max<double>(vp.X, 0);
  const double top = std::max<double>(vp.Y, 0);
  const double right = std::min<double>(static_cast<double>(vp.X) + vp.Width, target.width);
  const double bottom = std::min<double>(static_cast<double>(vp.Y) + vp.Height, target.height);
  if (left >= right || top >= bottom) return;
  const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  // Clamped before conversion, so that far-away vertices stay harmless.
  const int y0 = static_cast<int>(std::clamp(std::ceil(minY), top, bottom));
  const int y1 = static_cast<int>(std::clamp(std::floor(maxY), top - 1, bottom - 1));

  // Texture-coordinate gradients over the screen, one per set. They are
  // the triangle's own, so the level of detail is chosen once per
  // triangle: exact for the screen-space quads of sprites and text, whose
  // coordinates are affine on the screen, and the affine approximation for
  // triangles in perspective.
  std::array<TexGradient, MaxTexCoordSets> gradients{};
  for (int set = 0; set < texSets; ++set) {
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
  const Pipeline pipeline(state, texSets, gradients);

  // Interpolation is perspective-correct when the vertices carry differing
  // 1/w; screen-space quads (all 1/w equal) interpolate linearly.
  const bool perspective =
      a.rhw > 0 && b.rhw > 0 && c.rhw > 0 && (a.rhw != b.rhw || a.rhw != c.rhw);
  const double qa = perspective ? a.rhw : 1, qb = perspective ? b.rhw : 1,
               qc = perspective ? c.rhw : 1;

  Fragment p{};
  for (int y = y0; y <= y1; ++y) {
    double from = std::max(left, minX), to = std::min(right - 1, maxX);
    bc.Narrow(y, from, to);
    ca.Narrow(y, from, to);
    ab.Narrow(y, from, to);
    if (from > to) continue;
    const int x0 = static_cast<int>(std::clamp(std::ceil(from), left, right));
    const int x1 = static_cast<int>(std::clamp(std::floor(to), left - 1, right - 1));
    uint32_t* row = target.pixels + static_cast<size_t>(y) * target.width;
    for (int x = x0; x <= x1; ++x) {
      const double ea = bc(x, y), eb = ca(x, y), ec = ab(x, y);
      if (!bc.Covers(ea) || !ca.Covers(eb) || !ab.Covers(ec)) continue;
      const double wa = ea * qa, wb = eb * qb, wc = ec * qc;
      const double sum = wa + wb + wc;
      const float fb = static_cast<float>(wb / sum), fc = static_cast<float>(wc / sum);
      auto mix = [&](float va, float vb, float vc) { return va + fb * (vb - va) + fc * (vc - va); };
      p.diffuse = {
          mix(a.diffuse.r, b.diffuse.r, c.diffuse.r), mix(a.diffuse.g, b.diffuse.g, c.diffuse.g),
          mix(a.diffuse.b, b.diffuse.b, c.diffuse.b), mix(a.diffuse.a, b.diffuse.a, c.diffuse.a)};
      for (int set = 0; set < texSets; ++set) {
        p.tex[set][0] = mix(a.tex[set][0], b.tex[set][0], c.tex[set][0]);
        p.tex[set][1] = mix(a.tex[set][1], b.tex[set][1], c.tex[set][1]);
      }
      const Color shaded = pipeline.Shade(p);
      if (!pipeline.AlphaPasses(shaded.a)) continue;
      row[x] = pipeline.Blend(shaded, row[x]);
    }
  }
}

}  // namespace reference_raster
