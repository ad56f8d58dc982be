#include "support/host_sim/host_sim_calls_x86.h"

namespace hostsim {
namespace {

// The body a host function's five-byte jump at its address leads to.
uint32_t BodyOf(uint32_t address) { return address + 5 + Peek<uint32_t>(address + 1); }

}  // namespace

// Each function's jump is led through a prologue that counts the call and
// keeps every register and flag of the caller for the function itself.
CallOrder::CallOrder(HostSim& sim, std::initializer_list<HostFunction> functions)
    : cells(sim.Allocate(4 * (functions.size() + 1))), count(functions.size()) {
  uint32_t latest = cells + 4;
  for (const HostFunction& function : functions) {
    CodeWriter prologue(sim.Allocate(32));
    prologue
        .Bytes({0x9C, 0x50})  // pushfd; push eax
        .Load(CodeWriter::Eax, cells)
        .Bytes({0x40})  // inc eax
        .Store(cells, CodeWriter::Eax)
        .Store(latest, CodeWriter::Eax)
        .Bytes({0x58, 0x9D})  // pop eax; popfd
        .Jmp(BodyOf(function.Address()));
    CodeWriter(function.Address()).Jmp(prologue.Start());
    latest += 4;
  }
}

std::vector<uint32_t> CallOrder::Latest() const {
  std::vector<uint32_t> latest;
  for (size_t i = 0; i < count; ++i) latest.push_back(Peek<uint32_t>(cells + 4 + 4 * i));
  return latest;
}

uint32_t CallSitePath(HostSim& sim, uint32_t site, uint32_t callee,
                      std::initializer_list<uint32_t> stackArguments) {
  const uint32_t start = site - 5 * static_cast<uint32_t>(stackArguments.size());
  CodeWriter code = sim.Code(start);
  for (auto argument = std::rbegin(stackArguments); argument != std::rend(stackArguments);
       ++argument)
    code.Push(*argument);
  code.Call(callee);
  sim.ReturnToTest(code);
  return start;
}

}  // namespace hostsim
