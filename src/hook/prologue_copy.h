// Reaching a method whose first five bytes another hook has overwritten:
// the instructions those bytes begin run from a copy, which then goes on in
// the method.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PeriscopeInternals {

// Where to call to run a method, entered as the method itself.
struct MethodEntry {
  void* code;
};

// The bytes kept after a method's first five: the rest of an instruction
// that begins among the five, which a hook may fill with anything.
constexpr size_t kFollowingBytes = 11;

// The entry that runs `prologue` and `following`, the bytes once found at
// `method`, without them being there, then the rest of the method. The copy
// holds the whole instructions that begin among the five: those that do the
// same at any address (push r32; mov r32,r32 and mov between a register and
// memory; lea; and, sub and the other operations on r/m32 with an
// immediate; push r/m32), and a jmp or call rel32, re-aimed at its
// destination, a call returning into the method itself. False, with no
// copy made, for any other instruction, or when the copy cannot be written.
bool EntryPastPrologue(const uint8_t (&prologue)[5], const uint8_t (&following)[kFollowingBytes],
                       void* method, MethodEntry& entry);

}  // namespace PeriscopeInternals
