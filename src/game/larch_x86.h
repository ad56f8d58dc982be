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

  IDirect3DDevice9** GetDevicePointerAddress() override;
  float GetBoost() override;
  bool HasBoost() override;
  float GetNos() override;
  bool HasNos() override;
  float GetSpeedbreaker() override;
  float GetSpeed() override;
  // Also ends the ready state for good when the host has left the race;
  // only the next pass through the filter brings it back.
  bool IsCarReady() override;
  float GetRpm() override;
  float GetRedline() override;
  int GetGear() override;
  bool IsMetric() override;
  bool IsInPerfectZone() override;
  void CopyCarName(std::string& name) override;
};

}  // namespace Game
