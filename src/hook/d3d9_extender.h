// The registry of device extensions: callbacks of other code that the device
// hook runs around four methods of the game's Direct3D 9 device.
#pragma once

#include <cstddef>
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

// Registrations beyond this many per kind are refused.
constexpr size_t kMaxDeviceExtensions = 256;

extern ExtensionList<DeviceExtension, kMaxDeviceExtensions> beginSceneExtensions;
extern ExtensionList<DeviceExtension, kMaxDeviceExtensions> endSceneExtensions;
extern ExtensionList<ResetExtension, kMaxDeviceExtensions> beforeResetExtensions;
extern ExtensionList<ResetExtension, kMaxDeviceExtensions> afterResetExtensions;

namespace D3D9Extender {

// Appends `callback` to the list of `type`. False, storing nothing, for a
// null callback, an unknown type or a full list. Exported for other plug-ins.
bool WINAPI AddExtension(ExtensionType type, void* callback);

}  // namespace D3D9Extender
}  // namespace PeriscopeInternals
