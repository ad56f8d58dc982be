// Changing the host's code and data in place: unprotecting memory, writing
// values, and writing relative calls and jumps over host instructions.
//
// Every write that lands in memory which cannot be made writable is skipped
// and reported with a false result; nothing is ever written half-way.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "system.h"

// Makes [address, address + size) readable, writable and executable and
// stores the protection it had in `oldProtection`.
bool UnprotectMemory(uintptr_t address, size_t size, DWORD* oldProtection);
// Gives the region the protection that UnprotectMemory reported.
bool ProtectMemory(uintptr_t address, size_t size, DWORD protection);

// Keeps a region writable for as long as it lives, then puts its previous
// protection back. A size of 0 does nothing and does not succeed.
class ScopedUnprotect {
 public:
  ScopedUnprotect(uintptr_t address, size_t size);
  ~ScopedUnprotect();
  ScopedUnprotect(const ScopedUnprotect&) = delete;
  ScopedUnprotect& operator=(const ScopedUnprotect&) = delete;

  bool Succeeded() const { return unprotected; }

 private:
  uintptr_t address;
  size_t size;
  DWORD oldProtection = 0;
  bool unprotected = false;
};

template <typename T>
concept PatchValue =
    std::same_as<T, uint8_t> || std::same_as<T, uint16_t> || std::same_as<T, uint32_t>;

// Stores one value of 1, 2 or 4 bytes with a single store. With `unprotect`
// the region is made writable for exactly the value's bytes and given its
// protection back at once; without it the store goes straight to memory.
// False, with nothing written, when the region cannot be made writable.
template <PatchValue T>
bool WriteMemory(uintptr_t address, T value, bool unprotect);

// Writes the displacement destination - (address + 4) at `address`.
bool MakeRelativeOffset(uintptr_t address, uintptr_t destination);
// Write E8 (call) or E9 (jmp) and the displacement destination - (address + 5).
bool MakeCall(uintptr_t address, uintptr_t destination);
bool MakeJmp(uintptr_t address, uintptr_t destination);

// Replaces five bytes of code that another thread may be executing, in
// memory that is already writable, so that the thread runs either the old or
// the new instruction at any alignment. When the bytes lie in one aligned
// eight-byte block, that block is swapped with one locked store. Otherwise
// the first two bytes become a jump to itself, then the last three are
// written, then the first two, each step a single atomic store.
void StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5]);
