#include "hud/hidable.h"

#include <cmath>

#include "core/delta_time.h"

HUD_Hidable::HUD_Hidable(ValueSource valueSource, bool alwaysVisible, float maxValue)
    : alpha(alwaysVisible ? maxValue : 0), maxValue(maxValue), valueSource(valueSource) {}

void HUD_Hidable::Update() {
  if (!valueSource) return;
  const float v = valueSource();
  const float step = deltaTime * 3;
  if (v >= maxValue || v == 0) {
    alpha -= step;
    if (alpha < 0) alpha = 0;
  } else {
    alpha += step;
    if (alpha > 1) alpha = 1;
  }
}

D3DCOLOR HUD_Hidable::ApplyAlpha(D3DCOLOR color) {
  // Fading off for a maximum that is not a number leaves alpha unequal to
  // itself; it is off all the same, and NaN has no alpha byte.
  if (alpha == maxValue || std::isnan(alpha)) return color;
  const auto a = static_cast<D3DCOLOR>(static_cast<float>(color >> 24) * alpha);
  return (color & 0x00FFFFFF) | (a << 24);
}
