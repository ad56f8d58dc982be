#include "hud/digit.h"

#include "game/value_sources.h"

namespace {

// The digit 8's, whose shape covers every other digit's.
constexpr int kBackgroundCell = DigitCell(8);

}  // namespace

HUD_Digit::HUD_Digit(IDirect3DDevice9* device, const HUD_DigitConfig& config)
    : HUD_Element(device), config(config) {
  if (!config.DigitsTexture.empty()) {
    sprite =
        new Sprite(device, config.DigitsTexture, config.DigitsTextureBlendMode, D3DXVECTOR2(0, 0));
  }
}

HUD_Digit::~HUD_Digit() { HUD_Digit::Unload(); }

void HUD_Digit::DrawCell(int cell, D3DCOLOR color) {
  if (!sprite || cell < 1 || cell > kDigitCells) return;
  const float cw = static_cast<float>(sprite->surfaceDesc.Width) / kDigitCells;
  const RECT rect{static_cast<LONG>((cell - 1) * cw), 0, static_cast<LONG>(cell * cw),
                  static_cast<LONG>(sprite->surfaceDesc.Height)};
  // The cell's aspect comes from the file, whose size the device may have
  // rounded up for its texture.
  const float fileCell = static_cast<float>(sprite->imageInfo.Width) / kDigitCells;
  const D3DXVECTOR2 size(fileCell / static_cast<float>(sprite->imageInfo.Height) * config.Size,
                         config.Size);
  PlaceSprite(sprite, D3DXVECTOR2(kDigitCells * size.x, config.Size), D3DXVECTOR2(0, 0),
              config.Position, &size, 0);
  sprite->Draw(&rect, color);
}

void HUD_Digit::Draw() {
  if (config.visibleSource && !config.visibleSource()) return;
  if (config.BackgroundColor != 0) DrawCell(kBackgroundCell, config.BackgroundColor);
  DrawCell(config.valueSource(), config.Color);
}

void HUD_Digit::Draw(bool significant) {
  if (config.BackgroundColor != 0) DrawCell(kBackgroundCell, config.BackgroundColor);
  if (config.BackgroundColor == 0 || significant) DrawCell(config.valueSource(), config.Color);
}

void HUD_Digit::SetPositionX(float x) { config.Position.x = x; }

void HUD_Digit::Unload() {
  if (unloaded) return;
  delete sprite;
  unloaded = true;
}
