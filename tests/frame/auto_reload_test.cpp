// Reloading on save, driven as the game drives the frame driver: the
// watcher thread checks once a second of the simulated clock, and each test
// saves the settings, the HUD file or a texture between seconds, the way an
// author's editor would, then looks at which frames reloaded and what HUD
// they built.
#include "core/auto_reload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "standin/control.h"
#include "support/image_files.h"
#include "support/joined_thread.h"
#include "support/render_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReloadKey = 0x74;
constexpr int64_t kSecond = 1'000'000'000;
// No load leaves this in hudConfig: neither file holds ShakeAmount.
constexpr float kNotLoaded = -1;

enum class File { kSettings, kHud, kHudSameLength, kTexture, kUnusedTexture, kOwnCarHud };

class AutoReload : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    standin::UseManualClock(true);
    lastCarName.clear();
    currentCarHasHud = false;
    game.car = "Plain";
    WriteSettings(true);
    Write("scripts/Gauges/hud.ini", HudText(0));
    WriteTexture("scripts/Gauges/panel.tga", 4);
    WriteTexture("scripts/Gauges/shift.tga", 4);
    WriteTexture("scripts/Gauges/spare.tga", 4);
    Write("CARS/Own/Dashwright/hud.ini", HudText(0));
    WriteTexture("CARS/Own/Dashwright/panel.tga", 4);
    WriteTexture("CARS/Own/Dashwright/shift.tga", 4);
    // As the plug-in starts: the configuration is read before any frame.
    LoadConfig();
  }
  void TearDown() override {
    StopAutoReload();
    EXPECT_TRUE(ThreadsEnd());
    ReleaseHud(nullptr, nullptr);
    RenderFixture::TearDown();
  }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path file = fs::path(folder) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Uncompressed, so that every width gives a file of another size.
  void WriteTexture(const std::string& relative, unsigned width) {
    const fs::path file = fs::path(folder) / relative;
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(imagefiles::WriteFile(
        file.string(), imagefiles::TgaBytes(imagefiles::Filled(width, 4, 0xFF20A040))));
  }
  void WriteSettings(bool autoReload, int save = 0) {
    Write(
        "scripts/Dashwright.ini",
        "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nHotReloadKey=" + std::to_string(kReloadKey) +
            "\nCustomCarHUDs=1\nAutoReload=" + (autoReload ? "1" : "0") + "\n; save " +
            std::string(save, '-') + "\n");
  }
  // A background and a shift icon; each save makes the background another
  // size and, unless told otherwise, the file another length.
  static std::string HudText(int save, bool growing = true) {
    return "[BACKGROUND]\nEnabled=1\nSize=" + std::to_string(500 + save) +
           "\nColor=0xFFFFFFFF\nTexture=panel.tga\n; save " + std::string(growing ? save : 0, '-') +
           "\n\n[SHIFT_ICON]\nEnabled=1\nSize=64\nIconTexture=shift.tga\n";
  }

  // The editor's save of one file, the `save`th of the test.
  void Save(File file, int save) {
    switch (file) {
      case File::kSettings:
        WriteSettings(true, save);
        break;
      case File::kHud:
        Write("scripts/Gauges/hud.ini", HudText(save));
        break;
      case File::kHudSameLength: {
        // Only the time tells this save: the editor's clock shows a second
        // more at each one.
        const std::string path = folder + "/scripts/Gauges/hud.ini";
        Write("scripts/Gauges/hud.ini", HudText(save, false));
        const timespec written[2] = {{1577934245 + save, 0}, {1577934245 + save, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), written, 0), 0);
        break;
      }
      case File::kTexture:
        WriteTexture("scripts/Gauges/shift.tga", 4 + save);
        break;
      case File::kUnusedTexture:
        WriteTexture("scripts/Gauges/spare.tga", 4 + save);
        break;
      case File::kOwnCarHud:
        Write("CARS/Own/Dashwright/hud.ini", HudText(save));
        break;
    }
  }

  // One frame as the game renders it; whether it loaded the configuration.
  bool Frame() {
    hudConfig.ShakeAmount = kNotLoaded;
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    RenderHud(device);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    return hudConfig.ShakeAmount != kNotLoaded;
  }
  // A second of the simulated clock passes; once the watcher has made the
  // check that falls due, a frame is drawn. Whether it loaded.
  bool Second() {
    const uint32_t before = AutoReloadChecks();
    const bool watching = AutoReloadWatching();
    standin::AdvanceClock(kSecond);
    if (watching) {
      WakeAutoReload();
      testsupport::WaitUntil([&] { return AutoReloadChecks() > before; }, "the watcher's check");
    }
    return Frame();
  }
  // Whether every thread started has ended within the join's deadline.
  static bool ThreadsEnd() {
    try {
      standin::JoinThreads();
      return true;
    } catch (const std::runtime_error& stuck) {
      ADD_FAILURE() << stuck.what();
      return false;
    }
  }
  // The HUD of the last save of `HudText`, whole.
  void ExpectWholeHud(int save) {
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->background, nullptr);
    EXPECT_NE(hud->shiftIcon, nullptr);
    EXPECT_EQ(hudConfig.background.Size, 500.0f + save);
    EXPECT_TRUE(standin::MessageBoxes().empty());
  }
};

// Saves made before given seconds of the simulated clock, and the second
// whose frame reloads (0: none).
struct SaveCase {
  const char* name;
  File file;
  std::vector<int> saveBefore;  // one save before each of these seconds
  int reloadAt;
};

TEST_F(AutoReload, ASettledSaveReloadsOnce) {
  const SaveCase cases[] = {
      // Seen by the check of second 1, alike in second 2's: settled.
      {"HUD file", File::kHud, {1}, 2},
      {"settings file", File::kSettings, {1}, 2},
      {"texture the HUD loaded", File::kTexture, {1}, 2},
      {"later save", File::kHud, {3}, 4},
      {"HUD file of the same length", File::kHudSameLength, {1, 2}, 3},
      // A burst: every check sees another change, so nothing settles until
      // the last save has stood through a check.
      {"five saves, a second apart", File::kHud, {1, 2, 3, 4, 5}, 6},
      {"five saves within a second", File::kHud, {2, 2, 2, 2, 2}, 3},
      {"texture in the HUD's folder the HUD does not use", File::kUnusedTexture, {1, 2}, 0},
      {"HUD file of a car not in play", File::kOwnCarHud, {1}, 0},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    StopAutoReload();
    ASSERT_TRUE(ThreadsEnd());
    ReleaseHud(nullptr, nullptr);
    Save(File::kSettings, 0);
    Save(File::kHud, 0);
    LoadConfig();
    standin::ClearCallLog();
    ASSERT_FALSE(Frame());
    ASSERT_TRUE(AutoReloadWatching());

    int saves = 0;
    std::vector<int> reloads;
    for (int second = 1; second <= 9; ++second) {
      for (int before : c.saveBefore)
        if (before == second) Save(c.file, ++saves);
      if (Second()) reloads.push_back(second);
    }
    EXPECT_EQ(reloads, c.reloadAt ? std::vector<int>{c.reloadAt} : std::vector<int>{});
    ExpectWholeHud(c.file == File::kHud || c.file == File::kHudSameLength ? saves : 0);
    EXPECT_EQ(static_cast<int>(standin::CallsNamed("D3DXCreateTextureFromFileA").size()),
              2 * (1 + static_cast<int>(reloads.size())));
  }
}

TEST_F(AutoReload, AHalfWrittenHudFileIsNeverLoaded) {
  ASSERT_FALSE(Frame());
  const std::string whole = HudText(7);
  // Cut inside the shift icon's section: read now, the icon would have no
  // texture and the build would stop at it with a message box.
  const std::string half = whole.substr(0, whole.find("IconTexture") + 4);
  Write("scripts/Gauges/hud.ini", half);
  ASSERT_FALSE(Second());
  Write("scripts/Gauges/hud.ini", whole);
  int reloads = 0;
  for (int second = 0; second < 4; ++second) {
    reloads += Second();
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->shiftIcon, nullptr) << "second " << second;
  }
  EXPECT_EQ(reloads, 1);
  ExpectWholeHud(7);
}

TEST_F(AutoReload, TheKeyAndADueReloadInOneFrameLoadOnce) {
  ASSERT_FALSE(Frame());
  Save(File::kHud, 1);
  ASSERT_FALSE(Second());
  // The check of the next second finds the save settled; the key is pressed
  // for the same frame.
  standin::PressKey(kReloadKey);
  ASSERT_TRUE(Second());
  EXPECT_FALSE(Second());
  EXPECT_FALSE(Frame());
  ExpectWholeHud(1);
}

// The HUD rebuilt after the device's reset reads only its textures again:
// a save of the HUD file seen before it still reloads.
TEST_F(AutoReload, ASaveSeenBeforeADeviceResetStillReloads) {
  ASSERT_FALSE(Frame());
  Save(File::kHud, 3);
  ASSERT_FALSE(Second());
  D3DPRESENT_PARAMETERS params{};
  ReleaseHud(device, &params);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  ASSERT_FALSE(Frame());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hudConfig.background.Size, 500.0f);
  EXPECT_TRUE(Second());
  ExpectWholeHud(3);
}

TEST_F(AutoReload, TheWatchedFilesFollowTheHudInForce) {
  ASSERT_FALSE(Frame());
  game.car = "Own";
  ASSERT_TRUE(Frame());
  ASSERT_EQ(hudFolder, "CARS\\Own\\Dashwright\\");
  // The default HUD is not in force: its saves are not watched any more.
  Save(File::kHud, 1);
  EXPECT_FALSE(Second());
  EXPECT_FALSE(Second());
  Save(File::kOwnCarHud, 2);
  EXPECT_FALSE(Second());
  EXPECT_TRUE(Second());
  EXPECT_EQ(hudFolder, "CARS\\Own\\Dashwright\\");
  ExpectWholeHud(2);
}

TEST_F(AutoReload, OffByDefaultNothingWatchesAndFramesStayAlike) {
  Write("scripts/Dashwright.ini", "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n");
  LoadConfig();
  ASSERT_FALSE(hudConfig.AutoReload);
  ASSERT_FALSE(Frame());
  standin::ClearCallLog();
  ASSERT_FALSE(Frame());
  const std::vector<standin::Call> steady = standin::CallLog();
  const uint32_t checks = AutoReloadChecks();
  Save(File::kHud, 1);
  Save(File::kTexture, 1);
  for (int second = 0; second < 4; ++second) {
    standin::ClearCallLog();
    EXPECT_FALSE(Second());
    const std::vector<standin::Call> calls = standin::CallLog();
    ASSERT_EQ(calls.size(), steady.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].name, steady[i].name);
      EXPECT_EQ(calls[i].args, steady[i].args);
    }
  }
  EXPECT_FALSE(AutoReloadWatching());
  EXPECT_EQ(AutoReloadChecks(), checks);
  EXPECT_TRUE(ThreadsEnd());
}

TEST_F(AutoReload, TheSettingsFileSwitchesTheWatcherOffAndTheKeyOnAgain) {
  ASSERT_FALSE(Frame());
  ASSERT_TRUE(AutoReloadWatching());
  WriteSettings(false, 1);
  EXPECT_FALSE(Second());
  EXPECT_TRUE(Second());
  EXPECT_FALSE(hudConfig.AutoReload);
  EXPECT_FALSE(AutoReloadWatching());
  EXPECT_TRUE(ThreadsEnd());
  Save(File::kHud, 2);
  for (int second = 0; second < 3; ++second) EXPECT_FALSE(Second());

  WriteSettings(true, 3);
  standin::PressKey(kReloadKey);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(AutoReloadWatching());
  Save(File::kHud, 4);
  EXPECT_FALSE(Second());
  EXPECT_TRUE(Second());
  ExpectWholeHud(4);
}

// The watcher on its own, woken by nothing but its timeout, on the real
// clock.
TEST_F(AutoReload, TheWatcherChecksByItselfOnTheRealClock) {
  standin::UseManualClock(false);
  ASSERT_FALSE(Frame());
  Save(File::kHud, 5);
  int reloads = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (reloads == 0 && std::chrono::steady_clock::now() < giveUp) {
    reloads += Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(reloads, 1);
  EXPECT_GE(AutoReloadChecks(), 2u);
  ExpectWholeHud(5);
}

}  // namespace
