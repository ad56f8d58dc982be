// Replacing five bytes of code that another thread may be executing.
#pragma once

#include <cstdint>

namespace PeriscopeInternals {

// How five bytes at an address are stored, so that a thread running them
// sees either the old or the new instruction at any alignment, with locked
// writes that never split a cache line (split locks stall every core, and
// some systems trap or throttle them).
enum class CodeStoreWay {
  // The bytes lie in one aligned eight-byte block: that block is swapped with
  // one locked compare-exchange.
  kOneBlock,
  // The first two bytes become a jump to itself (one locked exchange of two
  // bytes), then the last three are written, then the first two (another
  // locked exchange), each step a single atomic store.
  kJumpToSelfFirst,
  // The first byte ends a cache line: no atomic store covers the first two
  // bytes without splitting the line, so nothing is written.
  kRefused,
};
CodeStoreWay WayToStore(uintptr_t address);

// Replaces the five bytes of code at `address`, in memory that is already
// writable, the way WayToStore gives. False, with nothing written, when it
// refuses.
bool StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5]);

}  // namespace PeriscopeInternals
