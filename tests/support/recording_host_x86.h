// Host functions and host call sites for the edition tests, written as
// machine code at the edition's own addresses. A host function records how
// it was called and answers with what the test put in its cells; a call site
// is the host's own five-byte call, run the way the host runs it, followed
// by code that records what the host goes on with.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace hostsim {

// How a host function hands back its result.
enum class Answer {
  Eax,       // 32 bits in EAX
  EdxEax,    // 64 bits in EDX:EAX
  X87Float,  // a float pushed on the x87 stack
  OutCall,   // 32 bits written through the first stack argument, the flag in EAX
};

// Where a host function writes its byte answer, if it has one.
enum class ByteOut { None, ThroughFirstArgument, ThroughEcx };

// A host function at its fixed address. Its cells live in the test area.
class HostFunction {
 public:
  HostFunction(uint32_t address, Answer answer, int stackArguments,
               ByteOut byteOut = ByteOut::None);

  void SetAnswer(uint64_t value) const;
  void SetFloatAnswer(float value) const;
  // The flag of an out-call (all of EAX) or the byte it writes.
  void SetFlagOrByte(uint32_t value) const;

  uint32_t SeenEcx() const;
  uint32_t SeenEax() const;
  uint32_t SeenFirstArgument() const;
  // The value the out-call's result variable held on entry.
  uint32_t SeenResultVariable() const;
  uint32_t Calls() const;
  // Running number of the latest call among all host functions; 0 if never.
  uint32_t LastCallOrder() const;

 private:
  uint32_t cells;
};

// Lays out host data so that the pointer chain [A, o1, o2, ...] holds: every
// link still 0 gets a fresh zero block, large enough for the offset that
// follows it, and links already laid are followed. Returns the field's
// address. Blocks come from a pool below the tests' own area.
uint32_t LayChain(std::initializer_list<uint32_t> chain);

// Starts the cells, call sites and data blocks afresh; call after ResetHostMemory, which
// makes them all zero.
void ResetHostFunctions();

// What the host code has in its registers right after its call returns.
struct AfterCall {
  uint32_t eax, edx, ebx, esi, edi, ebp;
  int32_t stackChange;  // ESP after the call minus ESP before the arguments
};

// Values the call site puts in the registers every callee must keep.
constexpr uint32_t kSiteEbx = 0x0B0B0B0B;
constexpr uint32_t kSiteEsi = 0x05050505;
constexpr uint32_t kSiteEdi = 0x0D0D0D0D;
constexpr uint32_t kSiteEbp = 0x0E0E0E0E;

// The host's call at `site` to `callee`, with `object` in ECX and the stack
// arguments pushed last first. The code after the call overwrites the host
// bytes that follow the site.
class CallSite {
 public:
  CallSite(uint32_t site, uint32_t callee, uint32_t object,
           std::initializer_list<uint32_t> stackArguments);

  // Runs the host code through the site, as the host does.
  AfterCall Run() const;

 private:
  uint32_t entry;
  uint32_t record;
};

}  // namespace hostsim
