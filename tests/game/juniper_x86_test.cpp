// The Juniper adapter against the simulated Juniper executable: its
// HUD-flags call site, its out-call functions and its data.
#include "game/juniper_x86.h"

#include <gtest/gtest.h>

#include "edition_rows_x86.h"
#include "support/host_sim/host_sim_calls_x86.h"
#include "support/host_sim/juniper_host_x86.h"

namespace {

using hostsim::JuniperHost;
using hostsim::Poke;
using World = EditionWorld<JuniperHost, Game::Juniper>;

TEST(Juniper, EverySlotReadsItsHostSource) {
  auto none = [](World&) {};
  auto named = [](World& w) { w.host.SetCarName("JN_SUPRA"); };
  CheckSlots<World>({
      {"device pointer address is the value at the holder",
       [](World& w) { Poke<uint32_t>(JuniperHost::kDevicePointerHolder, 0x00E20000); },
       "GetDevicePointerAddress", 0x00E20000u},
      {"shake", none, "GetShakeFactor", 0.0f},
      {"boost from the out-call", [](World& w) { w.host.boost.Answer(1.25f); }, "GetBoost", 1.25f},
      {"nos: no spare charge gives the level", [](World& w) { w.host.SetNosRecord(0.3f, 0.5f, 0); },
       "GetNos", 0.3f},
      {"nos: spare charges, level spent, gives the rest of the other",
       [](World& w) { w.host.SetNosRecord(0.0f, 0.25f, 2); }, "GetNos", 0.75f},
      {"nos: spare charges, other full, gives the level",
       [](World& w) { w.host.SetNosRecord(0.3f, 1.0f, 2); }, "GetNos", 0.3f},
      {"nos: spare charges otherwise is full", [](World& w) { w.host.SetNosRecord(0.3f, 0.5f, 2); },
       "GetNos", 1.0f},
      {"nos: broken chain", [](World& w) { w.sim.BreakChain(JuniperHost::kNosRecord, 0); },
       "GetNos", 0.0f},
      {"nos count is the spare charges plus one",
       [](World& w) { w.host.SetNosRecord(0.0f, 0.4f, 2); }, "GetNosCount", 3},
      {"nos count without spare charges", [](World& w) { w.host.SetNosRecord(0.3f, 0.0f, 0); },
       "GetNosCount", 1},
      {"nos count: broken chain", [](World& w) { w.sim.BreakChain(JuniperHost::kNosRecord, 1); },
       "GetNosCount", 0},
      {"has a nos count", none, "HasNosCount", true},
      {"no speedbreaker", none, "HasSpeedbreaker", false},
      {"speedbreaker level", none, "GetSpeedbreaker", 0.0f},
      {"speed from the out-call, unconverted",
       [](World& w) {
         w.host.speed.Answer(27.5f);
         Poke<uint8_t>(w.sim.Chain(JuniperHost::kMetric), 1);
       },
       "GetSpeed", 27.5f},
      {"ready: flag and both checks", none, "IsCarReady", true},
      {"not ready: first check 0", [](World& w) { w.host.firstReadyCheck.Answer(0); }, "IsCarReady",
       false},
      {"not ready: second check 0", [](World& w) { w.host.secondReadyCheck.Answer(0); },
       "IsCarReady", false},
      {"not ready: ready bit clear",
       [](World& w) { w.host.hudFlags.Answer(JuniperHost::kNosBit | JuniperHost::kBoostBit); },
       "IsCarReady", false},
      {"rpm", [](World& w) { w.host.rpm.Answer(6150.0f); }, "GetRpm", 6150.0f},
      {"redline", [](World& w) { w.host.redline.Answer(7200.0f); }, "GetRedline", 7200.0f},
      {"gear", [](World& w) { w.host.gear.Answer(-1); }, "GetGear", -1},
      {"metric byte", [](World& w) { Poke<uint8_t>(w.sim.Chain(JuniperHost::kMetric), 2); },
       "IsMetric", true},
      {"imperial byte", none, "IsMetric", false},
      {"metric: broken chain", [](World& w) { w.sim.BreakChain(JuniperHost::kMetric, 0); },
       "IsMetric", false},
      {"perfect zone", [](World& w) { w.host.perfectZone.Answer(2); }, "IsInPerfectZone", true},
      {"out of the perfect zone", none, "IsInPerfectZone", false},
      {"car name while ready", named, "GetCarName", std::string("JN_SUPRA")},
      {"no car name while not ready",
       [&](World& w) {
         named(w);
         w.host.secondReadyCheck.Answer(0);
       },
       "GetCarName", std::string()},
      {"car name: broken chain",
       [&](World& w) {
         named(w);
         w.sim.BreakChain(JuniperHost::kCarName, 6);
       },
       "GetCarName", std::string()},
  });
}

// Every out-call goes out with its result variable cleared and the constant
// 0 as its second argument. The host answers non-zero everywhere, so a
// variable left as an earlier call wrote it would show.
TEST(Juniper, OutCallsClearTheirResultAndPassZero) {
  World world;
  for (int round = 0; round < 2; ++round) {
    world.host.boost.Answer(1.25f);
    world.host.speed.Answer(27.5f);
    world.host.rpm.Answer(6150.0f);
    world.host.redline.Answer(7200.0f);
    world.host.gear.Answer(3);
    world.host.perfectZone.Answer(2);
    world.host.PassHudFlags();
    for (const char* slot : {"GetBoost", "GetSpeed", "IsCarReady", "GetRpm", "GetRedline",
                             "GetGear", "IsInPerfectZone"})
      CallSlot(*world.adapter, slot);
  }
  for (const hostsim::HostFunction& f :
       {world.host.boost, world.host.speed, world.host.firstReadyCheck, world.host.secondReadyCheck,
        world.host.rpm, world.host.redline, world.host.gear, world.host.perfectZone}) {
    EXPECT_EQ(f.Calls(), 2u) << std::hex << f.Address();
    EXPECT_EQ(f.SeenInitial(), 0u) << std::hex << f.Address();
    EXPECT_EQ(f.SeenArgument(2), 0u) << std::hex << f.Address();
  }
}

// Before the host publishes its device, the holder is empty and the
// adapter gives a place that holds no device.
TEST(Juniper, NoDeviceBeforeTheHolderIsSet) {
  World world;
  Poke<uint32_t>(JuniperHost::kDevicePointerHolder, 0);
  ASSERT_NE(world.adapter->GetDevicePointerAddress(), nullptr);
  EXPECT_EQ(*world.adapter->GetDevicePointerAddress(), nullptr);
}

// Both host checks are made every time, the first before the second, even
// when the first already says no.
TEST(Juniper, ReadinessAlwaysAsksBothHostChecksInOrder) {
  World world;
  hostsim::CallOrder order(world.sim, {world.host.firstReadyCheck, world.host.secondReadyCheck});
  world.host.PassHudFlags();
  for (int first : {1, 0}) {
    world.host.firstReadyCheck.Answer(first);
    uint32_t callsBefore = world.host.secondReadyCheck.Calls();
    EXPECT_EQ(world.adapter->IsCarReady(), first != 0);
    EXPECT_EQ(world.host.secondReadyCheck.Calls(), callsBefore + 1);
    std::vector<uint32_t> latest = order.Latest();
    EXPECT_EQ(latest[1], latest[0] + 1);
  }
}

// The suppression object is asked only when the holder has one; its state
// 3 leaves the host's set and the recorded flags alone.
TEST(Juniper, HudFlagsFilterAtTheHostCallSite) {
  constexpr uint32_t kReady = JuniperHost::kReadyBit, kNos = JuniperHost::kNosBit,
                     kBoost = JuniperHost::kBoostBit, kOther = 0x80000012;
  const uint32_t all = kReady | kNos | kBoost | kOther;
  auto suppress = [](uint32_t state) { return [state](World& w) { w.host.Suppress(state); }; };
  CheckHudFlagsFilter<World>(
      {
          {"all three bits", 0, {}, all, kOther, true, true, true},
          {"none of them", all, {}, kOther, kOther, false, false, false},
          {"ready alone", 0, {}, kReady, 0, true, false, false},
          {"suppressing state keeps the set and the earlier flags", all,
           suppress(JuniperHost::kSuppressingState), kOther, kOther, false, true, true},
          {"suppressing state with the bits", 0, suppress(JuniperHost::kSuppressingState), all, all,
           false, false, false},
          {"another state filters", 0, suppress(2), all, kOther, true, true, true},
      },
      false, [](World& w) {
        EXPECT_EQ(w.host.hudFlags.SeenEcx(), w.host.hostRegisters.ecx);
        EXPECT_EQ(w.host.hudFlags.SeenArgument(1), w.host.hudFlagsArgument);
        const bool asked = hostsim::Peek<uint32_t>(JuniperHost::kSuppressionHolder) != 0;
        EXPECT_EQ(w.host.suppressionState.Calls(), asked ? 1u : 0u);
        if (asked) {
          EXPECT_EQ(w.host.suppressionState.SeenEcx(), w.host.suppressionObject);
        }
      });
}

}  // namespace
