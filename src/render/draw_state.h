// The device states that sprite draws change and their batchers do not put
// back, saved once for a whole run of draws (a HUD frame) and given back to
// the game at its end.
//
// A batcher's Begin sets stage 0 to exactly what an unmasked draw needs
// (texture × diffuse in colour and alpha, texture coordinates 0) and stage 1
// to disabled, and End puts those back; its draws bind the drawn texture to
// stage 0, which nothing puts back. A masked draw enables stage 1 with the
// mask, so it also sets stage 1's texture, TEXCOORDINDEX and arguments,
// disables stage 2 (else a stage 2 the game left enabled would change our
// pixels) and sets sampler 1's filter and addressing. Those states, which no
// Begin touches, keep their values from one draw of a run to the next.
//
// A state block covering exactly them is captured before the first draw of
// a run and applied after the last: a state block rather than Get and Set
// calls, because it works on a pure device, which answers no Get for a
// state. The textures of stages 0 and 1 are not in the block, which would
// hold the game's textures until its next capture and keep a texture alive
// that the game has let go: they are read with GetTexture, which a pure
// device answers, set back at the end of the run and released at once.
#pragma once

#include "system.h"

// The block of `device`, recorded on first use and shared by every sprite
// of that device; the caller owns one reference. Null when the device
// cannot record one (while the game itself records a block, say).
IDirect3DStateBlock9* AcquireDrawStateBlock(IDirect3DDevice9* device);
// Drops the caller's reference; the last one frees the block, as every
// sprite is released before the device is reset.
void ReleaseDrawStateBlock(IDirect3DStateBlock9* block);

// The draws made while a DrawRun exists form one run; runs opened inside it
// belong to it, so a draw, which opens one of its own, is a run by itself
// only when nothing else has opened one. Rendering thread only.
class DrawRun {
 public:
  DrawRun();
  // The outermost run gives the game its states and textures back.
  ~DrawRun();
  DrawRun(const DrawRun&) = delete;
  DrawRun& operator=(const DrawRun&) = delete;
};

// Called by each draw of a run before it changes any state: the first one
// saves the game's states of `device` through `block` (null: nothing can be
// saved, and nothing is put back). A capture that fails (while the game
// records a block) saves nothing either.
void SaveGameStates(IDirect3DDevice9* device, IDirect3DStateBlock9* block);

// Sets the masked draw's states that only the block puts back, the first
// time a draw of the current run asks: stage 1's TEXCOORDINDEX (0) and
// arguments (colour: the current one; alpha: the mask's times the current
// one), stage 2 disabled, which ends the cascade there, and sampler 1 linear and clamped, as a mask
// stretched over its quad is sampled.
void SetMaskStatesOnce(IDirect3DDevice9* device);
