// The Larch executable as the simulator builds it: its image, the
// HUD-flags function and the host's call site that the adapter redirects
// (on a path the test can run), the player car's data and the three host
// values that say whether the car is in play.
#pragma once

#include <initializer_list>
#include <string>

#include "game/larch_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// The host goes on from its HUD-flags call with the bit set in EDX:EAX.
struct LarchHost : EditionHost<uint64_t> {
  static constexpr uint32_t kIdentification = Game::Larch::kIdentification;
  static constexpr uint32_t kDevicePointer = 0xEA0110;
  static constexpr uint32_t kHudFlagsSite = 0x5D5113;
  // The car is in play while the byte is 0, the state is 6 and the int is
  // not 0.
  static constexpr uint32_t kNotReadyByte = 0xD8E238;
  static constexpr uint32_t kHostState = 0xDA57B8;
  static constexpr uint32_t kReadyInt = 0x1278FF8;
  // The HUD object's field that must be set as well.
  static constexpr uint32_t kObjectReadyField = 0x2A4;

  // The player's car and the host's other data, by the chains the adapter
  // follows. In the car: gear (int) at +0x38, nitrous at +0xB4, RPM at
  // +0xEC, boost at +0x1C4.
  static constexpr std::initializer_list<uint32_t> kCar = {0xDE93E0, 0x3C, 0x0};
  static constexpr std::initializer_list<uint32_t> kSpeed = {0xDE93E0, 0x68};
  static constexpr std::initializer_list<uint32_t> kSpeedbreaker = {0xDE99B8, 0x34};
  static constexpr std::initializer_list<uint32_t> kRedline = {0xDE93E0, 0x3C, 0xE0, 0xADC};
  static constexpr std::initializer_list<uint32_t> kMetric = {0x1284610, 0x4, 0x60, 0x14};
  static constexpr std::initializer_list<uint32_t> kCarName = {0xDE93E0, 0x50, 0x1C, 0x64, 0x30};

  // Lays everything out; the adapter is constructed afterwards.
  explicit LarchHost(HostSim& sim);

  // The three host values and the object's field say the car is in play,
  // and the HUD-flags function answers the ready bit with the two it
  // clears and bits of the host's own.
  void MakeReady() const;
  void SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }

  // Field addresses.
  uint32_t boost = 0, nos = 0, rpm = 0, gear = 0, speed = 0, speedbreaker = 0, redline = 0,
           metric = 0;
  uint32_t hudFlagsArgument = 0x00000077;
};

}  // namespace hostsim
