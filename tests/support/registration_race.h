// What racing registrations against dispatch must leave: every one of
// `count` registrations dispatched exactly once in the end, and every
// dispatch seen meanwhile a prefix of that final order (nothing lost,
// reordered or torn).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

inline void ExpectRaceFreeRegistrations(const std::vector<std::vector<int>>& seen,
                                        const std::vector<int>& final, int count) {
  std::vector<int> sorted = final;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(count);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  for (const std::vector<int>& s : seen) {
    ASSERT_LE(s.size(), final.size());
    ASSERT_TRUE(std::equal(s.begin(), s.end(), final.begin()));
  }
}
