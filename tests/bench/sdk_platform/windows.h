// What the SDK's example plug-in takes from <windows.h>, on the stand-in
// platform: the bench compiles the example's own source, so that what is
// counted is the code the game runs.
#pragma once

#include "standin/win32.h"

#define VK_F7 0x76

using FARPROC = int(WINAPI*)();
// The bench calls the example's extensions itself; nothing registers them.
inline FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }

inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
