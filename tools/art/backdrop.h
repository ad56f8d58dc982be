// A game-like scene to judge a HUD over: a dusk sky, hills on the horizon
// and a road running toward it, drawn from code at any size.
#pragma once

#include "canvas.h"

namespace art {

// An opaque picture of `width` × `height`.
Picture Backdrop(unsigned width, unsigned height);

}  // namespace art
