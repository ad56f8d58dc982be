// The example recording that ships in the package: exactly what the
// plug-in's recorder writes for the example lap today, and a lap worth
// replaying (idle, a launch, shifts, nitrous) at the times it was driven.
#include "example_lap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "telemetry_script.h"

namespace {

const std::string kShippedLap =
    DW_DOCS_DIR "/examples/default-hud/scripts/Dashwright-recordings/example-lap.csv";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TelemetryScript ShippedLap() {
  TelemetryScript lap;
  std::string error;
  EXPECT_TRUE(ReadTelemetryScript(kShippedLap, lap, error)) << error;
  return lap;
}

TEST(ExampleLap, TheShippedFileIsWhatThePluginRecords) {
  TempFolder folder;
  const std::string recorded = folder.path() + "/lap.csv";
  std::string error;
  ASSERT_TRUE(RecordExampleLap(recorded, error)) << error;
  EXPECT_TRUE(Bytes(recorded) == Bytes(kShippedLap))
      << "the recorder now writes the lap otherwise; write it anew with "
         "dashwright-record-lap docs/examples/default-hud/scripts/Dashwright-recordings/"
         "example-lap.csv and redraw the guide's pictures (make docs)";
}

// Each row holds the telemetry of its frame and the time the frame took,
// to the microsecond the recorder keeps.
TEST(ExampleLap, EachRowIsItsFrameAtTheTimeItWasDrawn) {
  const TelemetryScript lap = ShippedLap();
  ASSERT_EQ(lap.rows.size(), static_cast<size_t>(kLapFrames));
  ASSERT_EQ(lap.frameMs.size(), lap.rows.size());
  double seconds = 0;
  for (int frame = 0; frame < kLapFrames; ++frame) {
    seconds += LapFrameMs(frame) / 1000;
    EXPECT_NEAR(lap.FrameMs(static_cast<size_t>(frame), 0), LapFrameMs(frame), 0.001)
        << "frame " << frame;
    ScriptedGame driven, replayed;
    SetLapTelemetry(seconds, driven);
    lap.Apply(static_cast<size_t>(frame), replayed);
    EXPECT_TRUE(driven.rpm == replayed.rpm && driven.speed == replayed.speed &&
                driven.gear == replayed.gear && driven.boost == replayed.boost &&
                driven.nos == replayed.nos && driven.nosCount == replayed.nosCount &&
                driven.speedbreaker == replayed.speedbreaker &&
                driven.perfect == replayed.perfect && driven.car == replayed.car)
        << "frame " << frame;
  }
}

TEST(ExampleLap, IdlesLaunchesShiftsAndFiresNitrous) {
  const TelemetryScript lap = ShippedLap();
  ScriptedGame game;
  std::vector<int> gears;
  bool idled = false, shiftLight = false, perfect = false, nitrous = false, chargeSpent = false;
  double seconds = 0;
  for (size_t frame = 0; frame < lap.rows.size(); ++frame) {
    lap.Apply(frame, game);
    seconds += lap.FrameMs(frame, 0) / 1000;
    if (gears.empty() || gears.back() != game.gear) gears.push_back(game.gear);
    idled |= seconds < 2 && game.gear == 1 && game.speed == 0 && game.rpm > 600 && game.rpm < 1000;
    shiftLight |= game.rpm >= game.redline - 500;
    perfect |= game.perfect;
    nitrous |= game.nos > 0 && game.nos < 0.5f;
    chargeSpent |= frame > 0 && game.nosCount == 3;
  }
  // Neutral, first to fourth gear, down to third.
  EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5, 4}));
  EXPECT_TRUE(idled);
  EXPECT_TRUE(shiftLight);
  EXPECT_TRUE(perfect);
  EXPECT_TRUE(nitrous);
  EXPECT_TRUE(chargeSpent);
  EXPECT_GT(seconds, 13.5);
  EXPECT_LT(seconds, 15);
}

}  // namespace
