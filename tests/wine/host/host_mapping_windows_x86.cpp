// The host range and the arena in the Windows host, and the executable's
// own image made to show the edition's entry point: the plug-in reads the
// process's executable, which here is the host itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/host_memory_x86.h"

namespace hostsim {
namespace {

void* HostPointer(uint32_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

constexpr uint32_t kPeHeaderOffsetField = 0x3C, kEntryPointField = 0x28;

}  // namespace

// The range is the executable's first section (host_range_x86.cpp); the header
// page before it is the image's own, which the edition's image headers are
// written over.
void ResetHostMemory() {
  const auto image = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  const auto code = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ResetHostMemory));
  if (image != kHostBegin || code < kHostEnd) {
    std::fprintf(stderr,
                 "the host's image is at 0x%x and its code at 0x%x: not around the host range\n",
                 image, code);
    std::exit(4);
  }
  SetProtection(kHostBegin, kHostEnd - kHostBegin, PAGE_EXECUTE_READWRITE);
  std::memset(HostPointer(kHostBegin + 0x1000), 0, kHostEnd - kHostBegin - 0x1000);
}

DWORD PageProtection(uint32_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(HostPointer(address), &info, sizeof info)) return 0;
  return info.Protect;
}

uint8_t* MapArena(size_t bytes) {
  return static_cast<uint8_t*>(
      VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
}

void UnmapArena(uint8_t* arena, size_t bytes) { VirtualFree(arena, 0, MEM_RELEASE); }

// The loader has long read the real entry point: only what the plug-in
// reads of the headers changes.
void ShowAsExecutable(uint32_t headers) {
  if (!headers || headers == kHostBegin) return;
  const uint32_t wanted =
      Peek<uint32_t>(headers + Peek<uint32_t>(headers + kPeHeaderOffsetField) + kEntryPointField);
  auto* image = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
  uint32_t peHeader;
  std::memcpy(&peHeader, image + kPeHeaderOffsetField, 4);
  uint8_t* field = image + peHeader + kEntryPointField;
  DWORD previous;
  VirtualProtect(field, 4, PAGE_READWRITE, &previous);
  std::memcpy(field, &wanted, 4);
  VirtualProtect(field, 4, previous, &previous);
}

}  // namespace hostsim
