// The Alder adapter against the simulated Alder executable: its HUD-flags
// call site, the register-only turbo function and the player car's data.
#include "game/alder_x86.h"

#include <gtest/gtest.h>

#include "alder_birch_rows_x86.h"
#include "support/host_sim/alder_host_x86.h"

namespace {

using hostsim::AlderHost;
using hostsim::Poke;
using World = EditionWorld<AlderHost, Game::Alder>;

TEST(Alder, EverySlotReadsItsHostSource) {
  auto nosRecord = [](int32_t capacity, int32_t remaining, int32_t start, int32_t now) {
    return [=](World& w) { w.host.SetNosRecord(capacity, remaining, start, now); };
  };
  CheckSlots(AlderBirchSlotRows<World>({
      {"nos while in use runs down with the clock", nosRecord(100, 80, 1000, 1030), "GetNos", 0.5f},
      {"nos at rest", nosRecord(100, 80, 0, 1030), "GetNos", 0.8f},
      {"nos with no capacity", nosRecord(0, 80, 1000, 1030), "GetNos", 0.0f},
      {"nos: broken chain", BreakCar<World>, "GetNos", 0.0f},
      {"has nos with a capacity", nosRecord(100, 0, 0, 0), "HasNos", true},
      {"no nos without a capacity", [](World&) {}, "HasNos", false},
      {"has nos: broken chain", BreakCar<World>, "HasNos", false},
      {"rpm", [](World& w) { Poke<float>(w.host.rpm, 3300.0f); }, "GetRpm", 3300.0f},
      {"rpm: broken chain", BreakCar<World>, "GetRpm", 0.0f},
  }));
}

// The turbo function takes the car in EAX and the address of the plug-in's
// byte in ECX, cleared before every call: the host writes the byte only when
// the car has a turbo. Each of the two slots makes its own call, and the
// value it leaves on the x87 stack is taken off every time.
TEST(Alder, TurboCallPassesItsRegisterArguments) {
  World world;
  world.host.turbo.Answer(0.25f);
  world.host.turbo.AnswerFlag(1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(world.adapter->GetBoost(), 5.0f);
    EXPECT_EQ(world.host.turbo.SeenInitial(), 0u);
    EXPECT_TRUE(world.adapter->HasBoost());
    EXPECT_EQ(world.host.turbo.SeenInitial(), 0u);
  }
  EXPECT_EQ(world.host.turbo.Calls(), 20u);
  EXPECT_EQ(world.host.turbo.SeenEax(), world.host.car);
  EXPECT_NE(world.host.turbo.SeenEcx(), 0u);

  world.host.BreakCar();
  world.adapter->GetBoost();
  world.adapter->HasBoost();
  EXPECT_EQ(world.host.turbo.Calls(), 20u);
}

// The frame driver asks for the name every frame: a name far longer than a
// string's own buffer is written over the caller's string in its storage,
// and a broken chain empties it.
TEST(Alder, CarNameIsCopiedIntoTheCallersString) {
  World world;
  const std::string longName(63, 'N');
  world.host.SetCarName(longName);
  std::string name;
  world.adapter->CopyCarName(name);
  EXPECT_EQ(name, longName);
  const char* storage = name.data();
  world.host.SetCarName("AB_EVORA");
  world.adapter->CopyCarName(name);
  EXPECT_EQ(name, "AB_EVORA");
  world.host.SetCarName(longName);
  world.adapter->CopyCarName(name);
  EXPECT_EQ(name, longName);
  EXPECT_EQ(name.data(), storage);
  world.sim.BreakChain(AlderHost::kCarName, 2);
  world.adapter->CopyCarName(name);
  EXPECT_EQ(name, "");
}

// The host's function is a plain call: it gets the host's argument, and
// the filter records no nitrous flag.
TEST(Alder, HudFlagsFilterAtTheHostCallSite) {
  CheckAlderBirchFilter<World>((1ull << 63) | (1ull << 32) | (1ull << 7) | 1, false, [](World& w) {
    EXPECT_EQ(w.host.hudFlags.SeenArgument(1), w.host.hudFlagsArgument);
  });
}

}  // namespace
