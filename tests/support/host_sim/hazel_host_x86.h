// The Hazel executable as the simulator builds it: its image, the host
// functions the adapter calls, the car-name chain, and the host's two call
// sites that the adapter redirects, each on a path the test can run.
#pragma once

#include <string>

#include "game/hazel_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// The host goes on from its HUD-flags call with the bit set in EAX.
struct HazelHost : EditionHost<uint32_t> {
  static constexpr uint32_t kIdentification = Game::Hazel::kIdentification;
  static constexpr uint32_t kDevicePointer = 0xAB0ABC;
  static constexpr uint32_t kHudFlagsSite = 0x5E6F7B;
  static constexpr uint32_t kShakeSite = 0x5E6FC6;

  // Lays everything out; the adapter is constructed afterwards.
  explicit HazelHost(HostSim& sim);

  // Answers that make the car ready, with the driving-HUD bit still to pass.
  void MakeReady() const;
  void SetCarName(const std::string& name) const;
  void BreakCarName() const;

  // The host's pass through its shake call with `argument`; the value the
  // host got back on the x87 stack.
  double PassShake(float argument, float answer) const;

  HostFunction boost, nos, speedbreaker, speed, firstReadyCheck, secondReadyCheck, rpm, redline,
      gear, units, perfectZone, shake;
  uint32_t hudFlagsArgument = 0x00000007;

 private:
  uint32_t shakePath = 0, shakeArgument = 0, shakeResult = 0;
};

}  // namespace hostsim
