// One cell of a digits texture, a horizontal strip of 12 cells of equal
// width: cells 1 to 10 hold the digits 0 to 9, cells 11 and 12 the two
// symbols of the gear, and cell 9 doubles as the background cell. Serves as
// the gear indicator and the nitrous count, and as each digit of the two
// multi-digit readouts.
#pragma once

#include "config/hud_config.h"
#include "hud/element.h"

class HUD_Digit final : public HUD_Element {
 public:
  // Throws TextureError when the texture cannot be loaded.
  HUD_Digit(IDirect3DDevice9* device, const HUD_DigitConfig& config);
  ~HUD_Digit();

  // Draws cell `cell` (from 1) tinted by `color`, Size high with the cell's
  // own aspect, its bottom-right corner at the margins. A cell outside 1 to
  // 12 draws nothing: the gear source keeps 0 for a gear it does not know.
  void DrawCell(int cell, D3DCOLOR color);
  // The background cell, if any, then the value's cell; nothing while the
  // visibility source says no.
  void Draw();
  // For the speed readout: an insignificant (leading) digit shows only the
  // background cell when there is a background colour, and its 0 otherwise.
  void Draw(bool significant);
  void SetPositionX(float x);
  void Unload() override;

  HUD_DigitConfig config;
  Sprite* sprite = nullptr;  // owned; null without a texture
};
