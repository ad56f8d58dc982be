#include "hook/code_store.h"

#include <cstddef>
#include <cstring>

// The five-byte store relies on the processor's locked eight-byte
// compare-and-exchange (cmpxchg8b), present on every processor the game runs on.
static_assert(__atomic_always_lock_free(sizeof(uint64_t), 0));

namespace PeriscopeInternals {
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

}  // namespace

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

}  // namespace PeriscopeInternals
