#include "core/performance_clock.h"

#include "system.h"

namespace {

int64_t CounterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

}  // namespace

PerformanceClock::time_point PerformanceClock::now() {
  // Fixed at boot, so asked once.
  static const int64_t frequency = CounterFrequency();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  // Whole seconds and the remainder apart: count × 10⁹ would overflow after
  // a few weeks of uptime at common counter frequencies.
  const int64_t seconds = count.QuadPart / frequency;
  const int64_t rest = count.QuadPart % frequency;
  return time_point(duration(seconds * 1000000000 + rest * 1000000000 / frequency));
}
