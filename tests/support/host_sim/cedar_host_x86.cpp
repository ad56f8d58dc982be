#include "support/host_sim/cedar_host_x86.h"

namespace hostsim {

CedarHost::CedarHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  using C = Convention;
  hudFlags = sim.Function(0x57CA60, C::MemberEdxEax, 4);
  skipFilter = sim.Function(0x4D6150, C::MemberAl);
  carConfirmed = sim.Function(0x5A0C20, C::MemberAl);
  // Every chain laid out, so that a test breaks a link of a whole world.
  for (auto chain : {kBoost, kNos, kSpeedbreaker, kSpeed, kRpm, kRedline, kGear, kPerfectZone,
                     kMetric, kCarName})
    sim.Chain(chain);

  const uint32_t object = sim.Allocate(64);
  Poke<uint32_t>(object + 0x18, 0x00000010);
  hostRegisters = HostRegisters(object);
  hostRegisters.esi = object;

  // push argument; call 0x57CA60 (at the site); mov edi, eax; cmp edi, [esi + 0x18]
  CodeWriter flags = sim.Code(kHudFlagsSite - 5);
  flags.Push(hudFlagsArgument).Call(hudFlags.Address()).Bytes({0x8B, 0xF8, 0x3B, 0x7E, 0x18});
  sim.ReturnToTest(flags);
  hudFlagsPath = flags.Start();

  // mov eax, [0x92FD94]
  CodeWriter reset = sim.Code(kReadyResetSite);
  reset.Load(CodeWriter::Eax, kHostReady);
  sim.ReturnToTest(reset);
  readyResetPath = reset.Start();

  // push eax; call [edx + 0xA8]
  CodeWriter endScene = sim.Code(kEndSceneSite);
  endScene.Bytes({0x50, 0xFF, 0x92, 0xA8, 0x00, 0x00, 0x00});
  sim.ReturnToTest(endScene);
  endScenePath = endScene.Start();

  // push 0x93E82C; push eax; call [ecx + 0x40]
  CodeWriter deviceReset = sim.Code(kResetSite);
  deviceReset.Push(kPresentParameters).Bytes({0x50, 0xFF, 0x51, 0x40});
  sim.ReturnToTest(deviceReset);
  resetPath = deviceReset.Start();
}

Registers CedarHost::PassReadyReset(const Registers& in) const {
  return sim.RunHostCode(readyResetPath, in);
}

Registers CedarHost::PassEndScene(uint32_t device) const {
  Registers in = hostRegisters;
  in.eax = device;
  in.edx = Peek<uint32_t>(device);
  return sim.RunHostCode(endScenePath, in);
}

Registers CedarHost::PassReset(uint32_t device) const {
  Registers in = hostRegisters;
  in.eax = device;
  in.ecx = Peek<uint32_t>(device);
  return sim.RunHostCode(resetPath, in);
}

void CedarHost::MakeReady() const {
  skipFilter.AnswerFlag(0);
  carConfirmed.AnswerFlag(1);
  Poke<uint8_t>(kHostReady, 1);
}

}  // namespace hostsim
