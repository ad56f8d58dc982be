// The one host function of the Alder edition with a register-only
// convention: the car in EAX, the address of an output byte in ECX, no
// stack arguments, the boost returned on the x87 stack.
#pragma once

#include <cstdint>

namespace Game::Host {

// Calls `function` on `car`; the host writes into `*hasTurbo`.
float AlderTurboCall(uint32_t function, const void* car, uint8_t* hasTurbo);

}  // namespace Game::Host
