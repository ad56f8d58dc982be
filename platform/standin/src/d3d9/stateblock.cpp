// State blocks: a recorded or captured part of the device state that can be
// applied again.
#include <mutex>

#include "standin/src/objects.h"

namespace standin {

namespace {

std::mutex& BlocksMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<uint64_t, int>& BlocksOfDevices() {
  static auto* counts = new std::map<uint64_t, int>;
  return *counts;
}

void CountBlock(uint64_t deviceSerial, int delta) {
  std::lock_guard<std::mutex> lock(BlocksMutex());
  BlocksOfDevices()[deviceSerial] += delta;
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

class StateBlock final : public IDirect3DStateBlock9, public Counted {
 public:
  StateBlock(Device* device, DeviceState&& values, const StateMask& mask)
      : Counted(Kind::StateBlock),
        device_(device),
        deviceSerial_(device->Serial()),
        values_(std::move(values)),
        mask_(mask) {
    CountBlock(deviceSerial_, 1);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    LogCall("IDirect3DStateBlock9::QueryInterface");
    if (!object) return D3DERR_INVALIDCALL;
    if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_IDirect3DStateBlock9)) {
      AddReference();
      *object = static_cast<IDirect3DStateBlock9*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    LogCall("IDirect3DStateBlock9::AddRef");
    return AddReference();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LogCall("IDirect3DStateBlock9::Release");
    return DropReference();
  }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
    LogCall("IDirect3DStateBlock9::GetDevice");
    if (!device) return D3DERR_INVALIDCALL;
    QuietCalls quiet;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

  // Takes the device's current values of the covered states; not while
  // the device records a block.
  HRESULT STDMETHODCALLTYPE Capture() override {
    LogCall("IDirect3DStateBlock9::Capture");
    if (Dead() || device_->RecordingStateBlock()) return D3DERR_INVALIDCALL;
    CopyCovered(device_->State(), values_);
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE Apply() override {
    LogCall("IDirect3DStateBlock9::Apply");
    if (Dead()) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < RenderStateCount; ++i)
      if (mask_.render[i]) device_->ApplyRenderState(i, values_.render[i]);
    for (DWORD s = 0; s < StageCount; ++s)
      for (DWORD t = 0; t < StageStateCount; ++t)
        if (mask_.stage[s][t]) device_->ApplyStageState(s, t, values_.stage[s][t]);
    for (DWORD s = 0; s < SamplerCount; ++s)
      for (DWORD t = 0; t < SamplerStateCount; ++t)
        if (mask_.sampler[s][t]) device_->ApplySamplerState(s, t, values_.sampler[s][t]);
    for (DWORD s = 0; s < SamplerCount; ++s)
      if (mask_.textures[s]) device_->BindTexture(s, values_.textures[s]);
    for (uint32_t type : mask_.transforms) {
      auto it = values_.transforms.find(type);
      if (it != values_.transforms.end()) device_->ApplyTransform(type, it->second);
    }
    if (mask_.fvf) device_->ApplyFvf(values_.fvf);
    if (mask_.viewport) device_->ApplyViewport(values_.viewport);
    for (UINT s = 0; s < StreamCount; ++s)
      if (mask_.streams[s]) device_->ApplyStream(s, values_.streams[s]);
    return D3D_OK;
  }

 protected:
  void OnDead() override {
    ReleaseTextures(values_);
    CountBlock(deviceSerial_, -1);
  }

 private:
  // Copies the covered states, keeping texture references balanced.
  void CopyCovered(const DeviceState& from, DeviceState& to) const {
    for (int i = 0; i < RenderStateCount; ++i)
      if (mask_.render[i]) to.render[i] = from.render[i];
    for (int s = 0; s < StageCount; ++s)
      for (int t = 0; t < StageStateCount; ++t)
        if (mask_.stage[s][t]) to.stage[s][t] = from.stage[s][t];
    for (int s = 0; s < SamplerCount; ++s)
      for (int t = 0; t < SamplerStateCount; ++t)
        if (mask_.sampler[s][t]) to.sampler[s][t] = from.sampler[s][t];
    for (int s = 0; s < SamplerCount; ++s) {
      if (!mask_.textures[s]) continue;
      if (from.textures[s]) from.textures[s]->AddReference();
      if (to.textures[s]) to.textures[s]->DropReference();
      to.textures[s] = from.textures[s];
    }
    // A transform never set is the identity.
    for (uint32_t type : mask_.transforms) {
      auto it = from.transforms.find(type);
      to.transforms[type] = it != from.transforms.end() ? it->second : IdentityMatrix();
    }
    if (mask_.fvf) to.fvf = from.fvf;
    if (mask_.viewport) to.viewport = from.viewport;
    for (int s = 0; s < StreamCount; ++s)
      if (mask_.streams[s]) to.streams[s] = from.streams[s];
  }

  Device* device_;
  uint64_t deviceSerial_;
  DeviceState values_;
  StateMask mask_;
};

}  // namespace

int LiveStateBlocks(uint64_t deviceSerial) {
  std::lock_guard<std::mutex> lock(BlocksMutex());
  auto it = BlocksOfDevices().find(deviceSerial);
  return it == BlocksOfDevices().end() ? 0 : it->second;
}

void ForgetStateBlocks(uint64_t deviceSerial) {
  std::lock_guard<std::mutex> lock(BlocksMutex());
  BlocksOfDevices().erase(deviceSerial);
}

IDirect3DStateBlock9* MakeStateBlock(Device* device, DeviceState&& values, const StateMask& mask) {
  return new StateBlock(device, std::move(values), mask);
}

}  // namespace standin
