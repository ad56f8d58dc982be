#include "hud/element.h"

#include <numbers>

#include "config/hud_config.h"
#include "game/value_sources.h"

namespace {

// Where an axis of the screen holds an element: at its far edge (right,
// bottom), its near edge (left, top) or its middle.
enum class Side { kFar, kNear, kMiddle };

struct AnchorSides {
  Side horizontal, vertical;
};

AnchorSides SidesOf(Anchor anchor) {
  switch (anchor) {
    case Anchor::BottomRight:
      break;
    case Anchor::BottomLeft:
      return {Side::kNear, Side::kFar};
    case Anchor::TopLeft:
      return {Side::kNear, Side::kNear};
    case Anchor::TopRight:
      return {Side::kFar, Side::kNear};
    case Anchor::Bottom:
      return {Side::kMiddle, Side::kFar};
    case Anchor::Top:
      return {Side::kMiddle, Side::kNear};
    case Anchor::Left:
      return {Side::kNear, Side::kMiddle};
    case Anchor::Right:
      return {Side::kFar, Side::kMiddle};
    case Anchor::Center:
      return {Side::kMiddle, Side::kMiddle};
  }
  return {Side::kFar, Side::kFar};
}

// One coordinate of a sprite's corner on a screen `length` pixels long, for
// `s` pixels a unit. `reach` is how far the sprite's corner lies from the far
// edge when hung there, `box` and `margin` the element's box on this axis.
// The far edge keeps the arithmetic that every HUD without anchors has
// always been drawn with; the others move the box to their edge or middle.
float Coordinate(Side side, float length, float s, float box, float margin, float reach) {
  switch (side) {
    case Side::kFar:
      break;
    case Side::kNear:
      return (2 * margin + box - reach) * s;
    case Side::kMiddle:
      return length / 2 + (2 * margin + box / 2 - reach) * s;
  }
  return length - reach * s;
}

float UnitPixels(float height) { return height / 1080 * hudConfig.Scale; }

}  // namespace

D3DXVECTOR2 AnchoredCorner(Anchor anchor, D3DXVECTOR2 box, D3DXVECTOR2 margin, float width,
                           float height) {
  const AnchorSides sides = SidesOf(anchor);
  const float s = UnitPixels(height);
  return D3DXVECTOR2(Coordinate(sides.horizontal, width, s, box.x, margin.x,
                                box.x + margin.x + hudConfig.Offset.x),
                     Coordinate(sides.vertical, height, s, box.y, margin.y,
                                box.y + margin.y + hudConfig.Offset.y));
}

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
  const AnchorSides sides = SidesOf(anchor);
  D3DXVECTOR2 position(Coordinate(sides.horizontal, W, s, box.x, boxMargin.x,
                                  offset.x + margin.x + hudConfig.Offset.x),
                       Coordinate(sides.vertical, H, s, box.y, boxMargin.y,
                                  offset.y + margin.y + hudConfig.Offset.y));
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
