#include "hook/prologue_copy.h"

#include <cstring>

namespace PeriscopeInternals {
namespace {

constexpr uint8_t kHotPatchPrologue[5] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC};
constexpr uint8_t kJumpRel32 = 0xE9;

// The hot-patch prologue, then on to the method's sixth byte, given in EAX.
// The stack is the caller's, so the method returns straight to it.
__attribute__((naked)) void HotPatchPrologue() {
  asm("movl %edi, %edi\n\t"
      "pushl %ebp\n\t"
      "movl %esp, %ebp\n\t"
      "jmp *%eax");
}

}  // namespace

bool EntryPastPrologue(const uint8_t (&prologue)[5], void* method, MethodEntry& entry) {
  const uintptr_t next = reinterpret_cast<uintptr_t>(method) + 5;
  if (std::memcmp(prologue, kHotPatchPrologue, 5) == 0) {
    entry = {reinterpret_cast<void*>(&HotPatchPrologue), reinterpret_cast<void*>(next)};
    return true;
  }
  if (prologue[0] == kJumpRel32) {
    uint32_t displacement;
    std::memcpy(&displacement, prologue + 1, 4);
    entry = {reinterpret_cast<void*>(next + displacement), nullptr};
    return true;
  }
  return false;
}

}  // namespace PeriscopeInternals
