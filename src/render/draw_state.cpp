#include "render/draw_state.h"

namespace {

// The block currently shared, and its device; no reference of its own.
IDirect3DDevice9* sharedDevice = nullptr;
IDirect3DStateBlock9* sharedBlock = nullptr;

// Recording takes the states set, not their values: each draw captures the
// values before it applies any.
IDirect3DStateBlock9* Record(IDirect3DDevice9* device) {
  if (FAILED(device->BeginStateBlock())) return nullptr;
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  IDirect3DStateBlock9* block = nullptr;
  if (FAILED(device->EndStateBlock(&block))) return nullptr;
  return block;
}

}  // namespace

IDirect3DStateBlock9* AcquireDrawStateBlock(IDirect3DDevice9* device) {
  if (sharedBlock && sharedDevice == device) {
    sharedBlock->AddRef();
    return sharedBlock;
  }
  IDirect3DStateBlock9* block = Record(device);
  if (block) {
    sharedDevice = device;
    sharedBlock = block;
  }
  return block;
}

void ReleaseDrawStateBlock(IDirect3DStateBlock9* block) {
  if (block->Release() == 0 && block == sharedBlock) {
    sharedBlock = nullptr;
    sharedDevice = nullptr;
  }
}
