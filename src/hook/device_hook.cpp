#include "hook/device_hook.h"

#include <cstring>
#include <mutex>

#include "hook/d3d9_extender.h"
#include "hook/patch_manager.h"
#include "hook/prologue_copy.h"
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
// writes their jumps, but for a jump that calls in progress have out. A
// slot's first hook is created here and kept for the life of the process: a
// detour on another thread may be using it at any time, so later calls move
// it instead. A hook whose jump cannot be taken out stays where it is:
// moving it would leave a jump behind that the hook would then take for the
// method's own code. True when every hook ends up enabled on `device`. Call
// with hookLock held.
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
    } else if (slot.callsOut > 0) {
      // The last of those calls puts it back.
      continue;
    }
    allEnabled = hook->Enable() && allEnabled;
  }
  return allEnabled;
}

void* MethodOf(IDirect3DDevice9* device, size_t tableIndex) {
  return (*reinterpret_cast<void* const* const*>(device))[tableIndex];
}

// Another hook's bytes, taken out of a method for one call of ours.
struct TakenOut {
  void* at = nullptr;  // null when nothing was taken out
  uint8_t found[5];    // the other hook's bytes, put back after the call
  uint8_t written[5];  // the method's own bytes, written for the call
};

// Writes `original`, the method's own first bytes, at `method` for the call,
// over what lies there. Nothing is written when they are there already:
// another call of ours has taken the other hook out meanwhile and puts it
// back. False when the code cannot be made writable (or keeps changing
// beneath us).
bool TakeOut(void* method, const uint8_t (&original)[5], TakenOut& out) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    uint8_t found[5];
    std::memcpy(found, method, sizeof found);
    if (std::memcmp(found, original, sizeof found) == 0) return true;
    if (ThePatchManager().WriteCode(method, original, found)) {
      out.at = method;
      std::memcpy(out.found, found, sizeof found);
      std::memcpy(out.written, original, sizeof original);
      return true;
    }
    // Unchanged: the code cannot be made writable. Otherwise yet another
    // hook came meanwhile, and it is taken out as well.
    if (std::memcmp(method, found, sizeof found) == 0) return false;
  }
  return false;
}

// Puts back exactly the bytes TakeOut found. A hook written over the
// method's bytes during the call stays instead: it copied them to lead to
// the method, and writing over it would break it.
void PutBack(const TakenOut& out) {
  if (out.at) ThePatchManager().WriteCode(out.at, out.found, out.written);
}

// How a detour entered for `real` gets there, `called` being the calling
// device's own entry of the method. While our jump is at the method it is
// taken out for the call. Where another hook has been written over ours,
// the saved bytes run from elsewhere instead, and that hook, which leads
// here, is not touched. Where they cannot run elsewhere, that hook is taken
// out for the call as ours is, and put back after it (`out`). This costs
// two writes of code per call, and while that hook is out a call of the
// method that begins meanwhile (the method entering itself again, or another
// thread) passes by that hook and ours; the game's call still reaches the
// method once. `ownOut` tells whether the call has our jump out (the slot
// counts such calls). False when the method cannot be reached: the code
// cannot be made writable. Call with hookLock held.
bool ReachMethod(InlineHook& hook, void* real, void* called, MethodEntry& entry, TakenOut& out,
                 bool& ownOut) {
  if (called == hook.left.target && called != hook.target) {
    if (EntryPastPrologue(hook.left.bytes, hook.left.following, called, entry)) return true;
    entry = {called};
    return TakeOut(called, hook.left.bytes, out);
  }
  entry = {real};
  // The hook has moved on and put back the bytes it found at `real`.
  if (real != hook.target) return true;
  if (hook.Disable()) {
    ownOut = true;
    return true;
  }
  // With our jump still there the code cannot be made writable; otherwise
  // another hook lies over it, perhaps written just now.
  if (hook.OwnJumpInPlace()) return false;
  if (EntryPastPrologue(hook.savedBytes, hook.savedFollowing, real, entry)) return true;
  entry = {real};
  return TakeOut(real, hook.savedBytes, out);
}

// Calls `entry` as the game called the method.
template <typename... Args>
HRESULT CallEntry(const MethodEntry& entry, IDirect3DDevice9* device, Args... args) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, Args...);
  return reinterpret_cast<Method>(entry.code)(device, args...);
}

// ReachMethod for the slot's hook, counting the calls that have its jump out.
bool ReachSlotMethod(HookSlotIndex index, void* real, void* called, MethodEntry& entry,
                     TakenOut& out, bool& ownOut) {
  HookSlot& slot = hookSlots[index];
  InlineHook* hook = slot.hook.load();
  if (!hook) return true;
  const bool reached = ReachMethod(*hook, real, called, entry, out, ownOut);
  if (ownOut) ++slot.callsOut;
  return reached;
}

// Ends a call that ReachSlotMethod began: puts back what it took out. Our
// jump goes back when the last call with it out ends, from that call's own
// thread: written while another thread runs the method's first
// instructions, the jump could land that thread inside it.
void EndSlotCall(HookSlotIndex index, const TakenOut& out, bool ownOut) {
  HookSlot& slot = hookSlots[index];
  PutBack(out);
  if (ownOut) --slot.callsOut;
  if (InlineHook* hook = slot.hook.load(); hook && slot.callsOut == 0) hook->Enable();
}

// Calls the real method, then puts the jump back if it was taken out.
// `real` is the method the detour was entered for: an extension may have
// moved the hooks to another device's methods meanwhile.
template <typename... Args>
HRESULT CallRealMethod(HookSlotIndex index, size_t tableIndex, void* real, IDirect3DDevice9* device,
                       Args... args) {
  MethodEntry entry{real};
  TakenOut out;
  bool ownOut = false;
  {
    std::lock_guard<std::mutex> guard(hookLock);
    // A method that cannot be reached fails the call: calling it with our
    // jump in place would come straight back here.
    if (!ReachSlotMethod(index, real, MethodOf(device, tableIndex), entry, out, ownOut))
      return D3DERR_INVALIDCALL;
  }
  HRESULT result = CallEntry(entry, device, args...);
  std::lock_guard<std::mutex> guard(hookLock);
  EndSlotCall(index, out, ownOut);
  return result;
}

}  // namespace

HRESULT STDMETHODCALLTYPE BeginSceneDetour(IDirect3DDevice9* device) {
  void* real = hookSlots[kBeginSceneSlot].realMethod.load();
  beginSceneExtensions.ForEach([device](DeviceExtension extension) { extension(device); });
  return CallRealMethod(kBeginSceneSlot, kBeginSceneMethod, real, device);
}

HRESULT STDMETHODCALLTYPE EndSceneDetour(IDirect3DDevice9* device) {
  void* real = hookSlots[kEndSceneSlot].realMethod.load();
  endSceneExtensions.ForEach([device](DeviceExtension extension) { extension(device); });
  return CallRealMethod(kEndSceneSlot, kEndSceneMethod, real, device);
}

HRESULT STDMETHODCALLTYPE ResetDetour(IDirect3DDevice9* device,
                                      D3DPRESENT_PARAMETERS* presentParams) {
  void* real = hookSlots[kResetSlot].realMethod.load();
  beforeResetExtensions.ForEach(
      [&](ResetExtension extension) { extension(device, presentParams); });
  HRESULT result = CallRealMethod(kResetSlot, kResetMethod, real, device, presentParams);
  afterResetExtensions.ForEach([&](ResetExtension extension) { extension(device, presentParams); });
  return result;
}

// Moves all four hooks to the methods of the device that begins a state
// block, so they always sit on the implementation in use. Only its own jump
// is taken out for the call: the others stay where they are unless they
// move, so a thread beginning state blocks never rewrites the code that the
// game's thread is running.
HRESULT STDMETHODCALLTYPE BeginStateBlockDetour(IDirect3DDevice9* device) {
  void* real = hookSlots[kBeginStateBlockSlot].realMethod.load();
  MethodEntry entry{real};
  TakenOut out;
  bool ownOut = false;
  bool reached;
  {
    std::lock_guard<std::mutex> guard(hookLock);
    reached = ReachSlotMethod(kBeginStateBlockSlot, real, MethodOf(device, kBeginStateBlockMethod),
                              entry, out, ownOut);
  }
  // With its own jump in place the call would come straight back here.
  HRESULT result = reached ? CallEntry(entry, device) : D3DERR_INVALIDCALL;
  std::lock_guard<std::mutex> guard(hookLock);
  // Back first, so that the hook moving away leaves it in place.
  EndSlotCall(kBeginStateBlockSlot, out, ownOut);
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
