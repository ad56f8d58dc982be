#include "message_box_watch.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace winhost {
namespace {

std::vector<std::string> expectedTexts;
std::atomic<int> unexpected{0};
std::atomic<int> open{0};

struct Found {
  HWND box = nullptr;
  std::string text;
};

// The box's text is its longest static control: the icon is one too.
BOOL CALLBACK ReadStatic(HWND child, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  char className[32] = {};
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  char text[1024] = {};
  GetWindowTextA(child, text, sizeof text);
  if (std::string(text).size() > found->text.size()) found->text = text;
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (process != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 ||
      !IsWindowVisible(window))
    return TRUE;
  auto* found = reinterpret_cast<Found*>(param);
  found->box = window;
  EnumChildWindows(window, ReadStatic, param);
  return FALSE;
}

HANDLE running = nullptr;

DWORD WINAPI Watch(void*) {
  SetEvent(running);
  for (;;) {
    Found found;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
    open = found.box ? 1 : 0;
    if (found.box) {
      bool wanted = false;
      for (const std::string& text : expectedTexts) wanted |= text == found.text;
      if (!wanted) ++unexpected;
      std::printf("message box: %s%s\n", found.text.c_str(), wanted ? "" : " (unexpected)");
      std::fflush(stdout);
      // IDOK for OK boxes; a box without it takes the close command.
      PostMessageA(found.box, WM_COMMAND, IDOK, 0);
      PostMessageA(found.box, WM_CLOSE, 0, 0);
      // Until it is gone, so that one box is not read twice.
      for (int i = 0; i < 200 && IsWindow(found.box) && IsWindowVisible(found.box); ++i) Sleep(5);
    }
    Sleep(10);
  }
}

}  // namespace

void WatchMessageBoxes(const std::vector<std::string>& expected) {
  expectedTexts = expected;
  running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
  // A thread that has not started yet needs the loader lock to start: the
  // plug-in's box would wait for it under that lock for ever.
  WaitForSingleObject(running, 10000);
}

int UnexpectedMessageBoxes() { return unexpected; }

void SettleMessageBoxes(unsigned ms) {
  for (unsigned waited = 0; waited < ms; waited += 20) {
    Sleep(20);
    if (!open) break;
  }
}

}  // namespace winhost
