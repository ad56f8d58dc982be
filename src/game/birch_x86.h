// The Birch edition: telemetry from the player car's data and member calls
// on it, the host's driving-HUD bits filtered at its call site.
#pragma once

#include <cstdint>

#include "game/base_game.h"

namespace Game {

class Birch : public HostGame {
 public:
  // The executable's identification value (HostIdentification).
  static constexpr uint32_t kIdentification = 0x75BCC7;

  // Redirects the host's HUD-flags call to the filter.
  Birch();

  bool HasSpeedbreaker() override;
};

}  // namespace Game
