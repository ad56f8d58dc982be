#include "support/host_sim/alder_host_x86.h"

#include "support/host_sim/host_sim_calls_x86.h"

namespace hostsim {

AlderHost::AlderHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  hudFlags = sim.Function(0x42E620, Convention::PlainEdxEax, 4);
  turbo = sim.Function(0x42A6B0, Convention::RegisterTurbo);
  car = sim.Chain(kCar);
  speed = car + 0x3D4;
  gear = car + 0x3D8;
  rpm = car + 0x3E0;
  sim.Chain(kNosRecord);
  sim.Chain(kCarName);
  // The function takes no object: ECX holds whatever the host had.
  hostRegisters = HostRegisters(0x00C0FFEE);
  hudFlagsPath = CallSitePath(sim, kHudFlagsSite, hudFlags.Address(), {hudFlagsArgument});
}

void AlderHost::MakeReady() const {
  hudFlags.Answer(kClearedBits | uint64_t{1} << 63 | uint64_t{1} << 32 | 1u << 7 | 1);
}

void AlderHost::SetNosRecord(int32_t capacity, int32_t remaining, int32_t start,
                             int32_t now) const {
  const uint32_t record = sim.Chain(kNosRecord);
  Poke<int32_t>(record, capacity);
  Poke<int32_t>(record + 0x8, remaining);
  Poke<int32_t>(record + 0xC, start);
  Poke<int32_t>(kNosClock, now);
}

}  // namespace hostsim
