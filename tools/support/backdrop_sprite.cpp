#include "backdrop_sprite.h"

#include <cstring>

#include "backdrop.h"

namespace {

IDirect3DTexture9* BackdropTexture(IDirect3DDevice9* device, unsigned width, unsigned height) {
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                   nullptr)))
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
    texture->Release();
    return nullptr;
  }
  const art::Picture scene = art::Backdrop(width, height);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(static_cast<char*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                &scene.argb[size_t{y} * width], size_t{width} * 4);
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

void DrawBackdrop(IDirect3DDevice9* device, D3DCOLOR fallback) {
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  IDirect3DTexture9* texture = BackdropTexture(device, viewport.Width, viewport.Height);
  ID3DXSprite* sprite = nullptr;
  if (!texture || FAILED(D3DXCreateSprite(device, &sprite))) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, fallback, 1.0f, 0);
    if (texture) texture->Release();
    return;
  }
  sprite->Begin(0);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  sprite->End();
  sprite->Release();
  texture->Release();
}
