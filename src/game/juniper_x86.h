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

  IDirect3DDevice9** GetDevicePointerAddress() override;
  float GetBoost() override;
  bool HasBoost() override;
  float GetNos() override;
  int GetNosCount() override;
  bool HasNosCount() override;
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
  void CopyCarName(std::string& name) override;
};

}  // namespace Game
