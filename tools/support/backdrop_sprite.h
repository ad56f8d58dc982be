// The game-like scene drawn on a device as the first thing of a frame, so
// that a HUD is judged over something like a game rather than a flat colour.
#pragma once

#include "system.h"

class BackdropSprite {
 public:
  // Draws the scene once, at the size of the device's viewport.
  explicit BackdropSprite(IDirect3DDevice9* device);
  ~BackdropSprite();
  BackdropSprite(const BackdropSprite&) = delete;
  BackdropSprite& operator=(const BackdropSprite&) = delete;

  // Covers the whole viewport with the scene; clears it to `fallback` when
  // the texture or the batcher could not be made.
  void Draw(D3DCOLOR fallback) const;

 private:
  IDirect3DDevice9* device_;
  IDirect3DTexture9* texture_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
};
