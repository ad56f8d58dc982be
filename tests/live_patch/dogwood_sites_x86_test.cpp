// Dogwood's patches of the host's code, five bytes that span two host
// instructions at two of its three sites, are all written as the plug-in
// loads (the adapter is made), before the host runs them; the HUD is drawn
// and released there only from Init on.
#include <gtest/gtest.h>

#include "core/frame_driver.h"
#include "game/api.h"
#include "game/dogwood_stubs_x86.h"
#include "game/dogwood_x86.h"
#include "standin/control.h"
#include "support/host_sim/cedar_host_x86.h"

namespace {

using hostsim::CedarHost;

std::vector<uint8_t> JumpTo(uint32_t from, void (*stub)()) {
  const uint32_t d = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(stub)) - from - 5;
  return {0xE9, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

TEST(DogwoodSitesTest, AllSitesArePatchedWhenTheAdapterIsMadeAndDrawOnlyAfterInit) {
  hostsim::HostSim sim;
  CedarHost host{sim};
  host.MakeReady();
  Game::Dogwood dogwood;
  CurrentGame = &dogwood;

  struct Site {
    uint32_t address;
    void (*stub)();
  };
  const Site sites[] = {{CedarHost::kAfterHudFlagsCall, &Game::DogwoodHost::PostCallFilterStub},
                        {CedarHost::kEndSceneSite, &Game::DogwoodHost::EndSceneStub},
                        {CedarHost::kResetSite, &Game::DogwoodHost::ResetStub}};
  for (const Site& site : sites)
    EXPECT_EQ(hostsim::ReadBytes(site.address, 5), JumpTo(site.address, site.stub))
        << std::hex << site.address;

  // Before Init the host's own calls go on through the stubs, drawing
  // nothing.
  IDirect3DDevice9* device = standin::CreateDevice(64, 32);
  const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device));
  host.PassHudFlags(uint64_t{1} << 1);
  device->BeginScene();
  host.PassEndScene(address);
  host.PassReset(address);
  EXPECT_EQ(standin::CallsNamed("EndScene").size(), 1u);
  EXPECT_EQ(standin::CallsNamed("Reset").size(), 1u);
  EXPECT_EQ(hud, nullptr);
  EXPECT_EQ(standin::CallsNamed("CreateTexture").size(), 0u);

  // Init writes no code: it lets the stubs draw.
  dogwood.Init();
  for (const Site& site : sites)
    EXPECT_EQ(hostsim::ReadBytes(site.address, 5), JumpTo(site.address, site.stub));
  device->BeginScene();
  host.PassEndScene(address);
  EXPECT_NE(hud, nullptr);
  host.PassReset(address);
  EXPECT_EQ(hud, nullptr);
  EXPECT_EQ(standin::CallsNamed("Reset").size(), 2u);

  CurrentGame = nullptr;
  standin::DestroyDevice(device);
}

}  // namespace
