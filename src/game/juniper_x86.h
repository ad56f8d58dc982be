// The Juniper edition: telemetry from host out-calls and data, the host's
// driving-HUD bits filtered at its call site.
#pragma once

#include <cstdint>

#include "game/base_game.h"

namespace Game {

class Juniper : public HostGame {
 public:
  // The executable's identification value (HostIdentification).
  static constexpr uint32_t kIdentification = 0x828C25;

  // Redirects the host's HUD-flags call to the filter.
  Juniper();

  int GetNosCount() override;
  bool HasNosCount() override;
  bool HasSpeedbreaker() override;
};

}  // namespace Game
