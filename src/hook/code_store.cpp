#include "hook/code_store.h"

#include <cstddef>
#include <cstring>

// The five-byte store relies on the processor's locked eight-byte
// compare-and-exchange (cmpxchg8b), present on every processor the game runs on.
static_assert(__atomic_always_lock_free(sizeof(uint64_t), 0));

namespace PeriscopeInternals {
namespace {

constexpr uintptr_t kCacheLine = 64;

// jmp $ (a short jump to itself).
constexpr uint8_t kJumpToSelf[2] = {0xEB, 0xFE};

// Stores the two bytes at `address`, which lie in one cache line, with one
// xchg, which is always locked.
void ExchangeTwoBytes(uintptr_t address, const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, 2);
  asm volatile("xchgw %0, %1"
               : "+r"(value), "+m"(*reinterpret_cast<uint16_t*>(address))
               :
               : "memory");
}

}  // namespace

CodeStoreWay WayToStore(uintptr_t address) {
  if ((address & 7) <= 3) return CodeStoreWay::kOneBlock;
  if (address % kCacheLine == kCacheLine - 1) return CodeStoreWay::kRefused;
  return CodeStoreWay::kJumpToSelfFirst;
}

bool StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5]) {
  switch (WayToStore(address)) {
    case CodeStoreWay::kOneBlock: {
      // The block's other three bytes are carried over from what the exchange
      // finds, so a concurrent change to them is never undone.
      const uintptr_t offset = address & 7;
      auto* block = reinterpret_cast<uint64_t*>(address - offset);
      uint64_t expected = __atomic_load_n(block, __ATOMIC_RELAXED);
      uint64_t desired;
      do {
        desired = expected;
        std::memcpy(reinterpret_cast<uint8_t*>(&desired) + offset, bytes, 5);
      } while (!__atomic_compare_exchange_n(block, &expected, desired, false, __ATOMIC_SEQ_CST,
                                            __ATOMIC_SEQ_CST));
      return true;
    }
    case CodeStoreWay::kJumpToSelfFirst:
      // The bytes span two blocks, so no single store covers them. A thread
      // that reaches the jump-to-self waits on it while the tail changes
      // beneath, and the head that replaces it completes the new instruction
      // in one store.
      ExchangeTwoBytes(address, kJumpToSelf);
      for (size_t i = 2; i < 5; ++i)
        __atomic_store_n(reinterpret_cast<uint8_t*>(address + i), bytes[i], __ATOMIC_RELEASE);
      ExchangeTwoBytes(address, bytes);
      return true;
    case CodeStoreWay::kRefused:
      break;
  }
  return false;
}

}  // namespace PeriscopeInternals
