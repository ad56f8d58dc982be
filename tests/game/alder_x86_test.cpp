// The Alder adapter against a simulated Alder host: its HUD-flags call site,
// the register-only turbo function and the player car's data.
#include "game/alder_x86.h"

#include <gtest/gtest.h>

#include <memory>

#include "edition_rows_x86.h"
#include "support/host_memory_x86.h"
#include "support/host_sim_calls_x86.h"

namespace {

using hostsim::Convention;
using hostsim::HostFunction;
using hostsim::Poke;

constexpr uint32_t kHudArgument = 0x00000055;
// The host's function takes no object; ECX holds whatever the host had.
constexpr uint32_t kHudObject = 0x00C0FFEE;
constexpr uint32_t kCarHolder = 0x7361BC;
constexpr uint32_t kSuppressingBytes[] = {0x78A344, 0x7361A8};
constexpr uint32_t kMetricByte = 0x78A3F5;
constexpr uint32_t kNosClock = 0x73AD34;
constexpr uint64_t kCleared = (1ull << 6) | (1ull << 31) | (1ull << 50);
constexpr uint64_t kOther = (1ull << 63) | (1ull << 32) | (1ull << 7) | 1;

struct AlderWorld {
  hostsim::HostSim sim;
  HostFunction hudFlags = sim.Function(0x42E620, Convention::PlainEdxEax, 4);
  HostFunction turbo = sim.Function(0x42A6B0, Convention::RegisterTurbo);
  uint32_t path = hostsim::CallSitePath(sim, 0x430DBD, 0x42E620, {kHudArgument});
  uint32_t car = sim.Chain({kCarHolder, 0x4, 0x0});
  uint32_t nosRecord = sim.Chain({kCarHolder, 0x4, 0x3F0});
  uint32_t name = sim.Chain({kCarHolder, 0x4, 0xC, 0x0});
  std::unique_ptr<Game::Alder> adapter;

  AlderWorld() {
    hudFlags.Answer(kCleared | kOther);
    hostsim::WriteText(name, "AL-CAR");
    adapter.reset(new Game::Alder);
    CurrentGame = adapter.get();
  }

  void SetNosRecord(int32_t capacity, int32_t remaining, int32_t start, int32_t now) {
    Poke<int32_t>(nosRecord, capacity);
    Poke<int32_t>(nosRecord + 0x8, remaining);
    Poke<int32_t>(nosRecord + 0xC, start);
    Poke<int32_t>(kNosClock, now);
  }

  hostsim::Registers PassHudFlags() { return sim.RunHostCode(path, HostRegisters(kHudObject)); }
};

void BreakCarChain(AlderWorld& w) { w.sim.BreakChain({kCarHolder, 0x4, 0x0}, 1); }

TEST(Alder, EverySlotReadsItsHostSource) {
  auto none = [](AlderWorld&) {};
  CheckSlots<AlderWorld>({
      {"device pointer address", none,
       [](Game::Api& g) -> Reading { return Address(g.GetDevicePointerAddress()); }, 0x73636Cu},
      {"shake", none, [](Game::Api& g) -> Reading { return g.GetShakeFactor(); }, 0.0f},
      {"boost is the turbo value times 20", [](AlderWorld& w) { w.turbo.Answer(0.5f); },
       [](Game::Api& g) -> Reading { return g.GetBoost(); }, 10.0f},
      {"boost: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetBoost(); },
       0.0f},
      {"has boost from the turbo byte", [](AlderWorld& w) { w.turbo.AnswerFlag(1); },
       [](Game::Api& g) -> Reading { return g.HasBoost(); }, true},
      {"no turbo", none, [](Game::Api& g) -> Reading { return g.HasBoost(); }, false},
      {"has boost: broken chain", BreakCarChain,
       [](Game::Api& g) -> Reading { return g.HasBoost(); }, false},
      {"nos while in use runs down with the clock",
       [](AlderWorld& w) { w.SetNosRecord(100, 80, 1000, 1030); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.5f},
      {"nos at rest", [](AlderWorld& w) { w.SetNosRecord(100, 80, 0, 1030); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.8f},
      {"nos with no capacity", [](AlderWorld& w) { w.SetNosRecord(0, 80, 1000, 1030); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.0f},
      {"nos: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetNos(); },
       0.0f},
      {"has nos with a capacity", [](AlderWorld& w) { w.SetNosRecord(100, 0, 0, 0); },
       [](Game::Api& g) -> Reading { return g.HasNos(); }, true},
      {"no nos without a capacity", none, [](Game::Api& g) -> Reading { return g.HasNos(); },
       false},
      {"has nos: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.HasNos(); },
       false},
      {"no nos count", none, [](Game::Api& g) -> Reading { return g.HasNosCount(); }, false},
      {"nos count", none, [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 0},
      {"no speedbreaker", none, [](Game::Api& g) -> Reading { return g.HasSpeedbreaker(); }, false},
      {"speedbreaker", none, [](Game::Api& g) -> Reading { return g.GetSpeedbreaker(); }, 0.0f},
      {"speed in km/h",
       [](AlderWorld& w) {
         Poke<float>(w.car + 0x3D4, 10.0f);
         Poke<uint8_t>(kMetricByte, 1);
       },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 36.0f},
      {"speed: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetSpeed(); },
       0.0f},
      {"ready", none, [](Game::Api& g) -> Reading { return g.IsCarReady(); }, true},
      {"rpm", [](AlderWorld& w) { Poke<float>(w.car + 0x3E0, 3300.0f); },
       [](Game::Api& g) -> Reading { return g.GetRpm(); }, 3300.0f},
      {"rpm: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetRpm(); },
       0.0f},
      {"redline", [](AlderWorld&) { Poke<float>(0x77C9F4, 7500.0f); },
       [](Game::Api& g) -> Reading { return g.GetRedline(); }, 7500.0f},
      {"gear", [](AlderWorld& w) { Poke<int32_t>(w.car + 0x3D8, 5); },
       [](Game::Api& g) -> Reading { return g.GetGear(); }, 5},
      {"metric", [](AlderWorld&) { Poke<uint8_t>(kMetricByte, 3); },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, true},
      {"imperial", none, [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"never in a perfect zone", none, [](Game::Api& g) -> Reading { return g.IsInPerfectZone(); },
       false},
      {"car name", none, [](Game::Api& g) -> Reading { return g.GetCarName(); },
       std::string("AL-CAR")},
      {"car name while not ready", [](AlderWorld& w) { w.hudFlags.Answer(kOther); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string("AL-CAR")},
      {"car name: broken chain", [](AlderWorld& w) { Poke<uint32_t>(w.car + 0xC, 0); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
  });
}

// The turbo function takes the car in EAX and the address of the plug-in's
// byte in ECX; each of the two slots makes its own call, and the value it
// leaves on the x87 stack is taken off every time.
TEST(Alder, TurboCallPassesItsRegisterArguments) {
  AlderWorld world;
  world.turbo.Answer(0.25f);
  world.turbo.AnswerFlag(1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(world.adapter->GetBoost(), 5.0f);
    EXPECT_TRUE(world.adapter->HasBoost());
  }
  EXPECT_EQ(world.turbo.Calls(), 20u);
  EXPECT_EQ(world.turbo.SeenEax(), world.car);
  EXPECT_NE(world.turbo.SeenEcx(), 0u);

  BreakCarChain(world);
  world.adapter->GetBoost();
  world.adapter->HasBoost();
  EXPECT_EQ(world.turbo.Calls(), 20u);
}

struct FilterRow {
  const char* what;
  uint64_t flags;
  uint32_t suppressingByte;  // 0: none set
  uint64_t received;
  bool ready;
};

TEST(Alder, HudFlagsFilterAtTheHostCallSite) {
  const FilterRow rows[] = {
      {"the three bits", kCleared | kOther, 0, kOther, true},
      {"ready bit alone", 1ull << 6, 0, 0, true},
      {"without the ready bit", (1ull << 31) | (1ull << 50) | kOther, 0, kOther, false},
      {"first suppressing byte", kCleared | kOther, kSuppressingBytes[0], kCleared | kOther, false},
      {"second suppressing byte", kCleared | kOther, kSuppressingBytes[1], kCleared | kOther,
       false},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.what);
    AlderWorld world;
    world.PassHudFlags();
    if (row.suppressingByte) Poke<uint8_t>(row.suppressingByte, 1);
    world.hudFlags.Answer(row.flags);
    hostsim::Registers after = world.PassHudFlags();

    EXPECT_EQ(after.eax, static_cast<uint32_t>(row.received));
    EXPECT_EQ(after.edx, static_cast<uint32_t>(row.received >> 32));
    ExpectHostKept(HostRegisters(kHudObject), after);
    EXPECT_EQ(world.hudFlags.SeenArgument(1), kHudArgument);
    EXPECT_EQ(world.adapter->IsCarReady(), row.ready);
  }
}

}  // namespace
