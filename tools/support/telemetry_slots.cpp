#include "telemetry_slots.h"

#include "core/recording_columns.h"

namespace {

using G = ScriptedGame;

// What the preview adds to a recording column: the operation's slot and
// name, and the field of ScriptedGame that answers it.
struct Answer {
  int slot;
  const char* getter;
  std::variant<float G::*, int G::*, bool G::*, std::string G::*> field;
};

// Row by row beside kTelemetryColumns.
constexpr Answer kAnswers[] = {
    {13, "GetRpm", &G::rpm},
    {14, "GetRedline", &G::redline},
    {11, "GetSpeed", &G::speed},
    {15, "GetGear", &G::gear},
    {3, "GetBoost", &G::boost},
    {5, "GetNos", &G::nos},
    {6, "GetNosCount", &G::nosCount},
    {10, "GetSpeedbreaker", &G::speedbreaker},
    {2, "GetShakeFactor", &G::shake},
    {16, "IsMetric", &G::metric},
    {17, "IsInPerfectZone", &G::perfect},
    {4, "HasBoost", &G::hasBoost},
    {8, "HasNos", &G::hasNos},
    {7, "HasNosCount", &G::hasNosCount},
    {9, "HasSpeedbreaker", &G::hasSpeedbreaker},
    {12, "IsCarReady", &G::ready},
    {18, "GetCarName", &G::car},
};
static_assert(std::size(kAnswers) == kTelemetryColumns.size());

// A column's operation with the field of its row; the car's name is read
// through GetCarName, which the recording writes by CopyCarName instead.
constexpr TelemetrySlot SlotOf(const TelemetryColumn& column, const Answer& answer) {
  switch (column.kind) {
    case TelemetryColumn::kReal:
      return {column.name, answer.slot, answer.getter,
              TelemetryBinding<float>{column.real, std::get<float G::*>(answer.field)}};
    case TelemetryColumn::kWhole:
      return {column.name, answer.slot, answer.getter,
              TelemetryBinding<int>{column.whole, std::get<int G::*>(answer.field)}};
    case TelemetryColumn::kFlag:
      return {column.name, answer.slot, answer.getter,
              TelemetryBinding<bool>{column.flag, std::get<bool G::*>(answer.field)}};
    case TelemetryColumn::kCarName:
      break;
  }
  return {column.name, answer.slot, answer.getter,
          TelemetryBinding<std::string>{&Game::Api::GetCarName,
                                        std::get<std::string G::*>(answer.field)}};
}

constexpr std::array<TelemetrySlot, 17> Slots() {
  std::array<TelemetrySlot, 17> slots{};
  for (size_t i = 0; i < slots.size(); ++i) slots[i] = SlotOf(kTelemetryColumns[i], kAnswers[i]);
  return slots;
}

}  // namespace

constinit const std::array<TelemetrySlot, 17> kTelemetrySlots = Slots();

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
