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

// The first and one past the last of the five bytes that differ from
// `bytes`: equal when none does.
struct Changed {
  size_t first, end;
};
Changed ChangedBytes(uintptr_t address, const uint8_t (&bytes)[5]) {
  uint8_t current[5];
  std::memcpy(current, reinterpret_cast<const void*>(address), sizeof current);
  Changed changed{0, 5};
  while (changed.first < 5 && current[changed.first] == bytes[changed.first]) ++changed.first;
  while (changed.end > changed.first && current[changed.end - 1] == bytes[changed.end - 1])
    --changed.end;
  return changed;
}

// Writes bytes[first, end) at address + first with one locked
// compare-exchange of the eight bytes at `block`, which hold them. The
// block's other bytes are carried over from what the exchange finds, so a
// concurrent change to them is never undone. Given `expected`, the five
// bytes must be those: the exchange checks those in the block, the others
// are checked before it. False, with nothing written, when they are not.
bool ExchangeBlock(uintptr_t block, uintptr_t address, const uint8_t (&bytes)[5], Changed changed,
                   const uint8_t* expected) {
  auto* word = reinterpret_cast<uint64_t*>(block);
  const auto* code = reinterpret_cast<const uint8_t*>(address);
  if (expected)
    for (size_t i = 0; i < 5; ++i)
      if ((address + i < block || address + i >= block + 8) && code[i] != expected[i]) return false;
  uint64_t found = __atomic_load_n(word, __ATOMIC_RELAXED);
  uint64_t desired;
  do {
    if (expected) {
      const auto* seen = reinterpret_cast<const uint8_t*>(&found);
      for (size_t i = 0; i < 5; ++i)
        if (address + i >= block && address + i < block + 8 &&
            seen[address + i - block] != expected[i])
          return false;
    }
    desired = found;
    std::memcpy(reinterpret_cast<uint8_t*>(&desired) + (address + changed.first - block),
                bytes + changed.first, changed.end - changed.first);
  } while (!__atomic_compare_exchange_n(word, &found, desired, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST));
  return true;
}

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

CodeStoreWay WayFor(uintptr_t address, Changed changed) {
  if (changed.first == changed.end) return CodeStoreWay::kNothing;
  if ((address + changed.first) / 8 == (address + changed.end - 1) / 8)
    return CodeStoreWay::kOneBlock;
  if (address % kCacheLine == kCacheLine - 1) return CodeStoreWay::kAcrossLines;
  return CodeStoreWay::kJumpToSelfFirst;
}

}  // namespace

CodeStoreWay WayToStore(uintptr_t address, const uint8_t (&bytes)[5]) {
  return WayFor(address, ChangedBytes(address, bytes));
}

bool StoreCodeBytes(uintptr_t address, const uint8_t (&bytes)[5], const uint8_t* expected) {
  const Changed changed = ChangedBytes(address, bytes);
  auto* const head = reinterpret_cast<uint16_t*>(address);
  switch (WayFor(address, changed)) {
    case CodeStoreWay::kNothing:
      return !expected || std::memcmp(reinterpret_cast<const void*>(address), expected, 5) == 0;
    case CodeStoreWay::kOneBlock:
      return ExchangeBlock((address + changed.first) & ~uintptr_t{7}, address, bytes, changed,
                           expected);
    case CodeStoreWay::kJumpToSelfFirst:
      // The bytes span two blocks, so no single store covers them. A thread
      // that reaches the jump-to-self waits on it while the tail changes
      // beneath, and the head that replaces it completes the new instruction
      // in one store. Checked, the head becomes the jump only while it is
      // the expected one, and goes back if the tail is not.
      if (expected) {
        uint16_t found;
        std::memcpy(&found, expected, 2);
        uint16_t jump;
        std::memcpy(&jump, kJumpToSelf, 2);
        if (!__atomic_compare_exchange_n(head, &found, jump, false, __ATOMIC_SEQ_CST,
                                         __ATOMIC_SEQ_CST))
          return false;
        if (std::memcmp(reinterpret_cast<const uint8_t*>(address) + 2, expected + 2, 3) != 0) {
          ExchangeTwoBytes(address, expected);
          return false;
        }
      } else {
        ExchangeTwoBytes(address, kJumpToSelf);
      }
      for (size_t i = 2; i < 5; ++i)
        __atomic_store_n(reinterpret_cast<uint8_t*>(address + i), bytes[i], __ATOMIC_RELEASE);
      ExchangeTwoBytes(address, bytes);
      return true;
    case CodeStoreWay::kAcrossLines:
      // A split lock: still one atomic store of all five bytes, only slow
      // (every core waits for it), and rare, since the first byte must end a
      // line. Refusing instead would leave the method without its hook. The
      // eight bytes from the last four-byte boundary hold the five.
      return ExchangeBlock(address & ~uintptr_t{3}, address, bytes, Changed{0, 5}, expected);
  }
  return false;
}

}  // namespace PeriscopeInternals
