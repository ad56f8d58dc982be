#include "hook/device_hook.h"

#include <mutex>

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

// Serialises every change to the hooks: installing, re-targeting, and a
// detour taking its jump out and putting it back. It is never held while a
// device method runs, so a method that waits for another thread cannot
// deadlock against it.
std::mutex hookLock;

// Puts the four hooks, in the order 60, 41, 42, 16, on `device`'s methods and
// writes their jumps. A slot's first hook is created here and kept for the
// life of the process: a detour on another thread may be using it at any
// time, so later calls move it instead. A hook whose jump cannot be taken out
// stays where it is: moving it would leave a jump behind that the hook would
// then take for the method's own code. True when every hook ends up enabled
// on `device`. Call with hookLock held.
bool PlaceHooks(IDirect3DDevice9* device) {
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
    void* target = table[method.tableIndex];
    InlineHook* hook = slot.hook.load();
    // The slot is complete before the jump exists, so a call that takes the
    // jump at once finds its way back to the real method.
    if (!hook) {
      slot.realMethod.store(target);
      hook = new InlineHook(target, method.detour);
      slot.hook.store(hook);
    } else if (hook->target != target) {
      if (!hook->Retarget(target)) {
        allEnabled = false;
        continue;
      }
      slot.realMethod.store(target);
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
  {
    std::lock_guard<std::mutex> guard(hookLock);
    InlineHook* hook = slot.hook.load();
    // With the jump still in place the call would come straight back here.
    if (hook && !hook->Disable()) return D3DERR_INVALIDCALL;
  }
  HRESULT result = reinterpret_cast<Method>(real)(device, args...);
  std::lock_guard<std::mutex> guard(hookLock);
  if (InlineHook* hook = slot.hook.load()) hook->Enable();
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
  bool jumpRemains;
  {
    std::lock_guard<std::mutex> guard(hookLock);
    for (HookSlot& each : hookSlots)
      if (InlineHook* hook = each.hook.load()) hook->Disable();
    InlineHook* own = slot.hook.load();
    jumpRemains = own && own->enabled;
  }
  // With its own jump in place the call would come straight back here.
  HRESULT result = jumpRemains ? D3DERR_INVALIDCALL : reinterpret_cast<Method>(real)(device);
  std::lock_guard<std::mutex> guard(hookLock);
  PlaceHooks(device);
  return result;
}

bool InstallDeviceHook(IDirect3DDevice9** ppDevice) {
  if (!GetModuleHandleA("d3d9.dll")) return false;
  IDirect3DDevice9* device;
  while (!(device = std::atomic_ref<IDirect3DDevice9*>(*ppDevice).load())) Sleep(100);
  D3DDEVICE_CREATION_PARAMETERS creation{};
  device->GetCreationParameters(&creation);
  bool hooked;
  {
    std::lock_guard<std::mutex> guard(hookLock);
    hooked = PlaceHooks(device);
  }
  InstallWindowHook(creation.hFocusWindow);
  return hooked;
}

}  // namespace PeriscopeInternals
