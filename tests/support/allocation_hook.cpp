#include "support/allocation_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<AllocationHook> hook{nullptr};

void* Allocate(std::size_t size) noexcept {
  const AllocationHook h = hook.load(std::memory_order_relaxed);
  return h ? h(size) : std::malloc(size ? size : 1);
}

// Out of line, so that the optimiser does not take a block of operator new
// handed to free for a mismatch.
[[gnu::noinline]] void Free(void* block) noexcept { std::free(block); }

}  // namespace

void SetAllocationHook(AllocationHook h) { hook.store(h); }

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
