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
  texture->GetLevelDesc(0, &surfaceDesc);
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
  if (!drawState) drawState = AcquireDrawStateBlock(device);
  // A capture that fails (while the game records a block) saves nothing to
  // put back.
  const bool saved = drawState && SUCCEEDED(drawState->Capture());
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  device->SetRenderState(D3DRS_DESTBLEND, blendMode ? D3DBLEND_INVSRCCOLOR : D3DBLEND_INVSRCALPHA);
  if (hasMask && RefreshMask()) {
    SetMaskedStages();
  } else {
    SetUnmaskedStages();
  }
  sprite->Draw(texture, sourceRect, nullptr, nullptr, color);
  sprite->End();
  if (saved) drawState->Apply();
}

void Sprite::Release() {
  if (released) return;
  if (sprite) sprite->Release();
  if (maskTexture) maskTexture->Release();
  if (drawState) ReleaseDrawStateBlock(drawState);
  released = true;
}

void Sprite::FillMask(void* pixels, int pitch) {}

bool Sprite::RefreshMask() {
  D3DLOCKED_RECT lockRectMask{};
  // A plain lock: the mask is a managed texture, for which discarding is not
  // allowed, and a mask whose arc did not move keeps its pixels.
  if (FAILED(maskTexture->LockRect(0, &lockRectMask, nullptr, 0)) || !lockRectMask.pBits)
    return false;
  FillMask(lockRectMask.pBits, lockRectMask.Pitch);
  maskTexture->UnlockRect(0);
  return true;
}

// The mask's alpha multiplies the sprite's, sampled with the sprite's own
// texture coordinates so that the mask stretches over the quad; its colour
// is ignored.
void Sprite::SetMaskedStages() {
  device->SetTexture(0, texture);
  device->SetTexture(1, maskTexture);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void Sprite::SetUnmaskedStages() {
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
}
