// The simulated host executable: its image, its functions called with the
// plug-in's own host-call helpers, its data chains and its code paths.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "game/adapter_helpers.h"
#include "game/host_call_x86.h"
#include "support/host_sim/host_sim_x86.h"

namespace {

using hostsim::Convention;
using hostsim::HostSim;
using hostsim::Peek;
using hostsim::Poke;
using hostsim::Registers;
namespace Host = Game::Host;

uint32_t EntryOfExecutable() {
  auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  uint32_t pe, entry;
  std::memcpy(&pe, base + 0x3C, 4);
  std::memcpy(&entry, base + pe + 0x28, 4);
  return entry;
}

TEST(HostSim, ImageGivesItsIdentificationAtEitherBase) {
  HostSim sim;
  sim.PlaceImage(0x87E926);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)), hostsim::kPreferredBase);
  EXPECT_EQ(EntryOfExecutable(), 0x47E926u);
  EXPECT_EQ(hostsim::PageProtection(hostsim::kPreferredBase), DWORD{PAGE_READONLY});

  sim.PlaceRelocatedImage(0x14082ED);
  EXPECT_NE(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)), hostsim::kPreferredBase);
  EXPECT_EQ(EntryOfExecutable(), 0x10082EDu);
}

TEST(HostSim, FunctionsAnswerInTheirConventions) {
  HostSim sim;
  auto out = sim.Function(0x4B6730, Convention::OutCall);
  out.Answer(2.5f);
  out.AnswerFlag(1);
  Host::OutCallResult<float> r = Host::OutCall<float>(out.Address());
  EXPECT_EQ(r.value, 2.5f);
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(out.Calls(), 1u);
  EXPECT_EQ(out.SeenArgument(2), 0u);
  EXPECT_EQ(out.SeenInitial(), 0u);

  int object = 0;
  const uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&object));
  auto wide = sim.Function(0x57CA60, Convention::MemberEdxEax, 4);
  wide.Answer(uint64_t{0x8000000100000002});
  EXPECT_EQ(Host::MemberCall<uint64_t>(wide.Address(), &object, 7u), 0x8000000100000002u);
  EXPECT_EQ(wide.SeenEcx(), self);
  EXPECT_EQ(wide.SeenArgument(1), 7u);

  auto flag = sim.Function(0x5A0C20, Convention::MemberAl);
  flag.AnswerFlag(0);
  EXPECT_EQ(Host::MemberCall<uint8_t>(flag.Address(), &object), 0);

  auto x87 = sim.Function(0x5D53A0, Convention::MemberX87, 4);
  x87.Answer(0.25f);
  EXPECT_EQ(Host::MemberCall<double>(x87.Address(), &object, 3.0f), 0.25);
  EXPECT_EQ(std::bit_cast<float>(x87.SeenArgument(1)), 3.0f);

  auto viaArgument = sim.Function(0x4A4550, Convention::IntThroughArgument);
  viaArgument.Answer(1);
  int32_t metric = 0;
  Host::PlainCall<void>(viaArgument.Address(), &metric);
  EXPECT_EQ(metric, 1);

  // The object in EAX, the byte's address in ECX, the boost on the x87 stack.
  auto turbo = sim.Function(0x42A6B0, Convention::RegisterTurbo);
  turbo.Answer(0.5f);
  turbo.AnswerFlag(1);
  uint8_t hasTurbo = 0;
  float boost;
  uint32_t eax = 0x00ABCDEF;
  uint8_t* ecx = &hasTurbo;
  asm volatile("call *%[fn]"
               : "=t"(boost), "+a"(eax), "+c"(ecx)
               : [fn] "r"(turbo.Address())
               : "edx", "memory");
  EXPECT_EQ(boost, 0.5f);
  EXPECT_EQ(hasTurbo, 1);
  EXPECT_EQ(turbo.SeenEax(), 0x00ABCDEFu);
  EXPECT_EQ(turbo.SeenInitial(), 0u);

  // The object in ECX, the byte's address on the stack, the boost on the
  // x87 stack.
  auto memberTurbo = sim.Function(0x5ECEC0, Convention::MemberX87ThroughByte);
  memberTurbo.Answer(-0.25f);
  memberTurbo.AnswerFlag(1);
  uint8_t hasMemberTurbo = 7;
  EXPECT_EQ(Host::MemberCall<double>(memberTurbo.Address(), &object, &hasMemberTurbo), -0.25);
  EXPECT_EQ(hasMemberTurbo, 1);
  EXPECT_EQ(memberTurbo.SeenEcx(), self);
  EXPECT_EQ(memberTurbo.SeenArgument(1),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&hasMemberTurbo)));
  EXPECT_EQ(memberTurbo.SeenInitial(), 7u);
}

TEST(HostSim, ChainsLeadToFieldsAndBreakAtAnyLink) {
  HostSim sim;
  const uint32_t rpm = sim.Chain({0x92FD98, 0x2C4, 0x54});
  const uint32_t gear = sim.Chain({0x92FD98, 0x2C4, 0x60});
  EXPECT_EQ(gear, rpm + 0xC);  // one host object
  const uint32_t chain[] = {0x92FD98, 0x2C4, 0x54};
  EXPECT_EQ(ResolvePointerChain(chain, 3), reinterpret_cast<void*>(uintptr_t{rpm}));
  for (size_t depth : {0u, 1u}) {
    HostSim broken;
    broken.Chain({0x92FD98, 0x2C4, 0x54});
    broken.BreakChain({0x92FD98, 0x2C4, 0x54}, depth);
    EXPECT_EQ(ResolvePointerChain(chain, 3), nullptr) << "depth " << depth;
  }
}

// A path through a call site: the registers the host goes on with, the
// stack balanced by the callee, the result of an x87 call taken off.
TEST(HostSim, PathsRecordWhatTheHostGoesOnWith) {
  HostSim sim;
  auto fn = sim.Function(0x5D53A0, Convention::MemberX87, 4);
  fn.Answer(0.5f);
  const uint32_t kept = sim.Allocate(8);
  constexpr uint32_t kSite = 0x5E6FC6;
  auto code = sim.Code(kSite - 5);
  code.Push(0x3F800000).Call(fn.Address()).StoreDouble(kept);
  sim.ReturnToTest(code);

  Registers in;
  in.ebx = 0xB0B0B0B0;
  in.esi = 0x51515151;
  in.edi = 0xD1D1D1D1;
  in.ebp = 0xEBEBEBEB;
  in.ecx = 0x00C0FFEE;
  in.eflags = 0x8C1;  // CF SF OF
  Registers out = sim.RunHostCode(kSite - 5, in);
  EXPECT_EQ(out.espChange, 0);
  EXPECT_EQ(out.ebx, in.ebx);
  EXPECT_EQ(out.esi, in.esi);
  EXPECT_EQ(out.edi, in.edi);
  EXPECT_EQ(out.ebp, in.ebp);
  EXPECT_EQ(fn.SeenEcx(), in.ecx);
  EXPECT_EQ(Peek<double>(kept), 0.5);

  // Flags pass through code that leaves them alone.
  auto plain = sim.Code(0x401000);
  plain.MovEax(1);
  sim.ReturnToTest(plain);
  EXPECT_EQ(sim.RunHostCode(0x401000, in).eflags & hostsim::kArithmeticFlags, 0x8C1u);
  EXPECT_EQ(sim.RunHostCode(0x401000, Registers{}).eflags & hostsim::kArithmeticFlags, 0u);
}

}  // namespace
