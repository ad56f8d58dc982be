// The plug-in's entry point, which the system calls as it loads and unloads
// the library and as threads start and end.
#pragma once

#include "system.h"

// On DLL_PROCESS_ATTACH: creates the adapter of the edition found, reads the
// configuration and starts the thread that attaches the HUD; FALSE, with a
// message and nothing started, for a host that is not supported.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
