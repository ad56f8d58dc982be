#include "telemetry_slots.h"

namespace {

template <typename T>
constexpr TelemetryBinding<T> Bind(T (Game::Api::*get)(), T ScriptedGame::*field) {
  return {get, field};
}

using Api = Game::Api;
using G = ScriptedGame;

}  // namespace

constinit const std::array<TelemetrySlot, 17> kTelemetrySlots = {{
    {"rpm", 13, "GetRpm", Bind(&Api::GetRpm, &G::rpm)},
    {"redline", 14, "GetRedline", Bind(&Api::GetRedline, &G::redline)},
    {"speed", 11, "GetSpeed", Bind(&Api::GetSpeed, &G::speed)},
    {"gear", 15, "GetGear", Bind(&Api::GetGear, &G::gear)},
    {"boost", 3, "GetBoost", Bind(&Api::GetBoost, &G::boost)},
    {"nos", 5, "GetNos", Bind(&Api::GetNos, &G::nos)},
    {"noscount", 6, "GetNosCount", Bind(&Api::GetNosCount, &G::nosCount)},
    {"speedbreaker", 10, "GetSpeedbreaker", Bind(&Api::GetSpeedbreaker, &G::speedbreaker)},
    {"shake", 2, "GetShakeFactor", Bind(&Api::GetShakeFactor, &G::shake)},
    {"metric", 16, "IsMetric", Bind(&Api::IsMetric, &G::metric)},
    {"perfect", 17, "IsInPerfectZone", Bind(&Api::IsInPerfectZone, &G::perfect)},
    {"hasboost", 4, "HasBoost", Bind(&Api::HasBoost, &G::hasBoost)},
    {"hasnos", 8, "HasNos", Bind(&Api::HasNos, &G::hasNos)},
    {"hasnoscount", 7, "HasNosCount", Bind(&Api::HasNosCount, &G::hasNosCount)},
    {"hasspeedbreaker", 9, "HasSpeedbreaker", Bind(&Api::HasSpeedbreaker, &G::hasSpeedbreaker)},
    {"ready", 12, "IsCarReady", Bind(&Api::IsCarReady, &G::ready)},
    {"car", 18, "GetCarName", Bind(&Api::GetCarName, &G::car)},
}};

const TelemetrySlot* FindTelemetryName(std::string_view name) {
  for (const TelemetrySlot& slot : kTelemetrySlots)
    if (name == slot.name) return &slot;
  return nullptr;
}

const TelemetrySlot* FindTelemetryGetter(std::string_view getter) {
  for (const TelemetrySlot& slot : kTelemetrySlots)
    if (getter == slot.getter) return &slot;
  return nullptr;
}
