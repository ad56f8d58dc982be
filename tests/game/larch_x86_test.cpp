// The Larch adapter against the simulated Larch executable: its HUD-flags
// call site, its readiness data and the player car's data.
#include "game/larch_x86.h"

#include <gtest/gtest.h>

#include "edition_rows_x86.h"
#include "support/host_sim/larch_host_x86.h"

namespace {

using hostsim::LarchHost;
using hostsim::Poke;
using World = EditionWorld<LarchHost, Game::Larch>;

TEST(Larch, EverySlotReadsItsHostSource) {
  auto none = [](World&) {};
  auto named = [](World& w) { w.host.SetCarName("LR_CIVIC"); };
  auto breakCar = [](World& w) { w.sim.BreakChain(LarchHost::kCar, 0); };
  auto fastCar = [](World& w) { Poke<float>(w.host.speed, 10.0f); };
  CheckSlots<World>({
      {"device pointer address", none, "GetDevicePointerAddress", LarchHost::kDevicePointer},
      {"shake", none, "GetShakeFactor", 0.0f},
      {"boost", [](World& w) { Poke<float>(w.host.boost, 1.5f); }, "GetBoost", 1.5f},
      {"boost: broken chain", breakCar, "GetBoost", 0.0f},
      {"has boost", none, "HasBoost", true},
      {"nos", [](World& w) { Poke<float>(w.host.nos, 0.625f); }, "GetNos", 0.625f},
      {"has nos", none, "HasNos", true},
      {"no nos count", none, "HasNosCount", false},
      {"nos count", none, "GetNosCount", 0},
      {"has speedbreaker", none, "HasSpeedbreaker", true},
      {"speedbreaker", [](World& w) { Poke<float>(w.host.speedbreaker, 0.5f); }, "GetSpeedbreaker",
       0.5f},
      {"speed in km/h",
       [&](World& w) {
         fastCar(w);
         Poke<int32_t>(w.host.metric, 1);
       },
       "GetSpeed", 36.0f},
      {"speed in mph", fastCar, "GetSpeed", 10.0f * 2.23699f},
      {"speed: broken chain", breakCar, "GetSpeed", 0.0f},
      {"rpm", [](World& w) { Poke<float>(w.host.rpm, 5400.0f); }, "GetRpm", 5400.0f},
      {"redline", [](World& w) { Poke<float>(w.host.redline, 8000.0f); }, "GetRedline", 8000.0f},
      {"redline: broken chain", [](World& w) { w.sim.BreakChain(LarchHost::kRedline, 2); },
       "GetRedline", 0.0f},
      {"gear", [](World& w) { Poke<int32_t>(w.host.gear, 4); }, "GetGear", 4},
      {"metric", [](World& w) { Poke<int32_t>(w.host.metric, 0x100); }, "IsMetric", true},
      {"imperial", none, "IsMetric", false},
      {"metric: broken chain", [](World& w) { w.sim.BreakChain(LarchHost::kMetric, 1); },
       "IsMetric", false},
      {"never in a perfect zone", none, "IsInPerfectZone", false},
      {"car name while ready", named, "GetCarName", std::string("LR_CIVIC")},
      {"no car name while not ready",
       [&](World& w) {
         named(w);
         Poke<int32_t>(LarchHost::kReadyInt, 0);
       },
       "GetCarName", std::string()},
      {"car name: broken chain",
       [&](World& w) {
         named(w);
         w.sim.BreakChain(LarchHost::kCarName, 3);
       },
       "GetCarName", std::string()},
  });
}

struct ReadinessRow {
  const char* what;
  uint32_t address;
  int32_t notReadyValue;
  int32_t readyValue;
};

// Any one of the host's three conditions failing ends the ready state, and
// it stays ended when the condition holds again, until the host passes its
// HUD-flags call site once more.
TEST(Larch, LeavingReadinessLastsUntilTheNextFilterPass) {
  const ReadinessRow rows[] = {
      {"byte set", LarchHost::kNotReadyByte, 1, 0},
      {"state not 6", LarchHost::kHostState, 5, 6},
      {"int 0", LarchHost::kReadyInt, 0, 1},
  };
  for (const ReadinessRow& row : rows) {
    SCOPED_TRACE(row.what);
    World world;
    world.host.PassHudFlags();
    EXPECT_TRUE(world.adapter->IsCarReady());
    Poke<int32_t>(row.address, row.notReadyValue);
    EXPECT_FALSE(world.adapter->IsCarReady());
    Poke<int32_t>(row.address, row.readyValue);
    EXPECT_FALSE(world.adapter->IsCarReady());
    world.host.PassHudFlags();
    EXPECT_TRUE(world.adapter->IsCarReady());
  }
}

// Bit 0 with the HUD object's field makes the car ready; bits 2 and 3 are
// the host's HUD parts drawn here.
TEST(Larch, HudFlagsFilterAtTheHostCallSite) {
  constexpr uint64_t kOther = (1ull << 40) | (1ull << 1) | 0x10;
  constexpr uint64_t kReadyFlags = 0b1101 | kOther;
  auto objectField = [](uint32_t value) {
    return [value](World& w) {
      Poke<uint32_t>(w.host.hostRegisters.ecx + LarchHost::kObjectReadyField, value);
    };
  };
  CheckHudFlagsFilter<World>(
      {
          {"ready bit and object field", 0, {}, kReadyFlags, kOther & ~0b1100ull, true},
          {"object field 0", 0, objectField(0), kReadyFlags, kOther & ~0b1100ull, false},
          {"ready bit clear", 0, {}, kOther | 0b1100, kOther & ~0b1100ull, false},
          {"only the ready bit", 0, objectField(0x80000000), 1, 0, true},
          {"bits above 32 kept", 0, {}, 0xFFFFFFFF'FFFFFFFFull, 0xFFFFFFFF'FFFFFFF2ull, true},
      },
      true, [](World& w) {
        EXPECT_EQ(w.host.hudFlags.SeenEcx(), w.host.hostRegisters.ecx);
        EXPECT_EQ(w.host.hudFlags.SeenArgument(1), w.host.hudFlagsArgument);
      });
}

}  // namespace
