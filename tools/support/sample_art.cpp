#include "sample_art.h"

#include <algorithm>
#include <cmath>

#include "standin/control.h"

namespace sampleart {

namespace {

Art Blank(unsigned width, unsigned height) {
  return Art{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
}

// A 5 × 7 pixel font: the digits, the gear letters and the letters of the
// two labels.
const char* Glyph(char c) {
  switch (c) {
    case '0':
      return ".XXX.X...XX..XXX.X.XXX..XX...X.XXX.";
    case '1':
      return "..X...XX....X....X....X....X...XXX.";
    case '2':
      return ".XXX.X...X....X...X...X...X...XXXXX";
    case '3':
      return "XXXXX...X...X.....X.....XX...X.XXX.";
    case '4':
      return "...X...XX..X.X.X..X.XXXXX...X....X.";
    case '5':
      return "XXXXXX....XXXX.....X....XX...X.XXX.";
    case '6':
      return "..XX..X...X....XXXX.X...XX...X.XXX.";
    case '7':
      return "XXXXX....X...X...X...X....X....X...";
    case '8':
      return ".XXX.X...XX...X.XXX.X...XX...X.XXX.";
    case '9':
      return ".XXX.X...XX...X.XXXX....X...X..XX..";
    case 'N':
      return "X...XXX..XX.X.XX..XXX...XX...XX...X";
    case 'R':
      return "XXXX.X...XX...XXXXX.X.X..X..X.X...X";
    case 'M':
      return "X...XXX.XXX.X.XX...XX...XX...XX...X";
    case 'P':
      return "XXXX.X...XX...XXXXX.X....X....X....";
    case 'H':
      return "X...XX...XX...XXXXXXX...XX...XX...X";
    case 'K':
      return "X...XX..X.X.X..XX...X.X..X..X.X...X";
    case '/':
      return "....X....X...X...X...X....X....X...";
  }
  return nullptr;
}

void Write(Art& art, const std::string& text, unsigned left, unsigned top, unsigned scale,
           uint32_t colour) {
  for (char c : text) {
    const char* glyph = Glyph(c);
    for (unsigned y = 0; glyph && y < 7 * scale; ++y) {
      for (unsigned x = 0; x < 5 * scale; ++x) {
        if (glyph[(y / scale) * 5 + x / scale] == 'X')
          art.argb[size_t{top + y} * art.width + left + x] = colour;
      }
    }
    left += 6 * scale;
  }
}

unsigned TextWidth(const std::string& text, unsigned scale) {
  return text.empty() ? 0 : static_cast<unsigned>(text.size()) * 6 * scale - scale;
}

// Raises the alpha of a pixel of colour `rgb` to `coverage` (0 to 1).
void Cover(Art& art, int x, int y, uint32_t rgb, double coverage) {
  if (x < 0 || y < 0 || x >= static_cast<int>(art.width) || y >= static_cast<int>(art.height))
    return;
  if (coverage <= 0) return;
  uint32_t& p = art.argb[size_t(y) * art.width + x];
  const auto alpha = static_cast<uint32_t>(std::min(coverage, 1.0) * 255 + 0.5);
  if (alpha > p >> 24) p = alpha << 24 | (rgb & 0xFFFFFF);
}

// Coverage of a pixel whose centre lies `d` pixels inside a shape's edge.
double Edge(double d) { return std::clamp(d + 0.5, 0.0, 1.0); }

// Distance from P to the segment AB.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The direction of a dial angle on the screen (y grows downward).
void Direction(double degrees, double& x, double& y) {
  const double r = degrees * 3.14159265358979 / 180;
  x = -std::cos(r);
  y = -std::sin(r);
}

// A line of `thickness` pixels from A to B with round ends.
void Stroke(Art& art, double ax, double ay, double bx, double by, double thickness, uint32_t rgb) {
  const int x0 = static_cast<int>(std::min(ax, bx) - thickness),
            x1 = static_cast<int>(std::max(ax, bx) + thickness);
  const int y0 = static_cast<int>(std::min(ay, by) - thickness),
            y1 = static_cast<int>(std::max(ay, by) + thickness);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      Cover(art, x, y, rgb, Edge(thickness / 2 - SegmentDistance(x, y, ax, ay, bx, by)));
}

}  // namespace

Art Dial(unsigned size) {
  Art art = Blank(size, size);
  const double c = (size - 1) / 2.0;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const double r = std::hypot(x - c, y - c) / c;
      uint32_t colour = 0;
      if (r <= 0.88) {
        const auto shade = static_cast<uint32_t>(0x18 + 0x20 * (1 - r));
        colour = 0xFF000000 | shade << 16 | shade << 8 | (shade + 0x10);
      } else if (r <= 1.0) {
        colour = 0xFFB8C4D0;
      }
      const double angle = std::atan2(y - c, x - c) * 180 / 3.14159265358979;
      if (r > 0.72 && r <= 0.86 && std::fabs(std::remainder(angle, 30.0)) < 2.0)
        colour = 0xFFE8EEF4;
      art.argb[size_t{y} * size + x] = colour;
    }
  }
  return art;
}

Art UnitLabels() {
  Art art = Blank(256, 64);
  Write(art, "MPH", 20, 11, 6, 0xFFFFFFFF);
  Write(art, "KM/H", 132, 11, 4, 0xFFFFFFFF);
  return art;
}

Art ShiftArrow(unsigned size) {
  Art art = Blank(size, size);
  const double c = (size - 1) / 2.0;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      if (std::hypot(dx, dy) > c) continue;
      uint32_t colour = 0xFFFF8A1C;
      const bool head = dy >= -0.36 * size && dy < 0 && std::fabs(dx) <= (dy + 0.36 * size);
      const bool stem = dy >= 0 && dy <= 0.3 * size && std::fabs(dx) <= 0.1 * size;
      if (head || stem) colour = 0xFFFFFFFF;
      art.argb[size_t{y} * size + x] = colour;
    }
  }
  return art;
}

Art GaugeFace(unsigned size) {
  Art art = Blank(size, size);
  const double c = (size - 1) / 2.0, radius = size / 2.0 - 1;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const double r = std::hypot(x - c, y - c);
      const double t = r / radius;
      uint32_t rgb = 0xB8C4D0;
      if (t < 0.955) {
        const auto shade = static_cast<uint32_t>(0x10 + 0x1C * (1 - t) * (1 - t));
        rgb = shade << 16 | shade << 8 | (shade + 0x0C);
      }
      Cover(art, static_cast<int>(x), static_cast<int>(y), rgb, Edge(radius - r));
    }
  }
  return art;
}

Art GaugeNumbers(unsigned size, float minAngle, float maxAngle,
                 const std::vector<std::string>& labels) {
  Art art = Blank(size, size);
  const double c = (size - 1) / 2.0, radius = size / 2.0;
  const size_t steps = labels.size() > 1 ? labels.size() - 1 : 1;
  const unsigned scale = std::max(1u, size / 120);
  for (size_t i = 0; i <= 2 * steps; ++i) {
    const double angle = minAngle + (maxAngle - minAngle) * static_cast<double>(i) / (2 * steps);
    double dx, dy;
    Direction(angle, dx, dy);
    const bool major = i % 2 == 0;
    const double from = (major ? 0.78 : 0.84) * radius, to = 0.92 * radius;
    Stroke(art, c + dx * from, c + dy * from, c + dx * to, c + dy * to,
           size / (major ? 90.0 : 150.0), 0xFFFFFF);
    if (!major || i / 2 >= labels.size()) continue;
    const std::string& label = labels[i / 2];
    const double at = 0.62 * radius;
    const double left = c + dx * at - TextWidth(label, scale) / 2.0;
    const double top = c + dy * at - 3.5 * scale;
    Write(art, label, static_cast<unsigned>(std::max(left, 0.0)),
          static_cast<unsigned>(std::max(top, 0.0)), scale, 0xFFFFFFFF);
  }
  return art;
}

Art Ring(unsigned size, float inner, float outer) {
  Art art = Blank(size, size);
  const double c = (size - 1) / 2.0, radius = size / 2.0;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const double r = std::hypot(x - c, y - c);
      const double inside = std::min(r - inner * radius, outer * radius - r);
      Cover(art, static_cast<int>(x), static_cast<int>(y), 0xFFFFFF, Edge(inside));
    }
  }
  return art;
}

Art Needle(unsigned width, float hub) {
  const unsigned height = width / 2;
  Art art = Blank(width, height);
  const double cy = (height - 1) / 2.0, hx = hub * width;
  const double tail = 0.97 * width, thick = 0.05 * height;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Thin at the tip, widest at the hub, a little narrower at the tail.
      const double half = x < hx ? 0.5 + thick * x / hx : thick * 0.8;
      const double along = std::min(static_cast<double>(x), tail - x);
      const double inside = std::min(half - std::fabs(y - cy), along);
      Cover(art, static_cast<int>(x), static_cast<int>(y), 0xFFFFFF, Edge(inside));
      const double r = std::hypot(x - hx, y - cy);
      Cover(art, static_cast<int>(x), static_cast<int>(y), 0xFFFFFF, Edge(0.11 * height - r));
    }
  }
  // A dark centre on the hub stays dark under any tint.
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      if (std::hypot(x - hx, y - cy) < 0.05 * height) art.argb[size_t(y) * width + x] = 0xFF202428;
    }
  }
  return art;
}

Art DigitStrip(unsigned cellWidth, unsigned cellHeight) {
  Art art = Blank(12 * cellWidth, cellHeight);
  const unsigned scale = std::max(1u, std::min((cellWidth - 2) / 5, (cellHeight - 2) / 7));
  const char cells[] = "0123456789NR";
  for (unsigned k = 0; k < 12; ++k) {
    Write(art, std::string(1, cells[k]), k * cellWidth + (cellWidth - 5 * scale) / 2,
          (cellHeight - 7 * scale) / 2, scale, 0xFFFFFFFF);
  }
  return art;
}

Art Band(unsigned size, float from, float to, bool vertical) {
  Art art = Blank(size, size);
  const double half = (to - from) * size / 2, middle = (from + to) * size / 2;
  const double start = 0.02 * size + half, end = 0.98 * size - half;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const double along = vertical ? y + 0.5 : x + 0.5, across = vertical ? x + 0.5 : y + 0.5;
      const double d = SegmentDistance(along, across, start, middle, end, middle);
      Cover(art, static_cast<int>(x), static_cast<int>(y), 0xFFFFFF, Edge(half - d));
    }
  }
  return art;
}

Art Panel(unsigned size, float top) {
  Art art = Blank(size, size);
  const double corner = 0.05 * size, topRow = top * size;
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      // Distance inside the rounded rectangle from (0, topRow) to (size, size).
      const double px = x + 0.5, py = y + 0.5;
      const double qx = std::max(corner - px, px - (size - corner));
      const double qy = std::max(topRow + corner - py, py - (size - corner));
      const double outside =
          std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
      const double coverage = Edge(corner - outside);
      if (coverage > 0)
        art.argb[size_t(y) * size + x] = static_cast<uint32_t>(coverage * 0xB0) << 24 | 0x0E1218;
    }
  }
  return art;
}

bool WritePng(const std::string& path, const Art& art) {
  return standin::WritePng(path, art.width, art.height, art.argb.data());
}

}  // namespace sampleart
