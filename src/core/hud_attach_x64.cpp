// The 64-bit build has no device hook to attach the HUD with: its tests and
// tools call the frame driver themselves.
#include "game/base_game.h"

namespace Game {

void BaseGame::Init() {}

}  // namespace Game
