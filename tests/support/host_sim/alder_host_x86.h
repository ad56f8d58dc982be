// The Alder executable as the simulator builds it: its image, the
// HUD-flags function and the host's call site that the adapter redirects
// (on a path the test can run), the register-only turbo function and the
// player car's data.
#pragma once

#include <initializer_list>
#include <string>

#include "game/alder_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// Its HUD-flags call is a plain call; the host goes on with the bit set in
// EDX:EAX.
struct AlderHost : EditionHost<uint64_t> {
  static constexpr uint32_t kIdentification = Game::Alder::kIdentification;
  static constexpr uint32_t kDevicePointer = 0x73636C;
  static constexpr uint32_t kHudFlagsSite = 0x430DBD;
  // Either byte set leaves the host's bit set alone.
  static constexpr uint32_t kSuppressingBytes[] = {0x78A344, 0x7361A8};
  static constexpr uint32_t kMetricByte = 0x78A3F5;
  static constexpr uint32_t kRedline = 0x77C9F4;
  // The host's clock, against which a nitrous shot runs down.
  static constexpr uint32_t kNosClock = 0x73AD34;

  // The bits the filter reads and clears: the driving HUD (ready) and two
  // of the host's HUD parts.
  static constexpr uint64_t kReadyBit = uint64_t{1} << 6;
  static constexpr uint64_t kClearedBits = kReadyBit | uint64_t{1} << 31 | uint64_t{1} << 50;

  // The player's car: speed at +0x3D4, gear (int) at +0x3D8, RPM at +0x3E0.
  static constexpr std::initializer_list<uint32_t> kCar = {0x7361BC, 0x4, 0x0};
  // Capacity at +0, remaining at +0x8, start of the shot at +0xC (ints).
  static constexpr std::initializer_list<uint32_t> kNosRecord = {0x7361BC, 0x4, 0x3F0};
  static constexpr std::initializer_list<uint32_t> kCarName = {0x7361BC, 0x4, 0xC, 0x0};

  // Lays everything out; the adapter is constructed afterwards.
  explicit AlderHost(HostSim& sim);

  // The HUD-flags function answers the three bits and bits of the host's
  // own.
  void MakeReady() const;
  void SetNosRecord(int32_t capacity, int32_t remaining, int32_t start, int32_t now) const;
  void SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }
  // The player's car is gone: every value read through it.
  void BreakCar() const { sim.BreakChain(kCar, 1); }

  HostFunction turbo;
  uint32_t car = 0, speed = 0, gear = 0, rpm = 0;
  uint32_t hudFlagsArgument = 0x00000055;
};

}  // namespace hostsim
