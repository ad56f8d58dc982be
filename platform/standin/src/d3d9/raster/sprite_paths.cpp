#include "sprite_paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sample_form.h"

namespace standin::raster {

namespace {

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

// How far the texel coordinate of a pixel centre may stray from a texel
// centre for the texel to be copied: far below what the eight bits of a
// channel can show, and above the rounding of the coordinates themselves.
constexpr double kCopyTolerance = 1.0 / 4096;

}  // namespace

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

template void PaintCopy<BlendKind::Write>(const Triangle&, const Pipeline&, const TexelCopy&,
                                          const RenderTarget&);
template void PaintSampled<BlendKind::Write>(const Triangle&, const Pipeline&, const Stage&,
                                             const Stage*, Vec4, const RenderTarget&);
template void PaintCopy<BlendKind::OverAlpha>(const Triangle&, const Pipeline&, const TexelCopy&,
                                              const RenderTarget&);
template void PaintSampled<BlendKind::OverAlpha>(const Triangle&, const Pipeline&, const Stage&,
                                                 const Stage*, Vec4, const RenderTarget&);
template void PaintCopy<BlendKind::OverColor>(const Triangle&, const Pipeline&, const TexelCopy&,
                                              const RenderTarget&);
template void PaintSampled<BlendKind::OverColor>(const Triangle&, const Pipeline&, const Stage&,
                                                 const Stage*, Vec4, const RenderTarget&);
template void PaintCopy<BlendKind::General>(const Triangle&, const Pipeline&, const TexelCopy&,
                                            const RenderTarget&);
template void PaintSampled<BlendKind::General>(const Triangle&, const Pipeline&, const Stage&,
                                               const Stage*, Vec4, const RenderTarget&);

}  // namespace standin::raster
