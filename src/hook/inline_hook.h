// A jump written over the first five bytes of a function, leading to its
// detour, that can be taken out, put back and moved to another function.
#pragma once

#include <cstdint>

namespace PeriscopeInternals {

// Its operations are not safe against each other: the owner serialises them.
struct InlineHook {
  // Keeps the five bytes at `target` as they are now. The jump is written by
  // the first Enable(), so the owner can publish the hook before a detour can
  // be entered through it.
  InlineHook(void* target, void* detour);

  // Each is done at once when the hook is already in that state. False, with
  // the code and `enabled` unchanged, when the code cannot be made writable.
  bool Enable();
  bool Disable();

  // Takes the jump out and moves the hook, disabled, to `newTarget`, keeping
  // the five bytes found there. False, with nothing changed, when the jump
  // cannot be taken out.
  bool Retarget(void* newTarget);

  bool enabled = false;
  uint8_t savedBytes[5];
  void* target;
  void* detour;
};

}  // namespace PeriscopeInternals
