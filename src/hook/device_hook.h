// The device hook: jumps written over four methods of the game's Direct3D 9
// device that lead to detours running the registered extensions around the
// real methods.
#pragma once

#include <atomic>
#include <cstddef>

#include "hook/inline_hook.h"
#include "system.h"

namespace PeriscopeInternals {

// Indices in the IDirect3DDevice9 method table.
constexpr size_t kResetMethod = 16;
constexpr size_t kBeginSceneMethod = 41;
constexpr size_t kEndSceneMethod = 42;
constexpr size_t kBeginStateBlockMethod = 60;

struct HookSlot {
  std::atomic<InlineHook*> hook{nullptr};  // null before installation, then never freed
  std::atomic<void*> realMethod{nullptr};  // the hook's target, called while it is disabled
  int callsOut = 0;  // detours' calls in progress with the jump out (under the lock)
};

enum HookSlotIndex : size_t {
  kBeginSceneSlot,
  kEndSceneSlot,
  kResetSlot,
  kBeginStateBlockSlot,
  kHookSlotCount
};
extern HookSlot hookSlots[kHookSlotCount];

// The detours take the game's calls exactly as the methods they replace.
HRESULT STDMETHODCALLTYPE BeginSceneDetour(IDirect3DDevice9* device);
HRESULT STDMETHODCALLTYPE EndSceneDetour(IDirect3DDevice9* device);
HRESULT STDMETHODCALLTYPE ResetDetour(IDirect3DDevice9* device,
                                      D3DPRESENT_PARAMETERS* presentParams);
HRESULT STDMETHODCALLTYPE BeginStateBlockDetour(IDirect3DDevice9* device);

// Waits until `*ppDevice` holds the game's device, hooks its four methods and
// subclasses its focus window. False when the system's Direct3D 9 library is
// not loaded (nothing is patched then) or when a method's code could not be
// made writable.
bool InstallDeviceHook(IDirect3DDevice9** ppDevice);

}  // namespace PeriscopeInternals
