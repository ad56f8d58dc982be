// The dial instrument of the five gauge sections: background, numbers dial,
// the arrow sweep and the numbers zone cut out by circular masks, and the
// needle, which the HUD draws on its own so that needles can lie above
// everything else. It can fade itself out while its value rests at zero or
// at full scale.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"
#include "hud/hidable.h"
#include "render/circle_sprite.h"

class HUD_Gauge final : public HUD_Element, public HUD_Hidable {
 public:
  // `config.valueSource` must be bound. Throws TextureError when a texture
  // cannot be loaded; the sprites made before it are freed again.
  HUD_Gauge(IDirect3DDevice9* device, const HUD_GaugeConfig& config);
  ~HUD_Gauge();

  // Everything but the needle; advances the fade.
  void Draw();
  // The needle alone, with the fade the body's draw left.
  void DrawArrow();
  void Unload() override;

  bool IsVisible();
  // `maxColor` while the value is less than `threshold` below the reference
  // value or above it; a threshold of 0 or below never selects it.
  D3DCOLOR SelectMaxColor(D3DCOLOR color, D3DCOLOR maxColor, float threshold);

  void DrawBackground();
  void DrawNumbers();
  void DrawArrowMasked();
  void DrawNumbersMasked();

  Sprite* numbersSprite = nullptr;  // each owned; null without its texture
  Sprite* arrowSprite = nullptr;
  Sprite* backgroundSprite = nullptr;
  CircleSprite* numbersMaskedSprite = nullptr;
  CircleSprite* arrowMaskedSprite = nullptr;
  HUD_GaugeConfig config;

 private:
  // The dial angle of value `v`: 0 at ArrowMinAngle, Value at ArrowMaxAngle.
  float AngleOf(float v) const;
  // The source's value, no higher than full scale, and not negative unless
  // the gauge allows it.
  float Clamped(ValueSource source) const;
  D3DCOLOR PerfectZoneColor(D3DCOLOR color, D3DCOLOR perfectZoneColor) const;
};
