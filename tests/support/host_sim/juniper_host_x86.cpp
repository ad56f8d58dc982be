#include "support/host_sim/juniper_host_x86.h"

#include "support/host_sim/host_sim_calls_x86.h"

namespace hostsim {

JuniperHost::JuniperHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  using C = Convention;
  hudFlags = sim.Function(0x61C0B0, C::MemberEax, 4);
  suppressionState = sim.Function(0x404CE0, C::MemberEax);
  boost = sim.Function(0x55B2A0, C::OutCall);
  speed = sim.Function(0x55AED0, C::OutCall);
  firstReadyCheck = sim.Function(0x55B7F0, C::OutCall);
  secondReadyCheck = sim.Function(0x5514F0, C::OutCall);
  rpm = sim.Function(0x55AFD0, C::OutCall);
  redline = sim.Function(0x55B080, C::OutCall);
  gear = sim.Function(0x55B380, C::OutCall);
  perfectZone = sim.Function(0x55B670, C::OutCall);
  for (auto chain : {kNosRecord, kMetric, kCarName}) sim.Chain(chain);

  devicePointer = sim.Allocate(4);
  Poke<uint32_t>(kDevicePointerHolder, devicePointer);
  suppressionObject = sim.Allocate(64);
  hostRegisters = HostRegisters(sim.Allocate(64));  // the host's HUD object
  hudFlagsPath = CallSitePath(sim, kHudFlagsSite, hudFlags.Address(), {hudFlagsArgument});
}

void JuniperHost::MakeReady() const {
  firstReadyCheck.Answer(1);
  secondReadyCheck.Answer(1);
  hudFlags.Answer(kReadyBit | kNosBit | kBoostBit | (1u << 4));
}

void JuniperHost::SetNosRecord(float level, float other, int spareCharges) const {
  const uint32_t record = sim.Chain(kNosRecord);
  Poke<float>(record, level);
  Poke<float>(record + 0x8, other);
  Poke<int32_t>(record + 0xC, spareCharges);
}

void JuniperHost::Suppress(uint32_t state) const {
  Poke<uint32_t>(kSuppressionHolder, suppressionObject);
  suppressionState.Answer(state);
}

}  // namespace hostsim
