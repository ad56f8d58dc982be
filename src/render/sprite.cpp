#include "render/sprite.h"

#include "render/draw_state.h"
#include "render/texture_cache.h"

TextureError::TextureError(const std::string& path)
    : std::runtime_error("Unable to load texture from: \n" + path) {}

Sprite::Sprite(IDirect3DDevice9* device, const std::string& path, bool blendMode,
               D3DXVECTOR2 maskSize)
    : blendMode(blendMode), path(path), device(device) {
  LoadTexture();
  if (!texture) throw TextureError(path);
  // The digit readouts size their cells from the image information; without
  // it the sprite stays without a batcher and draws nothing.
  if (QueryTextureInfo()) CreateBatcher();
}

Sprite::~Sprite() { Release(); }

void Sprite::LoadTexture() {
  texture = FindCachedTexture(path);
  if (texture) return;
  if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture))) texture = nullptr;
  // A failed load caches nothing, so the next sprite of this path tries the
  // file again.
  if (texture) CacheTexture(path, texture);
}

bool Sprite::QueryTextureInfo() {
  bool read = SUCCEEDED(D3DXGetImageInfoFromFileA(path.c_str(), &imageInfo));
  if (!read) imageInfo = D3DXIMAGE_INFO{};
  // Placement divides by the level's size: without it there is nothing to
  // place.
  if (FAILED(texture->GetLevelDesc(0, &surfaceDesc)) || surfaceDesc.Width == 0 ||
      surfaceDesc.Height == 0) {
    surfaceDesc = D3DSURFACE_DESC{};
    read = false;
  }
  return read;
}

void Sprite::CreateBatcher() {
  if (FAILED(D3DXCreateSprite(device, &sprite))) sprite = nullptr;
}

void Sprite::SetTransform(D3DXMATRIX matrix) {
  if (sprite) sprite->SetTransform(&matrix);
}

void Sprite::Draw(const RECT* sourceRect, D3DCOLOR color) {
  if (!sprite) return;
  // Inside the HUD's frame this joins its run; on its own it is one.
  const DrawRun run;
  if (!drawState) drawState = AcquireDrawStateBlock(device);
  SaveGameStates(device, drawState);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  device->SetRenderState(D3DRS_DESTBLEND, blendMode ? D3DBLEND_INVSRCCOLOR : D3DBLEND_INVSRCALPHA);
  // Unmasked, the batcher's own stage 0 is the whole draw.
  if (hasMask) {
    RefreshMask();
    SetMaskedStages();
  }
  sprite->Draw(texture, sourceRect, nullptr, nullptr, color);
  sprite->End();
}

void Sprite::Release() {
  if (released) return;
  if (sprite) sprite->Release();
  if (maskTexture) maskTexture->Release();
  if (drawState) ReleaseDrawStateBlock(drawState);
  released = true;
}

void Sprite::RefreshMask() {}

// The mask's alpha multiplies the sprite's, sampled with the sprite's own
// texture coordinates so that the mask stretches over the quad; its colour
// is ignored. Begin disables stage 1 and End restores its operations, so
// they are set for every draw; the rest stays set through the run.
void Sprite::SetMaskedStages() {
  device->SetTexture(1, maskTexture);
  SetMaskStatesOnce(device);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}
