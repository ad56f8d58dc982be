// The simulated game process the product's Win32 calls run against.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "standin/control.h"
#include "system.h"

namespace fs = std::filesystem;

namespace {

class GameFolder : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("dw-process-" + std::to_string(getpid()));
    fs::create_directories(root / "Scripts");
    fs::create_directories(root / "HUDs" / "Default");
    std::ofstream(root / "Scripts" / "Dashwright.ini") << "[GENERAL]\nScale=1\n";
    std::ofstream(root / "HUDs" / "Default" / "hud.ini") << "x";
    standin::SetGameFolder(root.string(), "D:\\Games\\Racer\\Racer.exe");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(GameFolder, WindowsPathsMapIntoTheGameFolder) {
  const std::pair<const char*, fs::path> cases[] = {
      {"D:\\Games\\Racer\\scripts\\Dashwright.ini", root / "Scripts" / "Dashwright.ini"},
      {"d:\\games\\racer\\SCRIPTS\\DASHWRIGHT.INI", root / "Scripts" / "Dashwright.ini"},
      {"scripts\\Dashwright.ini", root / "Scripts" / "Dashwright.ini"},
      {"HUDs/Default\\hud.ini", root / "HUDs" / "Default" / "hud.ini"},
      {"HUDs\\Default\\..\\Default\\.\\hud.ini", root / "HUDs" / "Default" / "hud.ini"},
      {"HUDs\\New\\hud.ini", root / "HUDs" / "New" / "hud.ini"},
  };
  for (const auto& [windows, host] : cases) EXPECT_EQ(standin::HostPath(windows), host) << windows;
  for (const char* outside : {"C:\\Windows\\win.ini", "..\\other\\file", "\\\\server\\share\\x",
                              "D:\\Games\\RacerTwo\\x"})
    EXPECT_EQ(standin::HostPath(outside), "") << outside;
}

TEST_F(GameFolder, FilesAreReadThroughHandles) {
  HANDLE f = CreateFileA("D:\\Games\\Racer\\scripts\\dashwright.ini", GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD high = 7;
  ASSERT_EQ(GetFileSize(f, &high), 18u);
  EXPECT_EQ(high, 0u);
  char buf[64] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(f, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 18u);
  EXPECT_STREQ(buf, "[GENERAL]\nScale=1\n");
  EXPECT_TRUE(CloseHandle(f));

  for (const char* missing : {"scripts\\nothere.ini", "scripts", "C:\\elsewhere.ini"})
    EXPECT_EQ(
        CreateFileA(missing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE)
        << missing;
}

TEST(Modules, ExecutablePathIsCutToTheBufferAsWindowsDoes) {
  standin::SetGameFolder(".", "C:\\Games\\Racer\\Racer.exe");
  char buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, MAX_PATH), 24u);
  EXPECT_STREQ(buf, "C:\\Games\\Racer\\Racer.exe");
  char small[8];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u);
  EXPECT_STREQ(small, "C:\\Game");

  HMODULE self = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&GetModuleFileNameA), &self));
  ASSERT_GT(GetModuleFileNameA(self, buf, MAX_PATH), 0u);
  EXPECT_STREQ(buf, "C:\\Games\\Racer\\scripts\\Dashwright.asi");
}

TEST(Modules, ImageCarriesTheEntryPointTestsChoose) {
  standin::SetEntryPoint(0x47E926);
  auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  ASSERT_NE(base, nullptr);
  uint32_t peOffset, entry;
  std::memcpy(&peOffset, base + 0x3C, 4);
  EXPECT_EQ(std::memcmp(base + peOffset, "PE\0\0", 4), 0);
  std::memcpy(&entry, base + peOffset + 0x28, 4);
  EXPECT_EQ(entry, 0x47E926u);

  EXPECT_EQ(GetModuleHandleA("d3d9.dll"), nullptr);
  standin::SetModuleLoaded("D3D9.DLL", true);
  EXPECT_NE(GetModuleHandleA("d3d9.dll"), nullptr);
  standin::SetModuleLoaded("d3d9.dll", false);
  EXPECT_EQ(GetModuleHandleA("d3d9.dll"), nullptr);
}

TEST(Keys, APressShowsOnceInBitZero) {
  EXPECT_EQ(GetAsyncKeyState(0x74), 0);
  standin::PressKey(0x74);
  EXPECT_EQ(GetAsyncKeyState(0x74) & 1, 1);
  EXPECT_EQ(GetAsyncKeyState(0x74), 0);
  EXPECT_EQ(GetAsyncKeyState(0), 0);
  EXPECT_EQ(GetAsyncKeyState(-3), 0);
}

TEST(MessageBoxes, AreRecordedNotShown) {
  EXPECT_EQ(MessageBoxA(nullptr, "HUD config not found: \nx.ini", "Dashwright", MB_ICONERROR), 1);
  ASSERT_EQ(standin::MessageBoxes().size(), 1u);
  EXPECT_EQ(standin::MessageBoxes()[0].text, "HUD config not found: \nx.ini");
  EXPECT_EQ(standin::MessageBoxes()[0].caption, "Dashwright");
  EXPECT_EQ(standin::MessageBoxes()[0].style, unsigned(MB_ICONERROR));
  EXPECT_EQ(standin::MessageBoxes()[0].owner, nullptr);
}

TEST(VirtualProtect, ChangesRealPagesAndReportsTheOldProtection) {
  long page = sysconf(_SC_PAGESIZE);
  void* mem = mmap(nullptr, page * 2, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(static_cast<char*>(mem) + page - 2, 4, PAGE_EXECUTE_READWRITE, &old));
  EXPECT_EQ(old, DWORD(PAGE_EXECUTE_READ));
  // Both pages the four bytes touch are writable now.
  std::memset(static_cast<char*>(mem) + page - 2, 0x90, 4);
  ASSERT_TRUE(VirtualProtect(static_cast<char*>(mem) + page - 2, 4, old, &old));
  EXPECT_EQ(old, DWORD(PAGE_EXECUTE_READWRITE));
  DWORD again = 0;
  ASSERT_TRUE(VirtualProtect(mem, 1, PAGE_READONLY, &again));
  EXPECT_EQ(again, DWORD(PAGE_EXECUTE_READ));

  standin::FailNext("VirtualProtect");
  EXPECT_FALSE(VirtualProtect(mem, 1, PAGE_EXECUTE_READWRITE, &again));
  EXPECT_FALSE(VirtualProtect(mem, 1, 0x12345, &again));
  munmap(mem, page * 2);
}

TEST(Clock, ManualClockMovesOnlyWhenToldAndWithSleep) {
  LARGE_INTEGER frequency, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  standin::UseManualClock(true);
  QueryPerformanceCounter(&a);
  standin::AdvanceClock(16500000);
  Sleep(3);
  QueryPerformanceCounter(&b);
  EXPECT_EQ(b.QuadPart - a.QuadPart, 19500000);
  EXPECT_EQ(standin::TotalSleptMilliseconds(), 3u);
}

TEST(Clock, WaitingThreadWakesWhenOthersHaveSleptThroughItsTime) {
  standin::UseManualClock(true);
  constexpr int64_t kTenSeconds = 10'000'000'000;
  std::atomic<int64_t> woke{-1};
  std::thread game([&] {
    standin::WaitForClock(kTenSeconds);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    woke = now.QuadPart;
  });
  for (int second = 0; second < 10; ++second) {
    EXPECT_EQ(woke.load(), -1) << "after " << second << " s";
    Sleep(1000);
  }
  game.join();
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  EXPECT_EQ(woke.load(), kTenSeconds);
  EXPECT_EQ(end.QuadPart, kTenSeconds);
}

std::atomic<int> threadRuns{0};
DWORD WINAPI CountRun(LPVOID parameter) {
  threadRuns += *static_cast<int*>(parameter);
  return 0;
}

TEST(Threads, RunDetachedUntilJoined) {
  int step = 2;
  HANDLE a = CreateThread(nullptr, 0, CountRun, &step, 0, nullptr);
  HANDLE b = CreateThread(nullptr, 0, CountRun, &step, 0, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CloseHandle(a);
  CloseHandle(b);
  standin::JoinThreads();
  EXPECT_EQ(threadRuns, 4);
}

// A thread that never ends fails the join, by its start routine's name, in
// 10 s of the real clock or, while the manual clock runs, of that one.
HANDLE neverSet = nullptr;
std::atomic<bool> keepSleeping{true};
// Set as a stuck thread, let go at last, returns: the join no longer waits
// for it.
std::atomic<bool> stuckReturned{false};
DWORD WINAPI WaitsForNothing(LPVOID) {
  WaitForSingleObject(neverSet, INFINITE);
  stuckReturned = true;
  return 0;
}
DWORD WINAPI SleepsForEver(LPVOID) {
  while (keepSleeping) Sleep(1000);
  stuckReturned = true;
  return 0;
}

TEST(Threads, AJoinGivesUpOnAStuckThreadAndNamesIt) {
  struct Case {
    bool manualClock;
    LPTHREAD_START_ROUTINE start;
    const char* name;
  } cases[] = {
      {true, WaitsForNothing, "WaitsForNothing"},  // the virtual clock stands still
      {true, SleepsForEver, "SleepsForEver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::UseManualClock(c.manualClock);
    neverSet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    keepSleeping = true;
    stuckReturned = false;
    int step = 1;
    threadRuns = 0;
    CloseHandle(CreateThread(nullptr, 0, CountRun, &step, 0, nullptr));
    CloseHandle(CreateThread(nullptr, 0, c.start, nullptr, 0, nullptr));
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
      standin::JoinThreads();
    } catch (const std::runtime_error& stuck) {
      message = stuck.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(message.find(std::string(" running ")), std::string::npos) << message;
    EXPECT_NE(message.find(std::string(c.name) + "("), std::string::npos) << message;
    EXPECT_EQ(message.find("CountRun"), std::string::npos) << "it ended: " << message;
    EXPECT_EQ(threadRuns, 1);
    // Bounds of the deadline, not a measure of speed: the virtual clock's
    // 10 s pass in a fraction of the real ones.
    EXPECT_LT(waited, std::chrono::seconds(c.start == SleepsForEver ? 9 : 15));
    EXPECT_GE(waited, std::chrono::seconds(c.start == SleepsForEver ? 0 : 9));
    // Let go, it ends by itself, and the next join has nothing to wait for.
    keepSleeping = false;
    SetEvent(neverSet);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stuckReturned && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(stuckReturned) << "the thread let go did not end";
    standin::JoinThreads();
    CloseHandle(neverSet);
  }
}

// A manual-reset event stays signalled until reset; an auto-reset one lets
// one wait through per signal. Neither takes a handle that is not an event.
TEST(Events, SetAndResetAsWindowsDoes) {
  struct Case {
    const char* name;
    BOOL manualReset, initialState;
  };
  const Case cases[] = {
      {"manual reset", TRUE, FALSE},
      {"manual reset, created signalled", TRUE, TRUE},
      {"auto reset", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE event = CreateEventA(nullptr, c.manualReset, c.initialState, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.initialState ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "reset";
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "set";
    EXPECT_EQ(WaitForSingleObject(event, 0), c.manualReset ? WAIT_OBJECT_0 : WAIT_TIMEOUT)
        << "a second wait";
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "set, then reset";
    CloseHandle(event);
  }
  for (BOOL(WINAPI * call)(HANDLE) : {&SetEvent, &ResetEvent}) {
    SetLastError(0);
    EXPECT_FALSE(call(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST(Clock, WaitingForTimeNobodySleepsThroughGivesUpIn10Seconds) {
  standin::UseManualClock(true);
  standin::AdvanceClock(2'000'000'000);
  const auto start = std::chrono::steady_clock::now();
  std::string message;
  try {
    standin::WaitForClock(5'000'000'000);
  } catch (const std::runtime_error& stuck) {
    message = stuck.what();
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(message.find("stayed at 2000000000 ns"), std::string::npos) << message;
  EXPECT_NE(message.find("short of 5000000000 ns"), std::string::npos) << message;
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(15));
}

}  // namespace
