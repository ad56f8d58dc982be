// A steady frame of the full sample HUD allocates nothing: the HUD is built
// once and kept, and drawing it, timing it, polling the keys and the car and
// recording the frame's row must not reach the heap. Every C++ allocation
// of this program goes through the counting allocation hook below (the
// product allocates no other way).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "core/recorder.h"
#include "core/recording_columns.h"
#include "core/recording_writer.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/allocation_hook.h"
#include "support/temp_folder.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  return std::malloc(size ? size : 1);
}

// Gives its name as the editions' adapters give the host's: written over
// the frame driver's string, in that string's storage.
class NamedGame : public ScriptedGame {
 public:
  void CopyCarName(std::string& name) override { name = car; }
};

TEST(SteadyFrame, AllocatesNothing) {
  struct Case {
    int customCarHUDs;
    const char* car;
    bool recording = false;
  };
  constexpr int kRecordKey = 0x77;
  // Far beyond the 15 characters a string holds in its own storage.
  const std::string longName(63, 'L');
  SetAllocationHook(Allocate);
  // The hook sees the program's allocations: one made here is counted.
  counting = true;
  int* volatile probe = new int(1);
  counting = false;
  delete probe;
  ASSERT_EQ(allocations.exchange(0), 1);
  TempFolder folder;
  ASSERT_TRUE(WriteSampleGame(folder.path()));
  for (const Case c : {Case{0, ""}, Case{1, "Drifter"}, Case{1, longName.c_str()},
                       Case{1, longName.c_str(), true}}) {
    SCOPED_TRACE(testing::Message() << "CustomCarHUDs " << c.customCarHUDs << ", car " << c.car
                                    << (c.recording ? ", recording" : ""));
    standin::ResetProcess();
    standin::SetGameFolder(folder.path());
    // The stand-in's call log is the test's, not the product's, and formats
    // text for every call.
    standin::SetCallLog(false);
    NamedGame game;
    game.redline = 7500;
    game.hasBoost = game.hasNos = game.hasNosCount = true;
    game.car = c.car;
    CurrentGame = &game;
    lastCarName.clear();
    currentCarHasHud = false;
    LoadConfig();
    // The overlay formats its lines afresh every frame: a diagnosis tool.
    hudConfig.ShowDebugInfo = false;
    hudConfig.CustomCarHUDs = c.customCarHUDs;
    hudConfig.RecordKey = kRecordKey;
    IDirect3DDevice9* device = standin::CreateDevice(64, 36);
    if (c.recording) standin::PressKey(kRecordKey);

    // The first pass builds the HUD and shows every value once, so that the
    // platform's batches have grown to their size; the second is steady.
    // A recording's second pass fills its block of rows and goes on in the
    // next one, which the pool gives back: the writer has written the
    // first pass's blocks (the header's, the file being made).
    char row[kMaxRecordingLine];
    std::string rowCar;
    const int steadyFrames =
        c.recording
            ? static_cast<int>(kRecordingBlockBytes / WriteRecordingRow(row, rowCar, 0)) + 40
            : 40;
    allocations = 0;
    int recorded = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1 && c.recording) WriteHandedOverBlocks();
      for (int frame = 0; frame < (pass == 0 ? 40 : steadyFrames); ++frame) {
        game.rpm = 800.0f + 190.0f * static_cast<float>(frame);
        game.speed = 3.7f * static_cast<float>(frame);
        game.gear = frame % 6;
        game.nos = static_cast<float>(frame % 10) / 10.0f;
        game.boost = static_cast<float>(frame % 20);
        game.perfect = frame % 7 == 0;
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        counting = pass == 1;
        RenderHud(device);
        counting = false;
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_NE(hud, nullptr);
        ASSERT_EQ(recording, c.recording);
        recorded += recording;
      }
    }
    EXPECT_EQ(allocations.load(), 0);
    if (c.recording) {
      standin::PressKey(kRecordKey);
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      RenderHud(device);
      ASSERT_EQ(device->EndScene(), D3D_OK);
      EXPECT_FALSE(recording);
      standin::JoinThreads();
      EXPECT_EQ(recorded, 40 + steadyFrames);
      EXPECT_EQ(LastRecordingEnd(), RecordingEnd::kNone) << "nothing failed";
    }

    ReleaseHud(nullptr, nullptr);
    standin::DestroyDevice(device);
    CurrentGame = nullptr;
  }
}

}  // namespace
