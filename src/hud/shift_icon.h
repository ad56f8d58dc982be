// The shift-up warning from the SHIFT_ICON section, due from 500 RPM below
// the redline upward: steady, blinking or pulsing by BlinkMode.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"

class HUD_ShiftIcon final : public HUD_Element {
 public:
  // Throws TextureError when the texture cannot be loaded.
  HUD_ShiftIcon(IDirect3DDevice9* device, const HUD_ShiftIconConfig& config);
  ~HUD_ShiftIcon();

  void Draw();
  void Unload() override;

  HUD_ShiftIconConfig config;
  Sprite* sprite = nullptr;  // owned; null without a texture
  // Seconds since the icon became due, modulo its blink or pulse period.
  float blinkTime = 0;
};
