// Replacing five bytes of code that another thread may be executing.
#pragma once

#include <cstdint>

namespace PeriscopeInternals {

// Replaces five bytes of code, in memory that is already writable, so that a
// thread running them sees either the old or the new instruction at any
// alignment. When the bytes lie in one aligned eight-byte block, that block
// is swapped with one locked store. Otherwise the first two bytes become a
// jump to itself, then the last three are written, then the first two, each
// step a single atomic store.
void StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5]);

}  // namespace PeriscopeInternals
