#include "hook/inline_hook.h"

#include <cstring>

#include "hook/patch_manager.h"

namespace PeriscopeInternals {
namespace {

void SaveCode(void* target, uint8_t (&savedBytes)[5], uint8_t (&following)[kFollowingBytes]) {
  PatchManager& patches = ThePatchManager();
  patches.Unprotect(target, sizeof savedBytes + sizeof following);
  std::memcpy(savedBytes, target, sizeof savedBytes);
  std::memcpy(following, static_cast<const uint8_t*>(target) + sizeof savedBytes, sizeof following);
  patches.Reprotect(target);
}

}  // namespace

InlineHook::InlineHook(void* target, void* detour) : target(target), detour(detour) {
  SaveCode(target, savedBytes, savedFollowing);
}

void InlineHook::Jump(uint8_t (&jump)[5]) const { RelativeCode(0xE9, target, detour, jump); }

bool InlineHook::OwnJumpInPlace() const {
  uint8_t jump[5];
  Jump(jump);
  uint8_t code[5];
  std::memcpy(code, target, sizeof code);
  return std::memcmp(code, jump, sizeof code) == 0;
}

bool InlineHook::Enable() {
  if (enabled) return true;
  uint8_t jump[5];
  Jump(jump);
  // Another program may write its hook between our look and our write: the
  // write is made only over what we saw, and tried again over what is there
  // then, a few times. Once written, the jump is ours to take out even if a
  // hook lies over it by now: that hook leads to it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (OwnJumpInPlace()) {
      enabled = true;
      return true;
    }
    uint8_t found[5];
    uint8_t following[kFollowingBytes];
    std::memcpy(found, target, sizeof found);
    std::memcpy(following, static_cast<const uint8_t*>(target) + sizeof found, sizeof following);
    if (ThePatchManager().WriteCode(target, jump, found)) {
      std::memcpy(savedBytes, found, sizeof found);
      std::memcpy(savedFollowing, following, sizeof following);
      enabled = true;
      return true;
    }
    // Unchanged: the code cannot be made writable.
    if (std::memcmp(target, found, sizeof found) == 0) return false;
  }
  return false;
}

bool InlineHook::Disable() {
  if (!enabled) return true;
  // Another hook over our jump shows in a read: looked at first, a call
  // that goes past that hook changes no page's protection.
  if (!OwnJumpInPlace()) return false;
  uint8_t jump[5];
  Jump(jump);
  // Only over our own jump: a hook written over it meanwhile stays.
  if (!ThePatchManager().WriteCode(target, savedBytes, jump)) return false;
  enabled = false;
  return true;
}

bool InlineHook::Retarget(void* newTarget) {
  const Saved before = left;
  if (enabled && !OwnJumpInPlace()) {
    left.target = target;
    std::memcpy(left.bytes, savedBytes, sizeof savedBytes);
    std::memcpy(left.following, savedFollowing, sizeof savedFollowing);
  } else if (!Disable()) {
    return false;
  }
  target = newTarget;
  enabled = false;
  SaveCode(target, savedBytes, savedFollowing);
  // Back at a method left under another hook that is still there: that hook
  // still leads to us, so we are in the method's calls again as we were.
  if (target == before.target) {
    if (std::memcmp(savedBytes, before.bytes, sizeof savedBytes) != 0) {
      std::memcpy(savedBytes, before.bytes, sizeof savedBytes);
      std::memcpy(savedFollowing, before.following, sizeof savedFollowing);
      enabled = true;
    }
    if (left.target == target) left = Saved{};
  }
  return true;
}

}  // namespace PeriscopeInternals
