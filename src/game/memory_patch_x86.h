// Redirecting host code at its fixed addresses: a call instruction to a
// function of the plug-in, or five bytes of host instructions to a jump into
// a code stub of the plug-in. Both write through the hooking layer's patch
// manager, so the pages keep their protection and a host thread running the
// bytes sees the old or the new instruction, never a mixture.
#pragma once

#include <cstdint>

// Write E8 (call) or E9 (jmp) and the displacement destination - (address + 5)
// over the five bytes at `address`. False, with nothing written, when the
// code cannot be made writable.
bool MakeCall(uintptr_t address, uintptr_t destination);
bool MakeJmp(uintptr_t address, uintptr_t destination);
