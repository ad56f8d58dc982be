#include "support/host_sim/larch_host_x86.h"

#include "support/host_sim/host_sim_calls_x86.h"

namespace hostsim {

LarchHost::LarchHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  hudFlags = sim.Function(0x5CA090, Convention::MemberEdxEax, 4);
  const uint32_t car = sim.Chain(kCar);
  gear = car + 0x38;
  nos = car + 0xB4;
  rpm = car + 0xEC;
  boost = car + 0x1C4;
  speed = sim.Chain(kSpeed);
  speedbreaker = sim.Chain(kSpeedbreaker);
  redline = sim.Chain(kRedline);
  metric = sim.Chain(kMetric);
  sim.Chain(kCarName);

  hostRegisters = HostRegisters(sim.Allocate(0x300));  // the host's HUD object
  hudFlagsPath = CallSitePath(sim, kHudFlagsSite, hudFlags.Address(), {hudFlagsArgument});
}

void LarchHost::MakeReady() const {
  Poke<uint32_t>(hostRegisters.ecx + kObjectReadyField, 1);
  Poke<uint8_t>(kNotReadyByte, 0);
  Poke<int32_t>(kHostState, 6);
  Poke<int32_t>(kReadyInt, 1);
  hudFlags.Answer(uint64_t{0b1101} | (uint64_t{1} << 40) | (1u << 1) | 0x10);
}

}  // namespace hostsim
