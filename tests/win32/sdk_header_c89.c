/* Every name of the SDK's header used once, as C89. */
#include "dashwright_extensions.h"

static void WINAPI OnScene(IDirect3DDevice9 *device) { (void)device; }
static void WINAPI OnReset(IDirect3DDevice9 *device, D3DPRESENT_PARAMETERS *params) {
  (void)device;
  (void)params;
}
static LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)message;
  (void)wParam;
  (void)lParam;
  return DASHWRIGHT_PASS_MESSAGE;
}

unsigned int RegisterEverything(void) {
  DashwrightExtensions dw;
  const unsigned int missing = DashwrightFind(&dw);
  unsigned int stored = 0;
  DashwrightSceneCallback scene = OnScene;
  DashwrightResetCallback reset = OnReset;
  if (missing != DASHWRIGHT_FOUND)
    return missing & (DASHWRIGHT_NO_MODULE | DASHWRIGHT_NO_ADD_DEVICE_EXTENSION |
                      DASHWRIGHT_NO_ADD_WINDOW_EXTENSION | DASHWRIGHT_NO_GET_WINDOW_HANDLE);
  stored += dw.addDeviceExtension(DASHWRIGHT_BEGIN_SCENE, (DashwrightCallback)scene) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_END_SCENE, (DashwrightCallback)scene) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_BEFORE_RESET, (DashwrightCallback)reset) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET, (DashwrightCallback)reset) != 0;
  dw.addWindowExtension(OnMessage);
  return dw.getWindowHandle() ? stored : 0;
}
