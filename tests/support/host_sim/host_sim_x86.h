// A simulated host executable inside the 32-bit test process, built from an
// edition's facts on top of the mapped host range (host_memory_x86.h):
//
// - its image headers, so that GetModuleHandleA(NULL) finds the entry point
//   that identifies the edition, at the preferred base or relocated;
// - host functions at their fixed addresses with the host's conventions,
//   answering values the test sets and recording how they were called;
// - host data and pointer chains, which tests can break at any link;
// - paths of host code through a patch site: whatever the host runs before
//   the site, the site's own instructions, then a return into the test that
//   records the registers and flags the host would go on with.
//
// Tests run such a path with RunHostCode, so patched sites are reached the
// way the game reaches them. Everything the simulator needs besides the
// host's own addresses (function bodies, answer cells, chain nodes) lives
// in an arena outside the host range, so it never collides with an
// edition's fixed addresses.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "support/host_memory_x86.h"

namespace hostsim {

// The host's preferred image base; identification values are formed from it.
constexpr uint32_t kPreferredBase = 0x00400000;

// The general registers and arithmetic flags at one point of host code.
struct Registers {
  uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, ebp = 0, esi = 0, edi = 0;
  // Only CF, PF, AF, ZF, SF and OF are taken from RunHostCode's input.
  uint32_t eflags = 0;
  // Filled in by RunHostCode: ESP where the path returned to the test minus
  // ESP where it started (0 when the host code left its stack balanced).
  int32_t espChange = 0;
};

constexpr uint32_t kArithmeticFlags = 0x8D5;  // CF PF AF ZF SF OF

// Bit `n` of the host's 64-bit HUD flags.
constexpr uint64_t Bit(unsigned n) { return uint64_t{1} << n; }

// The host's registers on its way to a call: `object` in ECX, and values
// that stand out in those a callee keeps (EBX, ESI, EDI, EBP).
Registers HostRegisters(uint32_t object);

// How a host function takes its arguments and gives its answer.
enum class Convention {
  // Two stack arguments (result address, 0), removed by the callee; the
  // answer cell's 32 bits are written through the first, the flag in AL.
  OutCall,
  // One stack argument, the address of an int, removed by the callee; the
  // answer cell's 32 bits are written through it.
  IntThroughArgument,
  // Object in ECX, `stackBytes` of arguments removed by the callee.
  MemberEax,     // answer in EAX
  MemberAl,      // the flag in AL, the rest of EAX is junk
  MemberEdxEax,  // 64-bit answer in EDX:EAX
  MemberX87,     // the answer cell as a float on the x87 stack
  // Plain call, `stackBytes` of arguments removed by the callee; 64-bit
  // answer in EDX:EAX.
  PlainEdxEax,
  // The object in EAX and the address of a byte in ECX, no stack arguments;
  // the flag is written into the byte, the answer cell is returned as a float
  // on the x87 stack.
  RegisterTurbo,
  // Object in ECX and one stack argument, the address of a byte, removed by
  // the callee; the flag and the answer as RegisterTurbo gives them.
  MemberX87ThroughByte,
};

// One host function: its answer cells and what it saw on its last call.
// Registers it does not answer in come back as junk, as a real callee may
// leave them (EAX, ECX, EDX); EBX, ESI, EDI and EBP are kept.
class HostFunction {
 public:
  HostFunction() = default;
  HostFunction(uint32_t address, uint32_t cells) : address(address), cells(cells) {}

  uint32_t Address() const { return address; }

  // The answer: up to 8 bytes (float, int, 64-bit bit set).
  template <typename T>
  void Answer(T value) const {
    static_assert(sizeof(T) <= 8);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    Poke<uint64_t>(cells + kAnswer, bits);
  }
  void AnswerFlag(uint8_t flag) const { Poke<uint8_t>(cells + kFlag, flag); }

  uint32_t Calls() const { return Peek<uint32_t>(cells + kCalls); }
  uint32_t SeenEax() const { return Peek<uint32_t>(cells + kSeenEax); }
  uint32_t SeenEcx() const { return Peek<uint32_t>(cells + kSeenEcx); }
  // Stack argument 1 or 2 as the function found it.
  uint32_t SeenArgument(int n) const { return Peek<uint32_t>(cells + kSeenArgs + 4 * (n - 1)); }
  // The result variable's value on entry (out-calls and the other functions
  // that write through an address): the caller must have cleared it.
  uint32_t SeenInitial() const { return Peek<uint32_t>(cells + kSeenInitial); }

  static constexpr uint32_t kAnswer = 0, kFlag = 8, kCalls = 12, kSeenEax = 16, kSeenEcx = 20,
                            kSeenArgs = 24, kSeenInitial = 32, kSize = 36;

 private:
  uint32_t address = 0;
  uint32_t cells = 0;
};

class HostSim {
 public:
  // Clears the host range (ResetHostMemory) and the image the stand-in
  // reports, and prepares the arena.
  HostSim();
  ~HostSim();
  HostSim(const HostSim&) = delete;
  HostSim& operator=(const HostSim&) = delete;

  // Writes DOS and PE headers whose AddressOfEntryPoint makes
  // `identification` the identification value (0x400000 + the field) and
  // makes them the executable's image: at the preferred base, or, relocated,
  // in the arena. The header page is read-only, as a loaded image's is.
  void PlaceImage(uint32_t identification);
  void PlaceRelocatedImage(uint32_t identification);

  // A host function at `address` (a five-byte jump to its body).
  HostFunction Function(uint32_t address, Convention convention, uint16_t stackBytes = 0);

  // Host data: the address of the field that the chain [A, o1, o2, ...]
  // leads to, laying out every missing link. Chains sharing a prefix share
  // their nodes, as the host's objects do; A itself is a fixed host
  // address. A chain of one address is that address.
  uint32_t Chain(std::initializer_list<uint32_t> chain);
  // Breaks the chain at link `depth`: the pointer stored at the address
  // reached after `depth` links becomes 0 (depth 0 clears the value at A).
  void BreakChain(std::initializer_list<uint32_t> chain, size_t depth);

  // Bytes in the arena, zero-filled, 16-byte aligned.
  uint32_t Allocate(size_t bytes);

  // Code for a path of host instructions; each path must end with
  // ReturnToTest. ReturnToTest emits the jump back into RunHostCode.
  CodeWriter Code(uint32_t address) const { return CodeWriter(address); }
  void ReturnToTest(CodeWriter& code) const;

  // Runs the path starting at `address` with the given registers (ESP is the
  // test's stack) until it returns to the test; the registers at that point.
  Registers RunHostCode(uint32_t address, const Registers& in) const;

 private:
  void WriteImage(uint32_t base, uint32_t identification);

  uint8_t* arena = nullptr;
  size_t used = 0;
  uint32_t enter = 0, recorder = 0, state = 0;
  // Where each pointer of a laid-out chain points, by the address holding it.
  std::map<uint32_t, uint32_t> nodes;
};

// What every edition's host has around its own addresses: its image, the
// HUD-flags function that the adapter's filter calls, and the host's path
// through that call, run with the registers the host has there. `Flags` is
// the width of the edition's bit set: EAX alone or EDX:EAX.
template <typename Flags>
struct EditionHost {
  EditionHost(HostSim& sim, uint32_t identification) : sim(sim) { sim.PlaceImage(identification); }

  // The host's pass through its HUD-flags call, the function answering as
  // it was told (or `flags`); registers as the host goes on.
  Registers PassHudFlags() const { return sim.RunHostCode(hudFlagsPath, hostRegisters); }
  Registers PassHudFlags(Flags flags) const {
    hudFlags.Answer(flags);
    return PassHudFlags();
  }

  HostSim& sim;
  HostFunction hudFlags;
  // The registers the host's paths run with: its object in ECX (where it
  // has one) and values in those a callee must keep.
  Registers hostRegisters;

 protected:
  // Where the path through the HUD-flags call starts; the edition writes it.
  uint32_t hudFlagsPath = 0;
};

}  // namespace hostsim
