// VirtualProtect over the process's real memory, so code patches can be
// tested on real machine code.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "standin/control.h"

namespace {

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

int ToProt(DWORD protect) {
  switch (protect) {
    case PAGE_NOACCESS:
      return PROT_NONE;
    case PAGE_READONLY:
      return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
      return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
      return PROT_EXEC;
    case PAGE_EXECUTE_READ:
      return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
      return -1;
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

// Under qemu's user-mode emulation /proc/self/maps reports a run of pages
// that the host keeps as one mapping with the flags of its first page, so the
// code pages of a loaded image (the hooked device methods) read as read-only.
// For pages of loaded images the image's program headers tell instead, and
// what VirtualProtect itself set there since; images stay mapped, so those
// records never go stale.
std::map<uintptr_t, int> imagePagesSet;

struct ImageQuery {
  uintptr_t page;
  int prot;
  bool found;
};

int FindImagePage(dl_phdr_info* info, size_t, void* data) {
  auto* query = static_cast<ImageQuery*>(data);
  for (int pass = 0; pass < 2; ++pass) {
    // Loadable segments first, then the part made read-only once relocated.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
      const auto& segment = info->dlpi_phdr[i];
      if (segment.p_type != (pass == 0 ? PT_LOAD : PT_GNU_RELRO)) continue;
      uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~(PageSize() - 1);
      uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
      if (pass == 1) end &= ~(PageSize() - 1);
      if (query->page < start || query->page >= end) continue;
      query->prot = pass == 1 ? PROT_READ
                              : (segment.p_flags & PF_R ? PROT_READ : 0) |
                                    (segment.p_flags & PF_W ? PROT_WRITE : 0) |
                                    (segment.p_flags & PF_X ? PROT_EXEC : 0);
      query->found = true;
    }
  }
  return query->found;
}

bool IsImagePage(uintptr_t page, int* prot) {
  ImageQuery query{page, 0, false};
  dl_iterate_phdr(&FindImagePage, &query);
  if (!query.found) return false;
  auto set = imagePagesSet.find(page);
  *prot = set != imagePagesSet.end() ? set->second : query.prot;
  return true;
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
  if (!IsImagePage(first, &previous) && !ProtectionFromMaps(first, &previous)) return FALSE;
  if (mprotect(reinterpret_cast<void*>(first), end - first, prot) != 0) return FALSE;
  for (uintptr_t page = first; page < end; page += PageSize()) {
    int ignored;
    if (IsImagePage(page, &ignored)) imagePagesSet[page] = prot;
  }
  *oldProtect = FromProt(previous);
  return TRUE;
}

BOOL WINAPI FlushInstructionCache(HANDLE, LPCVOID, SIZE_T) {
  // x86 keeps instruction fetches coherent with stores; nothing to do here.
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
