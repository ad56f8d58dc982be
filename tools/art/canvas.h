// A small raster to draw the HUD's pictures on: anti-aliased discs, rings,
// strokes, convex polygons and rounded boxes, composited in premultiplied
// light so that soft edges over soft edges stay clean. Coordinates are in
// pixels with pixel centres at half units; y grows downward.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/picture.h"

namespace art {

// A straight (not premultiplied) colour, every channel 0 to 1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xAARRGGBB as a colour.
Rgba Colour(uint32_t argb);
// The same colour with its alpha multiplied by `opacity`.
Rgba Faded(Rgba colour, float opacity);
// Linear blend from `from` (t = 0) to `to` (t = 1).
Rgba Mix(Rgba from, Rgba to, float t);

// A finished picture: 0xAARRGGBB, not premultiplied, row-major, top row first.
using imaging::Picture;

struct Point {
  float x, y;
};

// The direction of a dial angle in degrees: 0 points left, angles grow
// clockwise on screen, so 90 points up.
Point Direction(float degrees);

// The length of (x, y). Plain float arithmetic: the library's hypot is
// many times slower on x86-32, and these pictures need no more precision.
inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Coverage of a pixel whose centre lies `inside` pixels within a shape's edge.
inline float EdgeCoverage(float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); }

class Canvas {
 public:
  // `matte` is the colour that fully transparent texels keep, so that a
  // filtered edge blends toward the picture's own colour, not toward black.
  Canvas(unsigned width, unsigned height, uint32_t matte = 0xFFFFFF);

  // Lays `colour` over one pixel at `coverage` (0 to 1).
  void Blend(int x, int y, Rgba colour, float coverage);

  // Lays over every pixel of the box the colour that `shade(x, y)` gives for
  // its centre, its alpha already weighted by the shape's coverage.
  template <class Shade>
  void Paint(float left, float top, float right, float bottom, Shade shade) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(static_cast<int>(width_), static_cast<int>(std::ceil(right)) + 1);
    const int y1 = std::min(static_cast<int>(height_), static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgba colour = shade(x + 0.5f, y + 0.5f);
        if (colour.a > 0) Blend(x, y, colour, 1.0f);
      }
    }
  }

  // The same for the pixels whose centres lie between the radii `inner` and
  // `outer` around `centre`, one pixel either way, skipping the rest.
  template <class Shade>
  void PaintRing(Point centre, float inner, float outer, Shade shade) {
    const float reach = outer + 1.5f, hole = std::max(inner - 1.5f, 0.0f);
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - reach)));
    const int y1 =
        std::min(static_cast<int>(height_), static_cast<int>(std::ceil(centre.y + reach)));
    for (int y = y0; y < y1; ++y) {
      const float dy = y + 0.5f - centre.y;
      if (dy * dy >= reach * reach) continue;
      const float across = std::sqrt(reach * reach - dy * dy);
      const float gap = dy * dy < hole * hole ? std::sqrt(hole * hole - dy * dy) : -1.0f;
      auto span = [&](float from, float to) {
        const int x0 = std::max(0, static_cast<int>(std::floor(from)));
        const int x1 = std::min(static_cast<int>(width_), static_cast<int>(std::ceil(to)) + 1);
        for (int x = x0; x < x1; ++x) {
          const Rgba colour = shade(x + 0.5f, y + 0.5f);
          if (colour.a > 0) Blend(x, y, colour, 1.0f);
        }
      };
      if (gap < 0) {
        span(centre.x - across, centre.x + across);
      } else {
        span(centre.x - across, centre.x - gap);
        span(centre.x + gap, centre.x + across);
      }
    }
  }

  void Disc(Point centre, float radius, Rgba colour);
  void Ring(Point centre, float inner, float outer, Rgba colour);
  // A stroke of `width` pixels from `a` to `b` with round ends.
  void Line(Point a, Point b, float width, Rgba colour);
  // A convex polygon, its corners in either winding.
  void Polygon(const std::vector<Point>& corners, Rgba colour);
  void RoundedBox(float left, float top, float right, float bottom, float radius, Rgba colour);

  Picture Finish() const;

 private:
  unsigned width_, height_;
  uint32_t matte_;
  std::vector<Rgba> pixels_;  // premultiplied
};

}  // namespace art
