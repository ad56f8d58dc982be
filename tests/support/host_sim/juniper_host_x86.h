// The Juniper executable as the simulator builds it: its image, the host
// functions the adapter calls, the nitrous record, the units and car-name
// chains, the device pointer's holder, and the host's HUD-flags call site
// that the adapter redirects, on a path the test can run.
#pragma once

#include <initializer_list>
#include <string>

#include "game/juniper_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// The host goes on from its HUD-flags call with the bit set in EAX: the
// function answers in EAX alone.
struct JuniperHost : EditionHost<uint32_t> {
  static constexpr uint32_t kIdentification = Game::Juniper::kIdentification;
  // Holds the address of the cell where the host keeps its device.
  static constexpr uint32_t kDevicePointerHolder = 0xAC6ED4;
  static constexpr uint32_t kHudFlagsSite = 0x61DDC3;
  // Holds the object whose state 3 leaves the host's bit set alone.
  static constexpr uint32_t kSuppressionHolder = 0xAB9D7C;
  static constexpr uint32_t kSuppressingState = 3;

  // Bits of the HUD-flags set: the driving HUD (ready), nitrous and boost.
  static constexpr uint32_t kReadyBit = 1u << 0, kNosBit = 1u << 9, kBoostBit = 1u << 10;

  // Nitrous record: level at +0, the other level at +0x8, spare charges
  // (an int) at +0xC.
  static constexpr std::initializer_list<uint32_t> kNosRecord = {0xACE110, 0x40, 0xB4};
  static constexpr std::initializer_list<uint32_t> kMetric = {0xAB0EAC, 0x90924};
  static constexpr std::initializer_list<uint32_t> kCarName = {0xACE110, 0x54, 0x20,  0x14,
                                                               0x28,     0x40, 0x3F4, 0x40};

  // Lays everything out; the adapter is constructed afterwards.
  explicit JuniperHost(HostSim& sim);

  // Both host checks say yes, and the HUD-flags function answers the ready
  // bit with nitrous, boost and a bit of the host's own.
  void MakeReady() const;
  void SetNosRecord(float level, float other, int spareCharges) const;
  void SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }
  // The suppression object, reporting `state`.
  void Suppress(uint32_t state) const;

  HostFunction suppressionState, boost, speed, firstReadyCheck, secondReadyCheck, rpm, redline,
      gear, perfectZone;
  // Where the host publishes its device; the holder points at it.
  uint32_t devicePointer = 0;
  uint32_t suppressionObject = 0;
  uint32_t hudFlagsArgument = 0x00001234;
};

}  // namespace hostsim
