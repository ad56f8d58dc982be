#include "hook/patch_manager.h"

#include <cstring>

#include "hook/code_store.h"

namespace PeriscopeInternals {
namespace {

bool WriteRelative(PatchManager& patches, uint8_t opcode, void* from, const void* to) {
  uint8_t code[5];
  RelativeCode(opcode, from, to, code);
  return patches.WriteCode(from, code);
}

}  // namespace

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

bool PatchManager::WriteCode(void* at, const uint8_t (&bytes)[5], const uint8_t* expected) {
  if (!Unprotect(at, sizeof bytes)) return false;
  const bool stored = StoreCodeBytes(reinterpret_cast<uintptr_t>(at), bytes, expected);
  Reprotect(at);
  if (stored) FlushInstructionCache(GetCurrentProcess(), at, sizeof bytes);
  return stored;
}

bool PatchManager::WriteJump(void* from, const void* to) {
  return WriteRelative(*this, 0xE9, from, to);
}

bool PatchManager::WriteCall(void* from, const void* to) {
  return WriteRelative(*this, 0xE8, from, to);
}

void RelativeCode(uint8_t opcode, const void* from, const void* to, uint8_t (&code)[5]) {
  code[0] = opcode;
  const uint32_t displacement = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to) -
                                                      reinterpret_cast<uintptr_t>(from) - 5);
  std::memcpy(code + 1, &displacement, 4);
}

PatchManager& ThePatchManager() {
  // Never destroyed: detours may still run while the process exits.
  static PatchManager* const manager = new PatchManager;
  return *manager;
}

}  // namespace PeriscopeInternals
