// The adapter of the Hazel edition: host functions for the telemetry, and
// two redirected host calls that report whether the host's driving HUD is up
// and how hard the host shakes it.
#pragma once

#include "game/base_game.h"

namespace Game {

class Hazel : public BaseGame {
 public:
  // Redirects the host's HUD-flags call and its shake call.
  Hazel();

  IDirect3DDevice9** GetDevicePointerAddress() override;
  float GetShakeFactor() override;
  float GetBoost() override;
  bool HasBoost() override;
  float GetNos() override;
  bool HasNos() override;
  float GetSpeedbreaker() override;
  float GetSpeed() override;
  bool IsCarReady() override;
  float GetRpm() override;
  float GetRedline() override;
  int GetGear() override;
  bool IsMetric() override;
  bool IsInPerfectZone() override;
  std::string GetCarName() override;
};

}  // namespace Game
