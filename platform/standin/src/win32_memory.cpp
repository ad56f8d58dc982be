// VirtualProtect over the process's real memory, so code patches can be
// tested on real machine code.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "standin/control.h"

namespace {

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

int ToProt(DWORD protect) {
  switch (protect) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE: return PROT_EXEC;
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
  }
}

DWORD FromProt(int prot) {
  bool r = prot & PROT_READ, w = prot & PROT_WRITE, x = prot & PROT_EXEC;
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

std::mutex protectionMutex;

bool ProtectionFromMaps(uintptr_t page, int* prot) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long lo, hi;
    char perms[5] = {};
    if (std::sscanf(line, "%llx-%llx %4s", &lo, &hi, perms) != 3) continue;
    if (page >= lo && page < hi) {
      *prot = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
              (perms[2] == 'x' ? PROT_EXEC : 0);
      found = true;
      break;
    }
  }
  std::fclose(maps);
  return found;
}

}  // namespace

BOOL WINAPI VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect) {
  int prot = ToProt(newProtect);
  if (!address || size == 0 || !oldProtect || prot < 0) return FALSE;
  if (standin::TakeFailure("VirtualProtect")) return FALSE;
  uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~(PageSize() - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(address) + size;
  std::lock_guard<std::mutex> lock(protectionMutex);
  int previous;
  if (!ProtectionFromMaps(first, &previous)) return FALSE;
  if (mprotect(reinterpret_cast<void*>(first), end - first, prot) != 0) return FALSE;
  *oldProtect = FromProt(previous);
  return TRUE;
}

BOOL WINAPI FlushInstructionCache(HANDLE, LPCVOID, SIZE_T) {
  // x86 keeps instruction fetches coherent with stores; nothing to do here.
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
