// The frame driver over a small game folder: a default HUD and two cars with
// HUDs of their own, each a single textured panel, driven frame by frame as
// the game's EndScene and Reset would.
#include "core/frame_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/debug_overlay.h"
#include "core/delta_time.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

constexpr int kReloadKey = 0x74;
constexpr int kOtherKey = 0x75;
constexpr char kDefaultFolder[] = "scripts\\Gauges\\";
constexpr char kOwn1Folder[] = "CARS\\Own1\\Dashwright\\";
constexpr char kOwn2Folder[] = "CARS\\Own2\\Dashwright\\";
// No load ever leaves this in hudConfig: the settings hold no ShakeAmount.
constexpr float kNotLoaded = -1;

struct Step {
  const char* car;
  int key = 0;  // pressed before the frame
  bool ready = true;
  // What the frame did.
  bool loaded = false;                  // LoadConfig ran
  bool built = false;                   // a HUD was built, its textures loaded afresh
  bool shown = false;                   // a HUD exists and was drawn
  const char* folder = kDefaultFolder;  // the HUD folder in force afterwards
};

// Counts what the frame driver asks of the game, and lets a frame's work
// take virtual time.
class ObservedGame : public ScriptedGame {
 public:
  void CopyCarName(std::string& name) override {
    ++carNameQueries;
    standin::AdvanceClock(carNameCost);
    name = car;
  }
  int carNameQueries = 0;
  int64_t carNameCost = 0;
};

class FrameDriver : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    CurrentGame = &observed;
    observed.device = device;
    lastCarName.clear();
    currentCarHasHud = false;
    for (const char* hudFolder :
         {"scripts/Gauges", "CARS/Own1/Dashwright", "CARS/Own2/Dashwright"}) {
      Write(std::string(hudFolder) + "/hud.ini",
            "[BACKGROUND]\nEnabled=1\nSize=540\nColor=0xFFFFFFFF\nTexture=panel.png\n");
      Texture(std::string(hudFolder) + "/panel.png", imagefiles::Filled(4, 4, 0xFF20A040));
    }
  }
  void TearDown() override {
    ReleaseHud(nullptr, nullptr);
    RenderFixture::TearDown();
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Settings of the given per-car mode, loaded as start-up loads them.
  void Start(int customCarHUDs, bool showDebugInfo = false) {
    Write("scripts/Dashwright.ini", "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nHotReloadKey=" +
                                        std::to_string(kReloadKey) +
                                        "\nCustomCarHUDs=" + std::to_string(customCarHUDs) +
                                        "\nShowDebugInfo=" + (showDebugInfo ? "1" : "0") + "\n");
    LoadConfig();
  }
  // One frame as the game renders it, with RenderHud inside its EndScene.
  void Frame() {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    RenderHud(device);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
  // The game resets its device: ReleaseHud runs first.
  void Reset() {
    D3DPRESENT_PARAMETERS params{};
    ReleaseHud(device, &params);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
  }

  // Runs one frame per step and checks what it did.
  void Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE(testing::Message() << "frame " << i << ", car '" << step.car << "'");
      observed.car = step.car;
      observed.ready = step.ready;
      if (step.key) standin::PressKey(step.key);
      hudConfig.ShakeAmount = kNotLoaded;
      standin::ClearCallLog();
      Frame();
      EXPECT_EQ(hudConfig.ShakeAmount != kNotLoaded, step.loaded);
      EXPECT_EQ(!standin::CallsNamed("D3DXCreateTextureFromFileA").empty(), step.built);
      EXPECT_EQ(hud != nullptr, step.shown);
      EXPECT_EQ(!standin::CallsNamed("ID3DXSprite::Draw").empty(), step.shown && step.ready);
      EXPECT_EQ(hudFolder, step.folder);
    }
  }

  ObservedGame observed;
};

TEST_F(FrameDriver, PerCarHudsFollowTheCarAndTheReloadKey) {
  Start(1);
  Run({
      {.car = "", .built = true, .shown = true},
      {.car = "Plain1", .shown = true},
      // Neither car has a HUD of its own: nothing to change.
      {.car = "Plain2", .shown = true},
      {.car = "Own1", .loaded = true, .built = true, .shown = true, .folder = kOwn1Folder},
      {.car = "Own1", .shown = true, .folder = kOwn1Folder},
      // The menu, then the same car again.
      {.car = "", .shown = true, .folder = kOwn1Folder},
      {.car = "Own1", .shown = true, .folder = kOwn1Folder},
      {.car = "Own2", .loaded = true, .built = true, .shown = true, .folder = kOwn2Folder},
      {.car = "Plain1", .loaded = true, .built = true, .shown = true},
      {.car = "Plain1", .key = kOtherKey, .shown = true},
      // The key wins, and the car is looked at only in the next frame.
      {.car = "Own1", .key = kReloadKey, .loaded = true, .built = true, .shown = true},
      {.car = "Own1", .loaded = true, .built = true, .shown = true, .folder = kOwn1Folder},
      // A frame that is not ready polls nothing: the press waits.
      {.car = "Own1", .key = kReloadKey, .ready = false, .shown = true, .folder = kOwn1Folder},
      {.car = "Own1", .loaded = true, .built = true, .shown = true, .folder = kOwn1Folder},
  });
}

TEST_F(FrameDriver, ModeTwoShowsNothingForCarsWithoutTheirOwnHud) {
  Start(2);
  Run({
      {.car = ""},
      {.car = "Plain1"},
      {.car = "Own1", .loaded = true, .built = true, .shown = true, .folder = kOwn1Folder},
      // Released and not loaded again: the last HUD folder stays named.
      {.car = "Plain2", .folder = kOwn1Folder},
      {.car = "Plain1", .folder = kOwn1Folder},
      // A reload while suppressed loads the settings but builds nothing.
      {.car = "Plain1", .key = kReloadKey, .loaded = true},
      {.car = "Own2", .loaded = true, .built = true, .shown = true, .folder = kOwn2Folder},
  });
}

TEST_F(FrameDriver, ModeZeroNeverAsksForTheCar) {
  Start(0);
  Run({
      {.car = "Own1", .built = true, .shown = true},
      {.car = "Own2", .shown = true},
      {.car = "Own2", .key = kReloadKey, .loaded = true, .built = true, .shown = true},
  });
  EXPECT_EQ(observed.carNameQueries, 0);
}

TEST_F(FrameDriver, ReloadKeyZeroIsNoKey) {
  Write("scripts/Dashwright.ini", "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n");
  LoadConfig();
  ASSERT_EQ(hudConfig.HotReloadKey, 0);
  Frame();
  for (int key = 1; key < 256; ++key) standin::PressKey(key);
  standin::ClearCallLog();
  Frame();
  EXPECT_TRUE(standin::CallsNamed("D3DXCreateTextureFromFileA").empty());
}

// deltaTime over drawn frames in whole milliseconds, from the load of the
// plug-in on; frames that are not ready neither change it nor restart it.
TEST_F(FrameDriver, DeltaTimeSpansTheWholeGapSinceTheLastDrawnFrame) {
  standin::UseManualClock(true);
  lastFrameTime = PerformanceClock::now();  // the plug-in is loaded
  Start(0);
  struct Case {
    int64_t wait;  // nanoseconds before the frame
    bool ready;
    float deltaTime;
  };
  const Case cases[] = {
      {2'500'000'000, true, 2.5f},  // the first drawn frame: time since the load
      {16'900'000, true, 0.016f},   // truncated, not rounded
      {900'000, true, 0.0f},        // under a millisecond
      {1'100'000, true, 0.001f},    // measured from the frame before, not from two before
      {100'000'000, false, 0.001f}, {100'000'000, false, 0.001f}, {10'000'000, true, 0.210f},
  };
  for (const Case& c : cases) {
    standin::AdvanceClock(c.wait);
    observed.ready = c.ready;
    Frame();
    EXPECT_EQ(deltaTime, c.deltaTime) << "after " << c.wait << " ns";
  }
}

TEST_F(FrameDriver, OverlayShowsTheTimeOfTheFramesOwnWork) {
  standin::UseManualClock(true);
  lastFrameTime = PerformanceClock::now();
  Start(1, true);
  observed.car = "Own1";
  observed.carNameCost = 1'234'999;
  standin::AdvanceClock(20'000'000);
  Frame();
  std::vector<std::string> texts;
  for (const standin::Call& call : standin::CallsNamed("ID3DXFont::DrawTextA"))
    texts.push_back(call.text);
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[6], "TIME(microsec)=1234");
  EXPECT_EQ(texts[7], "DeltaTime=0.021");
}

// Before a reset the font, the HUD and its textures go; the next frame
// builds the HUD again from the configuration already loaded.
TEST_F(FrameDriver, ResetReleasesAndTheNextFrameRebuildsWithoutReloading) {
  Start(0, true);
  Frame();
  const standin::LiveObjects built = standin::Live();
  ASSERT_EQ(built.fonts, 1);
  ASSERT_GT(built.textures, 0);
  ASSERT_GT(built.sprites, 0);

  Reset();
  EXPECT_EQ(hud, nullptr);
  EXPECT_EQ(debugFont, nullptr);
  EXPECT_TRUE(textureCache.empty());
  const standin::LiveObjects released = standin::Live();
  EXPECT_EQ(released.fonts, 0);
  EXPECT_EQ(released.textures, 0);
  EXPECT_EQ(released.sprites, 0);

  hudConfig.ShakeAmount = kNotLoaded;
  standin::ClearCallLog();
  Frame();
  EXPECT_EQ(hudConfig.ShakeAmount, kNotLoaded);
  EXPECT_EQ(standin::CallsNamed("D3DXCreateTextureFromFileA").size(), 1u);
  const standin::LiveObjects rebuilt = standin::Live();
  EXPECT_EQ(rebuilt.fonts, built.fonts);
  EXPECT_EQ(rebuilt.textures, built.textures);
  EXPECT_EQ(rebuilt.sprites, built.sprites);
  EXPECT_EQ(standin::OverReleases(), 0);
}

// With no HUD built only the overlay's font is released; the texture cache
// is not the frame driver's to empty then.
TEST_F(FrameDriver, ResetWithoutHudReleasesOnlyTheFont) {
  Start(2, true);
  observed.car = "Plain1";
  Frame();
  ASSERT_EQ(hud, nullptr);
  EXPECT_EQ(standin::CallsNamed("ID3DXFont::DrawTextA").size(), 8u);
  IDirect3DTexture9* kept = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &kept, nullptr),
            D3D_OK);
  CacheTexture("kept.png", kept);

  Reset();
  EXPECT_EQ(debugFont, nullptr);
  EXPECT_EQ(standin::Live().fonts, 0);
  EXPECT_EQ(FindCachedTexture("kept.png"), kept);
  EXPECT_EQ(standin::Live().textures, 1);
}

}  // namespace
