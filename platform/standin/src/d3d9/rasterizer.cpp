#include "rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "raster_vector.h"
#include "sample_form.h"

namespace standin {

namespace {

using raster::AlphaByte;
using raster::AtMostOne;
using raster::ChannelBytes;
using raster::kAlpha;
using raster::PackFour;
using raster::PackV;
using raster::Quad;
using raster::Splat;
using raster::SplatAlpha;
using raster::UInt4;
using raster::UnpackFour;
using raster::UnpackV;
using raster::Vec4;

TriangleRasterizer replacement = nullptr;

uint32_t ToByte(float value) {
  if (!(value > 0)) return 0;  // also for NaN
  return static_cast<uint32_t>(std::min(value, 1.0f) * 255.0f + 0.5f);
}

Vec4 ToVec(const Color& c) { return Vec4{c.b, c.g, c.r, c.a}; }

[[gnu::always_inline]] inline Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * Splat(t); }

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
  const Texture::Level* source;
  const float* unpacked;  // Unpacked(*source), once a sampling path asks for it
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
  Vec4 border;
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

uint32_t TexelAt(const uint8_t* bytes) {
  uint32_t texel;
  std::memcpy(&texel, bytes, 4);
  return texel;
}

Vec4 Fetch(const TextureView& t, const LevelView& level, int x, int y) {
  const int ax = WrapIndex(x, level.width, t.addressU);
  const int ay = WrapIndex(y, level.height, t.addressV);
  if (ax < 0 || ay < 0) return t.border;
  return UnpackV(
      TexelAt(level.bytes + level.pitch * static_cast<size_t>(ay) + 4 * static_cast<size_t>(ax)) |
      t.opaque);
}

// The linear filter over the texel of floats at `p`, the one to its right
// and the two `below` floats further on: along the rows by `sx`, then
// between them by `sy`.
[[gnu::always_inline]] inline Vec4 Bilinear(const float* p, size_t below, float sx, float sy) {
  Vec4 t00, t10, t01, t11;
  std::memcpy(&t00, p, sizeof t00);
  std::memcpy(&t10, p + 4, sizeof t10);
  std::memcpy(&t01, p + below, sizeof t01);
  std::memcpy(&t11, p + below + 4, sizeof t11);
  return Lerp(Lerp(t00, t10, sx), Lerp(t01, t11, sx), sy);
}

// A linear sample at texel coordinates (tu, tv) from the level's floats,
// when its four texels lie inside the level: floor is then a truncation and
// the weights need no clamping. False elsewhere, and before the floats are
// made.
inline bool LinearInside(const LevelView& level, float tu, float tv, Vec4& out) {
  const float fx = tu - 0.5f, fy = tv - 0.5f;
  if (!(level.unpacked && fx >= 0 && fy >= 0 && fx < static_cast<float>(level.width - 1) &&
        fy < static_cast<float>(level.height - 1)))
    return false;
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const float sx = fx - static_cast<float>(x), sy = fy - static_cast<float>(y);
  const size_t below = 4 * static_cast<size_t>(level.width);
  out = Bilinear(level.unpacked + below * y + 4 * static_cast<size_t>(x), below, sx, sy);
  return true;
}

// Texel centres lie at (i + 0.5) / width; (tu, tv) are texel coordinates,
// the texture coordinates times the level's size.
Vec4 SampleTexels(const TextureView& t, const LevelView& level, float tu, float tv) {
  if (t.filter <= D3DTEXF_POINT) return Fetch(t, level, TexelIndex(tu), TexelIndex(tv));
  Vec4 inside;
  if (LinearInside(level, tu, tv, inside)) return inside;
  const float fx = tu - 0.5f, fy = tv - 0.5f;
  const int x = TexelIndex(fx), y = TexelIndex(fy);
  const float sx = std::clamp(tu - 0.5f - static_cast<float>(x), 0.0f, 1.0f);
  const float sy = std::clamp(tv - 0.5f - static_cast<float>(y), 0.0f, 1.0f);
  Vec4 t00, t10, t01, t11;
  if (x >= 0 && y >= 0 && x + 1 < level.width && y + 1 < level.height) {
    const uint8_t* p =
        level.bytes + level.pitch * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
    t00 = UnpackV(TexelAt(p) | t.opaque);
    t10 = UnpackV(TexelAt(p + 4) | t.opaque);
    t01 = UnpackV(TexelAt(p + level.pitch) | t.opaque);
    t11 = UnpackV(TexelAt(p + level.pitch + 4) | t.opaque);
  } else {
    t00 = Fetch(t, level, x, y);
    t10 = Fetch(t, level, x + 1, y);
    t01 = Fetch(t, level, x, y + 1);
    t11 = Fetch(t, level, x + 1, y + 1);
  }
  return Lerp(Lerp(t00, t10, sx), Lerp(t01, t11, sx), sy);
}

Vec4 SampleLevel(const TextureView& t, const LevelView& level, float u, float v) {
  return SampleTexels(t, level, u * static_cast<float>(level.width),
                      v * static_cast<float>(level.height));
}

Vec4 Sample(const TextureView& t, float u, float v) {
  const Vec4 fine = SampleLevel(t, t.fine, u, v);
  if (t.coarseWeight <= 0) return fine;
  return Lerp(fine, SampleLevel(t, t.coarse, u, v), t.coarseWeight);
}

LevelView ViewOf(const Texture::Level& level) {
  return LevelView{level.bytes.data(),
                   level.pitch,
                   static_cast<int>(level.width),
                   static_cast<int>(level.height),
                   &level,
                   nullptr};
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
  Vec4 constant;
};

Vec4 Operate(DWORD op, Vec4 arg1, Vec4 arg2) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      return arg1;
    case D3DTOP_SELECTARG2:
      return arg2;
    case D3DTOP_MODULATE:
      return arg1 * arg2;
    case D3DTOP_MODULATE2X:
      return AtMostOne(Splat(2) * arg1 * arg2);
    case D3DTOP_MODULATE4X:
      return AtMostOne(Splat(4) * arg1 * arg2);
    case D3DTOP_ADD:
      return AtMostOne(arg1 + arg2);
    default:  // operations this device does not offer pass the first argument
      return arg1;
  }
}

// ---- Blending ----------------------------------------------------------

Vec4 Factor(DWORD blend, Vec4 src, Vec4 dst) {
  const Vec4 one = Splat(1);
  switch (blend) {
    case D3DBLEND_ZERO:
      return Splat(0);
    case D3DBLEND_ONE:
      return one;
    case D3DBLEND_SRCCOLOR:
      return src;
    case D3DBLEND_INVSRCCOLOR:
      return one - src;
    case D3DBLEND_SRCALPHA:
      return SplatAlpha(src);
    case D3DBLEND_INVSRCALPHA:
      return one - SplatAlpha(src);
    case D3DBLEND_DESTALPHA:
      return SplatAlpha(dst);
    case D3DBLEND_INVDESTALPHA:
      return one - SplatAlpha(dst);
    case D3DBLEND_DESTCOLOR:
      return dst;
    case D3DBLEND_INVDESTCOLOR:
      return one - dst;
    case D3DBLEND_SRCALPHASAT: {
      const float f = std::min(src[kAlpha], 1 - dst[kAlpha]);
      return Vec4{f, f, f, 1};
    }
    default:  // factors this device does not offer contribute nothing
      return Splat(0);
  }
}

// The blends a HUD draws with, each with a loop of its own; the rest go
// through the general factors.
enum class BlendKind { Write, OverAlpha, OverColor, General };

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
    if (!enabled) {
      kind = BlendKind::Write;
    } else if (!separate && src == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA) {
      kind = BlendKind::OverAlpha;
    } else if (!separate && src == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCCOLOR) {
      kind = BlendKind::OverColor;
    }
  }

  uint32_t Mixed(Vec4 source, uint32_t destination) const {
    const Vec4 dst = UnpackV(destination);
    Vec4 out = source * Factor(src, source, dst) + dst * Factor(dest, source, dst);
    if (separate) {
      out[kAlpha] = source[kAlpha] * Factor(srcAlpha, source, dst)[kAlpha] +
                    dst[kAlpha] * Factor(destAlpha, source, dst)[kAlpha];
    }
    return PackV(out);
  }

  template <BlendKind K>
  uint32_t Apply(Vec4 source, uint32_t destination) const {
    uint32_t written;
    if constexpr (K == BlendKind::Write) {
      written = PackV(source);
    } else if constexpr (K == BlendKind::OverAlpha) {
      const Vec4 a = SplatAlpha(source);
      written = PackV(source * a + UnpackV(destination) * (Splat(1) - a));
    } else if constexpr (K == BlendKind::OverColor) {
      written = PackV(source * SplatAlpha(source) + UnpackV(destination) * (Splat(1) - source));
    } else {
      written = Mixed(source, destination);
    }
    return (written & mask) | (destination & ~mask);
  }

  // Apply for four neighbouring pixels, `source` channel by channel; the
  // general blend goes pixel by pixel.
  template <BlendKind K>
  [[gnu::always_inline]] UInt4 ApplyFour(const Quad& source, UInt4 destination) const {
    UInt4 written;
    if constexpr (K == BlendKind::Write) {
      written = PackFour(source);
    } else if constexpr (K == BlendKind::OverAlpha || K == BlendKind::OverColor) {
      const Quad dst = UnpackFour(destination);
      const Vec4 a = source.channel[kAlpha];
      Quad out;
      for (int c = 0; c < 4; ++c) {
        const Vec4 kept = K == BlendKind::OverAlpha ? Splat(1) - a : Splat(1) - source.channel[c];
        out.channel[c] = source.channel[c] * a + dst.channel[c] * kept;
      }
      written = PackFour(out);
    } else {
      for (int i = 0; i < 4; ++i) {
        const Vec4 pixel{source.channel[0][i], source.channel[1][i], source.channel[2][i],
                         source.channel[3][i]};
        written[i] = Mixed(pixel, destination[i]);
      }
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
  BlendKind kind = BlendKind::General;
};

// The interpolated values of one pixel.
struct Fragment {
  Vec4 diffuse;
  std::array<std::array<float, 2>, MaxTexCoordSets> tex;
};

// Everything the pixels of one triangle need from the device state.
class Pipeline {
 public:
  Pipeline(const DeviceState& state, int texSets,
           const std::array<TexGradient, MaxTexCoordSets>& gradients)
      : blending_(state.render), factor_(UnpackV(state.render[D3DRS_TEXTUREFACTOR])) {
    const bool alphaTest = state.render[D3DRS_ALPHATESTENABLE] != 0;
    const DWORD alphaFunc = state.render[D3DRS_ALPHAFUNC];
    const uint32_t alphaRef = state.render[D3DRS_ALPHAREF] & 0xff;
    for (uint32_t a = 0; a < 256; ++a)
      passes_[a] = (!alphaTest || Compare(alphaFunc, a, alphaRef)) ? ~0u : 0u;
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
      s.constant = UnpackV(ts[D3DTSS_CONSTANT]);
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
        s.texture.border = UnpackV(sampler[D3DSAMP_BORDERCOLOR]);
        s.texture.set = std::min<unsigned>(ts[D3DTSS_TEXCOORDINDEX] & 0xffff, MaxTexCoordSets);
        // Coordinates the vertices do not carry stay put: no gradient.
        const TexGradient still{};
        ChooseLevels(*texture, sampler,
                     static_cast<int>(s.texture.set) < texSets ? gradients[s.texture.set] : still,
                     s.texture);
      }
    }
  }

  // The first stage of a sprite: the texture times the diffuse colour, in
  // colour and in alpha. Null when the stages do anything else, or when
  // more than that stage and a mask (MaskStage) follow.
  const Stage* SpriteStage() const {
    if (count_ != 1 && !MaskStage()) return nullptr;
    const Stage& s = stages_[0];
    auto product = [](DWORD op, DWORD arg1, DWORD arg2) {
      return op == D3DTOP_MODULATE && ((arg1 == D3DTA_TEXTURE && arg2 == D3DTA_DIFFUSE) ||
                                       (arg1 == D3DTA_DIFFUSE && arg2 == D3DTA_TEXTURE));
    };
    if (s.toTemp || !s.hasTexture || !product(s.colorOp, s.colorArg1, s.colorArg2) ||
        !product(s.alphaOp, s.alphaArg1, s.alphaArg2))
      return nullptr;
    return &s;
  }

  // The second of two stages when it is a mask over the first: colour
  // passed on, alpha times the mask texture's alpha at the same texture
  // coordinates. Null otherwise.
  const Stage* MaskStage() const {
    if (count_ != 2) return nullptr;
    const Stage& s = stages_[1];
    const bool passesColour = (s.colorOp == D3DTOP_SELECTARG2 && s.colorArg2 == D3DTA_CURRENT) ||
                              (s.colorOp == D3DTOP_SELECTARG1 && s.colorArg1 == D3DTA_CURRENT);
    const bool masksAlpha = s.alphaOp == D3DTOP_MODULATE &&
                            ((s.alphaArg1 == D3DTA_TEXTURE && s.alphaArg2 == D3DTA_CURRENT) ||
                             (s.alphaArg1 == D3DTA_CURRENT && s.alphaArg2 == D3DTA_TEXTURE));
    if (s.toTemp || stages_[0].toTemp || !s.hasTexture || !passesColour || !masksAlpha ||
        s.texture.set != stages_[0].texture.set)
      return nullptr;
    return &s;
  }

  // The texture-stage cascade; a disabled stage ends it, and stage 0's
  // CURRENT is the diffuse colour.
  Vec4 Shade(const Fragment& p) const {
    Vec4 current = p.diffuse;
    Vec4 temp = Splat(0);
    for (int i = 0; i < count_; ++i) {
      const Stage& s = stages_[i];
      Vec4 texel{0, 0, 0, 1};  // an unbound stage reads opaque black
      if (s.usesTexture && s.hasTexture) {
        texel = s.texture.set < MaxTexCoordSets
                    ? Sample(s.texture, p.tex[s.texture.set][0], p.tex[s.texture.set][1])
                    : Sample(s.texture, 0, 0);
      }
      auto argument = [&](DWORD arg) {
        Vec4 value;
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
            value = Splat(0);
            break;
        }
        if (arg & D3DTA_COMPLEMENT) value = Splat(1) - value;
        if (arg & D3DTA_ALPHAREPLICATE) value = SplatAlpha(value);
        return value;
      };
      Vec4 out = Operate(s.colorOp, argument(s.colorArg1), argument(s.colorArg2));
      out[kAlpha] = current[kAlpha];
      if (s.alphaOp != D3DTOP_DISABLE) {
        out[kAlpha] = Operate(s.alphaOp, argument(s.alphaArg1), argument(s.alphaArg2))[kAlpha];
      }
      (s.toTemp ? temp : current) = out;
    }
    return current;
  }

  // Makes the linear-filtered levels of every stage ready to be read as
  // floats; the texel-for-pixel copy never needs that.
  void UnpackTextures() {
    for (int i = 0; i < count_; ++i) {
      TextureView& t = stages_[i].texture;
      if (!stages_[i].hasTexture || t.filter <= D3DTEXF_POINT) continue;
      t.fine.unpacked = Unpacked(*t.fine.source, t.opaque);
      if (t.coarseWeight > 0) t.coarse.unpacked = Unpacked(*t.coarse.source, t.opaque);
    }
  }

  bool AlphaPasses(uint32_t alphaByte) const { return passes_[alphaByte] != 0; }
  // All ones in the lanes whose alpha bytes the test passes, else zero.
  UInt4 AlphaPassesFour(UInt4 alphaBytes) const {
    return UInt4{passes_[alphaBytes[0]], passes_[alphaBytes[1]], passes_[alphaBytes[2]],
                 passes_[alphaBytes[3]]};
  }
  const Blending& Blend() const { return blending_; }
  // Whether the alpha test lets every alpha through.
  bool AllPass() const {
    return std::all_of(passes_.begin(), passes_.end(), [](uint32_t p) { return p != 0; });
  }

 private:
  static bool Compare(DWORD func, uint32_t a, uint32_t ref) {
    switch (func) {
      case D3DCMP_NEVER:
        return false;
      case D3DCMP_LESS:
        return a < ref;
      case D3DCMP_EQUAL:
        return a == ref;
      case D3DCMP_LESSEQUAL:
        return a <= ref;
      case D3DCMP_GREATER:
        return a > ref;
      case D3DCMP_NOTEQUAL:
        return a != ref;
      case D3DCMP_GREATEREQUAL:
        return a >= ref;
      default:
        return true;
    }
  }

  std::array<Stage, StageCount> stages_{};
  int count_ = 0;
  Blending blending_;
  Vec4 factor_;
  // All ones for each alpha byte the alpha test passes, zero for the rest:
  // a lane mask as it stands.
  std::array<uint32_t, 256> passes_{};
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

  // The part of the edge function that depends on the row only, and the
  // value at column px from it: the same products and difference as a
  // whole evaluation, so every pixel gets the same value to the bit.
  double RowTerm(double py) const { return (bx - ax) * (py - ay); }
  double At(double rowTerm, double px) const {
    const double e = rowTerm - (by - ay) * (px - ax);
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

// ---- Spans -------------------------------------------------------------

// One triangle after set-up: its vertices in clockwise order, edges, the
// pixels it may touch and how its values are interpolated.
struct Triangle {
  const RasterVertex& a;
  const RasterVertex& b;
  const RasterVertex& c;
  Edge bc, ca, ab;
  int texSets;
  bool perspective;
  double qa, qb, qc;
  // Pixel centres of the bounding box inside the viewport and the target.
  int x0, x1, y0, y1;
  double left, right;
  double minX, maxX;
};

// The row's three edge terms.
struct RowTerms {
  double bc, ca, ab;
};

// The covered pixels of row y form one run (each edge function is monotonic
// along a row, in floating point too); its ends, or false when empty.
bool CoveredRun(const Triangle& t, int y, const RowTerms& r, int& first, int& last) {
  double from = std::max(t.left, t.minX), to = std::min(t.right - 1, t.maxX);
  t.bc.Narrow(y, from, to);
  t.ca.Narrow(y, from, to);
  t.ab.Narrow(y, from, to);
  if (from > to) return false;
  int x0 = static_cast<int>(std::clamp(std::ceil(from), t.left, t.right));
  int x1 = static_cast<int>(std::clamp(std::floor(to), t.left - 1, t.right - 1));
  auto covered = [&](int x) {
    return t.bc.Covers(t.bc.At(r.bc, x)) && t.ca.Covers(t.ca.At(r.ca, x)) &&
           t.ab.Covers(t.ab.At(r.ab, x));
  };
  while (x0 <= x1 && !covered(x0)) ++x0;
  while (x1 >= x0 && !covered(x1)) --x1;
  first = x0;
  last = x1;
  return x0 <= x1;
}

template <typename PaintRun>
void ForEachRun(const Triangle& t, uint32_t* pixels, int width, PaintRun paint) {
  for (int y = t.y0; y <= t.y1; ++y) {
    const RowTerms r{t.bc.RowTerm(y), t.ca.RowTerm(y), t.ab.RowTerm(y)};
    int first, last;
    if (!CoveredRun(t, y, r, first, last)) continue;
    paint(pixels + static_cast<size_t>(y) * width, y, r, first, last);
  }
}

// Every rule, pixel by pixel: interpolation (perspective-correct where the
// vertices' 1/w differ), the stage cascade, the alpha test and the blend.
template <BlendKind K>
void PaintGeneral(const Triangle& t, const Pipeline& pipeline, const RenderTarget& target) {
  const Blending& blending = pipeline.Blend();
  const Vec4 da = ToVec(t.a.diffuse), db = ToVec(t.b.diffuse), dc = ToVec(t.c.diffuse);
  const Vec4 dba = db - da, dca = dc - da;
  Fragment p{};
  ForEachRun(t, target.pixels, target.width,
             [&](uint32_t* row, int, const RowTerms& r, int first, int last) {
               for (int x = first; x <= last; ++x) {
                 const double wa = t.bc.At(r.bc, x) * t.qa, wb = t.ca.At(r.ca, x) * t.qb,
                              wc = t.ab.At(r.ab, x) * t.qc;
                 const double sum = wa + wb + wc;
                 const float fb = static_cast<float>(wb / sum), fc = static_cast<float>(wc / sum);
                 p.diffuse = da + Splat(fb) * dba + Splat(fc) * dca;
                 for (int set = 0; set < t.texSets; ++set) {
                   for (int k = 0; k < 2; ++k) {
                     const float va = t.a.tex[set][k];
                     p.tex[set][k] = va + fb * (t.b.tex[set][k] - va) + fc * (t.c.tex[set][k] - va);
                   }
                 }
                 const Vec4 shaded = pipeline.Shade(p);
                 if (!pipeline.AlphaPasses(AlphaByte(shaded))) continue;
                 row[x] = blending.Apply<K>(shaded, row[x]);
               }
             });
}

// Whether the texel of `level` under (u, v) is clear with all its
// neighbours (ClearAround), so that a sample there reads alpha 0.
inline bool ClearTexel(const LevelView& level, const uint8_t* clear, float tu, float tv) {
  if (!(tu >= 0 && tu < static_cast<float>(level.width) && tv >= 0 &&
        tv < static_cast<float>(level.height)))
    return false;
  return clear[static_cast<size_t>(static_cast<int>(tv)) * static_cast<size_t>(level.width) +
               static_cast<size_t>(static_cast<int>(tu))] != 0;
}

inline bool ClearAt(const LevelView& level, const uint8_t* clear, float u, float v) {
  return ClearTexel(level, clear, u * static_cast<float>(level.width),
                    v * static_cast<float>(level.height));
}

// The clear maps of the levels a sprite samples when a sample of alpha 0
// leaves the target as it is (blended over by its alpha, or refused by the
// alpha test); null `fine` otherwise.
struct ClearMaps {
  const uint8_t* fine = nullptr;
  const uint8_t* coarse = nullptr;

  // Whether a sample of `texture` at (u, v) reads alpha 0 for certain.
  bool Clear(const TextureView& texture, float u, float v) const {
    return fine && ClearAt(texture.fine, fine, u, v) &&
           (!coarse || ClearAt(texture.coarse, coarse, u, v));
  }
};

template <BlendKind K>
ClearMaps ClearMapsOf(const Pipeline& pipeline, const TextureView& texture, Vec4 diffuse) {
  ClearMaps maps;
  const bool finite = std::isfinite(diffuse[0]) && std::isfinite(diffuse[1]) &&
                      std::isfinite(diffuse[2]) && std::isfinite(diffuse[3]);
  if (!finite || !(K == BlendKind::OverAlpha || !pipeline.AlphaPasses(0))) return maps;
  maps.fine = ClearAround(*texture.fine.source, texture.opaque);
  if (texture.coarseWeight > 0) {
    maps.coarse = ClearAround(*texture.coarse.source, texture.opaque);
    if (!maps.coarse) maps.fine = nullptr;
  }
  return maps;
}

// One texture coordinate of a triangle without perspective as a plane over
// the screen: its value at the first vertex and its change per pixel.
struct Plane {
  double origin, dx, dy;
  double ax, ay;
  double At(double x, double y) const { return origin + dx * (x - ax) + dy * (y - ay); }
};

Plane PlaneOf(const Triangle& t, unsigned set, int k) {
  const double area = (static_cast<double>(t.b.x) - t.a.x) * (static_cast<double>(t.c.y) - t.a.y) -
                      (static_cast<double>(t.c.x) - t.a.x) * (static_cast<double>(t.b.y) - t.a.y);
  const double qa = t.a.tex[set][k], qba = t.b.tex[set][k] - qa, qca = t.c.tex[set][k] - qa;
  return Plane{
      qa,
      (qba * (static_cast<double>(t.c.y) - t.a.y) - qca * (static_cast<double>(t.b.y) - t.a.y)) /
          area,
      (qca * (static_cast<double>(t.b.x) - t.a.x) - qba * (static_cast<double>(t.c.x) - t.a.x)) /
          area,
      t.a.x, t.a.y};
}

// One level of a linearly filtered stage as the sprite loop reads it,
// copied out of its view so that the loop's writes to the target cannot
// be taken to change it.
struct LinearLevel {
  LinearLevel() = default;
  LinearLevel(const TextureView& t, const LevelView& l, const uint8_t* clearMap)
      : texels(l.unpacked),
        clear(clearMap),
        width(l.width),
        w(static_cast<float>(l.width)),
        h(static_cast<float>(l.height)),
        lastX(static_cast<float>(l.width - 1)),
        lastY(static_cast<float>(l.height - 1)),
        texture(&t),
        view(&l) {}

  // Whether texel coordinates between (loU, loV) and (hiU, hiV) all lie
  // where a linear sample reads four texels of the level: then Clear and
  // Sample may leave out their tests (Inside).
  bool Holds(float loU, float hiU, float loV, float hiV) const {
    return texels && loU - 0.5f >= 0 && loV - 0.5f >= 0 && hiU - 0.5f < lastX && hiV - 0.5f < lastY;
  }

  // Whether the texel under texel coordinates (tu, tv) is clear with its
  // neighbours (ClearTexel). Needs the clear map.
  template <bool Inside>
  [[gnu::always_inline]] bool Clear(float tu, float tv) const {
    if (!Inside && !(tu >= 0 && tu < w && tv >= 0 && tv < h)) return false;
    return clear[static_cast<size_t>(static_cast<int>(tv)) * static_cast<size_t>(width) +
                 static_cast<size_t>(static_cast<int>(tu))] != 0;
  }

  // SampleTexels, with LinearInside's reading in line.
  template <bool Inside>
  [[gnu::always_inline]] Vec4 Sample(float tu, float tv) const {
    const float fx = tu - 0.5f, fy = tv - 0.5f;
    if (!Inside && !(texels && fx >= 0 && fy >= 0 && fx < lastX && fy < lastY))
      return SampleTexels(*texture, *view, tu, tv);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const float sx = fx - static_cast<float>(x), sy = fy - static_cast<float>(y);
    const size_t below = 4 * static_cast<size_t>(width);
    return Bilinear(texels + below * y + 4 * static_cast<size_t>(x), below, sx, sy);
  }

  const float* texels = nullptr;
  const uint8_t* clear = nullptr;
  int width = 0;
  float w = 0, h = 0, lastX = 0, lastY = 0;
  const TextureView* texture = nullptr;
  const LevelView* view = nullptr;
};

// A linearly filtered stage: its one or two levels and their clear maps.
struct LinearStage {
  LinearStage(const TextureView& t, const ClearMaps& maps)
      : fine(t, t.fine, maps.fine),
        coarse(t, t.coarse, maps.coarse),
        coarseWeight(t.coarseWeight),
        passable(maps.fine != nullptr) {}

  LinearLevel fine, coarse;
  float coarseWeight;
  bool passable;  // whether clear samples may be passed by
};

// A pixel shaded `shaded`, through the alpha test and the blend.
template <BlendKind K>
inline void BlendOne(const Pipeline& pipeline, Vec4 shaded, uint32_t& out) {
  if (pipeline.AlphaPasses(AlphaByte(shaded))) out = pipeline.Blend().Apply<K>(shaded, out);
}

// Pixels `from` to `to` of a row through BlendOne, four neighbours at a
// time where they fit. `shader` gives a pixel's sampling coordinates
// (At), whether those read clear texels only (PassedBy) and its colour
// (Colour). A group of four with any pixel to draw samples all four
// without branching, and blends what it keeps.
template <BlendKind K, typename Shader>
void BlendRun(const Pipeline& pipeline, uint32_t* row, int from, int to, const Shader& shader) {
  int x = from;
  for (; x + 3 <= to; x += 4) {
    const auto c0 = shader.At(x), c1 = shader.At(x + 1), c2 = shader.At(x + 2),
               c3 = shader.At(x + 3);
    const UInt4 keep{shader.PassedBy(c0) ? 0u : ~0u, shader.PassedBy(c1) ? 0u : ~0u,
                     shader.PassedBy(c2) ? 0u : ~0u, shader.PassedBy(c3) ? 0u : ~0u};
    if (!(keep[0] | keep[1] | keep[2] | keep[3])) continue;
    const Quad quad = raster::Transpose(shader.Colour(c0), shader.Colour(c1), shader.Colour(c2),
                                        shader.Colour(c3));
    const UInt4 pass = keep & pipeline.AlphaPassesFour(ChannelBytes(quad.channel[kAlpha]));
    if (!(pass[0] | pass[1] | pass[2] | pass[3])) continue;
    UInt4 dst;
    std::memcpy(&dst, row + x, sizeof dst);
    const UInt4 blended = pipeline.Blend().ApplyFour<K>(quad, dst);
    const UInt4 result = (blended & pass) | (dst & ~pass);
    std::memcpy(row + x, &result, sizeof result);
  }
  for (; x <= to; ++x) {
    const auto c = shader.At(x);
    if (!shader.PassedBy(c)) BlendOne<K>(pipeline, shader.Colour(c), row[x]);
  }
}

// One level's texel row under a row of pixels whose texture coordinate v
// stays put, every sample inside the level: LinearLevel's Clear and Sample
// with the row's part worked out once, so that each pixel works out only
// its column.
struct TexelRow {
  TexelRow(const LinearLevel& level, float v, bool passable) : w(level.w) {
    const float tv = v * level.h, fy = tv - 0.5f;
    const int y = static_cast<int>(fy);
    below = 4 * static_cast<size_t>(level.width);
    texels = level.texels + below * static_cast<size_t>(y);
    sy = fy - static_cast<float>(y);
    if (passable)
      clear = level.clear +
              static_cast<size_t>(level.width) * static_cast<size_t>(static_cast<int>(tv));
  }

  [[gnu::always_inline]] bool Clear(float tu) const { return clear[static_cast<int>(tu)] != 0; }

  [[gnu::always_inline]] Vec4 Sample(float tu) const {
    const float fx = tu - 0.5f;
    const int column = static_cast<int>(fx);
    const float sx = fx - static_cast<float>(column);
    return Bilinear(texels + 4 * static_cast<size_t>(column), below, sx, sy);
  }

  float w;
  const float* texels;
  const uint8_t* clear = nullptr;
  size_t below;
  float sy;
};

// Pixels `from` to `to` of a row whose texture coordinate v stays put, of a
// sprite without a mask, every sample inside its levels, with LinearShader's
// arithmetic.
template <BlendKind K, bool Coarse, typename U>
void AlongTexelRow(const Pipeline& pipeline, const LinearStage& sprite, Vec4 diffuse, uint32_t* row,
                   int from, int to, U uAt, float v) {
  struct Columns {
    float fine, coarse;
  };
  struct Shader {
    [[gnu::always_inline]] Columns At(int x) const {
      const float u = uAt(x);
      return Columns{u * fine.w, Coarse ? u * coarse.w : 0};
    }
    [[gnu::always_inline]] bool PassedBy(const Columns& c) const {
      return passable && fine.Clear(c.fine) && (!Coarse || coarse.Clear(c.coarse));
    }
    [[gnu::always_inline]] Vec4 Colour(const Columns& c) const {
      Vec4 texel = fine.Sample(c.fine);
      if constexpr (Coarse) texel = Lerp(texel, coarse.Sample(c.coarse), coarseWeight);
      return texel * diffuse;
    }
    const U& uAt;
    TexelRow fine, coarse;
    bool passable;
    float coarseWeight;
    Vec4 diffuse;
  };
  const TexelRow fine(sprite.fine, v, sprite.passable);
  BlendRun<K>(pipeline, row, from, to,
              Shader{uAt, fine, Coarse ? TexelRow(sprite.coarse, v, sprite.passable) : fine,
                     sprite.passable, sprite.coarseWeight, diffuse});
}

// Texel coordinates of one pixel in each level that the linear path reads.
struct LinearCoords {
  float fu, fv, cu, cv;    // the sprite's levels
  float mu, mv, mcu, mcv;  // the mask's
};

// The linear path's pixels, with the stages' shapes fixed at compile time:
// whether the sprite blends two levels, whether a mask follows; Inside
// where every level's texel coordinates are known to lie inside it.
template <bool Coarse, bool Masked, bool Inside>
struct LinearShader {
  // The pixel's coordinates, from texture coordinates (u, v).
  [[gnu::always_inline]] LinearCoords At(float u, float v) const {
    LinearCoords c{};
    c.fu = u * sprite.fine.w, c.fv = v * sprite.fine.h;
    if constexpr (Coarse) c.cu = u * sprite.coarse.w, c.cv = v * sprite.coarse.h;
    if constexpr (Masked) {
      c.mu = u * mask.fine.w, c.mv = v * mask.fine.h;
      if (maskCoarse) c.mcu = u * mask.coarse.w, c.mcv = v * mask.coarse.h;
    }
    return c;
  }

  [[gnu::always_inline]] bool PassedBy(const LinearCoords& c) const {
    if (sprite.passable && sprite.fine.template Clear<Inside>(c.fu, c.fv) &&
        (!Coarse || sprite.coarse.template Clear<Inside>(c.cu, c.cv)))
      return true;
    return Masked && mask.passable && mask.fine.template Clear<Inside>(c.mu, c.mv) &&
           (!maskCoarse || mask.coarse.template Clear<Inside>(c.mcu, c.mcv));
  }

  [[gnu::always_inline]] Vec4 Colour(const LinearCoords& c) const {
    Vec4 texel = sprite.fine.template Sample<Inside>(c.fu, c.fv);
    if constexpr (Coarse)
      texel = Lerp(texel, sprite.coarse.template Sample<Inside>(c.cu, c.cv), sprite.coarseWeight);
    Vec4 shaded = texel * diffuse;
    if constexpr (Masked) {
      Vec4 masking = mask.fine.template Sample<Inside>(c.mu, c.mv);
      if (maskCoarse)
        masking =
            Lerp(masking, mask.coarse.template Sample<Inside>(c.mcu, c.mcv), mask.coarseWeight);
      shaded[kAlpha] = masking[kAlpha] * shaded[kAlpha];
    }
    return shaded;
  }

  const LinearStage& sprite;
  const LinearStage& mask;
  bool maskCoarse;
  Vec4 diffuse;
};

// The pixels of a triangle whose every stage filters linearly.
template <BlendKind K, bool Coarse, bool Masked>
void PaintLinear(const Triangle& t, const Pipeline& pipeline, const LinearStage& sprite,
                 const LinearStage& mask, Vec4 diffuse, const Plane& pu, const Plane& pv,
                 const RenderTarget& target) {
  const bool maskCoarse = mask.coarseWeight > 0;
  const LinearShader<Coarse, Masked, false> edge{sprite, mask, maskCoarse, diffuse};
  const LinearShader<Coarse, Masked, true> inner{sprite, mask, maskCoarse, diffuse};
  ForEachRun(t, target.pixels, target.width,
             [&](uint32_t* row, int y, const RowTerms&, int first, int last) {
               const double u0 = pu.At(first, y), v0 = pv.At(first, y);
               auto at = [&](int x, float& u, float& v) {
                 const double step = x - first;
                 u = static_cast<float>(u0 + pu.dx * step);
                 v = static_cast<float>(v0 + pv.dx * step);
               };
               // Where the pixels at both ends of a stretch have every
               // level's samples inside, so do those between: the
               // coordinates are monotonic along the row.
               auto inside = [&](int x) {
                 float u, v;
                 at(x, u, v);
                 auto holds = [&](const LinearLevel& l) {
                   return l.Holds(u * l.w, u * l.w, v * l.h, v * l.h);
                 };
                 return holds(sprite.fine) && (!Coarse || holds(sprite.coarse)) &&
                        (!Masked || (holds(mask.fine) && (!maskCoarse || holds(mask.coarse))));
               };
               int from = first, to = last;
               while (from <= last && !inside(from)) ++from;
               while (to >= from && !inside(to)) --to;
               auto outside = [&](int x) {
                 float u, v;
                 at(x, u, v);
                 const LinearCoords c = edge.At(u, v);
                 if (!edge.PassedBy(c)) BlendOne<K>(pipeline, edge.Colour(c), row[x]);
               };
               for (int x = first; x < from && x <= last; ++x) outside(x);
               if (from <= to) {
                 bool alongRow = false;
                 if constexpr (!Masked) {
                   // A row of an unturned sprite keeps its texel rows.
                   alongRow = pv.dx == 0;
                   if (alongRow) {
                     AlongTexelRow<K, Coarse>(
                         pipeline, sprite, diffuse, row, from, to,
                         [&](int x) {
                           const double step = x - first;
                           return static_cast<float>(u0 + pu.dx * step);
                         },
                         static_cast<float>(v0));
                   }
                 }
                 if (!alongRow) {
                   struct Row {
                     [[gnu::always_inline]] LinearCoords At(int x) const {
                       float u, v;
                       coordinates(x, u, v);
                       return shader.At(u, v);
                     }
                     [[gnu::always_inline]] bool PassedBy(const LinearCoords& c) const {
                       return shader.PassedBy(c);
                     }
                     [[gnu::always_inline]] Vec4 Colour(const LinearCoords& c) const {
                       return shader.Colour(c);
                     }
                     const decltype(at)& coordinates;
                     const decltype(inner)& shader;
                   };
                   BlendRun<K>(pipeline, row, from, to, Row{at, inner});
                 }
               }
               for (int x = std::max(from, to + 1); x <= last; ++x) outside(x);
             });
}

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
                  const Stage* mask, Vec4 diffuse, const RenderTarget& target) {
  const Blending& blending = pipeline.Blend();
  const TextureView& texture = stage.texture;
  const unsigned set = texture.set;
  const ClearMaps clear = ClearMapsOf<K>(pipeline, texture, diffuse);
  const ClearMaps maskClear = mask ? ClearMapsOf<K>(pipeline, mask->texture, diffuse) : ClearMaps{};
  auto shade = [&](uint32_t& pixel, float u, float v) {
    if (clear.Clear(texture, u, v) || (mask && maskClear.Clear(mask->texture, u, v))) return;
    Vec4 shaded = Sample(texture, u, v) * diffuse;
    if (mask) shaded[kAlpha] = Sample(mask->texture, u, v)[kAlpha] * shaded[kAlpha];
    if (!pipeline.AlphaPasses(AlphaByte(shaded))) return;
    pixel = blending.Apply<K>(shaded, pixel);
  };
  const bool linear =
      texture.filter > D3DTEXF_POINT && (!mask || mask->texture.filter > D3DTEXF_POINT);
  if (linear) {
    const Plane pu = PlaneOf(t, set, 0), pv = PlaneOf(t, set, 1);
    const LinearStage sprite(texture, clear);
    const LinearStage masking(mask ? mask->texture : texture, maskClear);
    const bool coarse = texture.coarseWeight > 0;
    if (mask) {
      (coarse ? PaintLinear<K, true, true>
              : PaintLinear<K, false, true>)(t, pipeline, sprite, masking, diffuse, pu, pv, target);
    } else {
      (coarse ? PaintLinear<K, true, false> : PaintLinear<K, false, false>)(t, pipeline, sprite,
                                                                            masking, diffuse, pu,
                                                                            pv, target);
    }
    return;
  }
  const float ua = t.a.tex[set][0], uba = t.b.tex[set][0] - ua, uca = t.c.tex[set][0] - ua;
  const float va = t.a.tex[set][1], vba = t.b.tex[set][1] - va, vca = t.c.tex[set][1] - va;
  ForEachRun(t, target.pixels, target.width,
             [&](uint32_t* row, int, const RowTerms& r, int first, int last) {
               for (int x = first; x <= last; ++x) {
                 const double wa = t.bc.At(r.bc, x), wb = t.ca.At(r.ca, x), wc = t.ab.At(r.ab, x);
                 const double sum = wa + wb + wc;
                 const float fb = static_cast<float>(wb / sum), fc = static_cast<float>(wc / sum);
                 shade(row[x], ua + fb * uba + fc * uca, va + fb * vba + fc * vca);
               }
             });
}

// A sprite drawn texel for pixel: the texel under each pixel centre is
// found by adding a whole offset, and its colour is the texel's times the
// one diffuse colour.
struct TexelCopy {
  const Stage* stage;
  int dx, dy;  // texel = pixel + (dx, dy)
  Vec4 diffuse;
};

template <BlendKind K>
void PaintCopy(const Triangle& t, const Pipeline& pipeline, const TexelCopy& copy,
               const RenderTarget& target) {
  const Blending& blending = pipeline.Blend();
  const LevelView& level = copy.stage->texture.fine;
  const uint32_t opaque = copy.stage->texture.opaque;
  const Vec4 diffuse = copy.diffuse;
  const bool plain = K == BlendKind::Write && blending.mask == 0xffffffffu && diffuse[0] == 1 &&
                     diffuse[1] == 1 && diffuse[2] == 1 && diffuse[3] == 1;
  const bool everyAlpha = pipeline.AllPass();
  ForEachRun(
      t, target.pixels, target.width,
      [&](uint32_t* row, int y, const RowTerms&, int first, int last) {
        const uint8_t* texels = level.bytes + level.pitch * static_cast<size_t>(y + copy.dy);
        if (plain) {
          // Unpacking to floats, multiplying by one and packing gives back
          // the very bytes: a row of opaque texels, or of texels the alpha
          // test passes alike, is a row of pixels.
          const uint8_t* from = texels + 4 * static_cast<size_t>(first + copy.dx);
          uint32_t common = ~0u;
          for (int x = first; x <= last; ++x) common &= TexelAt(from + 4 * (x - first));
          if (everyAlpha || ((common | opaque) >> 24 == 0xff && pipeline.AlphaPasses(0xff))) {
            for (int x = first; x <= last; ++x) row[x] = TexelAt(from + 4 * (x - first)) | opaque;
            return;
          }
          for (int x = first; x <= last; ++x) {
            const uint32_t texel = TexelAt(texels + 4 * static_cast<size_t>(x + copy.dx)) | opaque;
            if (pipeline.AlphaPasses(texel >> 24)) row[x] = texel;
          }
          return;
        }
        for (int x = first; x <= last; ++x) {
          const Vec4 shaded =
              UnpackV(TexelAt(texels + 4 * static_cast<size_t>(x + copy.dx)) | opaque) * diffuse;
          if (!pipeline.AlphaPasses(AlphaByte(shaded))) continue;
          row[x] = blending.Apply<K>(shaded, row[x]);
        }
      });
}

// Whether the three vertices carry one colour, which every pixel then has.
bool SameDiffuse(const Triangle& t) {
  auto same = [](const Color& p, const Color& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  };
  return same(t.a.diffuse, t.b.diffuse) && same(t.a.diffuse, t.c.diffuse);
}

// How far the texel coordinate of a pixel centre may stray from a texel
// centre for the texel to be copied: far below what the eight bits of a
// channel can show, and above the rounding of the coordinates themselves.
constexpr double kCopyTolerance = 1.0 / 4096;

// Whether `t` maps each pixel centre to the centre of a texel of the
// sprite stage's level, one pixel to one texel, without rotation, every
// texel inside the level; the offset goes to `copy`.
bool FindsTexelCopy(const Triangle& t, const Pipeline& pipeline, TexelCopy& copy) {
  if (t.perspective || pipeline.MaskStage()) return false;
  const Stage* stage = pipeline.SpriteStage();
  if (!stage || stage->texture.coarseWeight > 0) return false;
  const unsigned set = stage->texture.set;
  if (static_cast<int>(set) >= t.texSets) return false;
  if (!SameDiffuse(t)) return false;
  const LevelView& level = stage->texture.fine;
  auto offset = [&](int k, double size, bool alongX, int lo, int hi, int otherLo, int otherHi,
                    int& whole) {
    const Plane plane = PlaneOf(t, set, k);
    // Texel coordinate minus the pixel's own coordinate, less half a texel.
    auto excess = [&](int x, int y) { return plane.At(x, y) * size - (alongX ? x : y) - 0.5; };
    const int xs[2] = {alongX ? lo : otherLo, alongX ? hi : otherHi};
    const int ys[2] = {alongX ? otherLo : lo, alongX ? otherHi : hi};
    const double start = excess(xs[0], ys[0]);
    if (!std::isfinite(start) || std::fabs(start) > 1.0e8) return false;
    whole = static_cast<int>(std::lround(start));
    for (int x : xs)
      for (int y : ys)
        if (!(std::fabs(excess(x, y) - whole) <= kCopyTolerance)) return false;
    return lo + whole >= 0 && hi + whole < (alongX ? level.width : level.height);
  };
  if (!offset(0, level.width, true, t.x0, t.x1, t.y0, t.y1, copy.dx) ||
      !offset(1, level.height, false, t.y0, t.y1, t.x0, t.x1, copy.dy))
    return false;
  copy.stage = stage;
  copy.diffuse = ToVec(t.a.diffuse);
  return true;
}

template <BlendKind K>
void Paint(const Triangle& t, Pipeline& pipeline, const RenderTarget& target) {
  TexelCopy copy{};
  const Stage* sprite = pipeline.SpriteStage();
  if (FindsTexelCopy(t, pipeline, copy)) {
    PaintCopy<K>(t, pipeline, copy, target);
    return;
  }
  pipeline.UnpackTextures();
  if (sprite && !t.perspective && static_cast<int>(sprite->texture.set) < t.texSets &&
      SameDiffuse(t)) {
    PaintSampled<K>(t, pipeline, *sprite, pipeline.MaskStage(), ToVec(t.a.diffuse), target);
  } else {
    PaintGeneral<K>(t, pipeline, target);
  }
}

}  // namespace

Color Unpack(uint32_t argb) {
  constexpr float scale = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xff) * scale,
          static_cast<float>((argb >> 8) & 0xff) * scale, static_cast<float>(argb & 0xff) * scale,
          static_cast<float>(argb >> 24) * scale};
}

uint32_t Pack(const Color& c) {
  return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
}

uint32_t BlendPixel(const std::array<DWORD, RenderStateCount>& render, const Color& source,
                    uint32_t destination) {
  return Blending(render).Apply<BlendKind::General>(ToVec(source), destination);
}

void UseTriangleRasterizer(TriangleRasterizer rasterizer) { replacement = rasterizer; }

void DrawTriangle(const DeviceState& state, const RenderTarget& target, int texSets,
                  const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2) {
  if (replacement) {
    replacement(state, target, texSets, v0, v1, v2);
    return;
  }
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
  const int x0 = static_cast<int>(std::clamp(std::ceil(std::max(left, minX)), left, right));
  const int x1 =
      static_cast<int>(std::clamp(std::floor(std::min(right - 1, maxX)), left - 1, right - 1));
  if (y0 > y1 || x0 > x1) return;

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
  Pipeline pipeline(state, texSets, gradients);

  // Interpolation is perspective-correct when the vertices carry differing
  // 1/w; screen-space quads (all 1/w equal) interpolate linearly.
  const bool perspective =
      a.rhw > 0 && b.rhw > 0 && c.rhw > 0 && (a.rhw != b.rhw || a.rhw != c.rhw);
  const Triangle t{a,
                   b,
                   c,
                   Edge(b, c),
                   Edge(c, a),
                   Edge(a, b),
                   texSets,
                   perspective,
                   perspective ? a.rhw : 1.0,
                   perspective ? b.rhw : 1.0,
                   perspective ? c.rhw : 1.0,
                   x0,
                   x1,
                   y0,
                   y1,
                   left,
                   right,
                   minX,
                   maxX};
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
