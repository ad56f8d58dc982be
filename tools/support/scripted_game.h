// An adapter whose telemetry is set from outside: the stand-in game of the
// tests and the preview tool.
#pragma once

#include <string>

#include "game/base_game.h"

class ScriptedGame : public Game::BaseGame {
 public:
  IDirect3DDevice9** GetDevicePointerAddress() override { return &device; }
  float GetShakeFactor() override { return shake; }
  float GetBoost() override { return boost; }
  bool HasBoost() override { return hasBoost; }
  float GetNos() override { return nos; }
  int GetNosCount() override { return nosCount; }
  bool HasNosCount() override { return hasNosCount; }
  bool HasNos() override { return hasNos; }
  bool HasSpeedbreaker() override { return hasSpeedbreaker; }
  float GetSpeedbreaker() override { return speedbreaker; }
  float GetSpeed() override { return speed; }
  bool IsCarReady() override { return ready; }
  float GetRpm() override { return rpm; }
  float GetRedline() override { return redline; }
  int GetGear() override { return gear; }
  bool IsMetric() override { return metric; }
  bool IsInPerfectZone() override { return perfect; }
  std::string GetCarName() override { return car; }
  void CopyCarName(std::string& name) override { name = car; }

  // Sets one value by its command-line name (kTelemetrySlots in
  // telemetry_slots.h). False for an unknown name or a value that is not a
  // number.
  bool Set(const std::string& name, const std::string& value);

  // The telemetry of the showcase picture (make preview): 7,150 of 7,500
  // rpm in the game's gear 4, 187.4 km/h, 12.5 boost, nitrous at 72 % with
  // two charges, the speedbreaker at 35 %.
  void ShowShowcase();

  IDirect3DDevice9* device = nullptr;
  float rpm = 0, redline = 0, speed = 0, boost = 0, nos = 0, speedbreaker = 0, shake = 0;
  int gear = 0, nosCount = 0;
  bool metric = true, perfect = false, hasBoost = false, hasNos = false, hasNosCount = false,
       hasSpeedbreaker = true, ready = true;
  std::string car;
};
