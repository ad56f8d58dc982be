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

BackdropSprite::BackdropSprite(IDirect3DDevice9* device) : device_(device) {
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  texture_ = BackdropTexture(device, viewport.Width, viewport.Height);
  if (texture_ && FAILED(D3DXCreateSprite(device, &sprite_))) sprite_ = nullptr;
}

BackdropSprite::~BackdropSprite() {
  if (sprite_) sprite_->Release();
  if (texture_) texture_->Release();
}

void BackdropSprite::Draw(D3DCOLOR fallback) const {
  if (!texture_ || !sprite_) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, fallback, 1.0f, 0);
    return;
  }
  sprite_->Begin(0);
  sprite_->Draw(texture_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  sprite_->End();
}
