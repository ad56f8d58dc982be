// Defaults shared by the edition adapters.
#pragma once

#include "game/api.h"

namespace Game {

class BaseGame : public Api {
 public:
  // Waits for the game's device and hooks its EndScene and Reset to the
  // frame driver. It reaches up to core/ and hook/, so it is defined there:
  // core/hud_attach_x86.cpp, and core/hud_attach_x64.cpp (doing nothing)
  // where there is no device hook.
  void Init() override;
  float GetShakeFactor() override;
  int GetNosCount() override;
  bool HasNosCount() override;
  bool HasSpeedbreaker() override;
  // GetCarName's answer, for an adapter that holds the name itself (the
  // scripted game of the tools).
  void CopyCarName(std::string& name) override;
};

// The editions' adapters read the car's name from the host straight into
// the caller's string; GetCarName makes a string of its own from that.
class HostGame : public BaseGame {
 public:
  std::string GetCarName() final;
  void CopyCarName(std::string& name) override = 0;
};

}  // namespace Game
