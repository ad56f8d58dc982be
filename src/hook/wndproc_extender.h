// The window extender: the game's window procedure replaced by one that
// offers every message to the registered window extensions first.
#pragma once

#include "system.h"

namespace PeriscopeInternals {

namespace WndProcExtender {

// Appends `callback` (a window procedure: -1 lets the message pass, anything
// else swallows it). A null callback is not stored, nor is any when the
// process is out of memory. Exported for other plug-ins.
void WINAPI AddExtension(WNDPROC callback);
// The subclassed window; null until the window hook is installed. Exported.
HWND WINAPI GetWindowHandle();

}  // namespace WndProcExtender

// Subclasses `window`, once per process; a failed attempt can be repeated.
void InstallWindowHook(HWND window);

// Calls every extension and combines their results with a bitwise AND; the
// game's procedure gets the message only when all bits are still set.
LRESULT CALLBACK HookedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace PeriscopeInternals
