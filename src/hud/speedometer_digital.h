// The speed in three digits from the SPEEDOMETER_DIGITAL section: always
// three (DigitsMode 0), or as many as the speed has, right-aligned (1) or
// centred in the space of three (2). The tens and hundreds may have digits
// textures of their own.
#pragma once

#include "config/hud_config.h"
#include "hud/digit.h"
#include "hud/element.h"

class HUD_SpeedometerDigital final : public HUD_Element {
 public:
  static constexpr int kDigits = 3;

  // Throws TextureError when a texture cannot be loaded.
  HUD_SpeedometerDigital(IDirect3DDevice9* device, const HUD_DigitalConfig& config);
  ~HUD_SpeedometerDigital();

  void Draw();
  void Unload() override;

  HUD_DigitalConfig config;
  HUD_Digit* digits[kDigits] = {};  // owned, ones first; null until made
};
