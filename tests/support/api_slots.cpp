/*
 * Finds a telemetry getter by name and calls it through the member pointer in its table entry, or
 * runs through the whole table to copy the answers into a scripted game.
 */
#include "support/api_slots.h"

#include <gtest/gtest.h>

#include "telemetry_slots.h"

Reading ReadSlot(Game::Api& api, std::string_view getter) {
  if (getter == "GetDevicePointerAddress")
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(api.GetDevicePointerAddress()));
  const TelemetrySlot* slot = FindTelemetryGetter(getter);
  if (!slot) {
    // The default Reading holds false, so CallSlot turns an unknown name into 0 after the failure
    // is recorded.
    ADD_FAILURE() << "no slot named " << getter;
    return Reading();
  }
  return std::visit([&](auto binding) -> Reading { return (api.*binding.get)(); }, slot->binding);
}

double CallSlot(Game::Api& api, std::string_view getter) {
  return std::visit(
      [&](const auto& value) -> double {
        // Must be decided at compile time, since a string has no cast to double.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
          ADD_FAILURE() << getter << " gives no number";
          return 0.0;
        } else {
          return static_cast<double>(value);
        }
      },
      ReadSlot(api, getter));
}

void CopySlots(Game::Api& from, ScriptedGame& to) {
  for (const TelemetrySlot& slot : kTelemetrySlots)
    std::visit([&](auto binding) { to.*binding.field = (from.*binding.get)(); }, slot.binding);
}
