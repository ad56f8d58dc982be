// Unprotecting, re-protecting and patching the code of the device methods.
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
  // Writes a relative jump from `from` to `to`; false, with nothing written,
  // when the code cannot be made writable.
  bool WriteJump(void* from, const void* to);
};

// The one patch manager, created on first use by whichever thread comes first.
PatchManager& ThePatchManager();

}  // namespace PeriscopeInternals
