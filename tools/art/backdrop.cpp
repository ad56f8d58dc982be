#include "backdrop.h"

#include <cmath>

namespace art {

namespace {

// A smooth bump of hills along the horizon, in fractions of the height.
float HillHeight(float u) {
  return 0.045f + 0.03f * std::sin(u * 7.1f + 0.6f) + 0.018f * std::sin(u * 17.3f + 2.1f) +
         0.008f * std::sin(u * 41.0f);
}

}  // namespace

Picture Backdrop(unsigned width, unsigned height) {
  Canvas canvas(width, height, 0x000000);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float horizon = 0.56f * h;
  const Rgba zenith = Colour(0xFF141B38), dusk = Colour(0xFF6A3F6E), glow = Colour(0xFFF29A5C);
  const Rgba hills = Colour(0xFF1A1626), ground = Colour(0xFF1C2119),
             groundNear = Colour(0xFF0E120C);
  const Rgba asphalt = Colour(0xFF2A2C31), asphaltNear = Colour(0xFF1B1C20);
  const Point sun{0.38f * w, horizon - 0.02f * h};
  canvas.Paint(0, 0, w, h, [&](float x, float y) {
    if (y < horizon) {
      const float t = y / horizon;
      Rgba sky = t < 0.6f ? Mix(zenith, dusk, t / 0.6f) : Mix(dusk, glow, (t - 0.6f) / 0.4f);
      const float sunGlow = std::exp(-std::hypot(x - sun.x, (y - sun.y) * 1.8f) / (0.12f * h));
      sky = Mix(sky, Colour(0xFFFFD9A0), 0.7f * sunGlow);
      const float hill = horizon - HillHeight(x / w) * h;
      if (y > hill) sky = Mix(sky, hills, std::clamp(y - hill + 0.5f, 0.0f, 1.0f));
      return sky;
    }
    // Below the horizon: ground, and the road narrowing toward a vanishing
    // point, with dashes that shorten with distance.
    const float depth = (y - horizon) / (h - horizon);  // 0 far, 1 near
    Rgba colour = Mix(ground, groundNear, depth);
    const float centre = 0.5f * w + 0.08f * w * (1 - depth) * (1 - depth);
    const float halfRoad = 0.01f * w + 0.55f * w * depth;
    const float across = (x - centre) / halfRoad;
    const float pixel = 1 / halfRoad;
    const float road = std::clamp((1 - std::abs(across)) / pixel + 0.5f, 0.0f, 1.0f);
    Rgba tarmac = Mix(asphalt, asphaltNear, depth);
    // Edge lines and the dashed middle line.
    const float edge =
        std::clamp((0.035f - std::abs(std::abs(across) - 0.93f)) / pixel + 0.5f, 0.0f, 1.0f);
    tarmac = Mix(tarmac, Colour(0xFFBFC2C8), 0.8f * edge);
    const float distance = 1 / std::max(depth, 0.002f);  // grows toward the horizon
    const bool dash = std::fmod(distance * 2.0f, 1.0f) < 0.5f;
    const float middle = std::clamp((0.02f - std::abs(across)) / pixel + 0.5f, 0.0f, 1.0f);
    if (dash) tarmac = Mix(tarmac, Colour(0xFFE8C65A), 0.85f * middle);
    colour = Mix(colour, tarmac, road);
    // Haze toward the horizon.
    return Mix(colour, Mix(glow, dusk, 0.5f), 0.35f * std::pow(1 - depth, 6.0f));
  });
  return canvas.Finish();
}

}  // namespace art
