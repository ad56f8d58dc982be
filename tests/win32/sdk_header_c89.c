/* Every name of the SDK's header used once, as C89, in a small plug-in
   that the PE host tests load beside Dashwright.asi (SdkProbe.asi): its
   two functions say what DashwrightFind finds and what registers. */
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

/* DashwrightFind's answer, with a bit of its own (16) when a function it
   reports as found is null, one it reports as missing is not, or any is
   set without the module. */
__declspec(dllexport) unsigned int ProbeFind(void) {
  DashwrightExtensions dw;
  const unsigned int missing = DashwrightFind(&dw);
  unsigned int wrong = 0;
  if (missing & DASHWRIGHT_NO_MODULE)
    return dw.addDeviceExtension || dw.addWindowExtension || dw.getWindowHandle ? missing | 16
                                                                                : missing;
  if (!(missing & DASHWRIGHT_NO_ADD_DEVICE_EXTENSION) != (dw.addDeviceExtension != 0)) wrong = 16;
  if (!(missing & DASHWRIGHT_NO_ADD_WINDOW_EXTENSION) != (dw.addWindowExtension != 0)) wrong = 16;
  if (!(missing & DASHWRIGHT_NO_GET_WINDOW_HANDLE) != (dw.getWindowHandle != 0)) wrong = 16;
  return missing | wrong;
}

/* Registers a callback of each kind, then one of an unknown kind and a
   null one: the number of registrations that answered nonzero. */
__declspec(dllexport) unsigned int ProbeRegister(void) {
  DashwrightExtensions dw;
  unsigned int stored = 0;
  DashwrightSceneCallback scene = OnScene;
  DashwrightResetCallback reset = OnReset;
  if (DashwrightFind(&dw) != DASHWRIGHT_FOUND) return 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_BEGIN_SCENE, (DashwrightCallback)scene) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_END_SCENE, (DashwrightCallback)scene) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_BEFORE_RESET, (DashwrightCallback)reset) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET, (DashwrightCallback)reset) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET + 1, (DashwrightCallback)reset) != 0;
  stored += dw.addDeviceExtension(DASHWRIGHT_END_SCENE, 0) != 0;
  dw.addWindowExtension(OnMessage);
  return stored;
}
