// The blend pipeline: the texture-stage cascade, the alpha test and the
// output merger, read from the device state once per triangle. A pixel's
// shading and blending are in line here for every painting path.
#pragma once

#include <algorithm>
#include <array>

#include "sampling.h"

namespace standin::raster {

inline Vec4 ToVec(const Color& c) { return Vec4{c.b, c.g, c.r, c.a}; }

// One texture stage as the cascade reads it.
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

inline Vec4 Operate(DWORD op, Vec4 arg1, Vec4 arg2) {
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

inline Vec4 Factor(DWORD blend, Vec4 src, Vec4 dst) {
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

class Pipeline {
 public:
  Pipeline(const DeviceState& state, int texSets,
           const std::array<TexGradient, MaxTexCoordSets>& gradients);

  // The first stage of a sprite: the texture times the diffuse colour, in
  // colour and in alpha. Null when the stages do anything else, or when
  // more than that stage and a mask (MaskStage) follow.
  const Stage* SpriteStage() const;

  // The second of two stages when it is a mask over the first: colour
  // passed on, alpha times the mask texture's alpha at the same texture
  // coordinates. Null otherwise.
  const Stage* MaskStage() const;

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
  void UnpackTextures();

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
  std::array<Stage, StageCount> stages_{};
  int count_ = 0;
  Blending blending_;
  Vec4 factor_;
  // All ones for each alpha byte the alpha test passes, zero for the rest:
  // a lane mask as it stands.
  std::array<uint32_t, 256> passes_{};
};

}  // namespace standin::raster
