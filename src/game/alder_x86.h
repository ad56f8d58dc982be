// The Alder edition: telemetry from the player car's data and one register
// call, the host's driving-HUD bits filtered at its call site.
#pragma once

#include <cstdint>

#include "game/base_game.h"

namespace Game {

class Alder : public HostGame {
 public:
  // The executable's identification value (HostIdentification).
  static constexpr uint32_t kIdentification = 0x670CB5;

  // Redirects the host's HUD-flags call to the filter.
  Alder();

  bool HasSpeedbreaker() override;
};

}  // namespace Game
