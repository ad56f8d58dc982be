#include "support/api_slots.h"

#include <gtest/gtest.h>

#include <string>

double CallSlot(Game::Api& api, std::string_view slot) {
  using Slot = double (*)(Game::Api&);
  static const std::pair<std::string_view, Slot> slots[] = {
      {"GetShakeFactor", [](Game::Api& a) -> double { return a.GetShakeFactor(); }},
      {"GetBoost", [](Game::Api& a) -> double { return a.GetBoost(); }},
      {"HasBoost", [](Game::Api& a) -> double { return a.HasBoost(); }},
      {"GetNos", [](Game::Api& a) -> double { return a.GetNos(); }},
      {"GetNosCount", [](Game::Api& a) -> double { return a.GetNosCount(); }},
      {"HasNosCount", [](Game::Api& a) -> double { return a.HasNosCount(); }},
      {"HasNos", [](Game::Api& a) -> double { return a.HasNos(); }},
      {"HasSpeedbreaker", [](Game::Api& a) -> double { return a.HasSpeedbreaker(); }},
      {"GetSpeedbreaker", [](Game::Api& a) -> double { return a.GetSpeedbreaker(); }},
      {"GetSpeed", [](Game::Api& a) -> double { return a.GetSpeed(); }},
      {"IsCarReady", [](Game::Api& a) -> double { return a.IsCarReady(); }},
      {"GetRpm", [](Game::Api& a) -> double { return a.GetRpm(); }},
      {"GetRedline", [](Game::Api& a) -> double { return a.GetRedline(); }},
      {"GetGear", [](Game::Api& a) -> double { return a.GetGear(); }},
      {"IsMetric", [](Game::Api& a) -> double { return a.IsMetric(); }},
      {"IsInPerfectZone", [](Game::Api& a) -> double { return a.IsInPerfectZone(); }},
  };
  for (const auto& [name, call] : slots)
    if (name == slot) return call(api);
  ADD_FAILURE() << "no slot named " << slot;
  return 0.0;
}
