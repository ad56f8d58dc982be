// dashwright-wine-extension.asi: a second plug-in of the game that uses
// Dashwright's three exports, as other plug-ins do: it registers code
// around the game's frames and device resets and on its window's messages
// from a thread of its own, and reports what ran when the host asks.
#include <d3d9.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

using AddDeviceExtension = bool(WINAPI*)(uint32_t type, void* callback);
using AddWindowExtension = void(WINAPI*)(WNDPROC callback);
using GetWindowHandle = HWND(WINAPI*)();

std::atomic<int> beginScenes{0}, endScenes{0}, beforeResets{0}, afterResets{0}, keys{0};
std::atomic<bool> registered{false};
std::atomic<HWND> window{nullptr};

void WINAPI CountBeginScene(IDirect3DDevice9*) { ++beginScenes; }
void WINAPI CountEndScene(IDirect3DDevice9*) { ++endScenes; }
void WINAPI CountBeforeReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) { ++beforeResets; }
void WINAPI CountAfterReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) { ++afterResets; }
LRESULT CALLBACK SeeMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_KEYDOWN) ++keys;
  return -1;  // on to the game
}

template <typename Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

DWORD WINAPI Register(void*) {
  HMODULE dashwright = GetModuleHandleA("Dashwright.asi");
  if (!dashwright) return 1;
  auto addDevice =
      Find<AddDeviceExtension>(dashwright, "PeriscopeInternals::D3D9Extender::AddExtension");
  auto addWindow =
      Find<AddWindowExtension>(dashwright, "PeriscopeInternals::WndProcExtender::AddExtension");
  auto windowHandle =
      Find<GetWindowHandle>(dashwright, "PeriscopeInternals::WndProcExtender::GetWindowHandle");
  if (!addDevice || !addWindow || !windowHandle) return 1;
  bool all = addDevice(0, reinterpret_cast<void*>(&CountBeginScene)) &&
             addDevice(1, reinterpret_cast<void*>(&CountEndScene)) &&
             addDevice(2, reinterpret_cast<void*>(&CountBeforeReset)) &&
             addDevice(3, reinterpret_cast<void*>(&CountAfterReset));
  addWindow(&SeeMessage);
  // The game's window is known once its device is: asked again until then.
  for (int i = 0; i < 200 && !window; ++i) {
    window = windowHandle();
    if (!window) Sleep(25);
  }
  registered = all;
  return 0;
}

}  // namespace

extern "C" __declspec(dllexport) const char* ExtensionReport() {
  static char text[200];
  std::snprintf(text, sizeof text,
                "extension: registered=%d begin=%d end=%d before=%d after=%d keys=%d window=%p",
                registered.load() ? 1 : 0, beginScenes.load(), endScenes.load(),
                beforeResets.load(), afterResets.load(), keys.load(),
                static_cast<void*>(window.load()));
  return text;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    CloseHandle(CreateThread(nullptr, 0, Register, nullptr, 0, nullptr));
  return TRUE;
}
