// Each edition's host laid out with the car in play, its engine at the
// edition's speed below the redline in third gear: what the plug-in finds
// in the host before it is loaded, and the host's own passes and values
// afterwards. Shared by the simulated hosts of the 32-bit tests and the
// Windows host the real runtimes run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/host_sim/host_frames_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

enum class Edition { Hazel, Cedar, Dogwood, Juniper, Larch, Alder, Birch };

struct EditionStory {
  const char* name;
  Edition edition;
  float rpm;  // a different one for each, so that no edition shows another's
};

// All seven.
extern const EditionStory kEditionStories[7];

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
  std::function<void(const std::string&)> setCarName;
  // Dogwood's own EndScene and Reset call sites and where the EndScene one
  // is; empty where the host calls through the method table directly.
  DeviceSite endScene = {}, reset = {};
  uint32_t endSceneSite = 0;
};

// Lays out the edition's host in `sim` with the car in play at `rpm`.
ReadyHost LayOutHost(HostSim& sim, Edition edition, float rpm, float redline);

}  // namespace hostsim
