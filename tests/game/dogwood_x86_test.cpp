// The Dogwood adapter against the simulated Cedar executable: the host's
// HUD-flags call stays the host's own and its bit set passes the filter
// exactly once, right after the call, so the car can be ready.
#include "game/dogwood_x86.h"

#include <gtest/gtest.h>

#include "core/frame_driver.h"
#include "edition_rows_x86.h"
#include "standin/control.h"
#include "support/api_slots.h"
#include "support/host_sim/cedar_host_x86.h"

namespace {

using hostsim::Bit;
using hostsim::CedarHost;
using hostsim::HostSim;
using hostsim::Registers;

class DogwoodTest : public testing::Test {
 protected:
  void SetUp() override {
    host.Set(CedarHost::kRpm, 4200.0f);
    host.SetCarName("DW_NOMAD");
    host.MakeReady();
    CurrentGame = &dogwood;
  }
  void TearDown() override { CurrentGame = nullptr; }

  HostSim sim;
  CedarHost host{sim};
  const std::vector<uint8_t> hostCall = hostsim::ReadBytes(CedarHost::kHudFlagsSite, 5);
  Game::Dogwood dogwood;
};

TEST_F(DogwoodTest, HostCallStaysAndItsBitSetIsFilteredOnceAfterIt) {
  EXPECT_EQ(hostsim::ReadBytes(CedarHost::kHudFlagsSite, 5), hostCall);

  struct Case {
    uint64_t fromHost;
    uint64_t toHost;
    bool ready, nitrous, boost;
  };
  const uint64_t all = ~uint64_t{0};
  const Case cases[] = {
      {Bit(1) | Bit(11) | Bit(17), 0, true, true, true},
      {all, all & ~(Bit(1) | Bit(11) | Bit(17) | Bit(18) | Bit(27)), true, true, true},
      {Bit(11) | Bit(33), Bit(33), false, true, false},
      {Bit(0), Bit(0), false, false, false},
  };
  for (const Case& c : cases) {
    Registers out = host.PassHudFlags(c.fromHost);
    EXPECT_EQ(uint64_t{out.edx} << 32 | out.eax, c.toHost) << std::hex << c.fromHost;
    EXPECT_EQ(host.hudFlags.Calls(), static_cast<uint32_t>(&c - cases + 1));
    EXPECT_EQ(dogwood.IsCarReady(), c.ready) << std::hex << c.fromHost;
    EXPECT_EQ(dogwood.HasNos(), c.nitrous);
    EXPECT_EQ(dogwood.HasBoost(), c.boost);
    // The host's own two instructions ran on the filtered set.
    const uint32_t compared = hostsim::Peek<uint32_t>(host.hostRegisters.esi + 0x18);
    EXPECT_EQ((out.eflags & 0x40) != 0, out.eax == compared);  // ZF
    EXPECT_EQ((out.eflags & 0x01) != 0, out.eax < compared);   // CF
    ExpectHostKept(host.hostRegisters, out, true);
  }
}

// The filter runs after the host's call, so the object it confirms the car
// on is ECX as that call left it (the simulated callee changes it), and the
// host goes on with that ECX.
TEST_F(DogwoodTest, CarIsConfirmedOnTheEcxTheHostsCallLeft) {
  Registers out = host.PassHudFlags(Bit(1));
  EXPECT_EQ(host.carConfirmed.SeenEcx(), out.ecx);
  EXPECT_NE(out.ecx, host.hostRegisters.ecx);  // the simulated callee changed it
}

TEST_F(DogwoodTest, SlotsAreCedarsWithoutSpeedbreaker) {
  host.PassHudFlags(Bit(1));
  const std::pair<const char*, double> cases[] = {
      {"IsCarReady", 1}, {"GetRpm", 4200}, {"HasSpeedbreaker", 0}, {"GetShakeFactor", 0}};
  for (auto [slot, expected] : cases) EXPECT_EQ(CallSlot(dogwood, slot), expected) << slot;
  EXPECT_EQ(dogwood.GetCarName(), "DW_NOMAD");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(dogwood.GetDevicePointerAddress()),
            CedarHost::kDevicePointer);

  host.PassReadyReset(host.hostRegisters);
  EXPECT_FALSE(dogwood.IsCarReady());
}

// Init patches the host's EndScene and Reset call sites at once; there the
// HUD is drawn before the host's EndScene and released before its Reset,
// and the host's own calls go on through the device's method table.
TEST_F(DogwoodTest, HostsEndSceneAndResetSitesRunTheFrameDriverFirst) {
  dogwood.Init();
  EXPECT_EQ(standin::TotalSleptMilliseconds(), 0u);
  IDirect3DDevice9* device = standin::CreateDevice(64, 32);
  const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device));
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 80;
  params.BackBufferHeight = 40;
  hostsim::Poke(CedarHost::kPresentParameters, params);

  host.PassHudFlags(Bit(1));
  device->BeginScene();
  Registers out = host.PassEndScene(address);
  EXPECT_NE(hud, nullptr);  // built by the frame driver in this frame
  EXPECT_EQ(standin::CallsNamed("EndScene").size(), 1u);
  EXPECT_EQ(out.eax, static_cast<uint32_t>(D3D_OK));
  ExpectHostKept(host.hostRegisters, out);

  out = host.PassReset(address);
  EXPECT_EQ(hud, nullptr);
  auto resets = standin::CallsNamed("Reset");
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0].args, (std::vector<int64_t>{80, 40}));
  EXPECT_EQ(out.eax, static_cast<uint32_t>(D3D_OK));
  ExpectHostKept(host.hostRegisters, out);
  standin::DestroyDevice(device);
}

}  // namespace
