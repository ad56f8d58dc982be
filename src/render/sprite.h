// One texture file drawn as a tinted, scaled, rotated quad through a sprite
// batcher of its own; the base of the masked CircleSprite.
#pragma once

#include <stdexcept>
#include <string>

#include "system.h"

// A texture file that cannot be loaded; what() is the text the user is shown:
// "Unable to load texture from: \n" and the path.
struct TextureError : std::runtime_error {
  explicit TextureError(const std::string& path);
};

class Sprite {
 public:
  // Throws TextureError when the texture cannot be loaded. `maskSize` is for
  // CircleSprite; a plain sprite ignores it.
  Sprite(IDirect3DDevice9* device, const std::string& path, bool blendMode, D3DXVECTOR2 maskSize);
  // Not virtual: owners delete a sprite through its own class.
  ~Sprite();

  void LoadTexture();
  // False when the file's image information or the texture's level
  // description cannot be read.
  bool QueryTextureInfo();
  void CreateBatcher();
  void SetTransform(D3DXMATRIX matrix);
  // Draws `sourceRect` of the texture (null: all of it), tinted by `color`,
  // with the transform last set.
  void Draw(const RECT* sourceRect, D3DCOLOR color);
  void Release();

  // Brings `maskTexture` up to date for this draw, before the masked draw
  // samples it; a mask that cannot be written keeps its last content.
  virtual void RefreshMask();

  // Null when the batcher could not be made, or when the file's image
  // information or the texture's level description could not be read: the
  // sprite then draws nothing.
  ID3DXSprite* sprite = nullptr;
  IDirect3DTexture9* texture = nullptr;  // owned by the texture cache
  bool released = false;
  // Destination blend: inverse source colour when set (dark texels let the
  // picture below show through), inverse source alpha otherwise.
  bool blendMode = false;
  std::string path;
  IDirect3DDevice9* device = nullptr;
  D3DXVECTOR2 maskSize{0, 0};
  IDirect3DTexture9* maskTexture = nullptr;
  bool hasMask = false;
  D3DXIMAGE_INFO imageInfo{};     // the file's own size
  D3DSURFACE_DESC surfaceDesc{};  // level 0 as the device holds it
  // Puts back what a run of draws changes beyond the batchers' own saving;
  // taken on the first draw (render/draw_state.h).
  IDirect3DStateBlock9* drawState = nullptr;

 private:
  void SetMaskedStages();
};
