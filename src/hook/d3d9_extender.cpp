#include "hook/d3d9_extender.h"

#include <mutex>

namespace PeriscopeInternals {

// Constant-initialised: usable from the library's first instruction on,
// whatever order static initialisation runs in.
constinit ExtensionList<DeviceExtension> beginSceneExtensions;
constinit ExtensionList<DeviceExtension> endSceneExtensions;
constinit ExtensionList<ResetExtension> beforeResetExtensions;
constinit ExtensionList<ResetExtension> afterResetExtensions;

namespace {
std::mutex extensionLock;
}  // namespace

namespace D3D9Extender {

bool WINAPI AddExtension(ExtensionType type, void* callback) {
  if (!callback) return false;
  std::lock_guard<std::mutex> guard(extensionLock);
  switch (type) {
    case BeginScene:
      return beginSceneExtensions.Append(reinterpret_cast<DeviceExtension>(callback));
    case EndScene:
      return endSceneExtensions.Append(reinterpret_cast<DeviceExtension>(callback));
    case BeforeReset:
      return beforeResetExtensions.Append(reinterpret_cast<ResetExtension>(callback));
    case AfterReset:
      return afterResetExtensions.Append(reinterpret_cast<ResetExtension>(callback));
  }
  return false;
}

}  // namespace D3D9Extender
}  // namespace PeriscopeInternals
