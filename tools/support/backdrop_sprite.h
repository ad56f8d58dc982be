// The game-like scene drawn on a device as the first thing of a frame, so
// that a HUD is judged over something like a game rather than a flat colour.
#pragma once

#include "system.h"

// Covers the whole viewport with the scene; clears it to `fallback` when the
// texture or the batcher cannot be made.
void DrawBackdrop(IDirect3DDevice9* device, D3DCOLOR fallback);
