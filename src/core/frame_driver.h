// The work of every frame the game renders: whether the HUD is shown, the
// reload and record keys, the switch to a car's own HUD, the lazy build, the
// draw, the frame timing, the recorded row and the debug overlay; and the
// release of everything that holds device resources before the game resets
// its device (which also hands what was recorded to the writer).
#pragma once

#include "core/performance_clock.h"
#include "hud/hud.h"
#include "system.h"

// The HUD built from the current configuration; null while none is built.
extern HUD* hud;
// End of the previous drawn frame's work; the time the plug-in was loaded
// until the first one.
extern PerformanceClock::time_point lastFrameTime;

// Runs inside the game's EndScene, before the real one.
void WINAPI RenderHud(IDirect3DDevice9* device);
// Runs inside the game's Reset, before the real one, and before every
// reload of the configuration (then with both arguments null). Uses neither.
void WINAPI ReleaseHud(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* presentParams);
