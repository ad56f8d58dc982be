#include "support/host_sim/host_story_x86.h"

#include <atomic>

#include "sample_hud.h"
#include "standin/control.h"

namespace hostsim {

void PrintTo(const EditionStory& story, std::ostream* out) { *out << story.name; }

void HostStory::SetUp() {
  ASSERT_TRUE(WriteSampleGame(folder.path()));
  standin::SetGameFolder(folder.path());
  standin::SetModuleLoaded("d3d9.dll", true);
  standin::UseManualClock(true);
}

void HostStory::TearDown() { standin::JoinThreads(); }

void HostStory::LayOut(const EditionStory& story) {
  if (story.edition == Edition::Dogwood) folder.Write("scripts/Dogwood.asi", "");
  host = LayOutHost(sim, story.edition, story.rpm, kRedline);
}

void HostStory::PublishDevice(HWND window) {
  device = standin::CreateDevice(width, height, window);
  if (!host.endScene) standin::WaitForClock(3 * kSecond);
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(host.devicePointer))
      .store(DeviceAddress(device));
  standin::JoinThreads();
  ASSERT_TRUE(standin::MessageBoxes().empty()) << standin::MessageBoxes()[0].text;
}

void HostStory::RenderFrame() { RenderHostFrame(device, host.endScene, kFrame); }

std::vector<uint32_t> HostStory::FrameAfterReset() {
  ResetHostDevice(device, host.reset, width, height);
  EXPECT_EQ(standin::Live().textures, 0) << "the HUD is released before the device's reset";
  RenderFrame();
  return BackBuffer(device);
}

}  // namespace hostsim
