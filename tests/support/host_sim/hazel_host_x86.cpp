#include "support/host_sim/hazel_host_x86.h"

#include <bit>

namespace hostsim {
namespace {

constexpr std::initializer_list<uint32_t> kCarName = {0xA9F168, 0x24, 0x20, 0x0};

}  // namespace

HazelHost::HazelHost(HostSim& sim) : EditionHost(sim, kIdentification) {
  using C = Convention;
  boost = sim.Function(0x4B6730, C::OutCall);
  nos = sim.Function(0x4B67F0, C::OutCall);
  speedbreaker = sim.Function(0x4B6870, C::OutCall);
  speed = sim.Function(0x4B6500, C::OutCall);
  firstReadyCheck = sim.Function(0x4B6DA0, C::OutCall);
  secondReadyCheck = sim.Function(0x4C3540, C::OutCall);
  rpm = sim.Function(0x4B65F0, C::OutCall);
  redline = sim.Function(0x4B6690, C::OutCall);
  gear = sim.Function(0x4B68C0, C::OutCall);
  units = sim.Function(0x4A4550, C::IntThroughArgument);
  perfectZone = sim.Function(0x4B6BF0, C::OutCall);
  hudFlags = sim.Function(0x5DC4B0, C::MemberEax, 4);
  shake = sim.Function(0x5D53A0, C::MemberX87, 4);

  hostRegisters = HostRegisters(sim.Allocate(64));  // the host's HUD object

  // push argument; call 0x5DC4B0 (at the site)
  CodeWriter flagsCode = sim.Code(kHudFlagsSite - 5);
  flagsCode.Push(hudFlagsArgument).Call(hudFlags.Address());
  sim.ReturnToTest(flagsCode);
  hudFlagsPath = flagsCode.Start();

  // push dword [argument]; call 0x5D53A0 (at the site); fstp qword [result]
  shakeArgument = sim.Allocate(4);
  shakeResult = sim.Allocate(8);
  CodeWriter shakeCode = sim.Code(kShakeSite - 6);
  shakeCode.Bytes({0xFF, 0x35}).Word(shakeArgument).Call(shake.Address()).StoreDouble(shakeResult);
  sim.ReturnToTest(shakeCode);
  shakePath = shakeCode.Start();
}

void HazelHost::MakeReady() const {
  for (const HostFunction& check : {firstReadyCheck, secondReadyCheck}) {
    check.Answer(1);
    check.AnswerFlag(1);
  }
}

void HazelHost::SetCarName(const std::string& name) const { WriteText(sim.Chain(kCarName), name); }

void HazelHost::BreakCarName() const { sim.BreakChain(kCarName, 2); }

double HazelHost::PassShake(float argument, float answer) const {
  Poke(shakeArgument, argument);
  shake.Answer(answer);
  sim.RunHostCode(shakePath, hostRegisters);
  return Peek<double>(shakeResult);
}

}  // namespace hostsim
