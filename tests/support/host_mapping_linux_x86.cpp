// The host range and the arena as the 32-bit Linux test process maps them,
// and the image the stand-in reports as the executable.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "standin/control.h"
#include "support/host_memory_x86.h"

namespace hostsim {
namespace {

void* HostPointer(uint32_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

// The range stays mapped until the process ends.
void MapOnce() {
  static std::once_flag mapped;
  std::call_once(mapped, [] {
    void* at =
        mmap(HostPointer(kHostBegin), kHostEnd - kHostBegin, PROT_READ | PROT_WRITE | PROT_EXEC,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (at != HostPointer(kHostBegin)) {
      std::fprintf(stderr, "cannot map the host range 0x%x-0x%x\n", kHostBegin, kHostEnd);
      std::abort();
    }
  });
}

}  // namespace

void ResetHostMemory() {
  MapOnce();
  SetProtection(kHostBegin, kHostEnd - kHostBegin, PAGE_EXECUTE_READWRITE);
  // Private anonymous pages read as zero again once dropped.
  madvise(HostPointer(kHostBegin), kHostEnd - kHostBegin, MADV_DONTNEED);
}

DWORD PageProtection(uint32_t address) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return 0;
  char line[512];
  DWORD protection = 0;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long low, high;
    char perms[5] = {};
    if (std::sscanf(line, "%llx-%llx %4s", &low, &high, perms) != 3) continue;
    if (address < low || address >= high) continue;
    bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    if (x)
      protection = w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    else
      protection = w ? PAGE_READWRITE : r ? PAGE_READONLY : PAGE_NOACCESS;
    break;
  }
  std::fclose(maps);
  return protection;
}

uint8_t* MapArena(size_t bytes) {
  void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE | PROT_EXEC,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
}

void UnmapArena(uint8_t* arena, size_t bytes) { munmap(arena, bytes); }

void ShowAsExecutable(uint32_t headers) {
  standin::SetExecutableImage(headers ? HostPointer(headers) : nullptr);
}

}  // namespace hostsim
