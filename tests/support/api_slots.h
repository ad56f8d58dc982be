// The slots of Game::Api called by the names of their operations (the
// telemetry table of tools/support/telemetry_slots.h, and
// GetDevicePointerAddress), so that tests can state an edition's answers
// as one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "game/api.h"
#include "scripted_game.h"

// What a slot gives; the device pointer's address as a 32-bit number.
using Reading = std::variant<bool, int, float, uint32_t, std::string>;

// An unknown name fails the test.
Reading ReadSlot(Game::Api& api, std::string_view getter);
// The slots that give a number or a truth value; truth values come back as
// 0 or 1.
double CallSlot(Game::Api& api, std::string_view getter);

// Every telemetry slot's answer at one moment, to draw the same frame
// without the adapter.
void CopySlots(Game::Api& from, ScriptedGame& to);
