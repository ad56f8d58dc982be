// The base of every HUD element kind: the device it draws on, whether its
// sprites are already gone, and the placement of a sprite on the screen.
#pragma once

#include "config/anchor.h"
#include "render/sprite.h"
#include "system.h"

class HUD_Element {
 public:
  explicit HUD_Element(IDirect3DDevice9* device);

  // Deletes the element's sprites, once.
  virtual void Unload() = 0;

  D3DVIEWPORT9 GetViewport();
  // Hangs the element's box, `box` reference units large with its
  // bottom-right corner `margin` from the viewport's bottom-right one, from
  // `anchor` instead (AnchoredCorner, hud/anchoring.h); every sprite keeps its place
  // in the box. Until then the element hangs from the bottom-right corner.
  void Hang(Anchor anchor, D3DXVECTOR2 box, D3DXVECTOR2 margin);
  // Sets the transform that stretches the whole texture of `sprite` to
  // `texSize` reference units and turns it by `angle` degrees clockwise
  // about `pivot` (fractions of that quad); the extent `extent` (texSize
  // when null) gets its bottom-right corner `margin` plus the global offset
  // away from the viewport's bottom-right corner, and then moves with the
  // element's box to its anchor. The global scale and shake apply here and
  // nowhere else.
  void PlaceSprite(Sprite* sprite, D3DXVECTOR2 texSize, D3DXVECTOR2 pivot, D3DXVECTOR2 margin,
                   const D3DXVECTOR2* extent, float angle);
  // Moves `position` along the diagonal by the car's shake, in pixels for a
  // reference unit of `scale` pixels.
  void ApplyShake(D3DXVECTOR2& position, float scale);

  IDirect3DDevice9* device = nullptr;  // the game's; not owned
  bool unloaded = false;
  Anchor anchor = Anchor::BottomRight;
  D3DXVECTOR2 box{0, 0};
  D3DXVECTOR2 boxMargin{0, 0};

 protected:
  // Not virtual: elements are deleted through their own class only.
  ~HUD_Element() = default;
};
