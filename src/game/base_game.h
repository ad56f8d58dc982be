// Defaults shared by the edition adapters.
#pragma once

#include "game/api.h"

namespace Game {

class BaseGame : public Api {
 public:
  void Init() override;
  float GetShakeFactor() override;
  int GetNosCount() override;
  bool HasNosCount() override;
  bool HasSpeedbreaker() override;
};

}  // namespace Game
