#include "core/startup_x86.h"

#include <cstdio>

#include "config/load_config.h"
#include "core/host_detection_x86.h"
#include "game/api.h"
#include "system.h"

namespace {

// Waits for the game's device for as long as the game takes, so the loader
// thread never does.
DWORD WINAPI StartupThread(LPVOID) {
  CurrentGame->Init();
  return 0;
}

}  // namespace

// Runs under the loader lock. Nothing is undone at detach: the adapter, the
// configuration and the hooks live as long as the process.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;

  const uint32_t identification = HostIdentification();
  CurrentGame = CreateEditionAdapter(identification);
  if (!CurrentGame) {
    char buf[100];
    std::snprintf(buf, sizeof buf, "This .exe is not supported. Ptr=%x",
                  static_cast<unsigned>(identification));
    MessageBoxA(nullptr, buf, "Dashwright", MB_ICONERROR);
    return FALSE;
  }

  LoadConfig();
  DisableThreadLibraryCalls(module);
  if (HANDLE thread = CreateThread(nullptr, 0, &StartupThread, nullptr, 0, nullptr))
    CloseHandle(thread);
  return TRUE;
}
