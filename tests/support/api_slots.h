// The slots of Game::Api that give a number or a truth value, called by
// name, so that tests can state an edition's answers as one table.
#pragma once

#include <string_view>

#include "game/api.h"

// Truth values come back as 0 or 1. An unknown name fails the test.
double CallSlot(Game::Api& api, std::string_view slot);
