// dashwright-check over game folders seeded with the mistakes HUD authors
// make, one of each kind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check_cli.h"
#include "check_game.h"
#include "game_folder.h"
#include "support/temp_folder.h"

namespace {

const std::string kClean = std::string(DW_TEST_FIXTURES) + "/config/check/clean";
const std::string kMistakes = std::string(DW_TEST_FIXTURES) + "/config/check/mistakes";

std::vector<Finding> Check(const std::string& folder, const std::string& car = "") {
  GameFolder game;
  std::string error;
  EXPECT_TRUE(OpenGameFolder(folder, game, error)) << error;
  return CheckGame(game, car);
}

struct Expected {
  const char* file;  // relative to the game folder
  int line;
  bool error;
  const char* message;  // a part of the message
};

void ExpectFindings(const std::string& folder, const std::vector<Finding>& findings,
                    const std::vector<Expected>& expected) {
  ASSERT_EQ(findings.size(), expected.size()) << [&] {
    std::string all;
    for (const Finding& f : findings) all += FormatFinding(f) + "\n";
    return all;
  }();
  for (size_t i = 0; i < expected.size(); ++i) {
    const Finding& got = findings[i];
    const Expected& want = expected[i];
    EXPECT_EQ(got.file, folder + "/" + want.file) << i;
    EXPECT_EQ(got.line, want.line) << got.message;
    EXPECT_EQ(got.error, want.error) << got.message;
    EXPECT_NE(got.message.find(want.message), std::string::npos)
        << got.message << " lacks " << want.message;
  }
}

TEST(Checker, CleanFolderIsClean) {
  for (const Finding& finding : Check(kClean)) ADD_FAILURE() << FormatFinding(finding);
}

TEST(Checker, FindsEverySeededMistakeAtItsLine) {
  const char* settings = "scripts/Dashwright.ini";
  const char* hud = "scripts/Gauges/hud.ini";
  const std::string gauges = kMistakes + "/scripts/Gauges/";
  ExpectFindings(
      kMistakes, Check(kMistakes),
      {
          {settings, 2, true, "unknown key 'scale' in [GENERAL]; did you mean 'Scale'?"},
          {settings, 5, true, "'yes' is not a number; ShowDebugInfo keeps its default 0"},
          {settings, 6, true, "unknown section [general]; did you mean [GENERAL]?"},
          {settings, 8, false, "text after the number is ignored: ',5'"},
          {hud, 4, true, ("texture file not found: " + gauges + "missing.bmp").c_str()},
          {hud, 8, true, "Value is 0 in [TACHOMETER_GAUGE]"},
          {hud, 9, true, ("texture cannot be decoded: " + gauges + "broken.bmp").c_str()},
          {hud, 10, true, "'white' is not a number; ArrowColor keeps its default 0"},
          {hud, 11, true, "'big' is not a number; ArrowScale becomes 0"},
          {hud, 12, false, "'Size' is repeated in [TACHOMETER_GAUGE]; the first one, on line 7"},
          {hud, 17, false, "DigitsMode 3 in [SPEEDOMETER_DIGITAL] is not 0, 1 or 2"},
          {hud, 22, false, "Direction 4 in [TACHOMETER_LINIAR] is not 0, 1 or 2"},
          {hud, 23, false, "[NOS_GAUGE] is enabled but its Size is missing"},
          {hud, 29, false, "BlinkMode 7 in [SHIFT_ICON] is not 0, 1 or 2"},
          {hud, 31, true, "unknown section [gear]; did you mean [GEAR]?"},
          {hud, 36, true, "unknown key 'positionx' in [GEAR]; did you mean 'PositionX'?"},
          {hud, 37, true, "neither a [SECTION] header nor key=value"},
          {hud, 38, true, "neither a [SECTION] header nor key=value; is a ']' missing?"},
          {hud, 40, true, "'yes' is not a number; Enabled keeps its default 0"},
      });
}

TEST(Checker, MissingSettingsFile) {
  TempFolder game;
  ExpectFindings(game.path(), Check(game.path()),
                 {{"scripts/Dashwright.ini", 1, true, "settings file not found"}});
}

TEST(Checker, HudPathWithoutBackslashMissesTheDescriptionFile) {
  TempFolder game;
  game.Write("scripts/Dashwright.ini", "[GENERAL]\nHUDpath=Gauges\nIniName=hud.ini\n");
  game.Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\nSize=64\n");
  ExpectFindings(
      game.path(), Check(game.path()),
      {{"scripts/Dashwright.ini", 2, false, "'Gauges' does not end with a backslash"},
       {"scripts/Dashwright.ini", 3, true,
        ("HUD description file not found: " + game.path() + "/scripts/Gaugeshud.ini").c_str()}});
}

TEST(Checker, KeysOutsideSectionsAndInTheWrongFile) {
  TempFolder game;
  game.Write("scripts/Dashwright.ini",
             "Scale=2\n[GENERAL]\nHUDpath=\"Gauges\\\"\nIniName=hud.ini\nShakeAmount=1\n");
  game.Write("scripts/Gauges/hud.ini", "[GENERAL]\n[GEAR]\nEnabled=0\n");
  ExpectFindings(
      game.path(), Check(game.path()),
      {{"scripts/Dashwright.ini", 1, true, "'Scale' stands before any [SECTION]"},
       {"scripts/Dashwright.ini", 5, true, "'ShakeAmount' in [GENERAL]; it belongs in [HAZEL]"},
       {"scripts/Gauges/hud.ini", 1, true, "[GENERAL] belongs in the settings file"},
       {"scripts/Gauges/hud.ini", 1, false, "no section is enabled"}});
}

TEST(Checker, ValueEncodings) {
  TempFolder game;
  game.Write("scripts/Dashwright.ini", "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n");
  game.Write("scripts/Gauges/hud.ini",
             "[GEAR]\nEnabled=1\nSize=64\nColor=0x1FFFFFFFF\nBackgroundColor=12abc\n"
             "PositionX=\nPositionY=99999999999999999999999\n"
             "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=1\nValue=1e999\nHideOnMaxValue=2\n"
             "NumbersColor=0xFFFFFFFF\nArrowColor=-1\nCanBeNegative=1\n");
  const char* hud = "scripts/Gauges/hud.ini";
  ExpectFindings(game.path(), Check(game.path()),
                 {{hud, 4, false, "does not fit into 32 bits"},
                  {hud, 5, false, "text after the number is ignored: 'abc'"},
                  {hud, 6, true, "no value; PositionX becomes 0"},
                  {hud, 11, false, "is not a finite number"},
                  {hud, 12, false, "only exactly 1 turns HideOnMaxValue on"}});
}

TEST(Checker, CarsOwnHud) {
  TempFolder game;
  game.Write("scripts/Dashwright.ini",
             "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nCustomCarHUDs=0\n");
  game.Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\nSize=64\n");
  game.Write("CARS/XYZ/Dashwright/hud.ini", "[UNITS]\nEnabled=1\nSize=5\nUnitsTexture=u.png\n");
  ExpectFindings(game.path(), Check(game.path(), "XYZ"),
                 {{"scripts/Dashwright.ini", 4, false, "per-car HUDs are off"}});
  game.Write("scripts/Dashwright.ini",
             "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nCustomCarHUDs=1\n");
  ExpectFindings(game.path(), Check(game.path(), "XYZ"),
                 {{"CARS/XYZ/Dashwright/hud.ini", 4, true, "texture file not found"}});
  ExpectFindings(game.path(), Check(game.path(), "ABC"),
                 {{"CARS/ABC/Dashwright/hud.ini", 1, true, "has no HUD of its own"}});
}

// With CustomCarHUDs 2 a car without a HUD of its own shows none: the default
// HUD, mistakes and all, is not what that car shows.
TEST(Checker, CarWithoutHudUnderModeTwoShowsNone) {
  TempFolder game;
  game.Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\nSize=64\nsize=3\n");
  game.Write("CARS/XYZ/Dashwright/hud.ini", "[GEAR]\nEnabled=1\nSize=64\n");
  struct Case {
    int mode;
    const char* car;
    std::vector<Expected> findings;
  };
  const Case cases[] = {
      {2, "ABC", {{"CARS/ABC/Dashwright/hud.ini", 1, true, "no HUD is shown for it"}}},
      {2, "XYZ", {}},
      {2, "", {{"scripts/Gauges/hud.ini", 4, true, "unknown key 'size'"}}},
      {1,
       "ABC",
       {{"CARS/ABC/Dashwright/hud.ini", 1, true, "has no HUD of its own"},
        {"scripts/Gauges/hud.ini", 4, true, "unknown key 'size'"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", car '" << c.car << "'");
    game.Write("scripts/Dashwright.ini",
               "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n"
               "CustomCarHUDs=" +
                   std::to_string(c.mode) + "\n");
    ExpectFindings(game.path(), Check(game.path(), c.car), c.findings);
  }
}

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCheck(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CheckerCommandLine, ExitStatusAndOutput) {
  CliRun clean = RunWith({kClean});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "dashwright-check: no problems found\n");

  CliRun mistakes = RunWith({kMistakes});
  EXPECT_EQ(mistakes.status, 1);
  std::istringstream lines(mistakes.out);
  std::string first, last, line;
  std::getline(lines, first);
  while (std::getline(lines, line)) last = line;
  EXPECT_EQ(first, kMistakes +
                       "/scripts/Dashwright.ini:2: error: unknown key 'scale' in [GENERAL]; did "
                       "you mean 'Scale'?");
  EXPECT_EQ(last, "dashwright-check: 13 errors, 6 warnings");
  EXPECT_TRUE(mistakes.err.empty());

  EXPECT_EQ(RunWith({"--help"}).status, 0);
}

TEST(CheckerCommandLine, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {kClean, kMistakes},
      {"--verbose", kClean},
      {"--car"},
      {"--car", "..\\Elsewhere", kClean},
      {"--car", "", kClean},
      {kClean + "/no-such-folder"},
  };
  for (const std::vector<std::string>& args : cases) {
    CliRun run = RunWith(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
