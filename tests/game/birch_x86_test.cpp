// The Birch adapter against a simulated Birch host: its HUD-flags call site,
// the member functions of the player car and the car's data.
#include "game/birch_x86.h"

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
constexpr uint32_t kCarHolder = 0x8900AC;
constexpr uint32_t kSuppressingBytes[] = {0x89E7D8, 0x890108};
constexpr uint32_t kMetricByte = 0x83AA1A;
constexpr uint64_t kCleared = (1ull << 6) | (1ull << 31) | (1ull << 50);
constexpr uint64_t kOther = (1ull << 62) | (1ull << 33) | (1ull << 5) | 2;

struct BirchWorld {
  hostsim::HostSim sim;
  HostFunction hudFlags = sim.Function(0x600090, Convention::MemberEdxEax);
  HostFunction turbo = hostsim::MemberX87WithByteArgument(sim, 0x5ECEC0);
  HostFunction nos = sim.Function(0x5925B0, Convention::MemberX87);
  uint32_t path = hostsim::CallSitePath(sim, 0x600595, 0x600090, {});
  uint32_t car = sim.Chain({kCarHolder, 0x4, 0x0});
  uint32_t rpm = sim.Chain({kCarHolder, 0x4, 0x968, 0x58});
  uint32_t name = sim.Chain({kCarHolder, 0x4, 0xC, 0x0});
  std::unique_ptr<Game::Birch> adapter;

  BirchWorld() {
    hudFlags.Answer(kCleared | kOther);
    hostsim::WriteText(name, "BR-CAR");
    adapter.reset(new Game::Birch);
    CurrentGame = adapter.get();
  }

  hostsim::Registers PassHudFlags() { return sim.RunHostCode(path, HostRegisters(kHudObject)); }
};

void BreakCarChain(BirchWorld& w) { w.sim.BreakChain({kCarHolder, 0x4, 0x0}, 1); }

TEST(Birch, EverySlotReadsItsHostSource) {
  auto none = [](BirchWorld&) {};
  CheckSlots<BirchWorld>({
      {"device pointer address", none,
       [](Game::Api& g) -> Reading { return Address(g.GetDevicePointerAddress()); }, 0x870974u},
      {"shake", none, [](Game::Api& g) -> Reading { return g.GetShakeFactor(); }, 0.0f},
      {"boost is the turbo value times 20", [](BirchWorld& w) { w.turbo.Answer(0.5f); },
       [](Game::Api& g) -> Reading { return g.GetBoost(); }, 10.0f},
      {"boost: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetBoost(); },
       0.0f},
      {"has boost from the turbo byte", [](BirchWorld& w) { w.turbo.AnswerFlag(1); },
       [](Game::Api& g) -> Reading { return g.HasBoost(); }, true},
      {"no turbo", none, [](Game::Api& g) -> Reading { return g.HasBoost(); }, false},
      {"has boost: broken chain", BreakCarChain,
       [](Game::Api& g) -> Reading { return g.HasBoost(); }, false},
      {"nos is the host's value halved", [](BirchWorld& w) { w.nos.Answer(1.5f); },
       [](Game::Api& g) -> Reading { return g.GetNos(); }, 0.75f},
      {"nos: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetNos(); },
       0.0f},
      {"has nos from bit 50", none, [](Game::Api& g) -> Reading { return g.HasNos(); }, true},
      {"no nos without bit 50", [](BirchWorld& w) { w.hudFlags.Answer(1ull << 6); },
       [](Game::Api& g) -> Reading { return g.HasNos(); }, false},
      {"no nos count", none, [](Game::Api& g) -> Reading { return g.HasNosCount(); }, false},
      {"nos count", none, [](Game::Api& g) -> Reading { return g.GetNosCount(); }, 0},
      {"no speedbreaker", none, [](Game::Api& g) -> Reading { return g.HasSpeedbreaker(); }, false},
      {"speedbreaker", none, [](Game::Api& g) -> Reading { return g.GetSpeedbreaker(); }, 0.0f},
      {"speed in km/h",
       [](BirchWorld& w) {
         Poke<float>(w.car + 0x430, 10.0f);
         Poke<uint8_t>(kMetricByte, 1);
       },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 36.0f},
      {"speed in mph", [](BirchWorld& w) { Poke<float>(w.car + 0x430, 10.0f); },
       [](Game::Api& g) -> Reading { return g.GetSpeed(); }, 10.0f * 2.23699f},
      {"speed: broken chain", BreakCarChain, [](Game::Api& g) -> Reading { return g.GetSpeed(); },
       0.0f},
      {"ready", none, [](Game::Api& g) -> Reading { return g.IsCarReady(); }, true},
      {"rpm", [](BirchWorld& w) { Poke<float>(w.rpm, 4100.0f); },
       [](Game::Api& g) -> Reading { return g.GetRpm(); }, 4100.0f},
      {"rpm: broken chain", [](BirchWorld& w) { Poke<uint32_t>(w.car + 0x968, 0); },
       [](Game::Api& g) -> Reading { return g.GetRpm(); }, 0.0f},
      {"redline", [](BirchWorld&) { Poke<float>(0x8373E4, 6800.0f); },
       [](Game::Api& g) -> Reading { return g.GetRedline(); }, 6800.0f},
      {"gear", [](BirchWorld& w) { Poke<int32_t>(w.car + 0x434, 0); },
       [](Game::Api& g) -> Reading { return g.GetGear(); }, 0},
      {"reverse gear", [](BirchWorld& w) { Poke<int32_t>(w.car + 0x434, 1); },
       [](Game::Api& g) -> Reading { return g.GetGear(); }, 1},
      {"metric", [](BirchWorld&) { Poke<uint8_t>(kMetricByte, 1); },
       [](Game::Api& g) -> Reading { return g.IsMetric(); }, true},
      {"imperial", none, [](Game::Api& g) -> Reading { return g.IsMetric(); }, false},
      {"never in a perfect zone", none, [](Game::Api& g) -> Reading { return g.IsInPerfectZone(); },
       false},
      {"car name", none, [](Game::Api& g) -> Reading { return g.GetCarName(); },
       std::string("BR-CAR")},
      {"car name while not ready", [](BirchWorld& w) { w.hudFlags.Answer(kOther); },
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string("BR-CAR")},
      {"car name: broken chain", BreakCarChain,
       [](Game::Api& g) -> Reading { return g.GetCarName(); }, std::string()},
  });
}

// The turbo function is a member of the car and writes the plug-in's byte
// through its one stack argument; the nitrous function is a member of the
// car's nitrous part. Each slot makes its own call, and what the host leaves
// on the x87 stack is taken off every time.
TEST(Birch, CarMemberCallsGetTheirObjects) {
  BirchWorld world;
  world.turbo.Answer(-0.25f);
  world.turbo.AnswerFlag(1);
  world.nos.Answer(0.5f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(world.adapter->GetBoost(), -5.0f);
    EXPECT_TRUE(world.adapter->HasBoost());
    EXPECT_EQ(world.adapter->GetNos(), 0.25f);
  }
  EXPECT_EQ(world.turbo.Calls(), 20u);
  EXPECT_EQ(world.turbo.SeenEcx(), world.car);
  EXPECT_NE(world.turbo.SeenArgument(1), 0u);
  EXPECT_EQ(world.nos.Calls(), 10u);
  EXPECT_EQ(world.nos.SeenEcx(), world.car + 0x40);

  BreakCarChain(world);
  world.adapter->GetBoost();
  world.adapter->HasBoost();
  world.adapter->GetNos();
  EXPECT_EQ(world.turbo.Calls(), 20u);
  EXPECT_EQ(world.nos.Calls(), 10u);
}

struct FilterRow {
  const char* what;
  uint64_t previousFlags;  // an earlier pass, unsuppressed
  uint64_t flags;
  uint32_t suppressingByte;  // 0: none set
  uint64_t received;
  bool ready, nos;
};

TEST(Birch, HudFlagsFilterAtTheHostCallSite) {
  const uint64_t all = kCleared | kOther;
  const FilterRow rows[] = {
      {"the three bits", 0, all, 0, kOther, true, true},
      {"ready without nos", all, (1ull << 6) | kOther, 0, kOther, true, false},
      {"nos without ready", 0, (1ull << 50), 0, 0, false, true},
      {"first suppressing byte keeps the set and the nos flag", all, kOther, kSuppressingBytes[0],
       kOther, false, true},
      {"second suppressing byte", 0, all, kSuppressingBytes[1], all, false, false},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.what);
    BirchWorld world;
    world.hudFlags.Answer(row.previousFlags);
    world.PassHudFlags();
    if (row.suppressingByte) Poke<uint8_t>(row.suppressingByte, 1);
    world.hudFlags.Answer(row.flags);
    hostsim::Registers after = world.PassHudFlags();

    EXPECT_EQ(after.eax, static_cast<uint32_t>(row.received));
    EXPECT_EQ(after.edx, static_cast<uint32_t>(row.received >> 32));
    ExpectHostKept(HostRegisters(kHudObject), after);
    EXPECT_EQ(world.hudFlags.SeenEcx(), kHudObject);
    EXPECT_EQ(world.adapter->IsCarReady(), row.ready);
    EXPECT_EQ(world.adapter->HasNos(), row.nos);
  }
}

}  // namespace
