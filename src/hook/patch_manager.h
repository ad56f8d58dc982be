// Unprotecting, re-protecting and rewriting code in place: the device
// methods' hooks and the adapters' patches of host code all write through
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "system.h"

namespace PeriscopeInternals {

struct PatchManager {
  struct Region {
    DWORD protection;  // what the region had before it was made writable
    size_t size;
  };

  std::mutex lock;
  std::map<uintptr_t, Region> unprotectedRegions;

  // Makes the region writable and remembers its previous protection under
  // `address`. False, remembering nothing, when that is refused.
  bool Unprotect(void* address, size_t size);
  // Gives the region remembered under `address` its protection back.
  void Reprotect(void* address);
  // Replaces the five bytes of code at `at` (StoreCodeBytes), with the page
  // writable for just that long and the instruction cache flushed after;
  // given `expected`, only while the five bytes are those. False, with
  // nothing written, when the code cannot be made writable or is not
  // `expected`.
  bool WriteCode(void* at, const uint8_t (&bytes)[5], const uint8_t* expected = nullptr);
  // A relative jump (E9) or call (E8) from `from` to `to`, as WriteCode.
  bool WriteJump(void* from, const void* to);
  bool WriteCall(void* from, const void* to);
};

// The five bytes of a relative jump (E9) or call (E8) at `from` to `to`.
void RelativeCode(uint8_t opcode, const void* from, const void* to, uint8_t (&code)[5]);

// The one patch manager, created on first use by whichever thread comes first.
PatchManager& ThePatchManager();

}  // namespace PeriscopeInternals
