#include "sample_art.h"

#include <cmath>

#include "standin/control.h"

namespace sampleart {

namespace {

Art Blank(unsigned width, unsigned height) {
  return Art{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
}

// A 5 × 7 pixel font, just the letters of the two labels.
const char* Glyph(char c) {
  switch (c) {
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

bool WritePng(const std::string& path, const Art& art) {
  return standin::WritePng(path, art.width, art.height, art.argb.data());
}

}  // namespace sampleart
