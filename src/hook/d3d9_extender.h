// The registry of device extensions: callbacks of other code that the device
// hook runs around four methods of the game's Direct3D 9 device.
#pragma once

#include <cstdint>

#include "hook/extension_list.h"
#include "system.h"

namespace PeriscopeInternals {

enum ExtensionType : uint32_t {
  BeginScene = 0,   // before the real BeginScene
  EndScene = 1,     // before the real EndScene
  BeforeReset = 2,  // before the real Reset
  AfterReset = 3,   // after the real Reset, whatever it returned
};

using DeviceExtension = void(WINAPI*)(IDirect3DDevice9* device);
using ResetExtension = void(WINAPI*)(IDirect3DDevice9* device,
                                     D3DPRESENT_PARAMETERS* presentParams);

extern ExtensionList<DeviceExtension> beginSceneExtensions;
extern ExtensionList<DeviceExtension> endSceneExtensions;
extern ExtensionList<ResetExtension> beforeResetExtensions;
extern ExtensionList<ResetExtension> afterResetExtensions;

namespace D3D9Extender {

// Appends `callback` to the list of `type`. False, storing nothing, for a
// null callback or an unknown type (and when the process is out of memory).
// Exported for other plug-ins.
bool WINAPI AddExtension(ExtensionType type, void* callback);

}  // namespace D3D9Extender
}  // namespace PeriscopeInternals
