#include "dial_art.h"

#include <cmath>

namespace art {

namespace {

const Rgba kWhite{1, 1, 1, 1};

Point At(Point centre, float angle, float radius) {
  const Point d = Direction(angle);
  return Point{centre.x + d.x * radius, centre.y + d.y * radius};
}

}  // namespace

Picture DialFace(unsigned size, const FaceLook& look, float fromAngle, float toAngle) {
  Canvas canvas(size, size, look.edge);
  const float r = size / 2.0f;
  const Point c{r, r};
  const Rgba centre = Colour(look.centre), edge = Colour(look.edge), rim = Colour(look.rim);
  const float faceRadius = 0.985f * r;
  canvas.Paint(0, 0, static_cast<float>(size), static_cast<float>(size), [&](float x, float y) {
    const float d = std::hypot(x - c.x, y - c.y);
    const float t = std::clamp(d / faceRadius, 0.0f, 1.0f);
    // A soft light from above lifts the upper half a little.
    Rgba colour = Mix(centre, edge, t * t);
    const float lift = 0.05f * std::clamp((c.y - y) / r, 0.0f, 1.0f);
    colour.r += lift;
    colour.g += lift;
    colour.b += lift;
    return Faded(colour, EdgeCoverage(faceRadius - d));
  });
  if (look.track) {
    const Rgba track = Colour(look.track);
    canvas.Paint(0, 0, static_cast<float>(size), static_cast<float>(size), [&](float x, float y) {
      const float d = std::hypot(x - c.x, y - c.y);
      // The dial's angle of this pixel, counted from fromAngle clockwise.
      const float angle = static_cast<float>(std::atan2(c.y - y, c.x - x) * 180 / 3.14159265358979);
      const float along = std::fmod(angle - fromAngle + 720.0f, 360.0f);
      const float inArc = std::min(along, toAngle - fromAngle - along) * 3.14159265f / 180 * d;
      return Faded(track,
                   EdgeCoverage(std::min({d - kTrackInner * r, kTrackOuter * r - d, inArc})));
    });
  }
  // The rim: bright on top, a little dimmer below, with a dark line inside.
  canvas.Ring(c, 0.938f * r, 0.948f * r, Rgba{0, 0, 0, 0.5f});
  canvas.Paint(0, 0, static_cast<float>(size), static_cast<float>(size), [&](float x, float y) {
    const float d = std::hypot(x - c.x, y - c.y);
    const float coverage = EdgeCoverage(std::min(d - 0.948f * r, faceRadius - d));
    if (coverage <= 0) return Rgba{};
    const float shade = 0.78f + 0.22f * std::clamp((c.y - y) / r * 0.5f + 0.5f, 0.0f, 1.0f);
    return Faded(Rgba{rim.r * shade, rim.g * shade, rim.b * shade, rim.a}, coverage);
  });
  return canvas.Finish();
}

Picture DialNumbers(unsigned size, const HudFonts& fonts, const DialScale& scale) {
  Canvas canvas(size, size);
  const float r = size / 2.0f;
  const Point c{r, r};
  const size_t intervals = scale.labels.size() > 1 ? scale.labels.size() - 1 : 1;
  const int steps = std::max(1, scale.minorSteps);
  const size_t ticks = intervals * steps;
  for (size_t i = 0; i <= ticks; ++i) {
    const float angle = scale.minAngle + (scale.maxAngle - scale.minAngle) * i / ticks;
    const bool major = i % steps == 0;
    const bool half = !major && steps % 2 == 0 && i % steps == size_t(steps / 2);
    const float from = major ? 0.70f : half ? 0.755f : 0.785f;
    const float width = major ? 0.022f : half ? 0.014f : 0.010f;
    canvas.Line(At(c, angle, from * r), At(c, angle, 0.84f * r), width * r,
                Faded(kWhite, major ? 1.0f : 0.8f));
  }
  const float labelHeight = scale.labelHeight * r;
  for (size_t i = 0; i < scale.labels.size(); ++i) {
    const float angle = scale.minAngle + (scale.maxAngle - scale.minAngle) * i / intervals;
    // Wide labels stand a little further in so that they clear the ticks.
    const float width = fonts.bold.Width(scale.labels[i], labelHeight);
    const Point d = Direction(angle);
    const float reach = std::abs(d.x) * width / 2 + std::abs(d.y) * labelHeight / 2;
    fonts.bold.DrawCentred(canvas, scale.labels[i], At(c, angle, 0.64f * r - reach), labelHeight,
                           kWhite);
  }
  if (!scale.caption.empty())
    fonts.regular.DrawCentred(canvas, scale.caption, Point{c.x, c.y + scale.captionAt * r},
                              scale.captionHeight * r, Faded(kWhite, 0.7f));
  return canvas.Finish();
}

Picture RingBand(unsigned size, float inner, float outer, float glow) {
  Canvas canvas(size, size);
  const float r = size / 2.0f;
  const Point c{r, r};
  canvas.Paint(0, 0, static_cast<float>(size), static_cast<float>(size), [&](float x, float y) {
    const float d = std::hypot(x - c.x, y - c.y) / r;
    if (d < inner - 0.01f || d > outer + glow + 0.01f) return Rgba{};
    const float core = EdgeCoverage(std::min(d - inner, outer - d) * r);
    // Brighter toward the outer edge, then a short glow beyond it.
    const float body = 0.72f + 0.28f * std::clamp((d - inner) / (outer - inner), 0.0f, 1.0f);
    float alpha = core * body;
    if (glow > 0 && d > outer) {
      const float t = std::clamp((d - outer) / glow, 0.0f, 1.0f);
      alpha = std::max(alpha, 0.35f * (1 - t) * (1 - t));
    }
    return Rgba{1, 1, 1, alpha};
  });
  return canvas.Finish();
}

Picture Needle(unsigned width, float centreOffset) {
  const unsigned height = width / 2;
  Canvas canvas(width, height);
  const float w = static_cast<float>(width), mid = height / 2.0f;
  const float pivot = (1 - centreOffset) * w;
  const float tip = 0.015f * w, tail = w - 0.03f * w;
  const float thick = 0.016f * w;  // half the width at the pivot
  canvas.Polygon({{tip, mid - 0.004f * w},
                  {pivot, mid - thick},
                  {tail, mid - 0.7f * thick},
                  {tail, mid + 0.7f * thick},
                  {pivot, mid + thick},
                  {tip, mid + 0.004f * w}},
                 kWhite);
  // A darker spine along the tail keeps the pointing end the eye-catching one.
  canvas.Line({pivot, mid}, {tail - 0.01f * w, mid}, 0.5f * thick, Rgba{0.25f, 0.25f, 0.28f, 0.6f});
  // The cap: dark, with a light edge and a bright dot in its middle.
  const Point hub{pivot, mid};
  canvas.Disc(hub, 0.062f * w, Rgba{0, 0, 0, 0.35f});
  canvas.Disc(hub, 0.055f * w, Rgba{0.78f, 0.8f, 0.84f, 1});
  canvas.Disc(hub, 0.046f * w, Rgba{0.12f, 0.13f, 0.15f, 1});
  canvas.Disc(hub, 0.016f * w, Rgba{0.9f, 0.9f, 0.92f, 1});
  return canvas.Finish();
}

}  // namespace art
