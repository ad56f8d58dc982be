// Triangle set-up and spans: the vertices in clockwise order, the edge
// functions with their top-left rule, the bounding box inside the viewport
// and the target, and the covered run of each row. The general painting
// path, every rule pixel by pixel, is here too.
#pragma once

#include <array>
#include <optional>
#include <tuple>

#include "pipeline.h"

namespace standin::raster {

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
inline bool CoveredRun(const Triangle& t, int y, const RowTerms& r, int& first, int& last) {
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

// Whether the three vertices carry one colour, which every pixel then has.
inline bool SameDiffuse(const Triangle& t) {
  auto same = [](const Color& p, const Color& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  };
  return same(t.a.diffuse, t.b.diffuse) && same(t.a.diffuse, t.c.diffuse);
}

// A triangle set up for painting, with the texture-coordinate gradients of
// each set over the screen.
struct SetUpTriangle {
  Triangle triangle;
  std::array<TexGradient, MaxTexCoordSets> gradients;
};

// Orders the vertices clockwise, culls by CULLMODE and clips the bounding
// box to the viewport and the target; nothing when no pixel centre can be
// covered.
std::optional<SetUpTriangle> SetUp(const DeviceState& state, const RenderTarget& target,
                                   int texSets, const RasterVertex& v0, const RasterVertex& v1,
                                   const RasterVertex& v2);

// Every rule, pixel by pixel: interpolation (perspective-correct where the
// vertices' 1/w differ), the stage cascade, the alpha test and the blend.
template <BlendKind K>
void PaintGeneral(const Triangle& t, const Pipeline& pipeline, const RenderTarget& target);

}  // namespace standin::raster
