// The Birch adapter against the simulated Birch executable: its HUD-flags
// call site, the member functions of the player car and the car's data.
#include "game/birch_x86.h"

#include <gtest/gtest.h>

#include "alder_birch_rows_x86.h"
#include "support/host_sim/birch_host_x86.h"

namespace {

using hostsim::BirchHost;
using hostsim::Poke;
using World = EditionWorld<BirchHost, Game::Birch>;

TEST(Birch, EverySlotReadsItsHostSource) {
  auto gear = [](int32_t value) { return [=](World& w) { Poke<int32_t>(w.host.gear, value); }; };
  CheckSlots(AlderBirchSlotRows<World>({
      {"nos is the host's value halved", [](World& w) { w.host.nos.Answer(1.5f); }, "GetNos",
       0.75f},
      {"nos: broken chain", BreakCar<World>, "GetNos", 0.0f},
      {"has nos from bit 50", [](World&) {}, "HasNos", true},
      {"no nos without bit 50", [](World& w) { w.host.hudFlags.Answer(BirchHost::kReadyBit); },
       "HasNos", false},
      {"rpm", [](World& w) { Poke<float>(w.host.rpm, 4100.0f); }, "GetRpm", 4100.0f},
      {"rpm: broken chain", [](World& w) { w.sim.BreakChain(BirchHost::kRpm, 2); }, "GetRpm", 0.0f},
      {"gear 0", gear(0), "GetGear", 0},
      {"reverse gear", gear(1), "GetGear", 1},
  }));
}

// The turbo function is a member of the car and writes the plug-in's byte,
// cleared before every call, through its one stack argument; the nitrous
// function is a member of the car's nitrous part. Each slot makes its own
// call, and what the host leaves on the x87 stack is taken off every time.
TEST(Birch, CarMemberCallsGetTheirObjects) {
  World world;
  world.host.turbo.Answer(-0.25f);
  world.host.turbo.AnswerFlag(1);
  world.host.nos.Answer(0.5f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(world.adapter->GetBoost(), -5.0f);
    EXPECT_EQ(world.host.turbo.SeenInitial(), 0u);
    EXPECT_TRUE(world.adapter->HasBoost());
    EXPECT_EQ(world.host.turbo.SeenInitial(), 0u);
    EXPECT_EQ(world.adapter->GetNos(), 0.25f);
  }
  EXPECT_EQ(world.host.turbo.Calls(), 20u);
  EXPECT_EQ(world.host.turbo.SeenEcx(), world.host.car);
  EXPECT_NE(world.host.turbo.SeenArgument(1), 0u);
  EXPECT_EQ(world.host.nos.Calls(), 10u);
  EXPECT_EQ(world.host.nos.SeenEcx(), world.host.car + 0x40);

  world.host.BreakCar();
  world.adapter->GetBoost();
  world.adapter->HasBoost();
  world.adapter->GetNos();
  EXPECT_EQ(world.host.turbo.Calls(), 20u);
  EXPECT_EQ(world.host.nos.Calls(), 10u);
}

// The host's function is a member of the host's object, and the filter
// records the nitrous bit as well.
TEST(Birch, HudFlagsFilterAtTheHostCallSite) {
  CheckAlderBirchFilter<World>((1ull << 62) | (1ull << 33) | (1ull << 5) | 2, true, [](World& w) {
    EXPECT_EQ(w.host.hudFlags.SeenEcx(), w.host.hostRegisters.ecx);
  });
}

}  // namespace
