/*
 * Builds the host for a chosen edition and wraps it in one uniform set of callbacks. LayOutHost
 * writes the redline and third gear in whichever way that host keeps them, as function answers or
 * as memory, then Ready makes the car ready, sets the RPM and packs the callbacks. The callbacks
 * share ownership of the host object, but the host refers to the caller's HostSim, which must
 * outlive them.
 */
#include "support/host_sim/host_editions_x86.h"

#include <memory>

#include "support/host_sim/alder_host_x86.h"
#include "support/host_sim/birch_host_x86.h"
#include "support/host_sim/cedar_host_x86.h"
#include "support/host_sim/hazel_host_x86.h"
#include "support/host_sim/juniper_host_x86.h"
#include "support/host_sim/larch_host_x86.h"

namespace hostsim {

// The extern declaration in the header gives this const array external linkage; without it the
// array would be local to this file.
const EditionStory kEditionStories[7] = {
    {"Hazel", Edition::Hazel, 3100.0f},     {"Cedar", Edition::Cedar, 4200.0f},
    {"Dogwood", Edition::Dogwood, 5300.0f}, {"Juniper", Edition::Juniper, 6150.0f},
    {"Larch", Edition::Larch, 5400.0f},     {"Alder", Edition::Alder, 3300.0f},
    {"Birch", Edition::Birch, 4100.0f},
};

namespace {

// EDX is widened before the shift, so its bits are not lost: EDX 0x100 and EAX 0x4 give
// 0x10000000004, bits 40 and 2.
uint64_t WideBitSet(const Registers& out) { return uint64_t{out.edx} << 32 | out.eax; }

// The host made ready, `setRpm` run with the story's RPM; the host's own
// bits `own` pass with the bits the filter takes away, `taken`. Hosts whose
// function answers in EAX alone give back 32 bits; EDX is junk there.
template <typename H>
ReadyHost Ready(std::shared_ptr<H> host, uint32_t devicePointer, uint64_t own, uint64_t taken,
                bool wide, float rpm, std::function<void(float)> setRpm) {
  host->MakeReady();
  setRpm(rpm);
  // `own` and `taken` must not overlap, or the filter would also clear a bit that `expectedBack`
  // still holds. For Hazel, 0x80000004 and 0x40802 are sent as 0x80040806, and 0x80000004 is
  // expected back.
  const uint64_t sent = own | taken;
  ReadyHost ready;
  ready.devicePointer = devicePointer;
  // Capturing the shared pointer by value keeps the host alive for as long as any copy of this
  // callback exists.
  ready.passHudFlags = [host, sent, wide] {
    const Registers out = host->PassHudFlags(sent);
    return wide ? WideBitSet(out) : out.eax;
  };
  ready.expectedBack = own;
  ready.setRpm = std::move(setRpm);
  ready.setCarName = [host](const std::string& name) { host->SetCarName(name); };
  return ready;
}

}  // namespace

ReadyHost LayOutHost(HostSim& sim, Edition edition, float rpm, float redline) {
  switch (edition) {
    case Edition::Hazel: {
      auto host = std::make_shared<HazelHost>(sim);
      host->redline.Answer(redline);
      host->gear.Answer(3);
      return Ready(host, HazelHost::kDevicePointer, 0x80000004, Bit(1) | Bit(11) | Bit(18), false,
                   rpm, [host](float value) { host->rpm.Answer(value); });
    }
    case Edition::Cedar:
    case Edition::Dogwood: {
      auto host = std::make_shared<CedarHost>(sim);
      // The redline, gear and RPM chains share their first two links, so all three values lie in
      // one node.
      host->Set(CedarHost::kRedline, redline);
      host->Set(CedarHost::kGear, 3);
      ReadyHost ready =
          Ready(host, CedarHost::kDevicePointer, Bit(40) | Bit(2), Bit(1) | Bit(11) | Bit(17), true,
                rpm, [host](float value) { host->Set(CedarHost::kRpm, value); });
      if (edition == Edition::Dogwood) {
        ready.endScene = [host](uint32_t device) { host->PassEndScene(device); };
        ready.reset = [host](uint32_t device) { host->PassReset(device); };
        ready.endSceneSite = CedarHost::kEndSceneSite;
      }
      return ready;
    }
    case Edition::Juniper: {
      auto host = std::make_shared<JuniperHost>(sim);
      host->redline.Answer(redline);
      host->gear.Answer(3);
      return Ready(host, host->devicePointer, 0x80000012,
                   JuniperHost::kReadyBit | JuniperHost::kNosBit | JuniperHost::kBoostBit, false,
                   rpm, [host](float value) { host->rpm.Answer(value); });
    }
    case Edition::Larch: {
      auto host = std::make_shared<LarchHost>(sim);
      Poke<float>(host->redline, redline);
      Poke<int32_t>(host->gear, 3);
      // The mask 0b1101 is bits 0, 2 and 3, so together with bits 4 and 40 the host sends EAX 0x1D
      // and EDX 0x100.
      return Ready(host, LarchHost::kDevicePointer, Bit(40) | Bit(4), 0b1101, true, rpm,
                   [host](float value) { Poke<float>(host->rpm, value); });
    }
    case Edition::Alder: {
      auto host = std::make_shared<AlderHost>(sim);
      Poke<float>(AlderHost::kRedline, redline);
      Poke<int32_t>(host->gear, 3);
      return Ready(host, AlderHost::kDevicePointer, Bit(63) | Bit(7), AlderHost::kClearedBits, true,
                   rpm, [host](float value) { Poke<float>(host->rpm, value); });
    }
    case Edition::Birch: {
      auto host = std::make_shared<BirchHost>(sim);
      Poke<float>(BirchHost::kRedline, redline);
      Poke<int32_t>(host->gear, 3);
      return Ready(host, BirchHost::kDevicePointer, Bit(62) | Bit(5), BirchHost::kClearedBits, true,
                   rpm, [host](float value) { Poke<float>(host->rpm, value); });
    }
  }
  // Reached only with a value outside the enumeration; the result then has a zero device pointer
  // and empty callbacks.
  return {};
}

}  // namespace hostsim
