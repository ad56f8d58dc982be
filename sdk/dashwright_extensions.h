/*
 * dashwright_extensions.h: run code inside the game's frames, device resets
 * and window messages through Dashwright.asi, from another plug-in.
 *
 * One header for C (C89 on) and C++, for mingw-w64 and the common Windows
 * compiler; it needs nothing but the Windows and Direct3D 9 headers. Nothing
 * is linked against Dashwright: a plug-in finds the loaded Dashwright.asi at
 * run time (DashwrightFind below) and calls its three exported functions.
 *
 * THE CONTRACT
 *
 * Kinds. A device extension is a callback of one of four kinds:
 *   DASHWRIGHT_BEGIN_SCENE  runs inside the game's BeginScene, before it;
 *   DASHWRIGHT_END_SCENE    runs inside the game's EndScene, before it: the
 *                           game's picture is complete, draw on top of it;
 *   DASHWRIGHT_BEFORE_RESET runs inside the game's Reset, before it;
 *   DASHWRIGHT_AFTER_RESET  runs inside the game's Reset, after it, also when
 *                           Reset failed.
 * A window extension sees every message of the game's window before the
 * game does.
 *
 * Threads. Device extensions run on the game's render thread, window
 * extensions on the thread that owns the game's window (they may be two
 * threads), always inside the game's own call. Registration may happen from
 * any thread at any time, also from inside an extension, and also before
 * the game has made its device or window: extensions registered early run
 * once they exist.
 *
 * Order. Extensions of one kind run in the order they were registered,
 * Dashwright's own among them (its HUD is one END_SCENE extension, its
 * release of the HUD one BEFORE_RESET extension). A callback registered
 * twice runs twice. Nothing is ever removed: a plug-in that is unloaded
 * before the process ends must not have registered anything.
 *
 * Device state. An extension gets the game's device in the middle of the
 * game's frame. Leave every state as you found it: each render state,
 * texture-stage state, sampler state, texture, shader, vertex format, stream
 * and viewport you set, put back before you return (a state block recorded
 * with exactly the states you set, captured before you draw and applied
 * after, does it in two calls). Objects of D3DPOOL_DEFAULT and state blocks
 * make Reset fail: release them in a BEFORE_RESET extension and make them
 * again in an AFTER_RESET extension or at the next frame.
 *
 * Never. An extension must not block (no waiting on locks, other threads,
 * files or message boxes: the game's frame waits with it), and must never
 * call the device's Reset, Present, BeginScene or EndScene.
 *
 * Window extensions return DASHWRIGHT_PASS_MESSAGE (-1) to let a message go
 * on to the game; any other value swallows it and is the message's result
 * (when several extensions swallow one message, the result is the bitwise
 * AND of theirs).
 *
 * LOAD ORDER
 *
 * The game's plug-in loader loads plug-ins one after another in file-name
 * order, so a plug-in may start before Dashwright.asi or after it. Do not
 * look for Dashwright in DllMain, and never call LoadLibrary there: DllMain
 * runs under the loader's lock. Start a thread in DllMain instead, and in
 * that thread call DashwrightFind every DASHWRIGHT_RETRY_MS milliseconds
 * until it succeeds or DASHWRIGHT_WAIT_MS milliseconds have passed, then
 * register. The thread runs once the loader lets go of its lock; by then, or
 * a few retries later, every plug-in of the game folder is loaded. The
 * three functions may be called as soon as DashwrightFind finds them.
 *
 *   static DWORD WINAPI Register(LPVOID unused) {
 *     DashwrightExtensions dw;
 *     DWORD waited = 0;
 *     while (DashwrightFind(&dw) != DASHWRIGHT_FOUND) {
 *       if (waited >= DASHWRIGHT_WAIT_MS) return 1;
 *       Sleep(DASHWRIGHT_RETRY_MS);
 *       waited += DASHWRIGHT_RETRY_MS;
 *     }
 *     dw.addDeviceExtension(DASHWRIGHT_END_SCENE, (DashwrightCallback)OnEndScene);
 *     return 0;
 *   }
 */
#ifndef DASHWRIGHT_EXTENSIONS_H
#define DASHWRIGHT_EXTENSIONS_H

#include <windows.h>
/* After windows.h, as the Direct3D headers of every Windows SDK expect. */
#include <d3d9.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The file name the game's loader gives the module. */
#define DASHWRIGHT_MODULE_NAME "Dashwright.asi"

/* The kinds of device extension. */
#define DASHWRIGHT_BEGIN_SCENE 0u
#define DASHWRIGHT_END_SCENE 1u
#define DASHWRIGHT_BEFORE_RESET 2u
#define DASHWRIGHT_AFTER_RESET 3u

/* What a window extension returns to let a message go on to the game. */
#define DASHWRIGHT_PASS_MESSAGE ((LRESULT)-1)

/* The polling of the load-order pattern above. */
#define DASHWRIGHT_RETRY_MS 100u
#define DASHWRIGHT_WAIT_MS 30000u

/* The exports, looked up by exactly these names (no decoration). */
#define DASHWRIGHT_ADD_DEVICE_EXTENSION_EXPORT "PeriscopeInternals::D3D9Extender::AddExtension"
#define DASHWRIGHT_ADD_WINDOW_EXTENSION_EXPORT "PeriscopeInternals::WndProcExtender::AddExtension"
#define DASHWRIGHT_GET_WINDOW_HANDLE_EXPORT "PeriscopeInternals::WndProcExtender::GetWindowHandle"

/* Callbacks are stdcall (WINAPI), as the game's device methods are. */
typedef void(WINAPI *DashwrightSceneCallback)(IDirect3DDevice9 *device);
typedef void(WINAPI *DashwrightResetCallback)(IDirect3DDevice9 *device,
                                              D3DPRESENT_PARAMETERS *presentParams);
/* A window extension has the shape of a window procedure. */
typedef LRESULT(CALLBACK *DashwrightWindowCallback)(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam);
/* What addDeviceExtension takes: a scene callback for the two scene kinds,
   a reset callback for the two reset kinds, cast to this type. */
typedef void(WINAPI *DashwrightCallback)(void);

/* Appends `callback` to the list of `kind`. Nonzero when it was stored;
   zero, storing nothing, for a null callback or an unknown kind. Only the
   low byte of the result is meaningful: test it as it is, never compare
   it with TRUE. */
typedef unsigned char(WINAPI *DashwrightAddDeviceExtension)(unsigned int kind,
                                                            DashwrightCallback callback);
/* Appends a window extension; a null one is ignored. */
typedef void(WINAPI *DashwrightAddWindowExtension)(DashwrightWindowCallback callback);
/* The game window Dashwright watches; null until the game has made its
   device (and always null in an edition whose window Dashwright does not
   watch: window extensions are then never called). */
typedef HWND(WINAPI *DashwrightGetWindowHandle)(void);

typedef struct DashwrightExtensions {
  DashwrightAddDeviceExtension addDeviceExtension;
  DashwrightAddWindowExtension addWindowExtension;
  DashwrightGetWindowHandle getWindowHandle;
} DashwrightExtensions;

/* What DashwrightFind says: DASHWRIGHT_FOUND, or the bits of what it did
   not find. */
#define DASHWRIGHT_FOUND 0u
#define DASHWRIGHT_NO_MODULE 1u
#define DASHWRIGHT_NO_ADD_DEVICE_EXTENSION 2u
#define DASHWRIGHT_NO_ADD_WINDOW_EXTENSION 4u
#define DASHWRIGHT_NO_GET_WINDOW_HANDLE 8u

#if defined(__cplusplus)
#define DASHWRIGHT_INLINE inline
#elif defined(_MSC_VER)
#define DASHWRIGHT_INLINE __inline
#elif defined(__GNUC__)
#define DASHWRIGHT_INLINE __inline__
#else
#define DASHWRIGHT_INLINE
#endif

/* Looks for the loaded Dashwright.asi and its three functions, without
   loading anything. Fills `found` (each function it did not find is null)
   and returns DASHWRIGHT_FOUND or the bits of what is missing: a module
   that is there without the functions is some other file of that name.
   Safe from any thread, but not from DllMain (see LOAD ORDER). */
static DASHWRIGHT_INLINE unsigned int DashwrightFind(DashwrightExtensions *found) {
  HMODULE module = GetModuleHandleA(DASHWRIGHT_MODULE_NAME);
  unsigned int missing = DASHWRIGHT_FOUND;
  found->addDeviceExtension = 0;
  found->addWindowExtension = 0;
  found->getWindowHandle = 0;
  if (!module) return DASHWRIGHT_NO_MODULE;
  /* Through the generic function type: GetProcAddress's own takes no
     arguments, which C++ compilers hold against a direct cast. */
  found->addDeviceExtension = (DashwrightAddDeviceExtension)(DashwrightCallback)GetProcAddress(
      module, DASHWRIGHT_ADD_DEVICE_EXTENSION_EXPORT);
  found->addWindowExtension = (DashwrightAddWindowExtension)(DashwrightCallback)GetProcAddress(
      module, DASHWRIGHT_ADD_WINDOW_EXTENSION_EXPORT);
  found->getWindowHandle = (DashwrightGetWindowHandle)(DashwrightCallback)GetProcAddress(
      module, DASHWRIGHT_GET_WINDOW_HANDLE_EXPORT);
  if (!found->addDeviceExtension) missing |= DASHWRIGHT_NO_ADD_DEVICE_EXTENSION;
  if (!found->addWindowExtension) missing |= DASHWRIGHT_NO_ADD_WINDOW_EXTENSION;
  if (!found->getWindowHandle) missing |= DASHWRIGHT_NO_GET_WINDOW_HANDLE;
  return missing;
}

#ifdef __cplusplus
}
#endif

#endif
