// The one seam between product code and the platform: the real Win32,
// Direct3D 9 and D3DX headers when building the plug-in, our stand-in for
// them on Linux. Product code includes this header and nothing platform-
// specific besides.
#pragma once

// The Direct3D headers build on the Windows types, so these stay in order.
// clang-format off
#if defined(_WIN32)
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#else
#include "standin/win32.h"
#include "standin/d3d9.h"
#include "standin/d3dx9.h"
#endif
// clang-format on
