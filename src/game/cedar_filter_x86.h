// What the Cedar executable's HUD-flags bit set tells, shared by the Cedar
// and Dogwood adapters: the captured flags, the filter, and the filter's
// entry for the redirected host call. The flags carry fixed symbol names
// because the instruction-level stubs write and call them.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/host_call_x86.h"

namespace Game::CedarHost {

// Written by the host's threads as they pass the patched code, read by the
// render thread. A stub clears the ready flag with a byte store of its own.
extern std::atomic<bool> readyFlag asm("dashwright_cedar_ready");
extern std::atomic<bool> nitrousFlag;
extern std::atomic<bool> boostFlag;
static_assert(sizeof(std::atomic<bool>) == 1 && std::atomic<bool>::is_always_lock_free,
              "the stub's byte store must be a whole store of the flag");

// Records the bits of `flags` that tell about the player car and clears the
// ones of the HUD parts drawn here instead. Called from the stubs with the
// ordinary C calling convention.
uint64_t Filter(void* object, uint64_t flags) asm("dashwright_cedar_filter");

// Reached by the host's call to its HUD-flags function, in its place.
uint64_t HOST_THISCALL FilterEntry(void* object, uint32_t argument);

}  // namespace Game::CedarHost
