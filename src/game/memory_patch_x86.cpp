#include "game/memory_patch_x86.h"

#include "hook/patch_manager.h"

bool MakeCall(uintptr_t address, uintptr_t destination) {
  return PeriscopeInternals::ThePatchManager().WriteCall(
      reinterpret_cast<void*>(address), reinterpret_cast<const void*>(destination));
}

bool MakeJmp(uintptr_t address, uintptr_t destination) {
  return PeriscopeInternals::ThePatchManager().WriteJump(
      reinterpret_cast<void*>(address), reinterpret_cast<const void*>(destination));
}
