// Small routines the edition adapters share.
#pragma once

#include <cstddef>
#include <cstdint>

// Metres per second to the game's display units (km/h or mph).
float ToDisplaySpeed(float metresPerSecond);

// Follows a chain of host addresses: chain[0], then for every further link
// the 32-bit value stored at the current address plus that link. Null as soon
// as an address is null or holds 0; the last address is returned unread.
void* ResolvePointerChain(const uint32_t* chain, size_t count);

bool TestBit32(uint32_t flags, unsigned bit);
bool TestBit64(uint64_t flags, unsigned bit);
void ClearBit32(uint32_t& flags, unsigned bit);
void ClearBit64(uint64_t& flags, unsigned bit);
