#include "hook/patch_manager.h"

#include <cstring>

#include "game/memory_patch_x86.h"

namespace PeriscopeInternals {

bool PatchManager::Unprotect(void* address, size_t size) {
  std::lock_guard<std::mutex> guard(lock);
  DWORD previous;
  if (!VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &previous)) return false;
  unprotectedRegions[reinterpret_cast<uintptr_t>(address)] = {previous, size};
  return true;
}

void PatchManager::Reprotect(void* address) {
  std::lock_guard<std::mutex> guard(lock);
  auto entry = unprotectedRegions.find(reinterpret_cast<uintptr_t>(address));
  if (entry == unprotectedRegions.end()) return;
  DWORD previous;
  VirtualProtect(address, entry->second.size, entry->second.protection, &previous);
  unprotectedRegions.erase(entry);
}

bool PatchManager::WriteJump(void* from, const void* to) {
  uintptr_t at = reinterpret_cast<uintptr_t>(from);
  uint8_t jump[5] = {0xE9};
  uint32_t displacement = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to) - at - 5);
  std::memcpy(jump + 1, &displacement, 4);
  if (!Unprotect(from, sizeof jump)) return false;
  StoreCodeBytes(at, jump);
  Reprotect(from);
  FlushInstructionCache(GetCurrentProcess(), from, sizeof jump);
  return true;
}

PatchManager& ThePatchManager() {
  // Never destroyed: detours may still run while the process exits.
  static PatchManager* const manager = new PatchManager;
  return *manager;
}

}  // namespace PeriscopeInternals
