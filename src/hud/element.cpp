#include "hud/element.h"

#include <numbers>

#include "config/hud_config.h"
#include "game/value_sources.h"

HUD_Element::HUD_Element(IDirect3DDevice9* device) : device(device) {}

D3DVIEWPORT9 HUD_Element::GetViewport() {
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  return viewport;
}

void HUD_Element::PlaceSprite(Sprite* sprite, D3DXVECTOR2 texSize, D3DXVECTOR2 pivot,
                              D3DXVECTOR2 margin, const D3DXVECTOR2* anchor, float angle) {
  const D3DVIEWPORT9 wndSize = GetViewport();
  const float W = static_cast<float>(wndSize.Width);
  const float H = static_cast<float>(wndSize.Height);
  const float s = H / 1080 * hudConfig.Scale;
  const D3DXVECTOR2 offset = anchor ? *anchor : texSize;
  D3DXVECTOR2 position(W - (offset.x + margin.x + hudConfig.Offset.x) * s,
                       H - (offset.y + margin.y + hudConfig.Offset.y) * s);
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
