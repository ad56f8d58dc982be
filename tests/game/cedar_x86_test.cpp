// The Cedar adapter against the simulated Cedar executable: the host's own
// HUD-flags call reaches the filter, its pass through 0x57D0F0 the ready
// reset, and every slot reads the host's data, broken chains included.
#include "game/cedar_x86.h"

#include <gtest/gtest.h>

#include "edition_rows_x86.h"
#include "support/api_slots.h"
#include "support/host_sim/cedar_host_x86.h"

namespace {

using hostsim::Bit;
using hostsim::CedarHost;
using hostsim::HostSim;
using hostsim::Registers;

class CedarTest : public testing::Test {
 protected:
  void SetUp() override {
    host.Set(CedarHost::kBoost, 0.75f);
    host.Set(CedarHost::kNos, 0.5f);
    host.Set(CedarHost::kSpeedbreaker, 0.25f);
    host.Set(CedarHost::kSpeed, 10.0f);
    host.Set(CedarHost::kRpm, 5000.0f);
    host.Set(CedarHost::kRedline, 7000.0f);
    host.Set(CedarHost::kGear, 4);
    host.Set<uint8_t>(CedarHost::kPerfectZone, 1);
    host.Set<uint8_t>(CedarHost::kMetric, 1);
    host.SetCarName("CD_VANTA");
    host.MakeReady();
    CurrentGame = &cedar;
  }
  void TearDown() override { CurrentGame = nullptr; }

  HostSim sim;
  CedarHost host{sim};
  Game::Cedar cedar;
};

TEST_F(CedarTest, SlotsReadTheHostsDataAndGiveNeutralValuesOnBrokenChains) {
  host.PassHudFlags(Bit(1) | Bit(11) | Bit(17));
  struct Case {
    const char* slot;
    std::initializer_list<uint32_t> chain;  // empty: not read through a chain
    double expected;
  };
  const Case cases[] = {
      {"GetBoost", CedarHost::kBoost, 0.75},
      {"GetNos", CedarHost::kNos, 0.5},
      {"GetSpeedbreaker", CedarHost::kSpeedbreaker, 0.25},
      {"GetSpeed", CedarHost::kSpeed, 10.0f * 3.6f},
      {"GetRpm", CedarHost::kRpm, 5000},
      {"GetRedline", CedarHost::kRedline, 7000},
      {"GetGear", CedarHost::kGear, 4},
      {"IsInPerfectZone", CedarHost::kPerfectZone, 1},
      {"IsMetric", CedarHost::kMetric, 1},
      {"IsCarReady", {}, 1},
      {"HasBoost", {}, 1},
      {"HasNos", {}, 1},
      {"GetShakeFactor", {}, 0},
      {"GetNosCount", {}, 0},
      {"HasNosCount", {}, 0},
      {"HasSpeedbreaker", {}, 1},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CallSlot(cedar, c.slot), c.expected) << c.slot;
  EXPECT_EQ(cedar.GetCarName(), "CD_VANTA");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cedar.GetDevicePointerAddress()),
            CedarHost::kDevicePointer);

  host.Set<uint8_t>(CedarHost::kMetric, 0);
  EXPECT_EQ(cedar.GetSpeed(), 10.0f * 2.23699f);

  for (const Case& c : cases) {
    for (size_t depth = 0; depth + 1 < c.chain.size(); ++depth) {
      HostSim broken;
      CedarHost world(broken);
      world.Set(c.chain, 1.0f);
      broken.BreakChain(c.chain, depth);
      EXPECT_EQ(CallSlot(cedar, c.slot), 0.0) << c.slot << " broken at " << depth;
    }
  }
}

// The car name is read only while the car is ready; a broken chain gives
// an empty one.
TEST_F(CedarTest, CarNameOnlyWhileReady) {
  EXPECT_EQ(cedar.GetCarName(), "");
  host.PassHudFlags(Bit(1));
  EXPECT_EQ(cedar.GetCarName(), "CD_VANTA");
  for (size_t depth = 0; depth < 3; ++depth) {
    HostSim broken;
    CedarHost world(broken);
    world.MakeReady();
    world.PassHudFlags(Bit(1));
    broken.BreakChain(CedarHost::kCarName, depth);
    EXPECT_EQ(cedar.GetCarName(), "") << depth;
  }
}

// What the filter records and what the host receives back, reached through
// the host's own call and the instructions that follow it.
TEST_F(CedarTest, HostGetsItsBitSetFilteredThroughItsOwnCallSite) {
  struct Case {
    uint64_t fromHost;
    uint8_t skip, confirmed;
    uint64_t toHost;
    bool ready, nitrous, boost;
  };
  const uint64_t all = ~uint64_t{0};
  const uint64_t cleared = all & ~(Bit(1) | Bit(11) | Bit(17) | Bit(18) | Bit(27));
  const Case cases[] = {
      {Bit(1) | Bit(11) | Bit(17), 0, 1, 0, true, true, true},
      {all, 0, 1, cleared, true, true, true},
      {Bit(1) | Bit(40), 0, 0, Bit(40), false, false, false},
      {Bit(11) | Bit(18) | Bit(27) | Bit(63), 0, 1, Bit(63), false, true, false},
      // Left alone: unchanged, not ready, nitrous and boost as before.
      {all, 1, 1, all, false, true, false},
  };
  for (const Case& c : cases) {
    host.skipFilter.AnswerFlag(c.skip);
    host.carConfirmed.AnswerFlag(c.confirmed);
    Registers out = host.PassHudFlags(c.fromHost);
    const uint64_t received = uint64_t{out.edx} << 32 | out.eax;
    EXPECT_EQ(received, c.toHost) << std::hex << c.fromHost;
    ExpectHostKept(host.hostRegisters, out, true);
    EXPECT_EQ(host.hudFlags.SeenEcx(), host.hostRegisters.ecx);
    EXPECT_EQ(host.hudFlags.SeenArgument(1), host.hudFlagsArgument);
    EXPECT_EQ(cedar.IsCarReady(), c.ready) << std::hex << c.fromHost;
    EXPECT_EQ(cedar.HasNos(), c.nitrous) << std::hex << c.fromHost;
    EXPECT_EQ(cedar.HasBoost(), c.boost) << std::hex << c.fromHost;
  }
  EXPECT_EQ(host.carConfirmed.SeenEcx(), host.hostRegisters.ecx);
}

// The ready reset does the host's load and nothing else the host can see,
// and holds until the next pass through the filter.
TEST_F(CedarTest, ReadyResetKeepsEveryRegisterAndFlag) {
  hostsim::Poke<uint32_t>(CedarHost::kHostReady, 0x01020301);
  for (uint32_t flags : {0x000u, 0x8D5u, 0x041u, 0x880u}) {
    host.PassHudFlags(Bit(1));
    ASSERT_TRUE(cedar.IsCarReady());
    Registers in = host.hostRegisters;
    in.eax = 0xEEEEEEEE;
    in.edx = 0x12345678;
    in.eflags = flags;
    Registers out = host.PassReadyReset(in);
    EXPECT_EQ(out.eax, 0x01020301u);
    for (auto [got, want] : {std::pair{out.ecx, in.ecx},
                             {out.edx, in.edx},
                             {out.ebx, in.ebx},
                             {out.ebp, in.ebp},
                             {out.esi, in.esi},
                             {out.edi, in.edi}})
      EXPECT_EQ(got, want);
    EXPECT_EQ(out.eflags & hostsim::kArithmeticFlags, flags);
    EXPECT_EQ(out.espChange, 0);
    EXPECT_FALSE(cedar.IsCarReady());
    EXPECT_EQ(cedar.GetCarName(), "");
  }
}

// The host's own ready byte is needed as well.
TEST_F(CedarTest, ReadinessNeedsTheHostsReadyByte) {
  host.PassHudFlags(Bit(1));
  hostsim::Poke<uint8_t>(CedarHost::kHostReady, 0);
  EXPECT_FALSE(cedar.IsCarReady());
  hostsim::Poke<uint8_t>(CedarHost::kHostReady, 2);
  EXPECT_TRUE(cedar.IsCarReady());
}

}  // namespace
