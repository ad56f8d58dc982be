// What the Cedar executable's HUD-flags bit set tells, shared by the Cedar
// and Dogwood adapters: the captured flags, the filter, and the filter's
// entry for the redirected host call. The flags carry fixed symbol names
// because the instruction-level stubs write and call them.
#pragma once

#include <cstdint>

#include "game/host_call_x86.h"

namespace Game::CedarHost {

// Written by the host's threads as they pass the patched code.
extern uint8_t readyFlag asm("dashwright_cedar_ready");
extern uint8_t nitrousFlag;
extern uint8_t boostFlag;

// Records the bits of `flags` that tell about the player car and clears the
// ones of the HUD parts drawn here instead. Called from the stubs with the
// ordinary C calling convention.
uint64_t Filter(void* object, uint64_t flags) asm("dashwright_cedar_filter");

// Reached by the host's call to its HUD-flags function, in its place.
uint64_t HOST_THISCALL FilterEntry(void* object, uint32_t argument);

}  // namespace Game::CedarHost
