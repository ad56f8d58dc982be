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

#include "support/host_sim/host_frames_x86.h"
#include "support/host_sim/host_sim_x86.h"
#include "support/temp_folder.h"

namespace hostsim {

enum class Edition { Hazel, Cedar, Dogwood, Juniper, Larch, Alder, Birch };

struct EditionStory {
  const char* name;
  Edition edition;
  float rpm;  // a different one for each, so that no edition shows another's
};

// All seven.
extern const EditionStory kEditionStories[7];

void PrintTo(const EditionStory& story, std::ostream* out);

// One edition's host, laid out before the plug-in is loaded.
struct ReadyHost {
  // Where the host publishes its device.
  uint32_t devicePointer = 0;
  // The host's pass through its HUD-flags call site with the bits that
  // make the car ready and bits of its own; the bit set it got back.
  std::function<uint64_t()> passHudFlags;
  // Those own bits: what the plug-in's filter leaves of the set.
  uint64_t expectedBack = 0;
  std::function<void(float)> setRpm;
  // Dogwood's own EndScene and Reset call sites and where the EndScene one
  // is; empty where the host calls through the method table directly.
  DeviceSite endScene = {}, reset = {};
  uint32_t endSceneSite = 0;
};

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
