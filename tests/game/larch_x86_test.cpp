// The Larch adapter against a simulated Larch host: its HUD-flags call site,
// its readiness data and the player car's data.
#include "game/larch_x86.h"

#include <gtest/gtest.h>

#include <memory>

#include "edition_rows_x86.h"
#include "support/host_memory_x86.h"
#include "support/host_sim_calls_x86.h"

namespace {

using hostsim::Convention;
using hostsim::HostFunction;
using hostsim::Poke;

constexpr uint32_t kHudObject = 0x00E00000;
constexpr uint32_t kHudArgument = 0x00000077;
constexpr uint32_t kNotReadyByte = 0xD8E238;
constexpr uint32_t kHostState = 0xDA57B8;
constexpr uint32_t kReadyInt = 0x1278FF8;
constexpr uint64_t kOther = (1ull << 40) | (1ull << 1) | 0x10;
constexpr uint64_t kReadyFlags = 0b1101 | kOther;

struct LarchWorld {
  hostsim::HostSim sim;
  HostFunction hudFlags = sim.Function(0x5CA090, Convention::MemberEdxEax, 4);
  uint32_t path = hostsim::CallSitePath(sim, 0x5D5113, 0x5CA090, {kHudArgument});
  uint32_t speed = sim.Chain({0xDE93E0, 0x68});
  uint32_t car = sim.Chain({0xDE93E0, 0x3C, 0x0});
  uint32_t speedbreaker = sim.Chain({0xDE99B8, 0x34});
  uint32_t redline = sim.Chain({0xDE93E0, 0x3C, 0xE0, 0xADC});
  uint32_t metric = sim.Chain({0x1284610, 0x4, 0x60, 0x14});
  uint32_t name = sim.Chain({0xDE93E0, 0x50, 0x1C, 0x64, 0x30});
  std::unique_ptr<Game::Larch> adapter;

  LarchWorld() {
    hudFlags.Answer(kReadyFlags);
    Poke<uint32_t>(kHudObject + 0x2A4, 1);
    Poke<int32_t>(kHostState, 6);
    Poke<int32_t>(kReadyInt, 1);
    hostsim::WriteText(name, "LR-CAR");
    adapter.reset(new Game::Larch);
    CurrentGame = adapter.get();
  }

  hostsim::Registers PassHudFlags() { return sim.RunHostCode(path, HostRegisters(kHudObject)); }
};

TEST(Larch, EverySlotReadsItsHostSource) {
  auto none = [](LarchWorld&) {};
  CheckSlots<LarchWorld>({
      {"device pointer address", none,
       [](Game::Api& g) -> Reading { return Address(g.GetDevicePointerAddress()); }, 0xEA0110u},
      {"shake", none, [](Game::Api& g) -> Reading { return g.GetShakeFactor(); }, 0.0f},
      {"boost", [](LarchWorld& w) { Poke<float>(w.car + 0x1C4, 1.5f); },
       [](Game::Api& g) -> Reading { return g.GetBoost(); }, 1.5f},
      {"boost: broken chain", [](LarchWorld&) { Poke<uint32_t>(0xDE93E0, 0); },
       [](Game::Api& g) -> Reading { return g.GetBoost(); }, 0.0f},
      {"has boost", none, [](Game::Api& g) -> Reading { return g.HasBoost(); }, true},
      {"nos", [](LarchWorld& w) { Poke<float>(w.car + 0xB4, 0.625f); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.625f},
      {"has nos", none, [](Game::Api& g) -> Reading { return g.HasNos(); }, true},
      {"no nos count", none, [](Game::Api& g) -> Reading { return g.HasNosCount(); }, false},
      {"nos count", none, [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 0},
      {"has speedbreaker", none, [](Game::Api& g) -> Reading { return g.HasSpeedbreaker(); }, true},
      {"speedbreaker", [](LarchWorld& w) { Poke<float>(w.speedbreaker, 0.5f); },
       [](Game::Api& g) -> Reading { return g.GetSpeedbreaker(); }, 0.5f},
      {"speed in km/h",
       [](LarchWorld& w) {
         Poke<float>(w.speed, 10.0f);
         Poke<int32_t>(w.metric, 1);
       },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 36.0f},
      {"speed in mph", [](LarchWorld& w) { Poke<float>(w.speed, 10.0f); },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 10.0f * 2.23699f},
      {"speed: broken chain", [](LarchWorld&) { Poke<uint32_t>(0xDE93E0, 0); },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 0.0f},
      {"rpm", [](LarchWorld& w) { Poke<float>(w.car + 0xEC, 5400.0f); },
       [](Game::Api& g) -> Reading { return g.GetRpm(); }, 5400.0f},
      {"redline", [](LarchWorld& w) { Poke<float>(w.redline, 8000.0f); },
       [](Game::Api& g) -> Reading { return g.GetRedline(); }, 8000.0f},
      {"redline: broken chain",
       [](LarchWorld& w) {
         w.sim.BreakChain({0xDE93E0, 0x3C, 0xE0, 0xADC}, 2);
       },
       [](Game::Api& g) -> Reading { return g.GetRedline(); }, 0.0f},
      {"gear", [](LarchWorld& w) { Poke<int32_t>(w.car + 0x38, 4); },
       [](Game::Api& g) -> Reading { return g.GetGear(); }, 4},
      {"metric", [](LarchWorld& w) { Poke<int32_t>(w.metric, 0x100); },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, true},
      {"imperial", none, [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"metric: broken chain",
       [](LarchWorld& w) {
         w.sim.BreakChain({0x1284610, 0x4, 0x60, 0x14}, 1);
       },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"never in a perfect zone", none, [](Game::Api& g) -> Reading { return g.IsInPerfectZone(); },
       false},
      {"car name while ready", none, [](Game::Api& g) -> Reading { return g.GetCarName(); },
       std::string("LR-CAR")},
      {"no car name while not ready", [](LarchWorld&) { Poke<int32_t>(kReadyInt, 0); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
      {"car name: broken chain",
       [](LarchWorld& w) {
         w.sim.BreakChain({0xDE93E0, 0x50, 0x1C, 0x64, 0x30}, 3);
       },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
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
      {"byte set", kNotReadyByte, 1, 0},
      {"state not 6", kHostState, 5, 6},
      {"int 0", kReadyInt, 0, 1},
  };
  for (const ReadinessRow& row : rows) {
    SCOPED_TRACE(row.what);
    LarchWorld world;
    world.PassHudFlags();
    EXPECT_TRUE(world.adapter->IsCarReady());
    Poke<int32_t>(row.address, row.notReadyValue);
    EXPECT_FALSE(world.adapter->IsCarReady());
    Poke<int32_t>(row.address, row.readyValue);
    EXPECT_FALSE(world.adapter->IsCarReady());
    world.PassHudFlags();
    EXPECT_TRUE(world.adapter->IsCarReady());
  }
}

struct FilterRow {
  const char* what;
  uint64_t flags;
  uint32_t objectField;
  uint64_t received;
  bool ready;
};

TEST(Larch, HudFlagsFilterAtTheHostCallSite) {
  const FilterRow rows[] = {
      {"ready bit and object field", kReadyFlags, 1, kOther & ~0b1100ull, true},
      {"object field 0", kReadyFlags, 0, kOther & ~0b1100ull, false},
      {"ready bit clear", kOther | 0b1100, 1, kOther & ~0b1100ull, false},
      {"only the ready bit", 1, 0x80000000, 0, true},
      {"bits above 32 kept", 0xFFFFFFFF'FFFFFFFFull, 1, 0xFFFFFFFF'FFFFFFF2ull, true},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.what);
    LarchWorld world;
    world.hudFlags.Answer(row.flags);
    Poke<uint32_t>(kHudObject + 0x2A4, row.objectField);
    hostsim::Registers after = world.PassHudFlags();

    EXPECT_EQ(after.eax, static_cast<uint32_t>(row.received));
    EXPECT_EQ(after.edx, static_cast<uint32_t>(row.received >> 32));
    ExpectHostKept(HostRegisters(kHudObject), after);
    EXPECT_EQ(world.hudFlags.SeenEcx(), kHudObject);
    EXPECT_EQ(world.hudFlags.SeenArgument(1), kHudArgument);
    EXPECT_EQ(world.adapter->IsCarReady(), row.ready);
  }
}

}  // namespace
