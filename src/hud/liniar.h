// A bar from a *_LINIAR section: a background texture and over it the part
// of a filled texture that the value reaches, growing from the left (any
// Direction but 1 and 2), from the bottom (1) or from the right (2). Both
// textures stretch over a square of Size units; their pictures give the bar
// its shape.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"

class HUD_Liniar final : public HUD_Element {
 public:
  // Throws TextureError when a texture cannot be loaded.
  HUD_Liniar(IDirect3DDevice9* device, const HUD_LiniarConfig& config);
  ~HUD_Liniar();

  // Nothing while the visibility source says no.
  void Draw();
  void DrawBackground();
  // The bar is never more than full nor less than empty; without a usable
  // full-bar Value, or without a number to show, the fill is left out.
  void DrawFilled();
  void Unload() override;

  HUD_LiniarConfig config;
  Sprite* filledSprite = nullptr;      // owned; null without a texture
  Sprite* backgroundSprite = nullptr;  // owned; null without a texture
};
