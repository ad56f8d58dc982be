// The preview's command line: what it accepts, and for bad input the one
// message, the exit status 2 and no file written.
#include "preview_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "preview_run.h"
#include "support/temp_folder.h"
#include "telemetry_slots.h"

namespace {

TEST(PreviewOptions, DefaultsAreOneFrameOfTheSampleAt1280x720) {
  PreviewOptions options;
  std::string error;
  ASSERT_TRUE(ParseOptions({}, options, error));
  EXPECT_EQ(options.width, 1280u);
  EXPECT_EQ(options.height, 720u);
  EXPECT_EQ(options.out, "preview.png");
  EXPECT_EQ(options.gameFolder, "");
  EXPECT_EQ(options.frames, 0);
  EXPECT_DOUBLE_EQ(options.frameMs, 1000.0 / 60);
  EXPECT_FALSE(options.sweep);
  EXPECT_EQ(options.sheetColumns, 0u);
  EXPECT_FALSE(options.outline);
  EXPECT_FALSE(options.crop);
  EXPECT_FALSE(options.watch);
}

TEST(PreviewOptions, ReadsEveryOption) {
  PreviewOptions options;
  std::string error;
  ASSERT_TRUE(ParseOptions(
      {"--size", "320x200",  "--set",   "rpm=6500",  "--set",  "car=Drifter", "--game",
       "Racer",  "--frames", "40",      "--dt",      "12.5",   "--sweep",     "--sheet",
       "5x2",    "--out",    "run.png", "--outline", "--crop", "auto",        "--watch"},
      options, error))
      << error;
  EXPECT_EQ(options.width, 320u);
  EXPECT_EQ(options.height, 200u);
  const std::vector<std::pair<std::string, std::string>> sets = {{"rpm", "6500"},
                                                                 {"car", "Drifter"}};
  EXPECT_EQ(options.sets, sets);
  EXPECT_EQ(options.gameFolder, "Racer");
  EXPECT_EQ(options.frames, 40);
  EXPECT_DOUBLE_EQ(options.frameMs, 12.5);
  EXPECT_TRUE(options.sweep);
  EXPECT_EQ(options.sheetColumns, 5u);
  EXPECT_EQ(options.sheetRows, 2u);
  EXPECT_EQ(options.out, "run.png");
  EXPECT_TRUE(options.outline);
  EXPECT_TRUE(options.crop);
  EXPECT_TRUE(options.watch);
}

struct BadInput {
  std::vector<std::string> args;
  std::string message;  // the first line on stderr
};

void PrintTo(const BadInput& input, std::ostream* out) {
  *out << testing::PrintToString(input.args);
}

class PreviewBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(PreviewBadInput, SaysWhatIsWrongExitsWith2AndWritesNothing) {
  TempFolder folder;
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args)
    if (arg.starts_with("TMP/")) arg = folder.path() + arg.substr(3);
  args.insert(args.begin(), {"--out", folder.path() + "/out.png"});
  std::ostringstream out, err;
  EXPECT_EQ(RunPreview(args, out, err), 2);
  std::string message = GetParam().message;
  if (const size_t tmp = message.find("TMP/"); tmp != std::string::npos)
    message.replace(tmp, 3, folder.path());
  const std::string stderrText = err.str();
  EXPECT_EQ(stderrText.substr(0, stderrText.find('\n')), "dashwright-preview: " + message);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

const std::string kSheetTooLarge =
    "--sheet: 2x2 tiles of 8192x8192 would take 282 Mpixels, more than the 256 a picture may have";

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewBadInput,
    testing::Values(
        BadInput{{"--frobnicate"}, "unknown option '--frobnicate'"},
        BadInput{{"--size"}, "--size needs a value"},
        BadInput{{"--size", "0x10"}, "--size: '0x10' is not WIDTHxHEIGHT from 1x1 to 8192x8192"},
        BadInput{{"--size", "640x-1"},
                 "--size: '640x-1' is not WIDTHxHEIGHT from 1x1 to 8192x8192"},
        BadInput{{"--size", "8193x10"},
                 "--size: '8193x10' is not WIDTHxHEIGHT from 1x1 to 8192x8192"},
        BadInput{{"--set", "rpmm=5"}, "--set: unknown name 'rpmm'"},
        BadInput{{"--set", "rpm=fast"}, "--set: 'fast' is not a value for rpm"},
        BadInput{{"--set", "gear=2.5"}, "--set: '2.5' is not a value for gear"},
        BadInput{{"--set", "rpm"}, "--set: 'rpm' is not NAME=VALUE"},
        // Car names are folder names directly below CARS, as the checker has them.
        BadInput{{"--set", "car=../Drifter"},
                 "--set: '../Drifter' is not a folder name below CARS"},
        BadInput{{"--set", "car=Cars\\Drifter"},
                 "--set: 'Cars\\Drifter' is not a folder name below CARS"},
        BadInput{{"--set", "car=.."}, "--set: '..' is not a folder name below CARS"},
        BadInput{{"--set", "car=C:"}, "--set: 'C:' is not a folder name below CARS"},
        BadInput{{"--frames", "0"}, "--frames: '0' is not a frame count from 1 to 100000"},
        BadInput{{"--frames", "100001"},
                 "--frames: '100001' is not a frame count from 1 to 100000"},
        BadInput{{"--frames", "+3"}, "--frames: '+3' is not a frame count from 1 to 100000"},
        BadInput{{"--dt", "-1"}, "--dt: '-1' is not a time in milliseconds from 0 to 3600000"},
        BadInput{{"--dt", "nan"}, "--dt: 'nan' is not a time in milliseconds from 0 to 3600000"},
        BadInput{{"--dt", "16ms"}, "--dt: '16ms' is not a time in milliseconds from 0 to 3600000"},
        BadInput{{"--sheet", "4"}, "--sheet: '4' is not COLUMNSxROWS"},
        BadInput{{"--sheet", "0x3"}, "--sheet: '0x3' is not COLUMNSxROWS"},
        BadInput{{"--crop"}, "--crop needs a value"},
        BadInput{{"--crop", "tight"}, "--crop: 'tight' is not auto"},
        BadInput{{"--watch"}, "--watch needs --game: the sample HUD does not change"},
        BadInput{{"--sweep", "--script", "run.csv"},
                 "--sweep and --script cannot be used together"},
        BadInput{{"--size", "8192x8192", "--sheet", "2x2"}, kSheetTooLarge},
        BadInput{{"--size", "1x1", "--sheet", "1000x101"},
                 "--sheet: 1000x101 tiles are more than 100000 frames"},
        BadInput{{"--script", "TMP/missing.csv"}, "--script: cannot read 'TMP/missing.csv'"},
        BadInput{{"--game", "TMP/missing"}, "--game: cannot read the folder 'TMP/missing'"}));

TEST(PreviewBadInput, NamesTheScriptsLineAndColumn) {
  TempFolder folder;
  const std::string script = folder.Write("run.csv", "rpm,gear\n1000,2\n2000,two\n");
  const std::string target = folder.path() + "/out.png";
  std::ostringstream out, err;
  EXPECT_EQ(RunPreview({"--script", script, "--out", target}, out, err), 2);
  EXPECT_EQ(err.str(), "dashwright-preview: " + script +
                           ":3: column 2 (gear): 'two' is not a value for gear\n");
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(PreviewOutput, AnUnwritableTargetFailsWith1AndLeavesNothing) {
  TempFolder folder;
  const std::string target = folder.path() + "/no/such/folder/out.png";
  std::ostringstream out, err;
  EXPECT_EQ(RunPreview({"--size", "16x16", "--out", target}, out, err), 1);
  EXPECT_EQ(err.str(), "dashwright-preview: cannot write " + target + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PreviewOutput, WritesTheTargetAndNamesIt) {
  TempFolder folder;
  const std::string target = folder.path() + "/out.png";
  std::ostringstream out, err;
  EXPECT_EQ(RunPreview({"--size", "16x16", "--frames", "3", "--out", target}, out, err), 0);
  EXPECT_EQ(out.str(), "hud: the sample HUD\n" + target + "\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  EXPECT_FALSE(std::filesystem::exists(target + ".partial"));
}

// The names the usage lists are the telemetry table's, in its order.
TEST(TelemetryNames, UsageListsEveryNameOfTheTable) {
  std::istringstream names(kPreviewUsage.substr(kPreviewUsage.find("\nnames:") + 8));
  std::vector<std::string> listed;
  for (std::string word; names >> word;) listed.push_back(word);
  std::vector<std::string> table;
  for (const TelemetrySlot& slot : kTelemetrySlots) table.push_back(slot.name);
  EXPECT_EQ(listed, table);
}

// A value given by name is what the named operation then gives, through
// the slot of Game::Api the table says, and is accepted by --set.
TEST(TelemetryNames, EachNameSetsWhatItsOperationGives) {
  for (const TelemetrySlot& slot : kTelemetrySlots) {
    SCOPED_TRACE(slot.name);
    EXPECT_EQ(FindTelemetryName(slot.name), &slot);
    EXPECT_EQ(FindTelemetryGetter(slot.getter), &slot);
    std::visit(
        [&](auto binding) {
          // A pointer to a virtual operation holds 1 + its offset in the table.
          uintptr_t entry;
          std::memcpy(&entry, &binding.get, sizeof entry);
          EXPECT_EQ(entry, 1 + sizeof(void*) * static_cast<uintptr_t>(slot.slot));

          using T = std::remove_reference_t<decltype(ScriptedGame().*binding.field)>;
          ScriptedGame game;
          Game::Api& api = game;
          const T before = (api.*binding.get)();
          std::string text;
          T expected;
          if constexpr (std::is_same_v<T, float>)
            text = "6250.5", expected = 6250.5f;
          else if constexpr (std::is_same_v<T, int>)
            text = "4", expected = 4;
          else if constexpr (std::is_same_v<T, bool>)
            text = before ? "0" : "1", expected = !before;
          else
            text = "HZ_RAPIDO", expected = text;
          ASSERT_NE(before, expected);
          ASSERT_TRUE(game.Set(slot.name, text));
          EXPECT_EQ((api.*binding.get)(), expected);
          EXPECT_EQ(game.*binding.field, expected);

          PreviewOptions options;
          std::string error;
          EXPECT_TRUE(ParseOptions({"--set", std::string(slot.name) + "=" + text}, options, error))
              << error;
        },
        slot.binding);
  }
  EXPECT_EQ(FindTelemetryName("GetRpm"), nullptr);
  EXPECT_EQ(FindTelemetryGetter("rpm"), nullptr);
}

}  // namespace
