// SceneLog.asi: once a second, a line in the debugger's output with the
// frames and scenes the game drew in that second, the resets and the game
// window. The same header from C++.
#include <atomic>
#include <cstdio>

#include "dashwright_extensions.h"

namespace {

class SceneLog {
 public:
  void BeginScene() { ++scenes_; }

  // Reports are driven by these calls alone: while the game draws nothing, no line appears, and
  // the next one covers the whole gap.
  void EndScene() {
    ++frames_;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Zero marks the first call, which only opens the interval: the elapsed time is then 0, so it
    // returns with its frame counted.
    if (secondStart_.QuadPart == 0) secondStart_ = now;
    if (now.QuadPart - secondStart_.QuadPart < ticksPerSecond_.QuadPart) return;
    char line[160];
    std::snprintf(line, sizeof line, "SceneLog: %d frames, %d scenes, %d resets, window %p\n",
                  frames_, scenes_, resets_.load(), static_cast<void*>(window_()));
    OutputDebugStringA(line);
    frames_ = scenes_ = 0;
    secondStart_ = now;
  }

  // Unlike the frames and scenes, this count is not cleared by a report, so the line shows a
  // running total.
  void Reset() { ++resets_; }

  void Start(DashwrightGetWindowHandle window) {
    QueryPerformanceFrequency(&ticksPerSecond_);
    window_ = window;
  }

 private:
  int frames_ = 0, scenes_ = 0;  // the render thread's
  std::atomic<int> resets_{0};
  LARGE_INTEGER secondStart_{}, ticksPerSecond_{};
  DashwrightGetWindowHandle window_ = nullptr;
};

SceneLog sceneLog;

void WINAPI OnBeginScene(IDirect3DDevice9*) { sceneLog.BeginScene(); }
void WINAPI OnEndScene(IDirect3DDevice9*) { sceneLog.EndScene(); }
void WINAPI OnAfterReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) { sceneLog.Reset(); }

// The cast drops the signature, so the compiler cannot check that a callback suits the event it is
// registered for.
template <typename Callback>
DashwrightCallback Generic(Callback callback) {
  return reinterpret_cast<DashwrightCallback>(callback);
}

DWORD WINAPI Register(LPVOID) {
  DashwrightExtensions dw;
  for (DWORD waited = 0; DashwrightFind(&dw) != DASHWRIGHT_FOUND; waited += DASHWRIGHT_RETRY_MS) {
    if (waited >= DASHWRIGHT_WAIT_MS) return 1;
    Sleep(DASHWRIGHT_RETRY_MS);
  }
  // Must precede the registrations: EndScene calls window_, null until now, and needs the tick
  // rate.
  sceneLog.Start(dw.getWindowHandle);
  dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET, Generic(&OnAfterReset));
  dw.addDeviceExtension(DASHWRIGHT_BEGIN_SCENE, Generic(&OnBeginScene));
  dw.addDeviceExtension(DASHWRIGHT_END_SCENE, Generic(&OnEndScene));
  return 0;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);
  // The search sleeps between tries, which must not happen in DllMain under the loader lock.
  // Closing the handle leaves the thread running.
  if (HANDLE thread = CreateThread(nullptr, 0, &Register, nullptr, 0, nullptr)) CloseHandle(thread);
  return TRUE;
}
