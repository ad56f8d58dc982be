#include "core/frame_driver.h"

#include <cstdint>
#include <string>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/auto_reload.h"
#include "core/debug_overlay.h"
#include "core/delta_time.h"
#include "core/recorder.h"
#include "game/api.h"
#include "render/texture_cache.h"

HUD* hud = nullptr;
PerformanceClock::time_point lastFrameTime = PerformanceClock::now();

namespace {

// The car's name as last asked; kept so that asking again every frame reuses
// its storage.
std::string carName;

// A new car needs another HUD file unless neither it nor the car before it
// has a HUD of its own.
void FollowCarChange() {
  CurrentGame->CopyCarName(carName);
  if (carName.empty() || carName == lastCarName) return;
  lastCarName = carName;
  const bool has = CarHasOwnHud(carName);
  if (!has && has == currentCarHasHud) return;
  currentCarHasHud = has;
  ReleaseHud(nullptr, nullptr);
  if (!IsHudSuppressed()) LoadConfig();
}

// The builder reports a missing texture itself and keeps what it built; any
// other failure (running out of memory) must not reach the game's EndScene:
// there is then no HUD this frame, and the textures the attempt loaded go
// too. The next frame tries again.
HUD* BuildHud(IDirect3DDevice9* device) {
  try {
    return new HUD(device);
  } catch (...) {
    ReleaseAllTextures();
    return nullptr;
  }
}

}  // namespace

void WINAPI RenderHud(IDirect3DDevice9* device) {
  using std::chrono::duration_cast;
  if (!CurrentGame->IsCarReady()) return;
  const PerformanceClock::time_point hudDrawStart = PerformanceClock::now();

  // The record key acts only in a frame without a reload, whose press it
  // then spends: the reload key wins, also when both are the same key.
  const bool recordPressed = hudConfig.RecordKey != 0 &&
                             hudConfig.RecordKey != hudConfig.HotReloadKey &&
                             (GetAsyncKeyState(hudConfig.RecordKey) & 1);
  // Bit 0: pressed since the previous poll. A saved file reloads as the key
  // does.
  if ((GetAsyncKeyState(hudConfig.HotReloadKey) & 1) || TakeAutoReload()) {
    ReleaseHud(nullptr, nullptr);
    LoadConfig();
    WatchLoadedFiles(true);
  } else {
    if (recordPressed) ToggleRecording();
    if (hudConfig.CustomCarHUDs != 0) FollowCarChange();
  }

  if (!hud && !IsHudSuppressed()) {
    hud = BuildHud(device);
    WatchLoadedFiles(false);
  }
  if (hud) hud->Draw();

  const PerformanceClock::time_point now = PerformanceClock::now();
  if (recording) RecordFrame((now - lastFrameTime).count());
  deltaTime =
      static_cast<float>(duration_cast<std::chrono::milliseconds>(now - lastFrameTime).count()) /
      1000.0f;
  lastFrameTime = PerformanceClock::now();

  if (hudConfig.ShowDebugInfo) {
    const int32_t drawTimeUs =
        static_cast<int32_t>(duration_cast<std::chrono::microseconds>(now - hudDrawStart).count());
    DrawDebugInfo(drawTimeUs, device);
  }
}

void WINAPI ReleaseHud(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) {
  FlushRecording();
  if (debugFont) {
    debugFont->Release();
    debugFont = nullptr;
  }
  if (hud) {
    delete hud;
    hud = nullptr;
    ReleaseAllTextures();
  }
}
