// Instruction-level code that the Cedar executable jumps into.
#pragma once

namespace Game::CedarHost {

// Written over the host's `mov eax, [0x92FD94]` at 0x57D0F0: does that load,
// marks the HUD not ready and goes on at 0x57D0F5, changing no other
// register and no flag.
void ReadyResetStub();

}  // namespace Game::CedarHost
