#include "game/memory_patch_x86.h"

#include <cstring>

// The five-byte store relies on the processor's locked eight-byte
// compare-and-exchange (cmpxchg8b), present on every processor the game runs on.
static_assert(__atomic_always_lock_free(sizeof(uint64_t), 0));

namespace {

// jmp $ (a short jump to itself).
constexpr uint8_t kJumpToSelf[2] = {0xEB, 0xFE};

// Stores the two bytes at `address` with one xchg, which is always locked; a
// locked access is atomic however it is aligned, even across cache lines.
void ExchangeTwoBytes(uintptr_t address, const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, 2);
  asm volatile("xchgw %0, %1"
               : "+r"(value), "+m"(*reinterpret_cast<uint16_t*>(address))
               :
               : "memory");
}

void FlushCode(uintptr_t address, size_t size) {
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), size);
}

bool WriteRelativeInstruction(uint8_t opcode, uintptr_t address, uintptr_t destination) {
  uint8_t code[5] = {opcode};
  uint32_t displacement = static_cast<uint32_t>(destination - (address + 5));
  std::memcpy(code + 1, &displacement, 4);
  ScopedUnprotect writable(address, sizeof code);
  if (!writable.Succeeded()) return false;
  StoreCodeBytes(address, code);
  FlushCode(address, sizeof code);
  return true;
}

}  // namespace

bool UnprotectMemory(uintptr_t address, size_t size, DWORD* oldProtection) {
  return VirtualProtect(reinterpret_cast<LPVOID>(address), size, PAGE_EXECUTE_READWRITE,
                        oldProtection) != FALSE;
}

bool ProtectMemory(uintptr_t address, size_t size, DWORD protection) {
  DWORD previous;
  return VirtualProtect(reinterpret_cast<LPVOID>(address), size, protection, &previous) != FALSE;
}

ScopedUnprotect::ScopedUnprotect(uintptr_t address, size_t size) : address(address), size(size) {
  if (size != 0) unprotected = UnprotectMemory(address, size, &oldProtection);
}

ScopedUnprotect::~ScopedUnprotect() {
  if (unprotected) ProtectMemory(address, size, oldProtection);
}

template <PatchValue T>
bool WriteMemory(uintptr_t address, T value, bool unprotect) {
  if (!unprotect) {
    *reinterpret_cast<volatile T*>(address) = value;
    FlushCode(address, sizeof(T));
    return true;
  }
  ScopedUnprotect writable(address, sizeof(T));
  if (!writable.Succeeded()) return false;
  *reinterpret_cast<volatile T*>(address) = value;
  FlushCode(address, sizeof(T));
  return true;
}

template bool WriteMemory<uint8_t>(uintptr_t, uint8_t, bool);
template bool WriteMemory<uint16_t>(uintptr_t, uint16_t, bool);
template bool WriteMemory<uint32_t>(uintptr_t, uint32_t, bool);

bool MakeRelativeOffset(uintptr_t address, uintptr_t destination) {
  return WriteMemory(address, static_cast<uint32_t>(destination - (address + 4)), true);
}

bool MakeCall(uintptr_t address, uintptr_t destination) {
  return WriteRelativeInstruction(0xE8, address, destination);
}

bool MakeJmp(uintptr_t address, uintptr_t destination) {
  return WriteRelativeInstruction(0xE9, address, destination);
}

void StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5]) {
  uintptr_t offset = address & 7;
  if (offset <= 3) {
    // The block's other three bytes are carried over from what the exchange
    // finds, so a concurrent change to them is never undone.
    auto* block = reinterpret_cast<uint64_t*>(address - offset);
    uint64_t expected = __atomic_load_n(block, __ATOMIC_RELAXED);
    uint64_t desired;
    do {
      desired = expected;
      std::memcpy(reinterpret_cast<uint8_t*>(&desired) + offset, bytes, 5);
    } while (!__atomic_compare_exchange_n(block, &expected, desired, false, __ATOMIC_SEQ_CST,
                                          __ATOMIC_SEQ_CST));
    return;
  }
  // The bytes span two blocks, so no single store covers them. A thread that
  // reaches the jump-to-self waits on it while the tail changes beneath, and
  // the head that replaces it completes the new instruction in one store.
  ExchangeTwoBytes(address, kJumpToSelf);
  for (size_t i = 2; i < 5; ++i)
    __atomic_store_n(reinterpret_cast<uint8_t*>(address + i), bytes[i], __ATOMIC_RELEASE);
  ExchangeTwoBytes(address, bytes);
}
