#include "game/base_game.h"

Game::Api* CurrentGame = nullptr;

namespace Game {

float BaseGame::GetShakeFactor() { return 0.0f; }

int BaseGame::GetNosCount() { return 0; }

bool BaseGame::HasNosCount() { return false; }

bool BaseGame::HasSpeedbreaker() { return true; }

void BaseGame::CopyCarName(std::string& name) { name = GetCarName(); }

std::string HostGame::GetCarName() {
  std::string name;
  CopyCarName(name);
  return name;
}

}  // namespace Game
