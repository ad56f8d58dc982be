#include "hud/element.h"

#include <numbers>

#include "config/hud_config.h"
#include "game/value_sources.h"
#include "hud/anchoring.h"

HUD_Element::HUD_Element(IDirect3DDevice9* device) : device(device) {}

D3DVIEWPORT9 HUD_Element::GetViewport() {
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  return viewport;
}

void HUD_Element::Hang(Anchor anchor, D3DXVECTOR2 box, D3DXVECTOR2 margin) {
  this->anchor = anchor;
  this->box = box;
  boxMargin = margin;
}

void HUD_Element::PlaceSprite(Sprite* sprite, D3DXVECTOR2 texSize, D3DXVECTOR2 pivot,
                              D3DXVECTOR2 margin, const D3DXVECTOR2* extent, float angle) {
  // A texture whose size could not be read is never drawn; nothing to place.
  if (sprite->surfaceDesc.Width == 0 || sprite->surfaceDesc.Height == 0) return;
  const D3DVIEWPORT9 wndSize = GetViewport();
  const float W = static_cast<float>(wndSize.Width);
  const float H = static_cast<float>(wndSize.Height);
  const float s = UnitPixels(H);
  const D3DXVECTOR2 offset = extent ? *extent : texSize;
  const D3DXVECTOR2 reach(offset.x + margin.x + hudConfig.Offset.x,
                          offset.y + margin.y + hudConfig.Offset.y);
  D3DXVECTOR2 position = AnchoredCorner(anchor, box, boxMargin, reach, W, H);
  ApplyShake(position, s);
  const D3DXVECTOR2 S(texSize.x * s, texSize.y * s);
  // Divided by the texture's real size, which may exceed the file's: the
  // whole texture becomes S pixels large either way.
  const D3DXVECTOR2 scale(S.x / sprite->surfaceDesc.Width, S.y / sprite->surfaceDesc.Height);
  const D3DXVECTOR2 center(S.x * pivot.x, S.y * pivot.y);
  const float rotation = static_cast<float>(angle * std::numbers::pi / 180);
  D3DXMATRIX matrix;
  D3DXMatrixTransformation2D(&matrix, nullptr, 0, &scale, &center, rotation, &position);
  sprite->SetTransform(matrix);
}

void HUD_Element::ApplyShake(D3DXVECTOR2& position, float scale) {
  if (hudConfig.ShakeAmount == 0) return;
  float v = ShakeFactor() * scale;
  if (v == 0) return;
  v *= hudConfig.ShakeAmount;
  position.x += v;
  position.y += v;
}
