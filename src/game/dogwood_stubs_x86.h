// Instruction-level code that the Cedar executable with the online-play
// modification jumps into.
#pragma once

#include "system.h"

namespace Game::DogwoodHost {

using RenderRoutine = void(WINAPI*)(IDirect3DDevice9*);
using ReleaseRoutine = void(WINAPI*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

// The stubs below draw and release nothing until this gives them the frame
// driver's RenderHud and ReleaseHud, so they can be written into the host
// before the plug-in is ready to draw.
void AttachHud();

// Written over the two instructions after the host's HUD-flags call at
// 0x58CA50 (`mov edi, eax; cmp edi, [esi + 0x18]`): filters the bit set in
// EDX:EAX, then runs those two instructions and goes on at 0x58CA5A. EBX,
// ECX, ESI, EDI and EBP are kept.
void PostCallFilterStub();

// Written over the host's EndScene call at 0x6E75B6 (device in EAX, its
// method table in EDX): draws the HUD, then makes the host's call and goes
// on at 0x6E75BD.
void EndSceneStub();

// Written over the host's Reset call at 0x6DB164 (device in EAX, its method
// table in ECX, presentation parameters at 0x93E82C): releases the HUD,
// then makes the host's call and goes on at 0x6DB16D.
void ResetStub();

}  // namespace Game::DogwoodHost
