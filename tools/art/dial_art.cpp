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
  // Shaded by the square of the distance, which spares a square root for
  // every texel but those on the edge.
  const float solid = (faceRadius - 0.5f) * (faceRadius - 0.5f);
  canvas.PaintRing(c, 0, faceRadius, [&](float x, float y) {
    const float d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
    Rgba colour = Mix(centre, edge, std::min(d2 / (faceRadius * faceRadius), 1.0f));
    // A soft light from above lifts the upper half a little.
    const float lift = 0.05f * std::clamp((c.y - y) / r, 0.0f, 1.0f);
    colour.r += lift;
    colour.g += lift;
    colour.b += lift;
    return d2 <= solid ? colour : Faded(colour, EdgeCoverage(faceRadius - std::sqrt(d2)));
  });
  if (look.track) {
    // The track leaves out the dial's gap, the wedge from toAngle clockwise
    // round to fromAngle (under half a turn); its ends are cut square.
    const Rgba track = Colour(look.track);
    const Point from = Direction(fromAngle), to = Direction(toAngle);
    canvas.PaintRing(c, kTrackInner * r, kTrackOuter * r, [&](float x, float y) {
      const float vx = x - c.x, vy = y - c.y, d = Length(vx, vy);
      const float inGap = std::min(to.x * vy - to.y * vx, vx * from.y - vy * from.x);
      return Faded(track,
                   EdgeCoverage(std::min({d - kTrackInner * r, kTrackOuter * r - d, -inGap})));
    });
  }
  // The rim: bright on top, a little dimmer below, with a dark line inside.
  canvas.Ring(c, 0.938f * r, 0.948f * r, Rgba{0, 0, 0, 0.5f});
  canvas.PaintRing(c, 0.948f * r, faceRadius, [&](float x, float y) {
    const float d = Length(x - c.x, y - c.y);
    const float coverage = EdgeCoverage(std::min(d - 0.948f * r, faceRadius - d));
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
  canvas.PaintRing(c, inner * r, (outer + glow) * r, [&](float x, float y) {
    const float d = Length(x - c.x, y - c.y) / r;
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
