// The player car's telemetry, one row per value that Game::Api gives: its
// slot, the operation, the name the preview's --set and scripts use, and
// the field of ScriptedGame that answers it, built from the recording's
// columns (core/recording_columns.h), whose names and operations these are.
// The preview's names, the scripted game and the tests that call slots by
// name all read this table.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "game/api.h"
#include "scripted_game.h"

// An operation of Game::Api and the ScriptedGame field of the same type.
template <typename T>
struct TelemetryBinding {
  T (Game::Api::*get)();
  T ScriptedGame::*field;
};

struct TelemetrySlot {
  const char* name;    // the preview's
  int slot;            // in Game::Api's fixed order
  const char* getter;  // the operation's name
  std::variant<TelemetryBinding<float>, TelemetryBinding<int>, TelemetryBinding<bool>,
               TelemetryBinding<std::string>>
      binding;
};

// In the order the preview lists its names.
extern const std::array<TelemetrySlot, 17> kTelemetrySlots;

// By the preview's name, or by the operation's; null when there is none.
const TelemetrySlot* FindTelemetryName(std::string_view name);
const TelemetrySlot* FindTelemetryGetter(std::string_view getter);
