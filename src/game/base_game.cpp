#include "game/base_game.h"

Game::Api* CurrentGame = nullptr;

namespace Game {

// Attaching the HUD to the game's device comes with the device hook; until
// then an adapter's start-up has nothing to wait for.
void BaseGame::Init() {}

float BaseGame::GetShakeFactor() { return 0.0f; }

int BaseGame::GetNosCount() { return 0; }

bool BaseGame::HasNosCount() { return false; }

bool BaseGame::HasSpeedbreaker() { return true; }

}  // namespace Game
