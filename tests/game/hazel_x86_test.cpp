// The Hazel adapter against the simulated Hazel executable: the host's own
// call sites reach the filter and the shake capture, every slot answers from
// the host functions, and the host gets its bit set back filtered.
#include "game/hazel_x86.h"

#include <gtest/gtest.h>

#include "edition_rows_x86.h"
#include "support/api_slots.h"
#include "support/host_sim/hazel_host_x86.h"

namespace {

using hostsim::HazelHost;
using hostsim::HostSim;
using hostsim::Registers;

class HazelTest : public testing::Test {
 protected:
  void SetUp() override {
    host.boost.Answer(1.5f);
    host.boost.AnswerFlag(1);
    host.nos.Answer(0.625f);
    host.nos.AnswerFlag(1);
    host.speedbreaker.Answer(0.25f);
    host.speed.Answer(27.5f);
    host.rpm.Answer(6500.0f);
    host.redline.Answer(7250.0f);
    host.gear.Answer(3);
    host.units.Answer(1);
    host.perfectZone.Answer(2);
    host.SetCarName("HZ_RAPIDO");
    host.MakeReady();
    CurrentGame = &hazel;
  }
  void TearDown() override { CurrentGame = nullptr; }

  HostSim sim;
  HazelHost host{sim};
  Game::Hazel hazel;  // patches the host as it is laid out above
};

// Bit 1 is the host's driving HUD; with it set and both host checks passing,
// the car is ready. Slots that guard their call on readiness answer 0.
TEST_F(HazelTest, SlotsAnswerFromTheHostWhenReadyAndGuardedWhenNot) {
  struct Case {
    const char* slot;
    double ready;
    double notReady;
  };
  const Case cases[] = {
      {"IsCarReady", 1, 0},       {"GetShakeFactor", 1.0, 1.0},
      {"GetBoost", 1.5, 0},       {"HasBoost", 1, 1},
      {"GetNos", 0.625, 0},       {"HasNos", 1, 0},
      {"GetNosCount", 0, 0},      {"HasNosCount", 0, 0},
      {"HasSpeedbreaker", 1, 1},  {"GetSpeedbreaker", 0.25, 0},
      {"GetSpeed", 27.5, 27.5},   {"GetRpm", 6500, 6500},
      {"GetRedline", 7250, 7250}, {"GetGear", 3, 3},
      {"IsMetric", 1, 0},         {"IsInPerfectZone", 1, 1},
  };
  for (bool ready : {true, false}) {
    host.PassHudFlags(ready ? 0x2u : 0x0u);
    for (const Case& c : cases)
      EXPECT_EQ(CallSlot(hazel, c.slot), ready ? c.ready : c.notReady)
          << c.slot << (ready ? " ready" : " not ready");
    EXPECT_EQ(hazel.GetCarName(), ready ? "HZ_RAPIDO" : "");
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(hazel.GetDevicePointerAddress()),
            HazelHost::kDevicePointer);

  // Every out-call went out with ECX 0, a cleared result and the constant 0.
  for (const hostsim::HostFunction& f :
       {host.boost, host.nos, host.speedbreaker, host.speed, host.firstReadyCheck,
        host.secondReadyCheck, host.rpm, host.redline, host.gear, host.perfectZone}) {
    EXPECT_GT(f.Calls(), 0u) << std::hex << f.Address();
    EXPECT_EQ(f.SeenEcx(), 0u) << std::hex << f.Address();
    EXPECT_EQ(f.SeenInitial(), 0u) << std::hex << f.Address();
    EXPECT_EQ(f.SeenArgument(2), 0u) << std::hex << f.Address();
  }
  EXPECT_EQ(host.units.SeenInitial(), 0u);
}

// Readiness needs every one of its five parts; both host checks are made
// every time, even when the first one already says no.
TEST_F(HazelTest, ReadinessNeedsBothHostChecksAndTheDrivingHud) {
  struct Case {
    int32_t first;
    uint8_t firstFlag;
    uint32_t hudFlags;
    int32_t second;
    uint8_t secondFlag;
    bool ready;
  };
  const Case cases[] = {
      {1, 1, 0x2, 1, 1, true},  {0, 1, 0x2, 1, 1, false}, {1, 0, 0x2, 1, 1, false},
      {1, 1, 0x0, 1, 1, false}, {1, 1, 0x2, 0, 1, false}, {1, 1, 0x2, 1, 0, false},
      {-4, 1, ~0u, 9, 1, true},
  };
  for (const Case& c : cases) {
    host.firstReadyCheck.Answer(c.first);
    host.firstReadyCheck.AnswerFlag(c.firstFlag);
    host.secondReadyCheck.Answer(c.second);
    host.secondReadyCheck.AnswerFlag(c.secondFlag);
    host.PassHudFlags(c.hudFlags);
    const uint32_t before = host.secondReadyCheck.Calls();
    EXPECT_EQ(hazel.IsCarReady(), c.ready) << c.first << " " << c.hudFlags << " " << c.second;
    EXPECT_EQ(host.secondReadyCheck.Calls(), before + 1);
  }
}

// The host receives its bit set without the bits of the parts drawn here,
// with its object and argument passed on, its stack balanced and the
// registers a callee keeps unchanged.
TEST_F(HazelTest, HostGetsItsBitSetFilteredThroughItsOwnCallSite) {
  struct Case {
    uint32_t fromHost;
    uint32_t toHost;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFBF7FD},
      {0x00040802, 0},
      {0x00000001, 0x00000001},
      {0x80000004, 0x80000004},
  };
  for (const Case& c : cases) {
    Registers out = host.PassHudFlags(c.fromHost);
    EXPECT_EQ(out.eax, c.toHost) << std::hex << c.fromHost;
    ExpectHostKept(host.hostRegisters, out);
    EXPECT_EQ(host.hudFlags.SeenEcx(), host.hostRegisters.ecx);
    EXPECT_EQ(host.hudFlags.SeenArgument(1), host.hudFlagsArgument);
  }
}

// The shake value passes through to the host unchanged and is kept.
TEST_F(HazelTest, ShakeIsCapturedOnTheHostsWayThrough) {
  EXPECT_EQ(hazel.GetShakeFactor(), 1.0f);
  EXPECT_EQ(host.PassShake(3.0f, 0.25f), 0.25);
  EXPECT_EQ(std::bit_cast<float>(host.shake.SeenArgument(1)), 3.0f);
  EXPECT_EQ(host.shake.SeenEcx(), host.hostRegisters.ecx);
  EXPECT_EQ(hazel.GetShakeFactor(), 0.75f);
  EXPECT_EQ(host.PassShake(1.0f, -0.5f), -0.5);
  EXPECT_EQ(hazel.GetShakeFactor(), 1.5f);
}

TEST_F(HazelTest, BrokenCarNameChainGivesAnEmptyName) {
  host.PassHudFlags(0x2);
  ASSERT_TRUE(hazel.IsCarReady());
  host.BreakCarName();
  EXPECT_EQ(hazel.GetCarName(), "");
}

}  // namespace
