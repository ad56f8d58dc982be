// Start-up in a simulated host executable: the edition found from the
// executable's own header (the Dogwood marker file telling Cedar's two
// editions apart), the first configuration read, the start-up thread; and
// the refusal of a host that is not supported.
#include "core/startup_x86.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

#include "game/alder_x86.h"
#include "game/birch_x86.h"
#include "game/cedar_x86.h"
#include "game/dogwood_x86.h"
#include "game/hazel_x86.h"
#include "game/juniper_x86.h"
#include "game/larch_x86.h"
#include "standin/control.h"
#include "support/host_sim/host_sim_x86.h"
#include "support/temp_folder.h"

namespace {

using hostsim::HostSim;
using hostsim::Poke;

HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(0x10000000);

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    standin::SetGameFolder(game.path());
    standin::UseManualClock(true);
    CurrentGame = nullptr;
  }

  // Every edition's device pointer already set, so that the start-up
  // thread's Init goes on at once; without the system's Direct3D 9 library
  // in the process the hook then gives up and the thread ends.
  static void PublishDevices() {
    for (uint32_t pointer : {0xAB0ABCu, 0x982BDCu, 0xEA0110u, 0x73636Cu, 0x870974u})
      Poke<uint32_t>(pointer, 0x00C0DE00);
    Poke<uint32_t>(0xAC6ED4, 0x00EA0200);  // Juniper keeps the pointer's address there
    Poke<uint32_t>(0x00EA0200, 0x00C0DE00);
  }

  static bool ShownMessage(const std::string& start) {
    for (const standin::MessageBoxCall& box : standin::MessageBoxes())
      if (box.text.rfind(start, 0) == 0) return true;
    return false;
  }

  TempFolder game;
};

TEST_F(StartupTest, EachSupportedHostGetsItsEditionsAdapter) {
  struct Case {
    uint32_t identification;
    bool dogwoodMarker;
    bool relocated;
    const std::type_info& adapter;
  };
  const Case cases[] = {
      {Game::Hazel::kIdentification, false, false, typeid(Game::Hazel)},
      {Game::Hazel::kIdentification, false, true, typeid(Game::Hazel)},
      {Game::Cedar::kIdentification, false, false, typeid(Game::Cedar)},
      {Game::Cedar::kIdentification, true, false, typeid(Game::Dogwood)},
      {Game::Larch::kIdentification, false, false, typeid(Game::Larch)},
      {Game::Larch::kSecondIdentification, false, true, typeid(Game::Larch)},
      {Game::Birch::kIdentification, false, false, typeid(Game::Birch)},
      {Game::Alder::kIdentification, false, false, typeid(Game::Alder)},
      {Game::Juniper::kIdentification, false, false, typeid(Game::Juniper)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.identification << " marker " << c.dogwoodMarker
                                    << " relocated " << c.relocated);
    standin::ResetProcess();
    TempFolder folder;
    standin::SetGameFolder(folder.path());
    standin::UseManualClock(true);
    if (c.dogwoodMarker) folder.Write("scripts/Dogwood.asi", "");
    HostSim sim;
    if (c.relocated)
      sim.PlaceRelocatedImage(c.identification);
    else
      sim.PlaceImage(c.identification);
    PublishDevices();

    EXPECT_EQ(DllMain(kModule, DLL_PROCESS_ATTACH, nullptr), TRUE);
    standin::JoinThreads();
    ASSERT_NE(CurrentGame, nullptr);
    EXPECT_EQ(typeid(*CurrentGame), c.adapter);
    // The first configuration was read: there is no HUD file here to find.
    EXPECT_TRUE(ShownMessage("HUD config not found"));
    EXPECT_FALSE(ShownMessage("This .exe is not supported"));
    // The start-up thread ran Init: the hook path gave up for lack of the
    // system's library, Dogwood's own path needs none.
    EXPECT_EQ(ShownMessage("Unable to init hook."), c.adapter != typeid(Game::Dogwood));
    CurrentGame = nullptr;
  }
}

TEST_F(StartupTest, UnsupportedHostIsRefusedWithNothingStarted) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x401000, "This .exe is not supported. Ptr=401000"},
      {0x7C4041, "This .exe is not supported. Ptr=7c4041"},
      {0x400000, "This .exe is not supported. Ptr=400000"},
  };
  for (auto [identification, refusal] : cases) {
    standin::ResetProcess();
    HostSim sim;
    sim.PlaceImage(identification);
    PublishDevices();
    EXPECT_EQ(DllMain(kModule, DLL_PROCESS_ATTACH, nullptr), FALSE);
    standin::JoinThreads();
    EXPECT_EQ(CurrentGame, nullptr);
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);  // no configuration read, no Init
    const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
    EXPECT_EQ(box.text, refusal);
    EXPECT_EQ(box.caption, "Dashwright");
    EXPECT_EQ(box.style, unsigned{MB_ICONERROR});
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(standin::TotalSleptMilliseconds(), 0u);
  }
}

TEST_F(StartupTest, OtherNotificationsDoNothing) {
  HostSim sim;
  sim.PlaceImage(Game::Hazel::kIdentification);
  for (DWORD reason :
       {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}, DWORD{DLL_PROCESS_DETACH}})
    EXPECT_EQ(DllMain(kModule, reason, nullptr), TRUE);
  standin::JoinThreads();
  EXPECT_EQ(CurrentGame, nullptr);
  EXPECT_TRUE(standin::MessageBoxes().empty());
  // The host was left as it was: the Hazel call sites hold nothing patched.
  EXPECT_EQ(hostsim::Peek<uint8_t>(0x5E6F7B), 0);
}

}  // namespace
