#include "hud/liniar.h"

#include <cmath>

HUD_Liniar::HUD_Liniar(IDirect3DDevice9* device, const HUD_LiniarConfig& config)
    : HUD_Element(device), config(config) {
  try {
    if (!config.FilledTexture.empty()) {
      filledSprite = new Sprite(device, config.FilledTexture, config.FilledTextureBlendMode,
                                D3DXVECTOR2(0, 0));
    }
    if (!config.BackgroundTexture.empty()) {
      backgroundSprite = new Sprite(device, config.BackgroundTexture,
                                    config.BackgroundTextureBlendMode, D3DXVECTOR2(0, 0));
    }
  } catch (...) {
    // No destructor runs for a constructor that throws.
    HUD_Liniar::Unload();
    throw;
  }
}

HUD_Liniar::~HUD_Liniar() { HUD_Liniar::Unload(); }

void HUD_Liniar::Draw() {
  if (config.visibleSource && !config.visibleSource()) return;
  DrawBackground();
  DrawFilled();
}

void HUD_Liniar::DrawBackground() {
  if (!backgroundSprite) return;
  PlaceSprite(backgroundSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, nullptr, 0);
  backgroundSprite->Draw(nullptr, config.BackgroundColor);
}

void HUD_Liniar::DrawFilled() {
  if (!filledSprite || config.Value == 0 || !std::isfinite(config.Value)) return;
  float f = config.valueSource() / config.Value;
  if (std::isnan(f)) return;
  // Beyond either end the rectangle would leave the texture, and the
  // batcher would smear its edge texels over the screen.
  if (f < 0) f = 0;
  if (f > 1) f = 1;
  const float w = static_cast<float>(filledSprite->surfaceDesc.Width);
  const float h = static_cast<float>(filledSprite->surfaceDesc.Height);
  const LONG right = static_cast<LONG>(filledSprite->surfaceDesc.Width);
  const LONG bottom = static_cast<LONG>(filledSprite->surfaceDesc.Height);
  D3DXVECTOR2 extent(config.Size, config.Size);
  RECT rect;
  switch (config.Direction) {
    case HUD_LiniarConfig::kFromRight:
      rect = RECT{static_cast<LONG>(w * (1 - f)), 0, right, bottom};
      extent.x = config.Size * f;
      break;
    case HUD_LiniarConfig::kFromBottom:
      rect = RECT{0, static_cast<LONG>(h * (1 - f)), right, bottom};
      extent.y = config.Size * f;
      break;
    default:
      rect = RECT{0, 0, static_cast<LONG>(w * f), bottom};
      break;
  }
  // The anchor shrinks with the drawn part, so a part growing from the right
  // or the bottom ends on the bar's edge there.
  PlaceSprite(filledSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, &extent, 0);
  D3DCOLOR color = config.FilledColor;
  if (config.perfectZoneSource && config.FilledPerfectZoneColor != 0 &&
      config.perfectZoneSource()) {
    color = config.FilledPerfectZoneColor;
  }
  filledSprite->Draw(&rect, color);
}

void HUD_Liniar::Unload() {
  if (unloaded) return;
  delete filledSprite;
  delete backgroundSprite;
  unloaded = true;
}
