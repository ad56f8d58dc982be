// Attaching the HUD to the game: the frame driver's two routines run inside
// the game's own EndScene and Reset through the device hook. The adapters of
// six editions inherit this as their Init.
#include <atomic>

#include "core/frame_driver.h"
#include "game/base_game.h"
#include "hook/d3d9_extender.h"
#include "hook/device_hook.h"
#include "system.h"

namespace Game {

// Runs on the start-up thread, so the game's load never waits for its device.
void BaseGame::Init() {
  namespace Hooks = PeriscopeInternals;
  IDirect3DDevice9* device = nullptr;
  // The game may take its time to create the device; there is no limit.
  do {
    Sleep(1000);
    // The game writes it from its own thread.
    device = std::atomic_ref<IDirect3DDevice9*>(*CurrentGame->GetDevicePointerAddress()).load();
  } while (!device);
  Hooks::D3D9Extender::AddExtension(Hooks::EndScene, reinterpret_cast<void*>(&RenderHud));
  Hooks::D3D9Extender::AddExtension(Hooks::BeforeReset, reinterpret_cast<void*>(&ReleaseHud));
  if (!Hooks::InstallDeviceHook(&device))
    MessageBoxA(nullptr, "Unable to init hook.", "Dashwright", MB_ICONERROR);
}

}  // namespace Game
