// Thousands of distinct callbacks for registration tests, written as machine
// code into the host range, so that a lost, doubled, reordered or torn entry
// of a registry shows up in what its dispatch calls.
#pragma once

#include <cstdint>
#include <vector>

#include "system.h"

namespace hostsim {

using RecordNumber = LRESULT(WINAPI*)(int number);

// Writes `count` stdcall callbacks from `address` on (16 bytes each): the
// i-th calls record(first + i), removes `argumentBytes` of arguments and
// returns what record returned. The host range must be mapped and writable.
std::vector<void*> WriteNumberedCallbacks(uint32_t address, int first, int count,
                                          uint16_t argumentBytes, RecordNumber record);

}  // namespace hostsim
