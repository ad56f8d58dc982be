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
  const float keep = 1 - a;
  p.r = colour.r * a + p.r * keep;
  p.g = colour.g * a + p.g * keep;
  p.b = colour.b * a + p.b * keep;
  p.a = a + p.a * keep;
}

void Canvas::Disc(Point c, float radius, Rgba colour) {
  Paint(c.x - radius - 1, c.y - radius - 1, c.x + radius + 1, c.y + radius + 1,
        [&](float x, float y) {
          return Faded(colour, EdgeCoverage(radius - std::hypot(x - c.x, y - c.y)));
        });
}

void Canvas::Ring(Point c, float inner, float outer, Rgba colour) {
  Paint(c.x - outer - 1, c.y - outer - 1, c.x + outer + 1, c.y + outer + 1, [&](float x, float y) {
    const float r = std::hypot(x - c.x, y - c.y);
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
          const float d = std::hypot(x - a.x - t * dx, y - a.y - t * dy);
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
  const float side = area > 0 ? 1.0f : -1.0f;
  Paint(left - 1, top - 1, right + 1, bottom + 1, [&](float x, float y) {
    float inside = 1e9f;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point& p = corners[i];
      const Point& q = corners[(i + 1) % corners.size()];
      const float ex = q.x - p.x, ey = q.y - p.y;
      const float length = std::hypot(ex, ey);
      if (length == 0) continue;
      inside = std::min(inside, side * (ex * (y - p.y) - ey * (x - p.x)) / length);
    }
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
        std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return Faded(colour, EdgeCoverage(radius - outside));
  });
}

Picture Canvas::Finish() const {
  Picture picture{width_, height_, std::vector<uint32_t>(pixels_.size())};
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& p = pixels_[i];
    const uint32_t alpha = byte(p.a);
    if (alpha == 0) {
      picture.argb[i] = matte_;
      continue;
    }
    picture.argb[i] = alpha << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
  }
  return picture;
}

}  // namespace art
