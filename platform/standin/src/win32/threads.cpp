// Threads, Sleep and the performance counter of the simulated process.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "handles.h"
#include "standin/control.h"

namespace {

struct ThreadHandle : standin::KernelObject {};

// Threads the plug-in starts (its start-up thread may wait for a device for
// ever); tests join them, and whatever still runs at exit is let go.
struct Threads {
  std::mutex mutex;
  std::vector<std::thread> running;
  ~Threads() {
    for (std::thread& t : running)
      if (t.joinable()) t.detach();
  }
};

Threads& AllThreads() {
  static Threads threads;
  return threads;
}

std::atomic<bool> manualClock{false};
std::atomic<int64_t> manualNanoseconds{0};
std::atomic<uint64_t> sleptMilliseconds{0};

}  // namespace

namespace standin {

void UseManualClock(bool manual) {
  manualNanoseconds = 0;
  sleptMilliseconds = 0;
  manualClock = manual;
}

void AdvanceClock(int64_t nanoseconds) { manualNanoseconds += nanoseconds; }

uint64_t TotalSleptMilliseconds() { return sleptMilliseconds; }

void WaitForClock(int64_t nanoseconds) {
  while (manualClock && manualNanoseconds.load() < nanoseconds) std::this_thread::yield();
}

void JoinThreads() {
  for (;;) {
    std::thread t;
    {
      std::lock_guard<std::mutex> lock(AllThreads().mutex);
      if (AllThreads().running.empty()) return;
      t = std::move(AllThreads().running.back());
      AllThreads().running.pop_back();
    }
    if (t.joinable()) t.join();
  }
}

}  // namespace standin

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD, LPDWORD threadId) {
  if (!start) return nullptr;
  std::lock_guard<std::mutex> lock(AllThreads().mutex);
  AllThreads().running.emplace_back([start, parameter] { start(parameter); });
  if (threadId) *threadId = static_cast<DWORD>(AllThreads().running.size());
  return static_cast<standin::KernelObject*>(new ThreadHandle);
}

void WINAPI Sleep(DWORD milliseconds) {
  sleptMilliseconds += milliseconds;
  if (manualClock) {
    // The sleeper's wake-up time arrives at once, unless another thread has
    // already moved the clock past it: threads sleeping side by side wait
    // through the same virtual time instead of adding theirs up. A real
    // millisecond lets the threads a test is waiting on make progress.
    int64_t seen = manualNanoseconds.load();
    const int64_t wake = seen + static_cast<int64_t>(milliseconds) * 1000000;
    while (seen < wake && !manualNanoseconds.compare_exchange_weak(seen, wake)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds ? 1 : 0));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = manualClock ? manualNanoseconds.load()
                                : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}
