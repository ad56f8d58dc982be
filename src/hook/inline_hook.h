// A jump written over the first five bytes of a function, leading to its
// detour, that can be taken out, put back and moved to another function.
// Another hook may be written over ours: its own copy of our jump then leads
// to the detour, and ours stays in the function's calls through it.
#pragma once

#include <cstdint>

#include "hook/prologue_copy.h"

namespace PeriscopeInternals {

// Its operations are not safe against each other: the owner serialises them.
struct InlineHook {
  // Keeps the five bytes at `target` as they are now. The jump is written by
  // the first Enable(), so the owner can publish the hook before a detour can
  // be entered through it.
  InlineHook(void* target, void* detour);

  // Our jump at `target`, and whether the five bytes there are that jump.
  void Jump(uint8_t (&jump)[5]) const;
  bool OwnJumpInPlace() const;

  // Puts the jump in, keeping the five bytes it replaces: those found now,
  // which another hook may have written while ours was out. Done at once when
  // the hook is enabled. False, with the code and `enabled` unchanged, when
  // the code cannot be made writable (or keeps changing beneath us).
  bool Enable();
  // Takes the jump out, writing back the saved bytes. Done at once when the
  // hook is disabled. False, with the code and `enabled` unchanged, when the
  // code cannot be made writable or when another hook lies over our jump
  // (also one written as we write): writing there would erase that hook.
  bool Disable();

  // Moves the hook, disabled, to `newTarget`, keeping the five bytes found
  // there. Our jump is taken out first; another hook lying over it is left
  // as it is, and `left` keeps where and what we had saved, so a call that
  // still comes through it reaches that method; moving back there while that
  // hook is still in place leaves the hook enabled, as before. False, with
  // nothing changed, when the jump cannot be taken out.
  bool Retarget(void* newTarget);

  struct Saved {
    void* target = nullptr;
    uint8_t bytes[5] = {};
    uint8_t following[kFollowingBytes] = {};
  };

  bool enabled = false;
  uint8_t savedBytes[5];
  // The bytes after them, saved with them: a hook over ours may have
  // written over the rest of an instruction that the five begin.
  uint8_t savedFollowing[kFollowingBytes];
  void* target;
  void* detour;
  Saved left;  // the last target we left under another hook
};

}  // namespace PeriscopeInternals
