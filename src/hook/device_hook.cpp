#include "hook/device_hook.h"

#include "hook/d3d9_extender.h"
#include "hook/wndproc_extender.h"

namespace PeriscopeInternals {

HookSlot hookSlots[kHookSlotCount];

namespace {

struct HookedMethod {
  HookSlotIndex slot;
  size_t tableIndex;
  void* detour;
};

template <typename Method>
void* Code(Method method) {
  return reinterpret_cast<void*>(method);
}

// Takes every hook out and destroys it. A hook whose jump cannot be taken out
// stays in its slot, enabled: forgetting it would leave a jump behind that a
// new hook would take for the method's own code.
void RemoveHooks() {
  for (HookSlot& slot : hookSlots) {
    InlineHook* hook = slot.hook.load();
    if (hook && hook->Disable()) {
      slot.hook.store(nullptr);
      delete hook;
    }
  }
}

// Hooks the methods of `device`'s method table in the order 60, 41, 42, 16.
// A slot that still holds a hook keeps it, and its jump is written if it is
// missing. True when every slot ends up with its jump in place.
bool CreateHooks(IDirect3DDevice9* device) {
  const HookedMethod methods[] = {
      {kBeginStateBlockSlot, kBeginStateBlockMethod, Code(&BeginStateBlockDetour)},
      {kBeginSceneSlot, kBeginSceneMethod, Code(&BeginSceneDetour)},
      {kEndSceneSlot, kEndSceneMethod, Code(&EndSceneDetour)},
      {kResetSlot, kResetMethod, Code(&ResetDetour)},
  };
  void* const* table = *reinterpret_cast<void* const* const*>(device);
  bool allEnabled = true;
  for (const HookedMethod& method : methods) {
    HookSlot& slot = hookSlots[method.slot];
    InlineHook* hook = slot.hook.load();
    if (!hook) {
      // The slot is complete before the jump exists, so a call that takes
      // the jump at once finds its way back to the real method.
      void* target = table[method.tableIndex];
      slot.realMethod.store(target);
      hook = new InlineHook(target, method.detour);
      slot.hook.store(hook);
    }
    allEnabled = hook->Enable() && allEnabled;
  }
  return allEnabled;
}

// Calls the real method with its jump taken out for the time of the call.
// `real` is the method the detour was entered for: an extension may have moved
// the hooks to another device's methods meanwhile.
template <typename... Args>
HRESULT CallRealMethod(HookSlotIndex index, void* real, IDirect3DDevice9* device, Args... args) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, Args...);
  HookSlot& slot = hookSlots[index];
  InlineHook* hook = slot.hook.load();
  // With the jump still in place the call would come straight back here.
  if (hook && !hook->Disable()) return D3DERR_INVALIDCALL;
  HRESULT result = reinterpret_cast<Method>(real)(device, args...);
  if (InlineHook* current = slot.hook.load()) current->Enable();
  return result;
}

}  // namespace

HRESULT STDMETHODCALLTYPE BeginSceneDetour(IDirect3DDevice9* device) {
  void* real = hookSlots[kBeginSceneSlot].realMethod.load();
  beginSceneExtensions.ForEach([device](DeviceExtension extension) { extension(device); });
  return CallRealMethod(kBeginSceneSlot, real, device);
}

HRESULT STDMETHODCALLTYPE EndSceneDetour(IDirect3DDevice9* device) {
  void* real = hookSlots[kEndSceneSlot].realMethod.load();
  endSceneExtensions.ForEach([device](DeviceExtension extension) { extension(device); });
  return CallRealMethod(kEndSceneSlot, real, device);
}

HRESULT STDMETHODCALLTYPE ResetDetour(IDirect3DDevice9* device,
                                      D3DPRESENT_PARAMETERS* presentParams) {
  void* real = hookSlots[kResetSlot].realMethod.load();
  beforeResetExtensions.ForEach(
      [&](ResetExtension extension) { extension(device, presentParams); });
  HRESULT result = CallRealMethod(kResetSlot, real, device, presentParams);
  afterResetExtensions.ForEach([&](ResetExtension extension) { extension(device, presentParams); });
  return result;
}

// Moves all four hooks to the methods of the device that begins a state
// block, so they always sit on the implementation in use.
HRESULT STDMETHODCALLTYPE BeginStateBlockDetour(IDirect3DDevice9* device) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
  HookSlot& slot = hookSlots[kBeginStateBlockSlot];
  void* real = slot.realMethod.load();
  RemoveHooks();
  // A hook left in the slot means the jump is still there (see CallRealMethod).
  HRESULT result = slot.hook.load() ? D3DERR_INVALIDCALL : reinterpret_cast<Method>(real)(device);
  CreateHooks(device);
  return result;
}

bool InstallDeviceHook(IDirect3DDevice9** ppDevice) {
  if (!GetModuleHandleA("d3d9.dll")) return false;
  IDirect3DDevice9* device;
  while (!(device = std::atomic_ref<IDirect3DDevice9*>(*ppDevice).load())) Sleep(100);
  D3DDEVICE_CREATION_PARAMETERS creation{};
  device->GetCreationParameters(&creation);
  bool hooked = CreateHooks(device);
  InstallWindowHook(creation.hFocusWindow);
  return hooked;
}

}  // namespace PeriscopeInternals
