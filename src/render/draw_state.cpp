#include "render/draw_state.h"

namespace {

// The block currently shared, and its device; no reference of its own.
IDirect3DDevice9* sharedDevice = nullptr;
IDirect3DStateBlock9* sharedBlock = nullptr;

// The run being drawn.
struct Run {
  int depth = 0;
  // The block captured for the game and its device; null while nothing is
  // saved.
  IDirect3DStateBlock9* block = nullptr;
  IDirect3DDevice9* device = nullptr;
  // The game's textures of stages 0 and 1, one reference each, where they
  // could be read.
  IDirect3DBaseTexture9* textures[2] = {nullptr, nullptr};
  bool read[2] = {false, false};
  bool saveTried = false;
  bool maskStatesSet = false;
};
Run run;

// The masked draw's states that no batcher touches.
void SetMaskStates(IDirect3DDevice9* device) {
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// Recording takes the states set, not their values: each run captures the
// values before it changes any.
IDirect3DStateBlock9* Record(IDirect3DDevice9* device) {
  if (FAILED(device->BeginStateBlock())) return nullptr;
  SetMaskStates(device);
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

DrawRun::DrawRun() { ++run.depth; }

DrawRun::~DrawRun() {
  if (--run.depth > 0) return;
  if (run.block) {
    run.block->Apply();
    for (DWORD stage = 0; stage < 2; ++stage) {
      if (!run.read[stage]) continue;
      IDirect3DBaseTexture9* texture = run.textures[stage];
      run.device->SetTexture(stage, texture);
      if (texture) texture->Release();
    }
  }
  run = Run{};
}

void SaveGameStates(IDirect3DDevice9* device, IDirect3DStateBlock9* block) {
  if (run.saveTried) return;
  run.saveTried = true;
  if (!block || FAILED(block->Capture())) return;
  run.block = block;
  run.device = device;
  for (DWORD stage = 0; stage < 2; ++stage) {
    IDirect3DBaseTexture9* texture = nullptr;
    run.read[stage] = SUCCEEDED(device->GetTexture(stage, &texture));
    run.textures[stage] = run.read[stage] ? texture : nullptr;
  }
}

void SetMaskStatesOnce(IDirect3DDevice9* device) {
  if (run.maskStatesSet) return;
  run.maskStatesSet = true;
  SetMaskStates(device);
}
