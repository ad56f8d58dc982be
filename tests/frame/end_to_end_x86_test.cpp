// The whole chain as it runs in the game: a game thread creates its device
// and publishes it some virtual seconds later, the adapter's Init waits for
// it on a start-up thread of its own and installs the device hook, and the
// game's own EndScene and Reset calls, made through the device's method
// table, draw and release the HUD. The hooks stay for the life of the
// process, so each test needs the fresh process that ctest gives it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/debug_overlay.h"
#include "core/frame_driver.h"
#include "hook/d3d9_extender.h"
#include "render/texture_cache.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/temp_folder.h"

namespace {

namespace Hooks = PeriscopeInternals;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kFrame = 16'000'000;
constexpr unsigned kWidth = 160;
constexpr unsigned kHeight = 90;

LRESULT CALLBACK GameWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

DWORD WINAPI StartUpThread(LPVOID) {
  CurrentGame->Init();
  return 0;
}

// What a reset found when it reached the real Reset: registered after the
// frame driver's release, so it runs right after it.
struct BeforeRealReset {
  bool hudBuilt;
  bool fontAlive;
  size_t cachedTextures;
  standin::LiveObjects live;
};
std::vector<BeforeRealReset> resets;

void WINAPI RecordBeforeReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) {
  resets.push_back({hud != nullptr, debugFont != nullptr, textureCache.size(), standin::Live()});
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteSampleGame(folder.path()));
    standin::SetGameFolder(folder.path());
    standin::SetModuleLoaded("d3d9.dll", true);
    standin::UseManualClock(true);
    game.rpm = 3000;
    game.redline = 7500;
    game.speed = 88;
    game.gear = 3;
    game.hasNos = true;
    game.nos = 0.5f;
    CurrentGame = &game;
    // What start-up does on the loader thread before Init.
    lastFrameTime = PerformanceClock::now();
    LoadConfig();
  }
  void TearDown() override {
    standin::JoinThreads();
    CurrentGame = nullptr;
  }

  // The game creates its device at once and hands it over `delay` later.
  IDirect3DDevice9* CreateAndPublishDevice(int64_t delay) {
    IDirect3DDevice9* device =
        standin::CreateDevice(kWidth, kHeight, standin::CreateTestWindow(GameWindowProc));
    standin::WaitForClock(delay);
    std::atomic_ref<IDirect3DDevice9*>(game.device).store(device);
    published = Now();
    return device;
  }
  static int64_t Now() { return PerformanceClock::now().time_since_epoch().count(); }

  // One frame of the game: cleared to black, drawn, presented.
  static void RenderFrame(IDirect3DDevice9* device) {
    standin::AdvanceClock(kFrame);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  static std::vector<uint32_t> Picture(IDirect3DDevice9* device) {
    std::vector<uint32_t> pixels;
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) pixels.push_back(standin::Pixel(device, x, y));
    return pixels;
  }
  static size_t NotBlack(const std::vector<uint32_t>& picture) {
    size_t count = 0;
    for (uint32_t pixel : picture) count += pixel != 0xFF000000u;
    return count;
  }

  TempFolder folder;
  ScriptedGame game;
  int64_t published = 0;
};

TEST_F(EndToEnd, HudDrawsInTheGamesFramesAndComesBackAfterEachReset) {
  ASSERT_NE(CreateThread(nullptr, 0, StartUpThread, nullptr, 0, nullptr), nullptr);
  IDirect3DDevice9* device = CreateAndPublishDevice(10 * kSecond);
  standin::JoinThreads();
  // Init read the pointer once a second: it saw it at the next read at the latest.
  const int64_t seen = Now();
  EXPECT_GT(seen, published - kSecond);
  EXPECT_LE(seen, published + kSecond);
  EXPECT_EQ(static_cast<int64_t>(standin::TotalSleptMilliseconds()) * 1'000'000, seen);
  ASSERT_TRUE(Hooks::D3D9Extender::AddExtension(Hooks::BeforeReset,
                                                reinterpret_cast<void*>(&RecordBeforeReset)));

  standin::ClearCallLog();
  RenderFrame(device);
  const std::vector<uint32_t> first = Picture(device);
  ASSERT_NE(hud, nullptr);
  EXPECT_GT(NotBlack(first), kWidth * kHeight / 8) << "the sample HUD covers much of the screen";
  const size_t textureLoads = standin::CallsNamed("D3DXCreateTextureFromFileA").size();
  ASSERT_GT(textureLoads, 0u);
  const standin::LiveObjects built = standin::Live();

  // Every frame after a reset draws a freshly built HUD after a 16 ms frame,
  // so all of them look alike.
  std::vector<uint32_t> afterReset;
  constexpr int kResets = 3;
  for (int reset = 0; reset < kResets; ++reset) {
    SCOPED_TRACE(testing::Message() << "reset " << reset);
    RenderFrame(device);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    ASSERT_EQ(resets.size(), static_cast<size_t>(reset + 1));
    const BeforeRealReset& found = resets.back();
    EXPECT_FALSE(found.hudBuilt);
    EXPECT_FALSE(found.fontAlive);
    EXPECT_EQ(found.cachedTextures, 0u);
    EXPECT_EQ(found.live.textures, 0);
    EXPECT_EQ(found.live.sprites, 0);
    EXPECT_EQ(found.live.fonts, 0);
    EXPECT_EQ(NotBlack(Picture(device)), 0u);

    standin::ClearCallLog();
    RenderFrame(device);
    EXPECT_NE(hud, nullptr);
    EXPECT_EQ(standin::CallsNamed("D3DXCreateTextureFromFileA").size(), textureLoads);
    const standin::LiveObjects again = standin::Live();
    EXPECT_EQ(again.textures, built.textures);
    EXPECT_EQ(again.sprites, built.sprites);
    EXPECT_EQ(again.fonts, built.fonts);
    if (afterReset.empty()) afterReset = Picture(device);
    EXPECT_EQ(Picture(device), afterReset);
    EXPECT_GT(NotBlack(afterReset), kWidth * kHeight / 8);
  }
  EXPECT_TRUE(standin::MessageBoxes().empty());
  EXPECT_EQ(standin::OverReleases(), 0);
  ReleaseHud(nullptr, nullptr);
  standin::DestroyDevice(device);
}

TEST_F(EndToEnd, WithoutTheDirect3DLibraryInitSaysSoOnceAndNothingIsDrawn) {
  standin::SetModuleLoaded("d3d9.dll", false);
  ASSERT_NE(CreateThread(nullptr, 0, StartUpThread, nullptr, 0, nullptr), nullptr);
  IDirect3DDevice9* device = CreateAndPublishDevice(3 * kSecond);
  standin::JoinThreads();
  for (int frame = 0; frame < 5; ++frame) RenderFrame(device);

  ASSERT_EQ(standin::MessageBoxes().size(), 1u);
  const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.text, "Unable to init hook.");
  EXPECT_EQ(box.caption, "Dashwright");
  EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(hud, nullptr);
  EXPECT_EQ(NotBlack(Picture(device)), 0u);
  EXPECT_TRUE(standin::CallsNamed("D3DXCreateTextureFromFileA").empty());
  standin::DestroyDevice(device);
}

// Init registers nothing and hooks nothing while the game has no device,
// however long that takes.
TEST_F(EndToEnd, InitWaitsAsLongAsTheGameHasNoDevice) {
  int registrations = 0;
  ASSERT_NE(CreateThread(nullptr, 0, StartUpThread, nullptr, 0, nullptr), nullptr);
  standin::WaitForClock(120 * kSecond);
  Hooks::endSceneExtensions.ForEach([&](Hooks::DeviceExtension) { ++registrations; });
  Hooks::beforeResetExtensions.ForEach([&](Hooks::ResetExtension) { ++registrations; });
  EXPECT_EQ(registrations, 0);
  IDirect3DDevice9* device = CreateAndPublishDevice(0);
  standin::JoinThreads();
  std::vector<void*> registered;
  Hooks::endSceneExtensions.ForEach(
      [&](Hooks::DeviceExtension e) { registered.push_back(reinterpret_cast<void*>(e)); });
  Hooks::beforeResetExtensions.ForEach(
      [&](Hooks::ResetExtension e) { registered.push_back(reinterpret_cast<void*>(e)); });
  EXPECT_EQ(registered, (std::vector<void*>{reinterpret_cast<void*>(&RenderHud),
                                            reinterpret_cast<void*>(&ReleaseHud)}));
  standin::DestroyDevice(device);
}

}  // namespace
