// Simulated windows whose procedure can be replaced, as the game's window is.
#include <deque>
#include <mutex>

#include "standin/control.h"
#include "standin/src/process.h"

namespace {

struct Window {
  WNDPROC procedure;
};

// Windows live until the process ends; a deque keeps their addresses stable.
std::deque<Window>& AllWindows() {
  static std::deque<Window> windows;
  return windows;
}

Window* Find(HWND handle) {
  for (Window& w : AllWindows())
    if (reinterpret_cast<HWND>(&w) == handle) return &w;
  return nullptr;
}

}  // namespace

namespace standin {

HWND CreateTestWindow(WNDPROC procedure) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  AllWindows().push_back({procedure});
  return reinterpret_cast<HWND>(&AllWindows().back());
}

LRESULT SendTestMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure;
  {
    std::lock_guard<std::mutex> lock(ProcessMutex());
    Window* w = Find(window);
    if (!w || !w->procedure) return 0;
    procedure = w->procedure;
  }
  return procedure(window, message, wParam, lParam);
}

}  // namespace standin

LONG WINAPI SetWindowLongA(HWND window, int index, LONG newLong) {
  if (standin::TakeFailure("SetWindowLongA")) return 0;
  std::lock_guard<std::mutex> lock(standin::ProcessMutex());
  Window* w = Find(window);
  if (!w || index != GWL_WNDPROC) return 0;
  // Window procedures fit a LONG only in a 32-bit process, as on Windows.
  LONG previous = static_cast<LONG>(reinterpret_cast<intptr_t>(w->procedure));
  w->procedure = reinterpret_cast<WNDPROC>(static_cast<intptr_t>(newLong));
  return previous;
}

LRESULT WINAPI CallWindowProcA(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  return previous ? previous(window, message, wParam, lParam) : 0;
}
