// Every name of the SDK's header used once, as C++98.
#include "dashwright_extensions.h"

namespace {

void WINAPI OnScene(IDirect3DDevice9*) {}
void WINAPI OnReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) {}
LRESULT CALLBACK OnMessage(HWND, UINT, WPARAM, LPARAM) { return DASHWRIGHT_PASS_MESSAGE; }

}  // namespace

// Returns the bits of the missing functions when the lookup is incomplete. Otherwise it counts the
// device registrations that answered nonzero, 0 to 4.
unsigned int RegisterEverything() {
  DashwrightExtensions dw;
  const unsigned int missing = DashwrightFind(&dw);
  // Leaves before any call through dw, as a pointer whose function was not found must not be
  // called.
  if (missing != DASHWRIGHT_FOUND)
    return missing & (DASHWRIGHT_NO_MODULE | DASHWRIGHT_NO_ADD_DEVICE_EXTENSION |
                      DASHWRIGHT_NO_ADD_WINDOW_EXTENSION | DASHWRIGHT_NO_GET_WINDOW_HANDLE);
  unsigned int stored = 0;
  const DashwrightSceneCallback scene = &OnScene;
  const DashwrightResetCallback reset = &OnReset;
  // The callback's own signature differs from the generic type the function takes, hence the cast.
  // Comparing with 0 adds exactly 1 for each nonzero answer.
  stored += dw.addDeviceExtension(DASHWRIGHT_BEGIN_SCENE,
                                  reinterpret_cast<DashwrightCallback>(scene)) != 0;
  stored +=
      dw.addDeviceExtension(DASHWRIGHT_END_SCENE, reinterpret_cast<DashwrightCallback>(scene)) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_BEFORE_RESET,
                                  reinterpret_cast<DashwrightCallback>(reset)) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET,
                                  reinterpret_cast<DashwrightCallback>(reset)) != 0;
  dw.addWindowExtension(&OnMessage);
  return dw.getWindowHandle() ? stored : 0;
}
