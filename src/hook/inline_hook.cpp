#include "hook/inline_hook.h"

#include <cstring>

#include "hook/patch_manager.h"

namespace PeriscopeInternals {
namespace {

void SaveCode(void* target, uint8_t (&savedBytes)[5]) {
  PatchManager& patches = ThePatchManager();
  patches.Unprotect(target, sizeof savedBytes);
  std::memcpy(savedBytes, target, sizeof savedBytes);
  patches.Reprotect(target);
}

}  // namespace

InlineHook::InlineHook(void* target, void* detour) : target(target), detour(detour) {
  SaveCode(target, savedBytes);
}

bool InlineHook::Enable() {
  if (enabled) return true;
  if (!ThePatchManager().WriteJump(target, detour)) return false;
  enabled = true;
  return true;
}

bool InlineHook::Disable() {
  if (!enabled) return true;
  if (!ThePatchManager().WriteCode(target, savedBytes)) return false;
  enabled = false;
  return true;
}

bool InlineHook::Retarget(void* newTarget) {
  if (!Disable()) return false;
  target = newTarget;
  SaveCode(target, savedBytes);
  return true;
}

}  // namespace PeriscopeInternals
