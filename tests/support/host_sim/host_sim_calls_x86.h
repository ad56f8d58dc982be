// Additions to the simulated host: the order of host calls, and paths of
// host code through a call site.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/host_sim/host_sim_x86.h"

namespace hostsim {

// Numbers the calls of the given host functions in one running count; after
// a run, the latest number of each function (0 if it was not called).
class CallOrder {
 public:
  CallOrder(HostSim& sim, std::initializer_list<HostFunction> functions);
  std::vector<uint32_t> Latest() const;

 private:
  uint32_t cells;
  size_t count;
};

// A path of host code through the five-byte call at `site` to `callee`: the
// host pushes `stackArguments` (last first) and calls, then returns to the
// test. Returns where the path starts, to be run with RunHostCode.
uint32_t CallSitePath(HostSim& sim, uint32_t site, uint32_t callee,
                      std::initializer_list<uint32_t> stackArguments);

}  // namespace hostsim
