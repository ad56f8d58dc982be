// The Birch executable as the simulator builds it: its image, the
// HUD-flags function and the host's call site that the adapter redirects
// (on a path the test can run), the member functions of the player car and
// the car's data.
#pragma once

#include <initializer_list>
#include <string>

#include "game/birch_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// Its HUD-flags call is a member call with no stack arguments; the host goes
// on with the bit set in EDX:EAX.
struct BirchHost : EditionHost<uint64_t> {
  static constexpr uint32_t kIdentification = Game::Birch::kIdentification;
  static constexpr uint32_t kDevicePointer = 0x870974;
  static constexpr uint32_t kHudFlagsSite = 0x600595;
  // Either byte set leaves the host's bit set alone.
  static constexpr uint32_t kSuppressingBytes[] = {0x89E7D8, 0x890108};
  static constexpr uint32_t kMetricByte = 0x83AA1A;
  static constexpr uint32_t kRedline = 0x8373E4;

  // The bits the filter reads and clears: the driving HUD (ready), one of
  // the host's HUD parts and nitrous.
  static constexpr uint64_t kReadyBit = uint64_t{1} << 6, kNosBit = uint64_t{1} << 50;
  static constexpr uint64_t kClearedBits = kReadyBit | uint64_t{1} << 31 | kNosBit;

  // The player's car: speed at +0x430, gear (int) at +0x434, its nitrous
  // part at +0x40.
  static constexpr std::initializer_list<uint32_t> kCar = {0x8900AC, 0x4, 0x0};
  static constexpr std::initializer_list<uint32_t> kRpm = {0x8900AC, 0x4, 0x968, 0x58};
  static constexpr std::initializer_list<uint32_t> kCarName = {0x8900AC, 0x4, 0xC, 0x0};

  // Lays everything out; the adapter is constructed afterwards.
  explicit BirchHost(HostSim& sim);

  // The HUD-flags function answers the three bits and bits of the host's
  // own.
  void MakeReady() const;
  void SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }
  // The player's car is gone: every value read through it.
  void BreakCar() const { sim.BreakChain(kCar, 1); }

  // The turbo function is a member of the car, the nitrous function one of
  // its nitrous part.
  HostFunction turbo, nos;
  uint32_t car = 0, speed = 0, gear = 0, rpm = 0;
};

}  // namespace hostsim
