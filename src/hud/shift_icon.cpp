#include "hud/shift_icon.h"

#include "core/delta_time.h"
#include "game/value_sources.h"

namespace {

// In thousands of r/min, as RpmThousands gives them; a double, as the
// comparison has always been made.
constexpr double kDueBeforeRedline = 0.5;

}  // namespace

HUD_ShiftIcon::HUD_ShiftIcon(IDirect3DDevice9* device, const HUD_ShiftIconConfig& config)
    : HUD_Element(device), config(config) {
  if (!config.IconTexture.empty()) {
    sprite = new Sprite(device, config.IconTexture, config.IconTextureBlendMode, D3DXVECTOR2(0, 0));
  }
}

HUD_ShiftIcon::~HUD_ShiftIcon() { HUD_ShiftIcon::Unload(); }

void HUD_ShiftIcon::Draw() {
  if (!sprite) return;
  PlaceSprite(sprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0), config.Position,
              nullptr, 0);
  // Shown from 500 r/min below the redline: a shift is due a little before
  // the needle reaches it.
  if (RpmThousands() + kDueBeforeRedline < RedlineThousands()) {
    blinkTime = 0;
    return;
  }
  switch (config.BlinkMode) {
    case 0:
      sprite->Draw(nullptr, config.Color);
      break;
    case 1:
      // Off for the first half second after it becomes due, then on for half
      // a second, and so on.
      blinkTime += deltaTime;
      if (blinkTime > 1) blinkTime = 0;
      if (blinkTime > 0.5) sprite->Draw(nullptr, config.Color);
      break;
    case 2: {
      // The alpha rises from 0 to 128 in a quarter second and falls back in
      // the next; the configured alpha is not used.
      blinkTime += deltaTime;
      if (blinkTime > 0.5) blinkTime = 0;
      float t = blinkTime;
      if (t > 0.25) t = 0.5 - t;
      const auto alpha = static_cast<D3DCOLOR>(t / 0.5 * 256);
      sprite->Draw(nullptr, (config.Color & 0x00FFFFFF) | (alpha << 24));
      break;
    }
    default:
      blinkTime += deltaTime;
      break;
  }
}

void HUD_ShiftIcon::Unload() {
  if (unloaded) return;
  delete sprite;
  unloaded = true;
}
