#include "hud/units.h"

#include "game/value_sources.h"

HUD_Units::HUD_Units(IDirect3DDevice9* device, const HUD_UnitsConfig& config)
    : HUD_Element(device), config(config) {
  if (!config.UnitsTexture.empty()) {
    sprite =
        new Sprite(device, config.UnitsTexture, config.UnitsTextureBlendMode, D3DXVECTOR2(0, 0));
  }
}

HUD_Units::~HUD_Units() { HUD_Units::Unload(); }

void HUD_Units::Draw() {
  if (!sprite) return;
  const LONG w = static_cast<LONG>(sprite->surfaceDesc.Width);
  const LONG h = static_cast<LONG>(sprite->surfaceDesc.Height);
  const LONG half = w / 2;
  const RECT rect = MetricUnits() ? RECT{half, 0, w, h} : RECT{0, 0, half, h};
  // The whole texture is stretched to 4 × Size, so the half drawn measures
  // 2 × Size; that extent is the one anchored at the margins.
  const D3DXVECTOR2 anchor(2 * config.Size, config.Size);
  PlaceSprite(sprite, D3DXVECTOR2(4 * config.Size, config.Size), D3DXVECTOR2(0, 0), config.Position,
              &anchor, 0);
  sprite->Draw(&rect, config.Color);
}

void HUD_Units::Unload() {
  if (unloaded) return;
  delete sprite;
  unloaded = true;
}
