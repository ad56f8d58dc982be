// The adapter of the Cedar executable running with the online-play
// modification. The bit set of the host's HUD-flags call is filtered right
// after the call returns, whatever the call reaches in this edition, and
// the HUD is drawn from the host's own EndScene and Reset call sites.
#pragma once

#include "game/cedar_x86.h"

namespace Game {

class Dogwood : public Cedar {
 public:
  // The host's HUD-flags call stays as the host (and the modification) has
  // it: the bit set is filtered once, after the call. Patches the host's
  // EndScene and Reset call sites too, whose stubs draw nothing yet.
  Dogwood();

  // From now on the EndScene and Reset call sites draw and release the HUD;
  // waits for nothing.
  void Init() override;
  bool HasSpeedbreaker() override;
};

}  // namespace Game
