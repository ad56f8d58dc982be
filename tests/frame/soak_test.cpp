// Many thousands of releases and rebuilds of a HUD that uses every section:
// device resets, hot reloads and car changes interleaved with frames. No
// device object may outlive the release that should have freed it, none may
// be released twice, and the counts must not creep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/load_config.h"
#include "core/debug_overlay.h"
#include "core/frame_driver.h"
#include "render/texture_cache.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/small_art.h"
#include "support/temp_folder.h"

namespace standin {
void PrintTo(const LiveObjects& live, std::ostream* out) {
  *out << "{textures " << live.textures << ", sprites " << live.sprites << ", fonts " << live.fonts
       << ", surfaces " << live.surfaces << "}";
}
}  // namespace standin

namespace {

namespace fs = std::filesystem;

constexpr int kReloadKey = 0x74;
// Ten shards, each a process of its own under ctest, so that they run side by
// side: 10,000 resets, 1,000 reloads and 1,000 car changes in all, each
// shard with the reloads and car changes at other points of its resets.
constexpr int kShards = 10;
constexpr int kResets = 1'000;
constexpr int kReloads = 100;
constexpr int kCarChanges = 100;

class Soak : public testing::TestWithParam<int> {
 protected:
  // The sample HUD with the overlay on, per-car HUDs on and a reload key,
  // its art shrunk to a few texels (loading textures is not what is tested
  // here), and a copy of it as one car's own HUD.
  void SetUp() override {
    ASSERT_TRUE(WriteSampleGameWithSmallArt(folder.path()));
    const fs::path hudFolder = fs::path(folder.path()) / "scripts" / "Dashwright";
    const fs::path carFolder = fs::path(folder.path()) / "CARS" / "Own" / "Dashwright";
    fs::create_directories(carFolder);
    fs::copy(hudFolder, carFolder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(fs::path(folder.path()) / "scripts" / "Dashwright.ini")
        << "[GENERAL]\nHUDpath=Dashwright\\\nIniName=hud.ini\nShowDebugInfo=1\nCustomCarHUDs=1\n"
           "HotReloadKey="
        << kReloadKey << "\n";

    standin::SetGameFolder(folder.path());
    standin::UseManualClock(true);
    // Nothing here reads the call log; it would only cost time.
    standin::SetCallLog(false);
    game.rpm = 6000;
    game.redline = 7000;
    game.hasNos = game.hasBoost = game.hasNosCount = true;
    game.car = "Plain";
    CurrentGame = &game;
    lastCarName.clear();
    currentCarHasHud = false;
    LoadConfig();
    device = standin::CreateDevice(32, 18);
  }
  void TearDown() override { CurrentGame = nullptr; }

  void Frame() {
    standin::AdvanceClock(16'000'000);
    game.rpm = game.rpm > 7400 ? 800 : game.rpm + 137;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    RenderHud(device);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  TempFolder folder;
  ScriptedGame game;
  IDirect3DDevice9* device = nullptr;
};

TEST_P(Soak, ResetsReloadsAndCarChangesLeaveNothingBehind) {
  const int shard = GetParam();
  const standin::LiveObjects baseline = standin::Live();
  Frame();
  ASSERT_NE(hud, nullptr);
  const standin::LiveObjects built = standin::Live();
  ASSERT_GT(built.textures, baseline.textures);
  ASSERT_GT(built.sprites, baseline.sprites);
  ASSERT_EQ(built.fonts, baseline.fonts + 1);

  int reloads = 0, carChanges = 0;
  for (int reset = 0; reset < kResets; ++reset) {
    D3DPRESENT_PARAMETERS params{};
    ReleaseHud(device, &params);
    ASSERT_EQ(standin::Live(), baseline) << "after reset " << reset;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    Frame();
    ASSERT_EQ(standin::Live(), built) << "after the frame after reset " << reset;

    if (reset % (kResets / kReloads) == shard % 10) {
      standin::PressKey(kReloadKey);
      Frame();
      ++reloads;
      ASSERT_EQ(standin::Live(), built) << "after reload " << reloads;
    }
    if (reset % (kResets / kCarChanges) == (shard + 5) % 10) {
      game.car = game.car == "Own" ? "Plain" : "Own";
      Frame();
      ++carChanges;
      ASSERT_EQ(hudFolder, game.car == "Own" ? "CARS\\Own\\Dashwright\\" : "scripts\\Dashwright\\");
      ASSERT_EQ(standin::Live(), built) << "after car change " << carChanges;
    }
  }
  EXPECT_EQ(reloads, kReloads);
  EXPECT_EQ(carChanges, kCarChanges);
  EXPECT_TRUE(standin::MessageBoxes().empty());

  ReleaseHud(device, nullptr);
  standin::DestroyDevice(device);
  EXPECT_EQ(standin::Live(), (standin::LiveObjects{0, 0, 0, 0}));
  EXPECT_EQ(standin::OverReleases(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, testing::Range(0, kShards));

}  // namespace
