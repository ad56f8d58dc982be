// The Cedar executable as the simulator builds it (the Dogwood edition runs
// the same one): its image, the host functions the filter calls, the
// player's data, and the host's code around every patch site, each on a
// path the test can run.
#pragma once

#include <initializer_list>
#include <string>

#include "game/cedar_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// Its pass through the HUD-flags call goes on past the host's
// `mov edi, eax; cmp edi, [esi + 0x18]`, with the bit set in EDX:EAX.
struct CedarHost : EditionHost<uint64_t> {
  static constexpr uint32_t kIdentification = Game::Cedar::kIdentification;
  static constexpr uint32_t kDevicePointer = 0x982BDC;
  static constexpr uint32_t kHudFlagsSite = 0x58CA50;
  static constexpr uint32_t kAfterHudFlagsCall = 0x58CA55;
  static constexpr uint32_t kReadyResetSite = 0x57D0F0;
  static constexpr uint32_t kHostReady = 0x92FD94;
  static constexpr uint32_t kEndSceneSite = 0x6E75B6;
  static constexpr uint32_t kResetSite = 0x6DB164;
  static constexpr uint32_t kPresentParameters = 0x93E82C;

  // The host's data fields, by the chains the adapter follows.
  static constexpr std::initializer_list<uint32_t> kBoost = {0x92FD98, 0x2DC, 0x3C};
  static constexpr std::initializer_list<uint32_t> kNos = {0x92FD98, 0x2E4, 0x38};
  static constexpr std::initializer_list<uint32_t> kSpeedbreaker = {0x92FD98, 0x2E8, 0x38};
  static constexpr std::initializer_list<uint32_t> kSpeed = {0x92FD98, 0x2C0, 0x48};
  static constexpr std::initializer_list<uint32_t> kRpm = {0x92FD98, 0x2C4, 0x54};
  static constexpr std::initializer_list<uint32_t> kRedline = {0x92FD98, 0x2C4, 0x58};
  static constexpr std::initializer_list<uint32_t> kGear = {0x92FD98, 0x2C4, 0x60};
  static constexpr std::initializer_list<uint32_t> kPerfectZone = {0x92FD98, 0x2C4, 0x65};
  static constexpr std::initializer_list<uint32_t> kMetric = {0x91CF90, 0x10, 0x3B};
  static constexpr std::initializer_list<uint32_t> kCarName = {0x92C510, 0x10, 0x1C, 0x0};

  // Lays everything out; the adapter is constructed afterwards.
  explicit CedarHost(HostSim& sim);

  template <typename T>
  void Set(std::initializer_list<uint32_t> chain, T value) const {
    Poke(sim.Chain(chain), value);
  }
  void SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }

  // The host's pass through `mov eax, [0x92FD94]` at 0x57D0F0.
  Registers PassReadyReset(const Registers& in) const;
  // The host's EndScene and Reset calls through the device's method table
  // (Dogwood's sites): EAX the device, EDX or ECX its method table.
  Registers PassEndScene(uint32_t device) const;
  Registers PassReset(uint32_t device) const;

  // Answers with which the HUD-flags filter finds the car ready.
  void MakeReady() const;

  HostFunction skipFilter, carConfirmed;
  uint32_t hudFlagsArgument = 0x00000003;

 private:
  uint32_t readyResetPath = 0, endScenePath = 0, resetPath = 0;
};

}  // namespace hostsim
