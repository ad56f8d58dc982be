// Replacing five bytes of code that another thread may be executing.
#pragma once

#include <cstdint>

namespace PeriscopeInternals {

// How five bytes at an address are stored, so that a thread running them
// sees either the old or the new instruction at any alignment. The locked
// writes stay within one cache line wherever some way allows it: a split
// lock stalls every core, and some systems trap or throttle it.
enum class CodeStoreWay {
  // Nothing changes: nothing is written.
  kNothing,
  // The bytes that change lie in one aligned eight-byte block: that block is
  // swapped with one locked compare-exchange.
  kOneBlock,
  // The first two bytes become a jump to itself (one locked exchange of two
  // bytes), then the last three are written, then the first two (another
  // locked exchange), each step a single atomic store.
  kJumpToSelfFirst,
  // The first byte ends a cache line and changes along with bytes of the
  // next line: no locked write reaches both without splitting the line, so
  // one locked compare-exchange of eight bytes does, across it.
  kAcrossLines,
};
// The way to replace the five bytes now at `address` with `bytes`.
CodeStoreWay WayToStore(uintptr_t address, const uint8_t (&bytes)[5]);

// Replaces the five bytes of code at `address`, in memory that is already
// writable, the way WayToStore gives. Given `expected`, only while the five
// bytes are those: each locked write checks the bytes it covers, and the
// bytes it does not cover are checked just before it (another program's
// hook, written in one atomic store, shows in either). False, with nothing
// changed, when they are not.
bool StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5],
                    const uint8_t* expected = nullptr);

}  // namespace PeriscopeInternals
