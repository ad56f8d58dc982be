// The fade of an element that hides itself while its value sits at zero or
// at its maximum.
#pragma once

#include "game/value_sources.h"
#include "system.h"

class HUD_Hidable {
 public:
  // Visible from the start (alpha = maxValue, which switches fading off)
  // when `alwaysVisible`, invisible otherwise.
  HUD_Hidable(ValueSource valueSource, bool alwaysVisible, float maxValue);

  // One frame of fading: out while the value is 0 or at least maxValue, in
  // otherwise; a whole fade takes a third of a second.
  void Update();
  // `color` with its alpha byte scaled by alpha, unless alpha stands on
  // maxValue.
  D3DCOLOR ApplyAlpha(D3DCOLOR color);

  float alpha = 0;
  float maxValue = 0;
  ValueSource valueSource = nullptr;
};
