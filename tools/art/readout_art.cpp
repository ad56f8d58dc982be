/*
 * Draws each readout picture on a canvas of its own and returns the finished picture. Measures are
 * fractions of the picture's size, so the shapes scale with it, and text is first sized by height
 * and then reduced where its width would exceed its cell.
 */
#include "readout_art.h"

#include <cmath>
#include <string>

namespace art {

namespace {

const Rgba kWhite{1, 1, 1, 1};

}  // namespace

Picture DigitStrip(unsigned width, unsigned height, const HudFonts& fonts) {
  Canvas canvas(width, height);
  const float cell = width / 12.0f;
  const char cells[] = "0123456789NR";
  // Digits as tall as the cell allows with a margin, and no wider than it.
  float capHeight = 0.76f * height;
  // Width grows in proportion to capital height, so one division finds the limit. With a 64 texel
  // cell, height 64 and an N 60 wide at 48.64, the height drops to 48.64 * 53.76 / 60 = 43.58.
  capHeight = std::min(capHeight, capHeight * 0.84f * cell / fonts.bold.Width("N", capHeight));
  for (int k = 0; k < 12; ++k) {
    // Each cell starts on a whole texel: width 512 gives cells of 42.67, and cell 1 is centred at
    // 42 + 21.33 = 63.33.
    const float centre = std::floor(k * cell) + cell / 2;
    fonts.bold.DrawCentred(canvas, std::string(1, cells[k]), Point{centre, height / 2.0f},
                           capHeight, kWhite);
  }
  return canvas.Finish();
}

Picture UnitLabels(unsigned width, unsigned height, const HudFonts& fonts) {
  Canvas canvas(width, height);
  const float half = width / 2.0f;
  auto label = [&](const std::string& text, float left) {
    float capHeight = 0.5f * height;
    // Each label is fitted on its own, so the longer one can come out lower than the other.
    capHeight = std::min(capHeight, capHeight * 0.86f * half / fonts.bold.Width(text, capHeight));
    fonts.bold.DrawCentred(canvas, text, Point{left + half / 2, height / 2.0f}, capHeight, kWhite);
  };
  label("MPH", 0);
  label("KM/H", half);
  return canvas.Finish();
}

Picture ShiftIcon(unsigned size, uint32_t badge) {
  Canvas canvas(size, size, badge);
  const float s = static_cast<float>(size);
  // A soft glow around the badge makes it read at a glance.
  const Point c{s / 2, s / 2};
  canvas.Paint(0, 0, s, s, [&](float x, float y) {
    // Inside the central box both distances are 0 and the glow is at its full 0.45. It fades over
    // 0.2 of the side, reaching 0 exactly at the picture's border, so no edge shows.
    const float qx = std::max(std::abs(x - c.x) - 0.3f * s, 0.0f);
    const float qy = std::max(std::abs(y - c.y) - 0.3f * s, 0.0f);
    const float d = Length(qx, qy) / (0.2f * s);
    return Faded(Colour(badge), 0.45f * std::clamp(1 - d, 0.0f, 1.0f));
  });
  canvas.RoundedBox(0.12f * s, 0.12f * s, 0.88f * s, 0.88f * s, 0.16f * s, Colour(badge));
  // Two chevrons, the upper one brighter.
  auto chevron = [&](float top, float opacity) {
    const float half = 0.22f * s, depth = 0.16f * s, thick = 0.085f * s;
    canvas.Line({c.x - half, top + depth}, {c.x, top}, thick, Faded(kWhite, opacity));
    canvas.Line({c.x, top}, {c.x + half, top + depth}, thick, Faded(kWhite, opacity));
  };
  chevron(0.28f * s, 1.0f);
  chevron(0.49f * s, 0.75f);
  return canvas.Finish();
}

Picture SegmentedBar(unsigned size, float from, float to, bool vertical, int segments) {
  Canvas canvas(size, size);
  const float s = static_cast<float>(size);
  const float start = 0.005f * s, end = 0.995f * s;
  // Small pictures keep a gap of 1.5 texels: at size 256 the fraction gives only 1.02. Half the
  // gap comes off each end of a cell.
  const float gap = std::max(1.5f, 0.004f * s);
  const float step = (end - start) / segments;
  const float across0 = from * s, across1 = to * s;
  const float radius = std::min(0.25f * (across1 - across0), 0.3f * (step - gap));
  for (int i = 0; i < segments; ++i) {
    const float a0 = start + i * step + gap / 2, a1 = start + (i + 1) * step - gap / 2;
    if (vertical)
      canvas.RoundedBox(across0, a0, across1, a1, radius, kWhite);
    else
      canvas.RoundedBox(a0, across0, a1, across1, radius, kWhite);
  }
  return canvas.Finish();
}

Picture Shade(unsigned size, float centreX, float centreY, float reach, float opacity) {
  Canvas canvas(size, size, 0x000000);
  const float s = static_cast<float>(size);
  canvas.Paint(0, 0, s, s, [&](float x, float y) {
    const float d = Length(x / s - centreX, y / s - centreY) / reach;
    // The smooth curve is level at both ends, so no ring shows where the shade stops; halfway out,
    // t = 0.5 gives half of `opacity`.
    const float t = std::clamp(1 - d, 0.0f, 1.0f);
    return Rgba{0, 0, 0, opacity * t * t * (3 - 2 * t)};
  });
  return canvas.Finish();
}

}  // namespace art
