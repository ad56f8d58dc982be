// Threads, Sleep and the performance counter of the simulated process.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "code_names.h"
#include "handles.h"
#include "standin/control.h"

namespace {

struct ThreadHandle : standin::KernelObject {};

struct Event : standin::KernelObject {
  Event(bool manualReset_, bool signalled_) : manualReset(manualReset_), signalled(signalled_) {}
  std::mutex mutex;
  std::condition_variable changed;
  const bool manualReset;
  bool signalled;
};

Event* EventOf(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<Event*>(static_cast<standin::KernelObject*>(handle));
}

thread_local DWORD lastError = ERROR_SUCCESS;

std::mutex localTimeMutex;
std::optional<SYSTEMTIME> fixedLocalTime;

// Threads the plug-in starts (its start-up thread may wait for a device for
// ever); tests join them, and whatever still runs at exit is let go.
struct Started {
  std::thread thread;
  LPTHREAD_START_ROUTINE start;
  DWORD id;
  // Set by the thread as its routine returns.
  std::shared_ptr<std::atomic<bool>> finished;
};

struct Threads {
  std::mutex mutex;
  std::vector<Started> running;
  DWORD made = 0;
  ~Threads() {
    for (Started& t : running)
      if (t.thread.joinable()) t.thread.detach();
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

void SetLocalTime(std::optional<SYSTEMTIME> time) {
  std::lock_guard<std::mutex> lock(localTimeMutex);
  fixedLocalTime = time;
}

namespace {

// How long a test waits for the threads it plays with, on the real clock and,
// while the manual clock runs, on that one too: long enough for any of them
// under an emulator, short enough that a stuck one fails its test instead of
// the whole run's time limit.
constexpr auto kRealPatience = std::chrono::seconds(10);
constexpr int64_t kVirtualPatience = 10'000'000'000;

struct Patience {
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  int64_t virtualStart = manualNanoseconds.load();
  bool Exhausted() const {
    return std::chrono::steady_clock::now() - realStart >= kRealPatience ||
           (manualClock && manualNanoseconds.load() - virtualStart >= kVirtualPatience);
  }
};

}  // namespace

void WaitForClock(int64_t nanoseconds) {
  // Only the real clock: the manual one moving is the progress waited for.
  const auto start = std::chrono::steady_clock::now();
  while (manualClock && manualNanoseconds.load() < nanoseconds) {
    if (std::chrono::steady_clock::now() - start >= kRealPatience)
      throw std::runtime_error("WaitForClock: the manual clock stayed at " +
                               std::to_string(manualNanoseconds.load()) +
                               " ns for 10 s, short of " + std::to_string(nanoseconds) +
                               " ns: no thread sleeps through it");
    std::this_thread::yield();
  }
}

void JoinThreads() {
  const Patience patience;
  std::string stuck;
  for (;;) {
    Started t;
    {
      std::lock_guard<std::mutex> lock(AllThreads().mutex);
      if (AllThreads().running.empty()) break;
      t = std::move(AllThreads().running.back());
      AllThreads().running.pop_back();
    }
    while (!t.finished->load() && !patience.Exhausted())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (t.finished->load()) {
      t.thread.join();
      continue;
    }
    // It cannot be joined; it is let go as at exit, and the test fails.
    t.thread.detach();
    stuck += std::string(stuck.empty() ? "" : "; ") + "thread " + std::to_string(t.id) +
             " running " + CodeName(reinterpret_cast<const void*>(t.start));
  }
  if (!stuck.empty()) throw std::runtime_error("JoinThreads: not ended in 10 s: " + stuck);
}

}  // namespace standin

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD, LPDWORD threadId) {
  if (!start || standin::TakeFailure("CreateThread")) return nullptr;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // The studio's WebAssembly module has no threads: the call fails as
  // Windows fails it when no thread can be made, and what wanted the
  // thread stays off.
  constexpr DWORD kErrorNotEnoughMemory = 8;
  SetLastError(kErrorNotEnoughMemory);
  return nullptr;
#else
  std::lock_guard<std::mutex> lock(AllThreads().mutex);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  const DWORD id = ++AllThreads().made;
  AllThreads().running.push_back({std::thread([start, parameter, finished] {
                                    start(parameter);
                                    *finished = true;
                                  }),
                                  start, id, finished});
  if (threadId) *threadId = id;
  return static_cast<standin::KernelObject*>(new ThreadHandle);
#endif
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

DWORD WINAPI GetLastError() { return lastError; }

void WINAPI SetLastError(DWORD error) { lastError = error; }

void WINAPI GetLocalTime(SYSTEMTIME* time) {
  {
    std::lock_guard<std::mutex> lock(localTimeMutex);
    if (fixedLocalTime) {
      *time = *fixedLocalTime;
      return;
    }
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}

// The lock lives behind LockSemaphore, made by the initialisation and gone
// with the deletion; using a section outside that span is undefined, as on
// Windows.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  *section = CRITICAL_SECTION{nullptr, -1, 0, nullptr, new std::recursive_mutex, 0};
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->LockSemaphore)->lock();
  ++section->RecursionCount;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  --section->RecursionCount;
  static_cast<std::recursive_mutex*>(section->LockSemaphore)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->LockSemaphore);
  section->LockSemaphore = nullptr;
}

// Unnamed events only: the plug-in shares none with other processes.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCSTR name) {
  if (name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<standin::KernelObject*>(new Event(manualReset, initialState));
}

namespace {

// Waiters are woken only when the event turns signalled: a reset has none
// to let through.
BOOL SetSignalled(HANDLE handle, bool signalled) {
  Event* event = EventOf(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = signalled;
  }
  if (signalled) event->changed.notify_all();
  return TRUE;
}

}  // namespace

BOOL WINAPI SetEvent(HANDLE handle) { return SetSignalled(handle, true); }

BOOL WINAPI ResetEvent(HANDLE handle) { return SetSignalled(handle, false); }

// Events only; the time is real time, whatever the performance counter
// reads. An auto-reset event lets one waiter through per signal.
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Event* event = EventOf(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> lock(event->mutex);
  const auto isSignalled = [event] { return event->signalled; };
  if (milliseconds == INFINITE) {
    event->changed.wait(lock, isSignalled);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled)) {
    return WAIT_TIMEOUT;
  }
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}
