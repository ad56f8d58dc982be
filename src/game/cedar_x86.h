// The adapter of the Cedar edition: telemetry read from the host's data,
// and the host's HUD-flags bit set filtered on its way back to the host.
#pragma once

#include <cstdint>

#include "game/base_game.h"

namespace Game {

class Cedar : public HostGame {
 public:
  // The executable's identification value (HostIdentification).
  static constexpr uint32_t kIdentification = 0x7C4040;

  // Redirects the host's HUD-flags call to the filter and makes the host's
  // pass through 0x57D0F0 mark the HUD not ready.
  Cedar();

 protected:
  // For an executable whose HUD-flags bit set is filtered elsewhere: only
  // the ready reset is patched.
  struct FilteredElsewhere {};
  explicit Cedar(FilteredElsewhere);
};

}  // namespace Game
