// Telemetry scripts: the CSV reader, a recording's frame times, frames past
// the last row, the sweep, and which frames a contact sheet shows.
#include "telemetry_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/hud_config.h"
#include "contact_sheet.h"
#include "preview_options.h"
#include "telemetry_slots.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A script's text and what the parser must make of it. The rows hold the fields as trimmed text,
// not numbers. A dt column is left out of both names and rows, and its values go to frameMs, one a
// row.
struct GoodScript {
  std::string text;
  std::vector<std::string> names;
  Rows rows;
  // Empty unless the text has a dt column, so the cases without one leave it out and still check
  // that no times are made up.
  std::vector<double> frameMs = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type. It escapes the line ends, which keeps a failing case's text readable on one line.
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
  EXPECT_EQ(script.frameMs, GetParam().frameMs);
}

// In the second case the line of two spaces counts as blank and gives no row, while the space
// inside "Road Runner" in the third stays. An empty car and an rpm of nan are both accepted. In
// the fifth, dt stands in the middle, so the row "1500,17,2" becomes {"1500", "2"} with 17 among
// the times, and 1e3 is read as 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptReads,
    testing::Values(
        GoodScript{"rpm,speed\n1000,50\n2000,60.5\n",
                   {"rpm", "speed"},
                   {{"1000", "50"}, {"2000", "60.5"}}},
        // Windows line ends, padding, blank lines, no final line end.
        GoodScript{"rpm , gear\r\n\r\n 1000 ,\t3 \r\n  \r\n2000,4",
                   {"rpm", "gear"},
                   {{"1000", "3"}, {"2000", "4"}}},
        GoodScript{"car,ready,rpm\nDrifter,1,-5\nRoad Runner,0,nan\n,1,0\n",
                   {"car", "ready", "rpm"},
                   {{"Drifter", "1", "-5"}, {"Road Runner", "0", "nan"}, {"", "1", "0"}}},
        // The frame times are no telemetry: out of the names and
        // rows wherever their column stands.
        GoodScript{"dt,rpm\n16.667,1000\n33,2000\n", {"rpm"}, {{"1000"}, {"2000"}}, {16.667, 33}},
        GoodScript{"rpm, dt ,gear\r\n900,0,1\r\n1500,17,2\r\n\r\n2100,1e3,2\r\n",
                   {"rpm", "gear"},
                   {{"900", "1"}, {"1500", "2"}, {"2100", "2"}},
                   {0, 17, 1000}},
        GoodScript{"car,dt\nDrifter,3600000\n", {"car"}, {{"Drifter"}}, {3600000}}));

// A text the parser must refuse, and its whole message, so a change of wording in the parser has
// to be made here too.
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
                  "run.csv:3: column 2 (car): '../Drifter' is not a folder name below CARS"},
        // The frame times: a finite number of milliseconds up to an hour.
        BadScript{"dt,rpm,dt\n1,2,3\n", "run.csv:1: column 3: 'dt' is named twice"},
        BadScript{"DT,rpm\n16,1\n", "run.csv:1: column 1: unknown name 'DT'"},
        BadScript{"rpm,dt\n1000,16\n2000\n", "run.csv:3: 1 values for 2 columns"},
        BadScript{"rpm,dt\n1000,16\n2000,-1\n",
                  "run.csv:3: column 2 (dt): '-1' is not a time in milliseconds from 0 to 3600000"},
        BadScript{
            "dt,rpm\r\nnan,1000\r\n",
            "run.csv:2: column 1 (dt): 'nan' is not a time in milliseconds from 0 to 3600000"},
        BadScript{
            "dt,rpm\ninf,1000\n",
            "run.csv:2: column 1 (dt): 'inf' is not a time in milliseconds from 0 to 3600000"},
        BadScript{"dt,rpm\n3600000.5,1000\n",
                  "run.csv:2: column 1 (dt): '3600000.5' is not a "
                  "time in milliseconds from 0 to 3600000"},
        BadScript{"gear,dt\n2,\n",
                  "run.csv:2: column 2 (dt): '' is not a time in milliseconds from 0 to 3600000"},
        BadScript{"gear,dt\n2,16ms\n",
                  "run.csv:2: column 2 (dt): '16ms' is not a time in milliseconds from 0 to "
                  "3600000"},
        // A bad value after the times' column is named by its place in the file.
        BadScript{"dt,rpm,gear\n16,1000,x\n",
                  "run.csv:2: column 3 (gear): 'x' is not a value for gear"}));

TEST(TelemetryScript, RefusesMoreRowsThanFramesAllowed) {
  std::string text = "rpm\n";
  // The loop runs up to and including kMaxFrames, which makes one row too many.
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
  // One game serves all the frames, as in a run, so a value that no column names has to survive
  // each Apply.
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

TEST(TelemetryScript, EachFrameTakesItsRowsTimeAndTheLastRowsTimeHolds) {
  // Several rows with times, a single row with a time, and rows without times. Only the last of
  // these may give back the fallback passed to FrameMs, even when that is 0; the other two must
  // ignore it, also past their last row.
  TelemetryScript timed, once, untimed;
  std::string error;
  ASSERT_TRUE(
      ParseTelemetryScript("rpm,dt\n1000,16\n2000,33.5\n3000,8\n", "run.csv", timed, error));
  ASSERT_TRUE(ParseTelemetryScript("rpm,dt\n1000,40\n", "run.csv", once, error));
  ASSERT_TRUE(ParseTelemetryScript("rpm\n1000\n2000\n", "run.csv", untimed, error));
  const struct {
    const TelemetryScript* script;
    size_t frame;
    double fallbackMs, ms;
  } cases[] = {
      {&timed, 0, 16.667, 16}, {&timed, 1, 16.667, 33.5}, {&timed, 2, 50, 8},
      {&timed, 3, 16.667, 8},  {&timed, 900, 16.667, 8},  {&untimed, 0, 16.667, 16.667},
      {&untimed, 5, 250, 250}, {&untimed, 1, 0, 0},       {&once, 0, 16.667, 40},
      {&once, 3, 16.667, 40},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.script->FrameMs(c.frame, c.fallbackMs), c.ms)
        << c.script->rows.size() << " rows, frame " << c.frame;
}

// A drive the plug-in recorded: every name of the preview and the frame's
// time, written on Windows with carriage returns. Every value differs from
// the scripted game's own.
TEST(TelemetryScript, ARecordingOfEveryNameWithWindowsLineEndsSetsEveryValue) {
  // The fractions are sums of powers of two, such as 142.25 and 0.125, so a float holds them
  // exactly and the checks below need no tolerance.
  const std::pair<std::string, std::string> recorded[] = {
      {"rpm", "6800.5"},  {"redline", "7500"},  {"speed", "142.25"},      {"gear", "4"},
      {"boost", "0.75"},  {"nos", "0.5"},       {"noscount", "3"},        {"speedbreaker", "0.25"},
      {"shake", "0.125"}, {"metric", "0"},      {"perfect", "1"},         {"hasboost", "1"},
      {"hasnos", "1"},    {"hasnoscount", "1"}, {"hasspeedbreaker", "0"}, {"ready", "0"},
      {"car", "Drifter"}};
  // A name added to the preview's slots fails here until it gets a value in the table and a check
  // at the end.
  ASSERT_EQ(std::size(recorded), kTelemetrySlots.size());
  std::string header, idle, driving;
  for (const auto& [name, value] : recorded) {
    ASSERT_NE(FindTelemetryName(name), nullptr) << name;
    header += name + ",";
    // The idle row differs from the driving one in rpm alone. Each value ends in a comma because
    // the time follows as the last column.
    idle += (name == "rpm" ? "800" : value) + ",";
    driving += value + ",";
  }
  TelemetryScript script;
  std::string error;
  // With dt last, the carriage return touches the time's name and values. Left on, it would make
  // the name unknown and the time unreadable.
  ASSERT_TRUE(ParseTelemetryScript(header + "dt\r\n" + idle + "16.5\r\n" + driving + "17\r\n",
                                   "20261215-231500.csv", script, error))
      << error;
  // The header has one column more than this, the dt that is taken out of the names.
  ASSERT_EQ(script.names.size(), kTelemetrySlots.size());
  EXPECT_EQ(script.frameMs, (std::vector<double>{16.5, 17}));

  ScriptedGame game;
  // The first row sets rpm to 800, so the 6800.5 checked after the next Apply can only come from
  // the second row.
  script.Apply(0, game);
  EXPECT_EQ(game.rpm, 800);
  script.Apply(1, game);
  EXPECT_EQ(game.rpm, 6800.5f);
  EXPECT_EQ(game.redline, 7500);
  EXPECT_EQ(game.speed, 142.25f);
  EXPECT_EQ(game.gear, 4);
  EXPECT_EQ(game.boost, 0.75f);
  EXPECT_EQ(game.nos, 0.5f);
  EXPECT_EQ(game.nosCount, 3);
  EXPECT_EQ(game.speedbreaker, 0.25f);
  EXPECT_EQ(game.shake, 0.125f);
  EXPECT_FALSE(game.metric);
  EXPECT_TRUE(game.perfect);
  EXPECT_TRUE(game.hasBoost);
  EXPECT_TRUE(game.hasNos);
  EXPECT_TRUE(game.hasNosCount);
  EXPECT_FALSE(game.hasSpeedbreaker);
  EXPECT_FALSE(game.ready);
  EXPECT_EQ(game.car, "Drifter");
}

TEST(Sweep, EngineSpeedRisesEvenlyWithSpeedAndGearFollowing) {
  // The arguments are the frames, the redline and the top speed of the engine. Five frames have
  // four steps between them, so rpm rises by 9000 / 4 = 2250 a frame, and speed is a hundredth of
  // it. 6750 is still below the redline of 7000 and keeps gear 2; 9000 is past it and gets 3.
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

// One frame has no step to divide the range by, so it needs a rule of its own: it shows the end of
// the sweep, not the standstill.
TEST(Sweep, ASingleFrameIsTheTop) {
  EXPECT_EQ(SweepScript(1, 7000, 9000).rows, (Rows{{"9000", "90", "3"}}));
}

// The top is the larger of 1.1 times the redline and 1000 times each scale shown: for 7000 and a
// dial to 9 that is 9000 against 7700. An infinite scale is passed over even when its dial is on,
// which leaves 7700.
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
    // SweepTopRpm reads the global hudConfig, so each case starts from the defaults; a gauge
    // switched on by the case before would otherwise count.
    hudConfig = HUD_Config{};
    hudConfig.tachometerGauge.Enabled = c.gaugeOn;
    hudConfig.tachometerGauge.Value = c.gaugeScale;
    hudConfig.tachometerLiniar.Enabled = c.barOn;
    hudConfig.tachometerLiniar.Value = c.barScale;
    // Ten per cent past the redline is not exact in a float, hence the comparison with a small
    // tolerance.
    EXPECT_FLOAT_EQ(SweepTopRpm(c.redline), c.top) << c.redline << " " << c.gaugeScale;
  }
}

// With enough tiles each frame has one and the spare tiles get none. Otherwise tile i shows frame
// i * (frames - 1) / (tiles - 1), rounded: 3 tiles of 4 frames give 0, 1.5 and 3, shown as 0, 2
// and 3. A single tile shows the last frame, as a picture without a sheet does.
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
