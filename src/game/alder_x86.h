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

  IDirect3DDevice9** GetDevicePointerAddress() override;
  float GetBoost() override;
  bool HasBoost() override;
  float GetNos() override;
  bool HasNos() override;
  bool HasSpeedbreaker() override;
  float GetSpeedbreaker() override;
  float GetSpeed() override;
  bool IsCarReady() override;
  float GetRpm() override;
  float GetRedline() override;
  int GetGear() override;
  bool IsMetric() override;
  bool IsInPerfectZone() override;
  // Not guarded by IsCarReady as the telemetry is: the frame driver asks
  // for the name only in frames in which the car is ready.
  void CopyCarName(std::string& name) override;
};

}  // namespace Game
