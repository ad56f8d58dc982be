// The shims the plug-in's runtime leans on, called as the plug-in calls
// them: through the addresses bound to its imports, stdcall or cdecl, on
// threads with their own thread block.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "pe/host/import_table_x86.h"
#include "pe/host/kernel_objects_x86.h"
#include "pe/host/thread_block_x86.h"
#include "standin/control.h"
#include "support/joined_thread.h"
#include "system.h"

namespace {

template <typename Function>
Function Import(const char* dll, const char* name) {
  void* address = pehost::BindImport(dll, name);
  EXPECT_NE(address, nullptr) << dll << "!" << name;
  return reinterpret_cast<Function>(address);
}

template <typename Function>
Function Kernel32(const char* name) {
  return Import<Function>("KERNEL32.dll", name);
}

using Handle = uint32_t;
const auto getLastError = Kernel32<DWORD(WINAPI*)()>("GetLastError");
const auto setLastError = Kernel32<void(WINAPI*)(DWORD)>("SetLastError");
const auto tlsAlloc = Kernel32<DWORD(WINAPI*)()>("TlsAlloc");
const auto tlsGetValue = Kernel32<void*(WINAPI*)(DWORD)>("TlsGetValue");
const auto tlsSetValue = Kernel32<BOOL(WINAPI*)(DWORD, void*)>("TlsSetValue");
const auto createEvent = Kernel32<Handle(WINAPI*)(void*, BOOL, BOOL, const char*)>("CreateEventA");
const auto setEvent = Kernel32<BOOL(WINAPI*)(Handle)>("SetEvent");
const auto createSemaphore =
    Kernel32<Handle(WINAPI*)(void*, LONG, LONG, const char*)>("CreateSemaphoreA");
const auto releaseSemaphore = Kernel32<BOOL(WINAPI*)(Handle, LONG, LONG*)>("ReleaseSemaphore");
const auto waitOne = Kernel32<DWORD(WINAPI*)(Handle, DWORD)>("WaitForSingleObject");
const auto waitMany =
    Kernel32<DWORD(WINAPI*)(DWORD, const Handle*, BOOL, DWORD)>("WaitForMultipleObjects");
const auto closeHandle = Kernel32<BOOL(WINAPI*)(Handle)>("CloseHandle");
const auto createThread =
    Kernel32<Handle(WINAPI*)(void*, SIZE_T, DWORD(WINAPI*)(void*), void*, DWORD, DWORD*)>(
        "CreateThread");
const auto resumeThread = Kernel32<DWORD(WINAPI*)(Handle)>("ResumeThread");
const auto currentThreadId = Kernel32<DWORD(WINAPI*)()>("GetCurrentThreadId");

constexpr DWORD kTimeout = 0x102;

class Shims : public testing::Test {
 protected:
  void SetUp() override { pehost::EnterThread(); }
  void TearDown() override {
    standin::JoinThreads();
    pehost::LeaveThread();
  }
};

TEST_F(Shims, LastErrorAndTlsSlotsBelongToTheCallingThread) {
  const DWORD slot = tlsAlloc();
  ASSERT_LT(slot, 64u);
  EXPECT_NE(tlsAlloc(), slot);
  setLastError(1234);
  ASSERT_TRUE(tlsSetValue(slot, reinterpret_cast<void*>(0x5150)));
  EXPECT_EQ(tlsGetValue(slot), reinterpret_cast<void*>(0x5150));
  EXPECT_EQ(getLastError(), 0u) << "a successful TlsGetValue clears the last error";
  setLastError(1234);

  std::atomic<uint32_t> seenError{1}, seenValue{1};
  std::atomic<bool> ended{false};
  std::thread other([&] {
    pehost::EnterThread();
    seenError = getLastError();
    seenValue = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tlsGetValue(slot)));
    setLastError(99);
    tlsSetValue(slot, reinterpret_cast<void*>(0x7777));
    pehost::LeaveThread();
    ended = true;
  });
  testsupport::JoinWithin(other, "the second thread", [&] { return ended.load(); });
  EXPECT_EQ(seenError, 0u);
  EXPECT_EQ(seenValue, 0u);
  EXPECT_EQ(getLastError(), 1234u);
  EXPECT_EQ(tlsGetValue(slot), reinterpret_cast<void*>(0x5150));
  EXPECT_EQ(tlsGetValue(64), nullptr);
  EXPECT_EQ(getLastError(), 87u);
}

TEST_F(Shims, EventsAndSemaphoresAreConsumedAsWindowsConsumesThem) {
  const Handle autoReset = createEvent(nullptr, FALSE, TRUE, nullptr);
  const Handle manual = createEvent(nullptr, TRUE, FALSE, nullptr);
  const Handle semaphore = createSemaphore(nullptr, 1, 2, nullptr);
  ASSERT_TRUE(autoReset && manual && semaphore);

  EXPECT_EQ(waitOne(autoReset, 0), 0u);
  EXPECT_EQ(waitOne(autoReset, 0), kTimeout) << "an auto-reset event is consumed by one wait";
  EXPECT_EQ(waitOne(manual, 0), kTimeout);
  setEvent(manual);
  EXPECT_EQ(waitOne(manual, 0), 0u);
  EXPECT_EQ(waitOne(manual, 0), 0u) << "a manual-reset event stays set";

  // Waiting for all takes nothing unless all are signalled.
  const Handle both[] = {semaphore, autoReset};
  EXPECT_EQ(waitMany(2, both, TRUE, 0), kTimeout);
  EXPECT_EQ(waitMany(2, both, FALSE, 0), 0u) << "the semaphore's one count";
  EXPECT_EQ(waitOne(semaphore, 0), kTimeout);

  LONG previous = -1;
  EXPECT_TRUE(releaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(releaseSemaphore(semaphore, 1, nullptr)) << "beyond its maximum";
  EXPECT_EQ(waitMany(2, both, FALSE, 0), 0u);
  EXPECT_EQ(waitOne(semaphore, 0), 0u);

  for (Handle handle : {autoReset, manual, semaphore}) EXPECT_TRUE(closeHandle(handle));
  EXPECT_EQ(waitOne(manual, 0), 0xFFFFFFFFu) << "a closed handle";
}

std::atomic<int> started{0};
std::atomic<uint32_t> startedId{0};
DWORD WINAPI Started(void* parameter) {
  startedId = currentThreadId();
  started += static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  return 0;
}

TEST_F(Shims, AThreadCreatedSuspendedRunsOnResumeWithItsOwnIdAndCanBeWaitedFor) {
  DWORD id = 0;
  const Handle thread = createThread(nullptr, 0, &Started, reinterpret_cast<void*>(5), 4, &id);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(waitOne(thread, 20), kTimeout);
  EXPECT_EQ(started, 0) << "suspended";
  EXPECT_EQ(resumeThread(thread), 1u);
  EXPECT_EQ(waitOne(thread, 0xFFFFFFFF), 0u);
  EXPECT_EQ(started, 5);
  EXPECT_EQ(startedId, id);
  EXPECT_NE(id, currentThreadId());
  EXPECT_TRUE(closeHandle(thread));
}

TEST_F(Shims, WideStringsHaveTwoByteCharacters) {
  const auto toWide =
      Kernel32<int(WINAPI*)(UINT, DWORD, const char*, int, uint16_t*, int)>("MultiByteToWideChar");
  const auto toNarrow =
      Kernel32<int(WINAPI*)(UINT, DWORD, const uint16_t*, int, char*, int, const char*, BOOL*)>(
          "WideCharToMultiByte");
  const auto wcslen = Import<size_t (*)(const uint16_t*)>("msvcrt.dll", "wcslen");
  EXPECT_EQ(toWide(0, 0, "d3d9.dll", -1, nullptr, 0), 9);
  uint16_t wide[9] = {};
  ASSERT_EQ(toWide(0, 0, "d3d9.dll", -1, wide, 9), 9);
  EXPECT_EQ(wide[1], uint16_t{'3'});
  EXPECT_EQ(wcslen(wide), 8u);
  EXPECT_EQ(toWide(0, 0, "d3d9.dll", -1, wide, 8), 0) << "too small";

  const uint16_t text[] = {'a', 0x263A, 'b', 0};
  char narrow[4] = {};
  BOOL usedDefault = FALSE;
  ASSERT_EQ(toNarrow(0, 0, text, -1, narrow, 4, nullptr, &usedDefault), 4);
  EXPECT_STREQ(narrow, "a?b");
  EXPECT_TRUE(usedDefault);
}

TEST_F(Shims, LongjmpReturnsToSetjmpWithItsValue) {
  const auto setjmp3 = Import<int (*)(uint32_t*, int)>("msvcrt.dll", "_setjmp3");
  const auto longjmp = Import<void (*)(uint32_t*, int)>("msvcrt.dll", "longjmp");
  uint32_t buffer[16] = {};
  volatile int passes = 0;
  const int result = setjmp3(buffer, 0);
  passes = passes + 1;
  if (passes == 1) longjmp(buffer, 0);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(result, 1) << "a jump with 0 arrives as 1";
}

}  // namespace
