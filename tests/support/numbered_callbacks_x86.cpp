#include "support/numbered_callbacks_x86.h"

#include "support/host_memory_x86.h"

namespace hostsim {

std::vector<void*> WriteNumberedCallbacks(uint32_t address, int first, int count,
                                          uint16_t argumentBytes, RecordNumber record) {
  constexpr uint32_t kStride = 16;
  std::vector<void*> callbacks;
  for (int i = 0; i < count; ++i) {
    CodeWriter code(address + static_cast<uint32_t>(i) * kStride);
    code.Push(static_cast<uint32_t>(first + i))
        .Call(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)))
        .Ret(argumentBytes);
    callbacks.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(code.Start())));
  }
  return callbacks;
}

}  // namespace hostsim
