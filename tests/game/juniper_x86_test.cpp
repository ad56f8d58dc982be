// The Juniper adapter against a simulated Juniper host: its HUD-flags call
// site, its out-call functions and its data.
#include "game/juniper_x86.h"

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
constexpr uint32_t kHudArgument = 0x00001234;
constexpr uint32_t kSuppressionHolder = 0xAB9D7C;
constexpr uint32_t kSuppressionObject = 0x00E10000;
constexpr uint32_t kDevicePointer = 0x00E20000;
constexpr std::initializer_list<uint32_t> kNameChain = {0xACE110, 0x54, 0x20,  0x14,
                                                        0x28,     0x40, 0x3F4, 0x40};
constexpr uint32_t kReadyBits = (1u << 0) | (1u << 9) | (1u << 10) | (1u << 4);

struct JuniperWorld {
  hostsim::HostSim sim;
  HostFunction hudFlags = sim.Function(0x61C0B0, Convention::MemberEax, 4);
  HostFunction suppressionState = sim.Function(0x404CE0, Convention::MemberEax);
  HostFunction boost = sim.Function(0x55B2A0, Convention::OutCall);
  HostFunction speed = sim.Function(0x55AED0, Convention::OutCall);
  HostFunction firstCheck = sim.Function(0x55B7F0, Convention::OutCall);
  HostFunction secondCheck = sim.Function(0x5514F0, Convention::OutCall);
  HostFunction rpm = sim.Function(0x55AFD0, Convention::OutCall);
  HostFunction redline = sim.Function(0x55B080, Convention::OutCall);
  HostFunction gear = sim.Function(0x55B380, Convention::OutCall);
  HostFunction perfect = sim.Function(0x55B670, Convention::OutCall);
  uint32_t path = hostsim::CallSitePath(sim, 0x61DDC3, 0x61C0B0, {kHudArgument});
  uint32_t nosRecord = sim.Chain({0xACE110, 0x40, 0xB4});
  uint32_t metric = sim.Chain({0xAB0EAC, 0x90924});
  uint32_t name = sim.Chain(kNameChain);
  std::unique_ptr<Game::Juniper> adapter;

  JuniperWorld() {
    Poke<uint32_t>(0xAC6ED4, kDevicePointer);
    hudFlags.Answer(kReadyBits);
    firstCheck.Answer(1);
    secondCheck.Answer(1);
    hostsim::WriteText(name, "JN-CAR");
    adapter.reset(new Game::Juniper);
    CurrentGame = adapter.get();
  }

  void SetNosRecord(float level, float other, int count) {
    Poke<float>(nosRecord, level);
    Poke<float>(nosRecord + 0x8, other);
    Poke<int32_t>(nosRecord + 0xC, count);
  }

  hostsim::Registers PassHudFlags() { return sim.RunHostCode(path, HostRegisters(kHudObject)); }
};

using Row = SlotRow<JuniperWorld>;

TEST(Juniper, EverySlotReadsItsHostSource) {
  auto none = [](JuniperWorld&) {};
  CheckSlots<JuniperWorld>({
      {"device pointer address is the value at the holder", none,
       [](Game::Api& g) -> Reading { return Address(g.GetDevicePointerAddress()); },
       kDevicePointer},
      {"no device before the holder is set", [](JuniperWorld&) { Poke<uint32_t>(0xAC6ED4, 0); },
       [](Game::Api& g) -> Reading { return *g.GetDevicePointerAddress() == nullptr; }, true},
      {"shake", none, [](Game::Api& g) -> Reading { return g.GetShakeFactor(); }, 0.0f},
      {"boost from the out-call", [](JuniperWorld& w) { w.boost.Answer(1.25f); },
       [](Game::Api& g) -> Reading { return g.GetBoost(); }, 1.25f},
      {"nos: no spare charge gives the level",
       [](JuniperWorld& w) { w.SetNosRecord(0.3f, 0.5f, 0); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.3f},
      {"nos: spare charges, level spent, gives the rest of the other",
       [](JuniperWorld& w) { w.SetNosRecord(0.0f, 0.25f, 2); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.75f},
      {"nos: spare charges, other full, gives the level",
       [](JuniperWorld& w) { w.SetNosRecord(0.3f, 1.0f, 2); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.3f},
      {"nos: spare charges otherwise is full",
       [](JuniperWorld& w) { w.SetNosRecord(0.3f, 0.5f, 2); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 1.0f},
      {"nos: broken chain", [](JuniperWorld&) { Poke<uint32_t>(0xACE110, 0); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.0f},
      {"nos count is the spare charges plus one",
       [](JuniperWorld& w) { w.SetNosRecord(0.0f, 0.4f, 2); },
       [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 3},
      {"nos count without spare charges", [](JuniperWorld& w) { w.SetNosRecord(0.3f, 0.0f, 0); },
       [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 1},
      {"nos count: broken chain",
       [](JuniperWorld& w) {
         w.sim.BreakChain({0xACE110, 0x40, 0xB4}, 1);
       },
       [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 0},
      {"has a nos count", none, [](Game::Api& g) -> Reading { return g.HasNosCount(); }, true},
      {"no speedbreaker", none, [](Game::Api& g) -> Reading { return g.HasSpeedbreaker(); }, false},
      {"speedbreaker level", none, [](Game::Api& g) -> Reading { return g.GetSpeedbreaker(); },
       0.0f},
      {"speed from the out-call, unconverted",
       [](JuniperWorld& w) {
         w.speed.Answer(27.5f);
         Poke<uint8_t>(w.metric, 1);
       },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 27.5f},
      {"ready: flag and both checks", none, [](Game::Api& g) -> Reading { return g.IsCarReady(); },
       true},
      {"not ready: first check 0", [](JuniperWorld& w) { w.firstCheck.Answer(0); },
       [](Game::Api& g) -> Reading { return g.IsCarReady(); }, false},
      {"not ready: second check 0", [](JuniperWorld& w) { w.secondCheck.Answer(0); },
       [](Game::Api& g) -> Reading { return g.IsCarReady(); }, false},
      {"not ready: ready bit clear", [](JuniperWorld& w) { w.hudFlags.Answer(kReadyBits & ~1u); },
       [](Game::Api& g) -> Reading { return g.IsCarReady(); }, false},
      {"rpm", [](JuniperWorld& w) { w.rpm.Answer(6150.0f); },
       [](Game::Api& g) -> Reading { return g.GetRpm(); }, 6150.0f},
      {"redline", [](JuniperWorld& w) { w.redline.Answer(7200.0f); },
       [](Game::Api& g) -> Reading { return g.GetRedline(); }, 7200.0f},
      {"gear", [](JuniperWorld& w) { w.gear.Answer(-1); },
       [](Game::Api& g) -> Reading { return g.GetGear(); }, -1},
      {"metric byte", [](JuniperWorld& w) { Poke<uint8_t>(w.metric, 2); },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, true},
      {"imperial byte", none, [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"metric: broken chain", [](JuniperWorld&) { Poke<uint32_t>(0xAB0EAC, 0); },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"perfect zone", [](JuniperWorld& w) { w.perfect.Answer(2); },
       [](Game::Api& g) -> Reading { return g.IsInPerfectZone(); }, true},
      {"out of the perfect zone", none, [](Game::Api& g) -> Reading { return g.IsInPerfectZone(); },
       false},
      {"car name while ready", none, [](Game::Api& g) -> Reading { return g.GetCarName(); },
       std::string("JN-CAR")},
      {"no car name while not ready", [](JuniperWorld& w) { w.secondCheck.Answer(0); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
      {"car name: broken chain", [](JuniperWorld& w) { w.sim.BreakChain(kNameChain, 6); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
  });
}

// Both host checks are made every time, the first before the second, even
// when the first already says no.
TEST(Juniper, ReadinessAlwaysAsksBothHostChecksInOrder) {
  JuniperWorld world;
  hostsim::CallOrder order(world.sim, {world.firstCheck, world.secondCheck});
  world.PassHudFlags();
  for (int first : {1, 0}) {
    world.firstCheck.Answer(first);
    uint32_t callsBefore = world.secondCheck.Calls();
    EXPECT_EQ(world.adapter->IsCarReady(), first != 0);
    EXPECT_EQ(world.secondCheck.Calls(), callsBefore + 1);
    std::vector<uint32_t> latest = order.Latest();
    EXPECT_EQ(latest[1], latest[0] + 1);
  }
}

struct FilterRow {
  const char* what;
  uint32_t previousFlags;  // an earlier pass, unsuppressed
  uint32_t flags;          // what the host function answers
  uint32_t suppressionHolder;
  uint32_t suppressionState;
  uint32_t received;  // what the host gets back
  bool ready, nos, boost;
  uint32_t stateCalls;
};

TEST(Juniper, HudFlagsFilterAtTheHostCallSite) {
  constexpr uint32_t kNos = 1u << 9, kBoost = 1u << 10, kReady = 1u << 0, kOther = 0x80000012;
  const uint32_t all = kReady | kNos | kBoost | kOther;
  const FilterRow rows[] = {
      {"all three bits", 0, all, 0, 0, kOther, true, true, true, 0},
      {"none of them", all, kOther, 0, 0, kOther, false, false, false, 0},
      {"ready alone", 0, kReady, 0, 0, 0, true, false, false, 0},
      {"suppressing state keeps the set and the earlier flags", all, kOther, kSuppressionObject, 3,
       kOther, false, true, true, 1},
      {"suppressing state with the bits", 0, all, kSuppressionObject, 3, all, false, false, false,
       1},
      {"another state filters", 0, all, kSuppressionObject, 2, kOther, true, true, true, 1},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.what);
    JuniperWorld world;
    world.hudFlags.Answer(row.previousFlags);
    world.PassHudFlags();
    Poke<uint32_t>(kSuppressionHolder, row.suppressionHolder);
    world.suppressionState.Answer(row.suppressionState);
    world.hudFlags.Answer(row.flags);
    hostsim::Registers after = world.PassHudFlags();

    EXPECT_EQ(after.eax, row.received);
    ExpectHostKept(HostRegisters(kHudObject), after);
    EXPECT_EQ(world.hudFlags.SeenEcx(), kHudObject);
    EXPECT_EQ(world.hudFlags.SeenArgument(1), kHudArgument);
    EXPECT_EQ(world.suppressionState.Calls(), row.stateCalls);
    if (row.stateCalls) EXPECT_EQ(world.suppressionState.SeenEcx(), kSuppressionObject);
    EXPECT_EQ(world.adapter->IsCarReady(), row.ready);
    EXPECT_EQ(world.adapter->HasNos(), row.nos);
    EXPECT_EQ(world.adapter->HasBoost(), row.boost);
  }
}

}  // namespace
