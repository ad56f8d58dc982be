#include "support/host_sim/birch_host_x86.h"

#include "support/host_sim/host_sim_calls_x86.h"

namespace hostsim {

BirchHost::BirchHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  hudFlags = sim.Function(0x600090, Convention::MemberEdxEax);
  turbo = sim.Function(0x5ECEC0, Convention::MemberX87ThroughByte);
  nos = sim.Function(0x5925B0, Convention::MemberX87);
  car = sim.Chain(kCar);
  speed = car + 0x430;
  gear = car + 0x434;
  rpm = sim.Chain(kRpm);
  sim.Chain(kCarName);
  hostRegisters = HostRegisters(sim.Allocate(64));  // the host's HUD object
  hudFlagsPath = CallSitePath(sim, kHudFlagsSite, hudFlags.Address(), {});
}

void BirchHost::MakeReady() const {
  hudFlags.Answer(kClearedBits | uint64_t{1} << 62 | uint64_t{1} << 33 | 1u << 5 | 2);
}

}  // namespace hostsim
