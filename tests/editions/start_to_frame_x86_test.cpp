// Each edition from the loader's call to its drawn frames, on a simulated
// host executable: DllMain finds the edition and constructs its adapter,
// which patches the host; the start-up thread's Init waits until the host
// publishes its device; the host passes its HUD-flags call site with the
// bits that make the car ready; and the host's frames, drawn through the
// device's method table (Dogwood: through its own patched call sites),
// show the HUD fed by the host's telemetry. Patches and hooks stay for the
// life of the process, so each edition needs the fresh process ctest gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_driver.h"
#include "core/startup_x86.h"
#include "game/api.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/api_slots.h"
#include "support/host_sim/host_story_x86.h"

namespace {

using hostsim::Differing;
using hostsim::EditionStory;
using hostsim::NotBlack;

HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(0x10000000);

class StartToFrame : public hostsim::HostStory, public testing::WithParamInterface<EditionStory> {
 protected:
  void SetUp() override {
    HostStory::SetUp();
    CurrentGame = nullptr;
  }
};

TEST_P(StartToFrame, HostsFramesShowTheHudWithItsTelemetry) {
  const EditionStory& story = GetParam();
  LayOut(story);
  ASSERT_EQ(DllMain(kModule, DLL_PROCESS_ATTACH, nullptr), TRUE);
  Game::Api* const adapter = CurrentGame;
  ASSERT_NE(adapter, nullptr);
  PublishDevice();

  EXPECT_EQ(host.passHudFlags(), host.expectedBack);
  ASSERT_TRUE(adapter->IsCarReady());

  const std::vector<uint32_t> shown = FrameAfterReset();
  EXPECT_NE(hud, nullptr);
  EXPECT_GT(NotBlack(shown), kWidth * kHeight / 8) << "the sample HUD covers much of the screen";

  // The same frame drawn from the adapter's answers without the host, and
  // one with another RPM: the host's RPM is what the HUD shows.
  ScriptedGame answers;
  CopySlots(*adapter, answers);
  EXPECT_EQ(answers.rpm, story.rpm);
  EXPECT_EQ(answers.redline, kRedline);
  CurrentGame = &answers;
  EXPECT_EQ(Differing(FrameAfterReset(), shown), 0u);
  answers.rpm = story.rpm + 2000;
  EXPECT_GT(Differing(FrameAfterReset(), shown), 0u);
  CurrentGame = adapter;

  EXPECT_TRUE(standin::MessageBoxes().empty());
  EXPECT_EQ(standin::OverReleases(), 0);
  ReleaseHud(nullptr, nullptr);
  standin::DestroyDevice(device);
}

INSTANTIATE_TEST_SUITE_P(Editions, StartToFrame, testing::ValuesIn(hostsim::kEditionStories),
                         [](const testing::TestParamInfo<EditionStory>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
