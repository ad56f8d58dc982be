// The device states that a sprite draw changes and its batcher does not put
// back: the textures of stages 0 and 1 (the batcher binds the sprite's
// texture, the masked draw binds the mask), stage 0's COLORARG0 and
// ALPHAARG0, and stage 1's TEXCOORDINDEX and colour and alpha arguments. A
// state block covering exactly these is captured before each draw and
// applied after it, so the game renders on with its own state and no mask
// stays bound. A state block rather than Get and Set calls: two calls per
// draw, and it works on a pure device, which answers no Get.
#pragma once

#include "system.h"

// The block of `device`, recorded on first use and shared by every sprite
// of that device; the caller owns one reference. Null when the device
// cannot record one (while the game itself records a block, say).
IDirect3DStateBlock9* AcquireDrawStateBlock(IDirect3DDevice9* device);
// Drops the caller's reference; the last one frees the block, as every
// sprite is released before the device is reset.
void ReleaseDrawStateBlock(IDirect3DStateBlock9* block);
