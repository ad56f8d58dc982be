#include "canvas.h"

#include <numbers>

namespace art {

Rgba Colour(uint32_t argb) {
  return Rgba{(argb >> 16 & 0xFF) / 255.0f, (argb >> 8 & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
              (argb >> 24) / 255.0f};
}

Rgba Faded(Rgba colour, float opacity) {
  colour.a *= opacity;
  return colour;
}

Rgba Mix(Rgba from, Rgba to, float t) {
  return Rgba{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
              from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Point Direction(float degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  return Point{static_cast<float>(-std::cos(radians)), static_cast<float>(-std::sin(radians))};
}

Canvas::Canvas(unsigned width, unsigned height, uint32_t matte)
    : width_(width), height_(height), matte_(matte & 0xFFFFFF), pixels_(size_t{width} * height) {}

void Canvas::Blend(int x, int y, Rgba colour, float coverage) {
  if (x < 0 || y < 0 || x >= static_cast<int>(width_) || y >= static_cast<int>(height_)) return;
  const float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  Rgba& p = pixels_[size_t(y) * width_ + x];
  if (a >= 1 || p.a == 0) {
    p = Rgba{colour.r * a, colour.g * a, colour.b * a, a};
    return;
  }
  const float keep = 1 - a;
  p.r = colour.r * a + p.r * keep;
  p.g = colour.g * a + p.g * keep;
  p.b = colour.b * a + p.b * keep;
  p.a = a + p.a * keep;
}

void Canvas::Disc(Point c, float radius, Rgba colour) {
  PaintRing(c, 0, radius, [&](float x, float y) {
    return Faded(colour, EdgeCoverage(radius - Length(x - c.x, y - c.y)));
  });
}

void Canvas::Ring(Point c, float inner, float outer, Rgba colour) {
  PaintRing(c, inner, outer, [&](float x, float y) {
    const float r = Length(x - c.x, y - c.y);
    return Faded(colour, EdgeCoverage(std::min(r - inner, outer - r)));
  });
}

void Canvas::Line(Point a, Point b, float width, Rgba colour) {
  const float half = width / 2, dx = b.x - a.x, dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  Paint(std::min(a.x, b.x) - half - 1, std::min(a.y, b.y) - half - 1, std::max(a.x, b.x) + half + 1,
        std::max(a.y, b.y) + half + 1, [&](float x, float y) {
          float t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
          t = std::clamp(t, 0.0f, 1.0f);
          const float d = Length(x - a.x - t * dx, y - a.y - t * dy);
          return Faded(colour, EdgeCoverage(half - d));
        });
}

void Canvas::Polygon(const std::vector<Point>& corners, Rgba colour) {
  if (corners.size() < 3) return;
  // Signed area decides which side of each edge is inside.
  float area = 0;
  float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point& p = corners[i];
    const Point& q = corners[(i + 1) % corners.size()];
    area += p.x * q.y - q.x * p.y;
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Each edge as a unit normal pointing inside and its offset.
  struct Edge {
    float nx, ny, offset;
  };
  const float side = area > 0 ? 1.0f : -1.0f;
  std::vector<Edge> edges;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point& p = corners[i];
    const Point& q = corners[(i + 1) % corners.size()];
    const float length = Length(q.x - p.x, q.y - p.y);
    if (length == 0) continue;
    const float nx = -side * (q.y - p.y) / length, ny = side * (q.x - p.x) / length;
    edges.push_back({nx, ny, -(nx * p.x + ny * p.y)});
  }
  Paint(left - 1, top - 1, right + 1, bottom + 1, [&](float x, float y) {
    float inside = 1e9f;
    for (const Edge& e : edges) inside = std::min(inside, e.nx * x + e.ny * y + e.offset);
    return Faded(colour, EdgeCoverage(inside));
  });
}

void Canvas::RoundedBox(float left, float top, float right, float bottom, float radius,
                        Rgba colour) {
  radius = std::min({radius, (right - left) / 2, (bottom - top) / 2});
  Paint(left - 1, top - 1, right + 1, bottom + 1, [&](float x, float y) {
    const float qx = std::max(left + radius - x, x - (right - radius));
    const float qy = std::max(top + radius - y, y - (bottom - radius));
    const float outside =
        Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return Faded(colour, EdgeCoverage(radius - outside));
  });
}

Picture Canvas::Finish() const {
  Picture picture{width_, height_, std::vector<uint32_t>(pixels_.size())};
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& p = pixels_[i];
    if (p.a < 0.5f / 255) {
      picture.argb[i] = matte_;
      continue;
    }
    // Back to straight colour: one division per texel, not three, and
    // conversions to int, which x86-32 does in one instruction (to unsigned
    // it does not).
    const float a = std::min(p.a, 1.0f), scale = 255 / a;
    auto channel = [&](float premultiplied) {
      return static_cast<uint32_t>(
          std::clamp(static_cast<int>(premultiplied * scale + 0.5f), 0, 255));
    };
    picture.argb[i] = static_cast<uint32_t>(static_cast<int>(a * 255 + 0.5f)) << 24 |
                      channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
  }
  return picture;
}

}  // namespace art
