// The monotonic clock the frame driver times frames with: the platform's
// performance counter, read as nanoseconds.
#pragma once

#include <chrono>
#include <cstdint>

struct PerformanceClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<PerformanceClock>;
  static constexpr bool is_steady = true;

  static time_point now();
};
