// Each edition's host for a story from the plug-in's start-up to drawn
// frames: the sample game in a temporary folder (with Dogwood's marker
// file for Dogwood), the host laid out with the car in play, its engine at
// the edition's speed below the redline in third gear, then the device the
// host makes at once and publishes some seconds later, and the host's
// frames and resets. The plug-in itself is started by the test (DllMain,
// or the shipped file through the PE host) between LayOut and
// PublishDevice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "support/host_sim/host_editions_x86.h"
#include "support/host_sim/host_frames_x86.h"
#include "support/host_sim/host_sim_x86.h"
#include "support/temp_folder.h"

namespace hostsim {

void PrintTo(const EditionStory& story, std::ostream* out);

class HostStory : public testing::Test {
 protected:
  static constexpr int64_t kSecond = 1'000'000'000;
  static constexpr int64_t kFrame = 16'000'000;
  static constexpr unsigned kWidth = 160, kHeight = 90;
  static constexpr float kRedline = 7500.0f;

  void SetUp() override;
  void TearDown() override;

  void LayOut(const EditionStory& story);
  // After the plug-in is loaded: the host makes its device on `window` and
  // publishes it some seconds later (Dogwood's Init patches its own call
  // sites at once and waits for nothing), and the start-up thread ends.
  void PublishDevice(HWND window = nullptr);

  void RenderFrame();
  // The first frame of a freshly built HUD, so that frames compare alike.
  std::vector<uint32_t> FrameAfterReset();

  // The size of the device PublishDevice makes, and of its resets.
  unsigned width = kWidth, height = kHeight;
  TempFolder folder;
  HostSim sim;
  ReadyHost host;
  IDirect3DDevice9* device = nullptr;
};

}  // namespace hostsim
