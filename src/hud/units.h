// The speed-unit label from the UNITS section: the texture holds two labels
// of equal width side by side, imperial on the left, metric on the right.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"

class HUD_Units final : public HUD_Element {
 public:
  // Throws TextureError when the texture cannot be loaded.
  HUD_Units(IDirect3DDevice9* device, const HUD_UnitsConfig& config);
  ~HUD_Units();

  // The half of the game's unit system, 2 × Size wide and Size high, with
  // its bottom-right corner at the margins.
  void Draw();
  void Unload() override;

  HUD_UnitsConfig config;
  Sprite* sprite = nullptr;  // owned; null without a texture
};
