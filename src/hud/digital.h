// The common base of the multi-digit readouts that lay their digits out the
// same way; a readout's digit i stands i × (Size + Distance) reference units
// left of its PositionX, right edge to right edge.
#pragma once

#include "hud/element.h"

class HUD_Digital : public HUD_Element {
 public:
  using HUD_Element::HUD_Element;

  // The number of decimal digits of `n` up to 9999; -1 beyond, which shows
  // no digit at all.
  static int CountDigits(int n);

 protected:
  ~HUD_Digital() = default;
};
