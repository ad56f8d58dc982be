#include "game/adapter_helpers.h"

#include "game/api.h"

float ToDisplaySpeed(float metresPerSecond) {
  return CurrentGame->IsMetric() ? metresPerSecond * 3.6f : metresPerSecond * 2.23699f;
}

void* ResolvePointerChain(const uint32_t* chain, size_t count) {
  uintptr_t address = chain[0];
  for (size_t i = 1; i < count; ++i) {
    if (address == 0) return nullptr;
    uint32_t value = *reinterpret_cast<const volatile uint32_t*>(address);
    if (value == 0) return nullptr;
    address = static_cast<uintptr_t>(static_cast<uint32_t>(value + chain[i]));
  }
  return reinterpret_cast<void*>(address);
}

// Bits past the word are never set and clearing them changes nothing.
bool TestBit32(uint32_t flags, unsigned bit) { return bit < 32 && ((flags >> bit) & 1u); }

bool TestBit64(uint64_t flags, unsigned bit) { return bit < 64 && ((flags >> bit) & 1u); }

void ClearBit32(uint32_t& flags, unsigned bit) {
  if (bit < 32) flags &= ~(uint32_t{1} << bit);
}

void ClearBit64(uint64_t& flags, unsigned bit) {
  if (bit < 64) flags &= ~(uint64_t{1} << bit);
}
