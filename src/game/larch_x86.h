// The Larch edition: telemetry from host data, the host's driving-HUD bits
// filtered at its call site.
#pragma once

#include <cstdint>

#include "game/base_game.h"

namespace Game {

class Larch : public HostGame {
 public:
  // The identification values of the executable's two builds
  // (HostIdentification).
  static constexpr uint32_t kIdentification = 0x8AEC55;
  static constexpr uint32_t kSecondIdentification = 0x14082ED;

  // Redirects the host's HUD-flags call to the filter.
  Larch();
};

}  // namespace Game
