// The window extender on a simulated game window. Its registry and the
// subclassing are process-wide and never undone, so each test expects the
// fresh process that ctest gives it.
#include "hook/wndproc_extender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "standin/control.h"
#include "support/host_memory_x86.h"
#include "support/joined_thread.h"
#include "support/numbered_callbacks_x86.h"
#include "support/registration_race.h"

namespace PeriscopeInternals {
namespace {

using Events = std::vector<std::string>;
Events events;

struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};
std::vector<Message> gameMessages;

LRESULT CALLBACK GameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gameMessages.push_back({window, message, wParam, lParam});
  return 77;
}

LRESULT CALLBACK PassesAll(HWND, UINT, WPARAM, LPARAM) {
  events.push_back("passes");
  return -1;
}
LRESULT CALLBACK Returns0F(HWND, UINT, WPARAM, LPARAM) {
  events.push_back("0F");
  return 0x0F;
}
LRESULT CALLBACK Returns3C(HWND, UINT, WPARAM, LPARAM) {
  events.push_back("3C");
  return 0x3C;
}
LRESULT CALLBACK ReturnsZero(HWND, UINT, WPARAM, LPARAM) {
  events.push_back("zero");
  return 0;
}

class WndProcExtenderTest : public testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    gameMessages.clear();
    window = standin::CreateTestWindow(&GameWndProc);
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return standin::SendTestMessage(window, message, wParam, lParam);
  }

  HWND window;
};

TEST_F(WndProcExtenderTest, WithoutExtensionsTheGameGetsEveryMessageUnchanged) {
  InstallWindowHook(window);
  EXPECT_EQ(Send(WM_KEYDOWN, 0x41, 0x1E0001), 77);
  EXPECT_EQ(gameMessages, (std::vector<Message>{{window, WM_KEYDOWN, 0x41, 0x1E0001}}));
}

struct Combination {
  const char* name;
  std::vector<WNDPROC> extensions;
  LRESULT result;
  bool reachesGame;
  Events called;
};

void PrintTo(const Combination& combination, std::ostream* out) { *out << combination.name; }

class CombinedResultTest : public WndProcExtenderTest,
                           public testing::WithParamInterface<Combination> {};

// Every extension is called, in registration order; all bits set lets the
// message through, anything else is the message's result.
TEST_P(CombinedResultTest, ResultsCombineWithBitwiseAnd) {
  const Combination& c = GetParam();
  for (WNDPROC extension : c.extensions) WndProcExtender::AddExtension(extension);
  InstallWindowHook(window);
  EXPECT_EQ(Send(WM_CHAR, 'x'), c.result);
  EXPECT_EQ(gameMessages.size(), c.reachesGame ? 1u : 0u);
  EXPECT_EQ(events, c.called);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, CombinedResultTest,
    testing::Values(Combination{"OnePassing", {&PassesAll}, 77, true, {"passes"}},
                    Combination{"0FAnd3C", {&Returns0F, &Returns3C}, 0x0C, false, {"0F", "3C"}},
                    Combination{
                        "ZeroSwallows", {&ReturnsZero, &PassesAll}, 0, false, {"zero", "passes"}},
                    Combination{"PassingAroundSwallowing",
                                {&PassesAll, &Returns3C, &PassesAll, &Returns0F},
                                0x0C,
                                false,
                                {"passes", "3C", "passes", "0F"}}),
    [](const testing::TestParamInfo<Combination>& info) { return info.param.name; });

TEST_F(WndProcExtenderTest, ExtensionsRegisteredBeforeAndAfterInstallingAllRun) {
  WndProcExtender::AddExtension(&Returns0F);
  WndProcExtender::AddExtension(nullptr);
  InstallWindowHook(window);
  WndProcExtender::AddExtension(&Returns3C);
  EXPECT_EQ(Send(WM_KEYUP), 0x0C);
  EXPECT_EQ(events, (Events{"0F", "3C"}));
  EXPECT_TRUE(gameMessages.empty());
}

TEST_F(WndProcExtenderTest, WindowHandleIsTheSubclassedWindowOnceInstalled) {
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), nullptr);
  InstallWindowHook(window);
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), window);
}

// Only the first window is subclassed; the second keeps its own procedure.
TEST_F(WndProcExtenderTest, SecondInstallDoesNotSubclassAgain) {
  WndProcExtender::AddExtension(&ReturnsZero);
  InstallWindowHook(window);
  HWND other = standin::CreateTestWindow(&GameWndProc);
  InstallWindowHook(other);
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), window);
  EXPECT_EQ(standin::SendTestMessage(other, WM_CHAR, 0, 0), 77);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Send(WM_CHAR), 0);
  EXPECT_EQ(events, (Events{"zero"}));
}

TEST_F(WndProcExtenderTest, FailedSubclassingCanBeRetried) {
  WndProcExtender::AddExtension(&ReturnsZero);
  standin::FailNext("SetWindowLongA");
  InstallWindowHook(window);
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), window);
  EXPECT_EQ(Send(WM_CHAR), 77);
  EXPECT_TRUE(events.empty());

  InstallWindowHook(window);
  EXPECT_EQ(Send(WM_CHAR), 0);
  EXPECT_EQ(events, (Events{"zero"}));
}

HWND nestedWindow;
// Sends a second message from inside its own call for the first one.
LRESULT CALLBACK SendsNestedMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message != WM_KEYDOWN) return -1;
  LRESULT nested = standin::SendTestMessage(nestedWindow, WM_CHAR, 0, 0);
  events.push_back("nested " + std::to_string(nested));
  return 0x0F;
}
LRESULT CALLBACK SwallowsKeyDown(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_KEYDOWN ? 0x3C : -1;
}

// The nested message starts a combined result of its own.
TEST_F(WndProcExtenderTest, NestedMessageHasItsOwnCombinedResult) {
  nestedWindow = window;
  WndProcExtender::AddExtension(&SendsNestedMessage);
  WndProcExtender::AddExtension(&SwallowsKeyDown);
  InstallWindowHook(window);
  EXPECT_EQ(Send(WM_KEYDOWN), 0x0C);
  EXPECT_EQ(events, (Events{"nested 77"}));
  EXPECT_EQ(gameMessages, (std::vector<Message>{{window, WM_CHAR, 0, 0}}));
}

LRESULT CALLBACK RegistersAnotherOnce(HWND, UINT, WPARAM, LPARAM) {
  events.push_back("registering");
  static bool registered = false;
  if (!std::exchange(registered, true)) WndProcExtender::AddExtension(&Returns3C);
  return -1;
}

// Registering from inside an extension does not block; the new extension
// sees the next message.
TEST_F(WndProcExtenderTest, ExtensionRegistersAnotherFromInsideItsCall) {
  WndProcExtender::AddExtension(&RegistersAnotherOnce);
  InstallWindowHook(window);
  EXPECT_EQ(Send(WM_CHAR), 77);
  EXPECT_EQ(Send(WM_CHAR), 0x3C);
  EXPECT_EQ(events, (Events{"registering", "registering", "3C"}));
}

// What the dispatch called, by callback number, on the window's thread.
constexpr int kExtensions = 10000;
std::vector<int> dispatched;
LRESULT WINAPI RecordNumber(int number) {
  dispatched.push_back(number);
  return -1;
}

// Eight threads register 10,000 distinct extensions while the window thread
// handles messages: none is dropped, every message sees a prefix of the
// final list, and the final list holds every registration once.
TEST_F(WndProcExtenderTest, RegistryTakesTenThousandRacingMessages) {
  hostsim::ResetHostMemory();
  std::vector<void*> extensions =
      hostsim::WriteNumberedCallbacks(hostsim::kHostBegin, 0, kExtensions, 16, &RecordNumber);
  InstallWindowHook(window);
  constexpr int kThreads = 8;
  std::atomic<int> registering{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kExtensions; i += kThreads)
        WndProcExtender::AddExtension(reinterpret_cast<WNDPROC>(extensions[i]));
      --registering;
    });
  }
  std::vector<std::vector<int>> seen;
  int messages = 0;
  EXPECT_TRUE(testsupport::Eventually([&] {
    dispatched.clear();
    EXPECT_EQ(Send(WM_CHAR), 77);
    seen.push_back(dispatched);
    return ++messages >= 10 && registering == 0;
  })) << registering
      << " threads still registering";
  for (std::thread& t : threads)
    testsupport::JoinWithin(t, "a registering thread", [&] { return registering == 0; });
  dispatched.clear();
  Send(WM_CHAR);

  ExpectRaceFreeRegistrations(seen, dispatched, kExtensions);
  EXPECT_EQ(gameMessages.size(), seen.size() + 1);
}

}  // namespace
}  // namespace PeriscopeInternals
