// Instruction-level code that the Cedar executable with the online-play
// modification jumps into.
#pragma once

namespace Game::DogwoodHost {

// Written over the two instructions after the host's HUD-flags call at
// 0x58CA50 (`mov edi, eax; cmp edi, [esi + 0x18]`): filters the bit set in
// EDX:EAX, then runs those two instructions and goes on at 0x58CA5A. EBX,
// ECX, ESI, EDI and EBP are kept.
void PostCallFilterStub();

}  // namespace Game::DogwoodHost
