// The values that the host's threads record as they pass the redirected
// calls, and that the render thread reads, are lock-free atomics: each is
// written and read whole, and the compiler may neither keep a copy of one
// in a register nor drop or reorder a store to it. A data race on a plain
// variable shows nothing on the processor today, so it is the type that is
// checked here, for every edition whose values are declared where a test
// can see them (the others keep theirs as std::atomic<bool> inside their
// files).
#include <gtest/gtest.h>

#include <atomic>

#include "game/cedar_filter_x86.h"
#include "game/hazel_x86.h"

namespace {

template <typename T>
constexpr bool kLockFreeAtomic = false;
template <typename T>
constexpr bool kLockFreeAtomic<std::atomic<T>> = std::atomic<T>::is_always_lock_free;

TEST(CapturedValues, AreLockFreeAtomics) {
  namespace Cedar = Game::CedarHost;
  namespace Hazel = Game::HazelHost;
  // Cedar's flags serve Dogwood too, and a stub clears the ready flag with a
  // byte store of its own.
  EXPECT_TRUE(kLockFreeAtomic<decltype(Cedar::readyFlag)>);
  EXPECT_TRUE(kLockFreeAtomic<decltype(Cedar::nitrousFlag)>);
  EXPECT_TRUE(kLockFreeAtomic<decltype(Cedar::boostFlag)>);
  EXPECT_EQ(sizeof Cedar::readyFlag, 1u);
  EXPECT_TRUE(kLockFreeAtomic<decltype(Hazel::hostHudShown)>);
  // Eight bytes on a 32-bit processor: torn without an atomic.
  EXPECT_TRUE(kLockFreeAtomic<decltype(Hazel::capturedShake)>);
}

}  // namespace
