#include "support/host_sim/host_sim_x86.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hostsim {
namespace {

// Function bodies, answer cells, chain nodes and relocated images; reserved
// lazily, so its size costs nothing until used.
constexpr size_t kArenaBytes = 64u << 20;
constexpr uint32_t kPage = 0x1000;

// What host functions leave in registers they do not answer in.
constexpr uint32_t kJunkEax = 0xA5A5A5A5, kJunkEcx = 0xC5C5C5C5, kJunkEdx = 0xD5D5D5D5;

// RunHostCode's state block: registers in, where to start, the test's ESP,
// registers out (ESP included).
enum : uint32_t {
  kInEax = 0,
  kInEcx = 4,
  kInEdx = 8,
  kInEbx = 12,
  kInEbp = 16,
  kInEsi = 20,
  kInEdi = 24,
  kInFlags = 28,
  kTarget = 32,
  kSavedEsp = 36,
  kOutEax = 40,
  kOutEcx = 44,
  kOutEdx = 48,
  kOutEbx = 52,
  kOutEbp = 56,
  kOutEsi = 60,
  kOutEdi = 64,
  kOutFlags = 68,
  kOutEsp = 72,
  kStateSize = 76,
};

[[noreturn]] void Fail(const char* what, uint32_t address) {
  std::fprintf(stderr, "host simulator: %s (0x%x)\n", what, address);
  std::abort();
}

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

HostSim::HostSim() {
  ResetHostMemory();
  ShowAsExecutable(0);
  arena = MapArena(kArenaBytes);
  if (!arena) Fail("cannot map the arena", 0);

  state = Allocate(kStateSize);

  using R = CodeWriter;
  // Enter: keep the test's registers and flags, load the path's, go.
  CodeWriter in(Allocate(64));
  in.Bytes({0x60, 0x9C})  // pushad; pushfd
      .Store(state + kSavedEsp, R::Esp)
      .Bytes({0xFF, 0x35})  // push dword [flags]
      .Word(state + kInFlags)
      .Bytes({0x9D})  // popfd
      .Load(R::Eax, state + kInEax)
      .Load(R::Ecx, state + kInEcx)
      .Load(R::Edx, state + kInEdx)
      .Load(R::Ebx, state + kInEbx)
      .Load(R::Ebp, state + kInEbp)
      .Load(R::Esi, state + kInEsi)
      .Load(R::Edi, state + kInEdi)
      .Bytes({0xFF, 0x25})  // jmp [target]
      .Word(state + kTarget);
  enter = in.Start();

  // Record what the host would go on with, then give the test its own back.
  CodeWriter out(Allocate(64));
  out.Store(state + kOutEax, R::Eax)
      .Store(state + kOutEcx, R::Ecx)
      .Store(state + kOutEdx, R::Edx)
      .Store(state + kOutEbx, R::Ebx)
      .Store(state + kOutEbp, R::Ebp)
      .Store(state + kOutEsi, R::Esi)
      .Store(state + kOutEdi, R::Edi)
      .Store(state + kOutEsp, R::Esp)
      .Bytes({0x9C, 0x8F, 0x05})  // pushfd; pop dword [flags]
      .Word(state + kOutFlags)
      .Load(R::Esp, state + kSavedEsp)
      .Bytes({0x9D, 0x61, 0xC3});  // popfd; popad; ret
  recorder = out.Start();
}

HostSim::~HostSim() {
  ShowAsExecutable(0);
  UnmapArena(arena, kArenaBytes);
}

uint32_t HostSim::Allocate(size_t bytes) {
  size_t start = (used + 15) & ~size_t{15};
  if (start + bytes > kArenaBytes) Fail("arena exhausted", static_cast<uint32_t>(bytes));
  used = start + bytes;
  return Address(arena + start);
}

void HostSim::WriteImage(uint32_t base, uint32_t identification) {
  constexpr uint32_t kPe = 0x80;
  WriteBytes(base, {'M', 'Z'});
  Poke<uint32_t>(base + 0x3C, kPe);
  WriteBytes(base + kPe, {'P', 'E', 0, 0});
  Poke<uint16_t>(base + kPe + 4, 0x14C);    // i386
  Poke<uint16_t>(base + kPe + 20, 0xE0);    // size of the optional header
  Poke<uint16_t>(base + kPe + 22, 0x0102);  // executable, 32-bit
  Poke<uint16_t>(base + kPe + 24, 0x10B);   // PE32
  Poke<uint32_t>(base + kPe + 0x28, identification - kPreferredBase);
  Poke<uint32_t>(base + kPe + 0x34, kPreferredBase);  // ImageBase
  SetProtection(base, kPage, PAGE_READONLY);
  ShowAsExecutable(base);
}

void HostSim::PlaceImage(uint32_t identification) { WriteImage(kPreferredBase, identification); }

void HostSim::PlaceRelocatedImage(uint32_t identification) {
  uint32_t base = (Allocate(2 * kPage) + kPage - 1) & ~(kPage - 1);
  WriteImage(base, identification);
}

HostFunction HostSim::Function(uint32_t address, Convention convention, uint16_t stackBytes) {
  using C = Convention;
  using R = CodeWriter;
  const uint32_t cells = Allocate(HostFunction::kSize);
  const uint32_t answer = cells + HostFunction::kAnswer, flag = cells + HostFunction::kFlag;
  const uint32_t initial = cells + HostFunction::kSeenInitial;

  CodeWriter body(Allocate(128));
  body.Bytes({0xFF, 0x05})  // inc dword [calls]
      .Word(cells + HostFunction::kCalls)
      .Store(cells + HostFunction::kSeenEax, R::Eax)
      .Store(cells + HostFunction::kSeenEcx, R::Ecx)
      .LoadEaxFromStack(4)
      .Store(cells + HostFunction::kSeenArgs, R::Eax)
      .LoadEaxFromStack(8)
      .Store(cells + HostFunction::kSeenArgs + 4, R::Eax);

  uint16_t removes = stackBytes;
  switch (convention) {
    case C::OutCall:
    case C::IntThroughArgument:
      removes = convention == C::OutCall ? 8 : 4;
      body.LoadEaxFromStack(4)
          .Bytes({0x8B, 0x10})  // mov edx, [eax]
          .Store(initial, R::Edx)
          .Load(R::Edx, answer)
          .Bytes({0x89, 0x10})  // mov [eax], edx
          .MovEax(kJunkEax);
      if (convention == C::OutCall) body.Bytes({0xA0}).Word(flag);  // mov al, [flag]
      body.MovEcx(kJunkEcx).MovEdx(kJunkEdx);
      break;
    case C::MemberEax:
      body.Load(R::Eax, answer).MovEcx(kJunkEcx).MovEdx(kJunkEdx);
      break;
    case C::MemberAl:
      body.MovEax(kJunkEax).Bytes({0xA0}).Word(flag).MovEcx(kJunkEcx).MovEdx(kJunkEdx);
      break;
    case C::MemberEdxEax:
    case C::PlainEdxEax:
      body.Load(R::Eax, answer).Load(R::Edx, answer + 4).MovEcx(kJunkEcx);
      break;
    case C::MemberX87:
      body.LoadFloat(answer).MovEax(kJunkEax).MovEcx(kJunkEcx).MovEdx(kJunkEdx);
      break;
    case C::RegisterTurbo:
    case C::MemberX87ThroughByte: {
      // The byte's address in ECX, or in EAX from the stack argument.
      const uint8_t byteAt = convention == C::RegisterTurbo ? 0x11 : 0x10;
      removes = convention == C::RegisterTurbo ? 0 : 4;
      if (convention == C::RegisterTurbo)
        body.Load(R::Ecx, cells + HostFunction::kSeenEcx);
      else
        body.LoadEaxFromStack(4);
      body.Bytes({0x0F, 0xB6, byteAt})  // movzx edx, byte [ecx or eax]
          .Store(initial, R::Edx)
          .Bytes({0x8A, 0x15})  // mov dl, [flag]
          .Word(flag)
          .Bytes({0x88, byteAt})  // mov [ecx or eax], dl
          .LoadFloat(answer)
          .MovEax(kJunkEax)
          .MovEcx(kJunkEcx)
          .MovEdx(kJunkEdx);
      break;
    }
  }
  body.Ret(removes);
  CodeWriter(address).Jmp(body.Start());
  return HostFunction(address, cells);
}

uint32_t HostSim::Chain(std::initializer_list<uint32_t> chain) {
  const uint32_t* link = chain.begin();
  uint32_t at = link[0];
  for (size_t i = 1; i < chain.size(); ++i) {
    const uint32_t offset = link[i];
    uint32_t node = Peek<uint32_t>(at);
    if (node == 0) {
      const uint32_t size = (std::max<uint32_t>(offset + 0x100, kPage) + kPage - 1) & ~(kPage - 1);
      node = Allocate(size);
      nodes[node] = size;
      Poke<uint32_t>(at, node);
    } else if (auto known = nodes.find(node); known != nodes.end() && offset + 8 > known->second) {
      Fail("a chain sharing this node reaches past it: lay out the farthest field first", node);
    }
    at = node + offset;
  }
  return at;
}

void HostSim::BreakChain(std::initializer_list<uint32_t> chain, size_t depth) {
  const uint32_t* link = chain.begin();
  uint32_t at = link[0];
  for (size_t i = 1; i <= depth && i < chain.size(); ++i) at = Peek<uint32_t>(at) + link[i];
  Poke<uint32_t>(at, 0);
}

Registers HostRegisters(uint32_t object) {
  Registers in;
  in.ecx = object;
  in.ebx = 0xB0B0B0B0;
  in.ebp = 0xEBEBEBEB;
  in.esi = 0x51515151;
  in.edi = 0xD1D1D1D1;
  return in;
}

void HostSim::ReturnToTest(CodeWriter& code) const { code.Jmp(recorder); }

Registers HostSim::RunHostCode(uint32_t address, const Registers& in) const {
  Poke(state + kInEax, in.eax);
  Poke(state + kInEcx, in.ecx);
  Poke(state + kInEdx, in.edx);
  Poke(state + kInEbx, in.ebx);
  Poke(state + kInEbp, in.ebp);
  Poke(state + kInEsi, in.esi);
  Poke(state + kInEdi, in.edi);
  Poke<uint32_t>(state + kInFlags, (in.eflags & kArithmeticFlags) | 0x2);
  Poke(state + kTarget, address);

  reinterpret_cast<void (*)()>(static_cast<uintptr_t>(enter))();

  Registers out;
  out.eax = Peek<uint32_t>(state + kOutEax);
  out.ecx = Peek<uint32_t>(state + kOutEcx);
  out.edx = Peek<uint32_t>(state + kOutEdx);
  out.ebx = Peek<uint32_t>(state + kOutEbx);
  out.ebp = Peek<uint32_t>(state + kOutEbp);
  out.esi = Peek<uint32_t>(state + kOutEsi);
  out.edi = Peek<uint32_t>(state + kOutEdi);
  out.eflags = Peek<uint32_t>(state + kOutFlags);
  out.espChange =
      static_cast<int32_t>(Peek<uint32_t>(state + kOutEsp) - Peek<uint32_t>(state + kSavedEsp));
  return out;
}

}  // namespace hostsim
