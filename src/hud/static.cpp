#include "hud/static.h"

HUD_Static::HUD_Static(IDirect3DDevice9* device, const HUD_StaticConfig& config)
    : HUD_Element(device), config(config) {
  if (!config.Texture.empty()) {
    sprite = new Sprite(device, config.Texture, config.TextureBlendMode, D3DXVECTOR2(0, 0));
  }
}

HUD_Static::~HUD_Static() { HUD_Static::Unload(); }

void HUD_Static::Draw() {
  if (!sprite) return;
  PlaceSprite(sprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0), config.Position,
              nullptr, 0);
  sprite->Draw(nullptr, config.Color);
}

void HUD_Static::Unload() {
  if (unloaded) return;
  delete sprite;
  unloaded = true;
}
