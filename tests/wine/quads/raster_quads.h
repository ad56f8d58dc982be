// A few quads of the rasteriser's reference table, drawn through
// ID3DXSprite on any Direct3D 9 device: by the Windows host on the real
// runtimes and by dw-raster-quads on the stand-in, so that their pictures
// can be held against each other. Each quad has a cell of its own.
#pragma once

#include "system.h"

namespace raster_quads {

constexpr unsigned kCell = 80, kWidth = 6 * kCell, kHeight = kCell;
// Behind the quads, where the blended ones let it show.
constexpr D3DCOLOR kBackground = 0xFF304050;

// Clears the viewport and draws every quad, inside BeginScene and EndScene
// of the caller's. False when a texture or the sprite could not be made.
bool Draw(IDirect3DDevice9* device);

// The quads, cell by cell from the left.
int Count();
const char* Name(int quad);

}  // namespace raster_quads
