// The base of every HUD element kind: the device it draws on, whether its
// sprites are already gone, and the placement of a sprite on the screen.
#pragma once

#include "render/sprite.h"
#include "system.h"

class HUD_Element {
 public:
  explicit HUD_Element(IDirect3DDevice9* device);

  // Deletes the element's sprites, once.
  virtual void Unload() = 0;

  D3DVIEWPORT9 GetViewport();
  // Sets the transform that stretches the whole texture of `sprite` to
  // `texSize` reference units (a screen is 1080 units high) and turns it by
  // `angle` degrees clockwise about `pivot` (fractions of that quad); the
  // extent `anchor` (texSize when null) gets its bottom-right corner `margin`
  // plus the global offset away from the viewport's bottom-right corner.
  // The global scale and shake apply here and nowhere else.
  void PlaceSprite(Sprite* sprite, D3DXVECTOR2 texSize, D3DXVECTOR2 pivot, D3DXVECTOR2 margin,
                   const D3DXVECTOR2* anchor, float angle);
  // Moves `position` along the diagonal by the car's shake, in pixels for a
  // reference unit of `scale` pixels.
  void ApplyShake(D3DXVECTOR2& position, float scale);

  IDirect3DDevice9* device = nullptr;  // the game's; not owned
  bool unloaded = false;

 protected:
  // Not virtual: elements are deleted through their own class only.
  ~HUD_Element() = default;
};
