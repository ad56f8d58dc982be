#include "hook/wndproc_extender.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "hook/extension_list.h"

namespace PeriscopeInternals {
namespace {

constinit ExtensionList<WNDPROC> wndProcExtensions;
std::mutex wndProcLock;
constinit std::atomic<HWND> windowHandle{nullptr};
// The game's own procedure; non-null once the window is subclassed.
constinit std::atomic<WNDPROC> realWndProc{nullptr};
// Held while the window is being subclassed.
std::mutex installLock;

// The window thread can deliver a message to HookedWndProc before the
// installing thread has stored the procedure it replaced; such a message
// waits for the installation to finish.
WNDPROC GameWndProc() {
  WNDPROC game = realWndProc.load();
  if (!game) {
    std::lock_guard<std::mutex> guard(installLock);
    game = realWndProc.load();
  }
  return game;
}

}  // namespace

namespace WndProcExtender {

void WINAPI AddExtension(WNDPROC callback) {
  if (!callback) return;
  std::lock_guard<std::mutex> guard(wndProcLock);
  wndProcExtensions.Append(callback);
}

HWND WINAPI GetWindowHandle() { return windowHandle.load(); }

}  // namespace WndProcExtender

void InstallWindowHook(HWND window) {
  std::lock_guard<std::mutex> guard(installLock);
  if (realWndProc.load()) return;
  windowHandle.store(window);
  LONG previous = SetWindowLongA(window, GWL_WNDPROC,
                                 static_cast<LONG>(reinterpret_cast<intptr_t>(&HookedWndProc)));
  realWndProc.store(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(previous)));
}

LRESULT CALLBACK HookedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT combined = -1;
  wndProcExtensions.ForEach(
      [&](WNDPROC extension) { combined &= extension(window, message, wParam, lParam); });
  if (combined != -1) return combined;
  return CallWindowProcA(GameWndProc(), window, message, wParam, lParam);
}

}  // namespace PeriscopeInternals
