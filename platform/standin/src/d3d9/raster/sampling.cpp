#include "sampling.h"

#include <limits>

namespace standin::raster {

namespace {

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

}  // namespace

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

}  // namespace standin::raster
