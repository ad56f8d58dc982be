// Telemetry scripts: the CSV reader, frames past the last row, the sweep,
// and which frames a contact sheet shows.
#include "telemetry_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "contact_sheet.h"
#include "preview_options.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct GoodScript {
  std::string text;
  std::vector<std::string> names;
  Rows rows;
};

void PrintTo(const GoodScript& script, std::ostream* out) {
  *out << testing::PrintToString(script.text);
}

class ScriptReads : public testing::TestWithParam<GoodScript> {};

TEST_P(ScriptReads, NamesAndRows) {
  TelemetryScript script;
  std::string error;
  ASSERT_TRUE(ParseTelemetryScript(GetParam().text, "run.csv", script, error)) << error;
  EXPECT_EQ(script.names, GetParam().names);
  EXPECT_EQ(script.rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptReads,
    testing::Values(GoodScript{"rpm,speed\n1000,50\n2000,60.5\n",
                               {"rpm", "speed"},
                               {{"1000", "50"}, {"2000", "60.5"}}},
                    // Windows line ends, padding, blank lines, no final line end.
                    GoodScript{"rpm , gear\r\n\r\n 1000 ,\t3 \r\n  \r\n2000,4",
                               {"rpm", "gear"},
                               {{"1000", "3"}, {"2000", "4"}}},
                    GoodScript{
                        "car,ready,rpm\nDrifter,1,-5\nRoad Runner,0,nan\n,1,0\n",
                        {"car", "ready", "rpm"},
                        {{"Drifter", "1", "-5"}, {"Road Runner", "0", "nan"}, {"", "1", "0"}}}));

struct BadScript {
  std::string text;
  std::string error;
};

void PrintTo(const BadScript& script, std::ostream* out) {
  *out << testing::PrintToString(script.text);
}

class ScriptRefuses : public testing::TestWithParam<BadScript> {};

TEST_P(ScriptRefuses, WithTheLineAndColumn) {
  TelemetryScript script;
  std::string error;
  EXPECT_FALSE(ParseTelemetryScript(GetParam().text, "run.csv", script, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRefuses,
    testing::Values(
        BadScript{"", "run.csv: no header row of names"},
        BadScript{"\n  \r\n", "run.csv: no header row of names"},
        BadScript{"rpm,gear\n", "run.csv: no frames after the header row"},
        BadScript{"rpm,rpmm\n1,2\n", "run.csv:1: column 2: unknown name 'rpmm'"},
        BadScript{"RPM\n1\n", "run.csv:1: column 1: unknown name 'RPM'"},
        BadScript{"rpm,,gear\n1,2,3\n", "run.csv:1: column 2 has no name"},
        BadScript{"\nrpm,speed,rpm\n1,2,3\n", "run.csv:2: column 3: 'rpm' is named twice"},
        BadScript{"rpm,gear\n1000,3\n\n2000\n", "run.csv:4: 1 values for 2 columns"},
        BadScript{"rpm,gear\n1000,3,4\n", "run.csv:2: 3 values for 2 columns"},
        BadScript{"rpm,gear\n1000,3.5\n",
                  "run.csv:2: column 2 (gear): '3.5' is not a value for gear"},
        BadScript{"rpm,gear\n1000,\n", "run.csv:2: column 2 (gear): '' is not a value for gear"},
        BadScript{"rpm\n\n1e3x\n", "run.csv:3: column 1 (rpm): '1e3x' is not a value for rpm"},
        BadScript{"speed\n1,5\n", "run.csv:2: 2 values for 1 columns"},
        BadScript{"rpm;gear\n1;2\n", "run.csv:1: column 1: unknown name 'rpm;gear'"},
        BadScript{"rpm,car\n1,Drifter\n2,../Drifter\n",
                  "run.csv:3: column 2 (car): '../Drifter' is not a folder name below CARS"}));

TEST(TelemetryScript, RefusesMoreRowsThanFramesAllowed) {
  std::string text = "rpm\n";
  for (int i = 0; i <= kMaxFrames; ++i) text += "1\n";
  TelemetryScript script;
  std::string error;
  EXPECT_FALSE(ParseTelemetryScript(text, "run.csv", script, error));
  EXPECT_EQ(error, "run.csv:" + std::to_string(kMaxFrames + 2) + ": more than " +
                       std::to_string(kMaxFrames) + " frames");
}

TEST(TelemetryScript, EachFrameSetsItsRowAndTheLastRowHolds) {
  TelemetryScript script;
  std::string error;
  ASSERT_TRUE(ParseTelemetryScript("rpm,car\n1000,A\n2000,B\n", "run.csv", script, error));
  ScriptedGame game;
  game.speed = 77;  // a value the script leaves alone
  const struct {
    size_t frame;
    float rpm;
    const char* car;
  } frames[] = {{0, 1000, "A"}, {1, 2000, "B"}, {2, 2000, "B"}, {50, 2000, "B"}};
  for (const auto& f : frames) {
    script.Apply(f.frame, game);
    EXPECT_EQ(game.rpm, f.rpm) << "frame " << f.frame;
    EXPECT_EQ(game.car, f.car) << "frame " << f.frame;
    EXPECT_EQ(game.speed, 77) << "frame " << f.frame;
  }
}

TEST(Sweep, EngineSpeedRisesEvenlyWithSpeedAndGearFollowing) {
  const TelemetryScript sweep = SweepScript(5, 7000, 9000);
  ASSERT_EQ(sweep.names, (std::vector<std::string>{"rpm", "speed", "gear"}));
  // Neutral at a standstill, first gear up to the redline, then second.
  const Rows expected = {{"0", "0", "1"},
                         {"2250", "22.5", "2"},
                         {"4500", "45", "2"},
                         {"6750", "67.5", "2"},
                         {"9000", "90", "3"}};
  EXPECT_EQ(sweep.rows, expected);
}

TEST(Sweep, ASingleFrameIsTheTop) {
  EXPECT_EQ(SweepScript(1, 7000, 9000).rows, (Rows{{"9000", "90", "3"}}));
}

TEST(Sweep, EndsPastTheRedlineAndAtTheEndOfTheTachometersScale) {
  const struct {
    float redline;
    bool gaugeOn;
    float gaugeScale;
    bool barOn;
    float barScale;
    float top;
  } cases[] = {
      {7000, true, 9, false, 0, 9000},    // the dial reaches further than 10 % past
      {9000, true, 9, false, 0, 9900},    // 10 % past the redline reaches further
      {7000, false, 12, false, 0, 7700},  // a scale that is not shown does not count
      {7000, true, 9, true, 10, 10000},   // the bar's scale counts as well
      {7000, true, INFINITY, false, 0, 7700},
  };
  for (const auto& c : cases) {
    hudConfig = HUD_Config{};
    hudConfig.tachometerGauge.Enabled = c.gaugeOn;
    hudConfig.tachometerGauge.Value = c.gaugeScale;
    hudConfig.tachometerLiniar.Enabled = c.barOn;
    hudConfig.tachometerLiniar.Value = c.barScale;
    EXPECT_FLOAT_EQ(SweepTopRpm(c.redline), c.top) << c.redline << " " << c.gaugeScale;
  }
}

TEST(ContactSheetTiles, ShowEveryFrameOrFramesSpreadFromFirstToLast) {
  const struct {
    unsigned tiles;
    int frames;
    std::vector<int> shown;
  } cases[] = {
      {12, 5, {0, 1, 2, 3, 4}}, {4, 4, {0, 1, 2, 3}}, {4, 10, {0, 3, 6, 9}},
      {3, 4, {0, 2, 3}},        {1, 7, {6}},          {5, 100000, {0, 25000, 50000, 74999, 99999}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContactSheet::TileFrames(c.tiles, c.frames), c.shown)
        << c.tiles << " tiles, " << c.frames << " frames";
}

}  // namespace
