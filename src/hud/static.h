// A fixed picture from the BACKGROUND section, usually the backdrop of the
// whole HUD.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"

class HUD_Static final : public HUD_Element {
 public:
  // Throws TextureError when the texture cannot be loaded.
  HUD_Static(IDirect3DDevice9* device, const HUD_StaticConfig& config);
  ~HUD_Static();

  void Draw();
  void Unload() override;

  HUD_StaticConfig config;
  Sprite* sprite = nullptr;  // owned; null without a texture
};
