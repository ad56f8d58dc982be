// The engine speed in four digits from the TACHOMETER_DIGITAL section, with
// leading zeros, or (DigitsMode 1) in as many digits as it has.
#pragma once

#include "config/hud_config.h"
#include "hud/digit.h"
#include "hud/digital.h"

class HUD_TachometerDigital final : public HUD_Digital {
 public:
  static constexpr int kDigits = 4;

  // Throws TextureError when the texture cannot be loaded.
  HUD_TachometerDigital(IDirect3DDevice9* device, const HUD_DigitalConfig& config);
  ~HUD_TachometerDigital();

  void Draw();
  void Unload() override;

  HUD_DigitalConfig config;
  HUD_Digit* digits[kDigits] = {};  // owned, ones first; null until made
};
