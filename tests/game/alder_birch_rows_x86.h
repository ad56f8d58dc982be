// What the Alder and Birch adapters share against their simulated hosts:
// boost from the car's turbo function, speed, gear, units and redline from
// the car and fixed host data, the car's name even while it is not in
// play, and a HUD-flags filter that reads bits 6, 31 and 50 of a 64-bit
// set and leaves the set alone while either of two host bytes is set.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "edition_rows_x86.h"

// Breaks the chain to the player car, as when there is none.
template <typename World>
void BreakCar(World& w) {
  w.host.BreakCar();
}

// The edition's `own` rows, then the shared ones.
template <typename World>
std::vector<SlotRow<World>> AlderBirchSlotRows(std::vector<SlotRow<World>> own) {
  using Host = decltype(World::host);
  auto none = [](World&) {};
  auto fastCar = [](World& w) { hostsim::Poke<float>(w.host.speed, 10.0f); };
  auto named = [](World& w) { w.host.SetCarName("AB_EVORA"); };
  auto metric = [](uint8_t value) {
    return [value](World&) { hostsim::Poke<uint8_t>(Host::kMetricByte, value); };
  };
  const SlotRow<World> shared[] = {
      {"device pointer address", none, "GetDevicePointerAddress", Host::kDevicePointer},
      {"shake", none, "GetShakeFactor", 0.0f},
      {"boost is the turbo value times 20", [](World& w) { w.host.turbo.Answer(0.5f); }, "GetBoost",
       10.0f},
      {"boost: broken chain", BreakCar<World>, "GetBoost", 0.0f},
      {"has boost from the turbo byte", [](World& w) { w.host.turbo.AnswerFlag(1); }, "HasBoost",
       true},
      {"no turbo", none, "HasBoost", false},
      {"has boost: broken chain", BreakCar<World>, "HasBoost", false},
      {"no nos count", none, "HasNosCount", false},
      {"nos count", none, "GetNosCount", 0},
      {"no speedbreaker", none, "HasSpeedbreaker", false},
      {"speedbreaker", none, "GetSpeedbreaker", 0.0f},
      {"speed in km/h",
       [=](World& w) {
         fastCar(w);
         metric(1)(w);
       },
       "GetSpeed", 36.0f},
      {"speed in mph", fastCar, "GetSpeed", 10.0f * 2.23699f},
      {"speed: broken chain", BreakCar<World>, "GetSpeed", 0.0f},
      {"ready", none, "IsCarReady", true},
      {"redline", [](World&) { hostsim::Poke<float>(Host::kRedline, 6800.0f); }, "GetRedline",
       6800.0f},
      {"gear", [](World& w) { hostsim::Poke<int32_t>(w.host.gear, 5); }, "GetGear", 5},
      {"metric", metric(3), "IsMetric", true},
      {"imperial", none, "IsMetric", false},
      {"never in a perfect zone", none, "IsInPerfectZone", false},
      {"car name", named, "GetCarName", std::string("AB_EVORA")},
      {"car name while not ready",
       [=](World& w) {
         named(w);
         w.host.hudFlags.Answer(Host::kClearedBits & ~Host::kReadyBit);
       },
       "GetCarName", std::string("AB_EVORA")},
      {"car name: broken chain",
       [=](World& w) {
         named(w);
         w.sim.BreakChain(Host::kCarName, 2);
       },
       "GetCarName", std::string()},
  };
  own.insert(own.end(), std::begin(shared), std::end(shared));
  return own;
}

// `other`: bits of the host's own. Where the adapter records no nitrous
// flag, the rows do not ask for it.
template <typename World>
void CheckAlderBirchFilter(uint64_t other, bool recordsNos,
                           const std::function<void(World&)>& alsoCheck) {
  using Host = decltype(World::host);
  constexpr uint64_t kReady = Host::kReadyBit, kNos = uint64_t{1} << 50, kAll = Host::kClearedBits;
  auto suppress = [](int byte) {
    return [byte](World&) { hostsim::Poke<uint8_t>(Host::kSuppressingBytes[byte], 1); };
  };
  auto nos = [recordsNos](bool value) { return recordsNos ? std::optional(value) : std::nullopt; };
  CheckHudFlagsFilter<World>(
      {
          {"the three bits", 0, {}, kAll | other, other, true, nos(true)},
          {"ready without nitrous", kAll, {}, kReady | other, other, true, nos(false)},
          {"without the ready bit", 0, {}, (kAll & ~kReady) | other, other, false, nos(true)},
          {"nitrous bit alone", 0, {}, kNos, 0, false, nos(true)},
          {"first suppressing byte keeps the set and the earlier flags", kAll | other, suppress(0),
           other, other, false, nos(true)},
          {"second suppressing byte", 0, suppress(1), kAll | other, kAll | other, false,
           nos(false)},
      },
      true, alsoCheck);
}
