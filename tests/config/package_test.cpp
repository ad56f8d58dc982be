// HUD packages made by dashwright-check --pack and read back: the HUD file
// and exactly the textures it uses, a README from [HUD_INFO] and an opaque
// preview; the same bytes from every run; a package checks and draws as
// its folder does; and a bad package is refused with one line naming the
// entry, with nothing written anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_cli.h"
#include "check_game.h"
#include "game_folder.h"
#include "hud_package.h"
#include "preview_run.h"
#include "standin/src/d3d9/image_decode.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "zip_archive.h"

namespace {

namespace fs = std::filesystem;

// HUDpath is taken from the scripts folder, so these lines name scripts/Gauges/dash.ini. Both
// entries of kKinds run on the same settings.
const std::string kSettings =
    "[GENERAL]\r\nHUDpath=Gauges\\\r\nIniName=dash.ini\r\nCustomCarHUDs=1\r\n";

// A HUD as an author leaves it: its folder holds an old face it no longer
// uses and notes of its own; a switched-off section names a texture that
// is not there; one section draws nothing, which the checker warns of.
const std::string kHud =
    "[HUD_INFO]\r\n"
    "Name=Night Gauges\r\n"
    "Author=Rowan Vale\r\n"
    "Shows=A tachometer with the gear in its hub and the speed's units beside it.\r\n"
    "\r\n"
    "[TACHOMETER_GAUGE]\r\nEnabled=1\r\nAnchor=BottomRight\r\nSize=400\r\nPositionX=40\r\n"
    "PositionY=40\r\nValue=10\r\nArrowMinAngle=-30\r\nArrowMaxAngle=210\r\n"
    "BackgroundTexture=face.png\r\nBackgroundColor=0xFFFFFFFF\r\n"
    "ArrowTexture=parts\\needle.png\r\nArrowColor=0xFFFF5533\r\n"
    "\r\n"
    "[GEAR]\r\nEnabled=1\r\nAnchor=BottomRight\r\nSize=90\r\nPositionX=200\r\nPositionY=160\r\n"
    "Color=0xFFFFFFFF\r\nDigitsTexture=digits.png\r\n"
    "\r\n"
    "[UNITS]\r\nEnabled=1\r\nAnchor=BottomRight\r\nSize=30\r\nPositionX=480\r\nPositionY=40\r\n"
    "UnitsTexture=units.png\r\n"
    "\r\n"
    "[SHIFT_ICON]\r\nEnabled=0\r\nIconTexture=shift.png\r\n";

// The encoded picture is returned as a string because that is what TempFolder::Write is given
// here. Building it from an iterator range keeps the zero bytes a PNG contains. The colour is
// 0xAARRGGBB, so 0xFF20304A is fully opaque.
std::string Png(unsigned width, unsigned height, uint32_t colour) {
  const std::vector<uint8_t> bytes =
      imagefiles::PngBytes(imagefiles::Filled(width, height, colour));
  return {bytes.begin(), bytes.end()};
}

// Writes kHud, the four textures its enabled sections name, and two files it does not name. The
// folder must end in a slash, because file names are appended to it directly. shift.png is left
// out on purpose: only the switched-off [SHIFT_ICON] asks for it.
void WriteHud(const TempFolder& game, const std::string& folder = "scripts/Gauges/",
              const std::string& hudName = "dash.ini") {
  game.Write(folder + hudName, kHud);
  // The fill colour is also what the preview test counts to see that the dial was drawn, so the
  // two must change together.
  game.Write(folder + "face.png", Png(64, 64, 0xFF20304A));
  game.Write(folder + "parts/needle.png", Png(64, 8, 0xFFFFFFFF));
  game.Write(folder + "digits.png", Png(120, 16, 0xFFE0E0E0));
  // [UNITS] draws nothing, yet it is enabled and names this texture, so the package is expected to
  // hold it.
  game.Write(folder + "units.png", Png(32, 8, 0xFFFFFFFF));
  // Neither this file nor notes.txt is named in kHud. The exact list of entries in the first test
  // fails if packing takes the whole folder.
  game.Write(folder + "old_face.png", Png(64, 64, 0xFF000000));
  game.Write(folder + "notes.txt", "try a red needle\r\n");
}

struct CheckRun {
  int status;
  std::string out, err;
};

// Runs the command line inside the test process, with both output streams caught as strings. The
// arguments start at the first option, without a program name.
CheckRun Check(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCheck(args, out, err);
  return {status, out.str(), err.str()};
}

// Binary mode keeps \r\n and other bytes as they are on disk. A file that cannot be opened gives
// an empty vector and no error, so a comparison of two results needs its own check that something
// was read.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ZipEntry> Entries(const std::string& archive) {
  std::vector<ZipEntry> entries;
  std::string error;
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one. After a failed read the test goes on with whatever entries were
  // filled in.
  EXPECT_TRUE(ReadZip(FileBytes(archive), entries, error)) << error;
  return entries;
}

// Keeps the order of the archive, so comparing the result with a sorted list checks the order of
// the entries as well as their names.
std::vector<std::string> Names(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const ZipEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// Returns the first entry of that name, or nullptr. The pointer leads into the caller's vector and
// is good only while that vector lives unchanged.
const ZipEntry* Find(const std::vector<ZipEntry>& entries, const std::string& name) {
  for (const ZipEntry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

// The findings for a folder, with the files named as the game names them.
std::vector<std::string> Findings(const std::string& folder, const std::string& car) {
  GameFolder game;
  std::string error;
  EXPECT_TRUE(OpenGameFolder(folder, game, error)) << error;
  // The game folder and the unpacked package lie in different temporary folders. Without this
  // their findings would begin with different paths and could not be compared as text.
  game.shownUnder = "";
  std::vector<std::string> lines;
  for (const Finding& finding : CheckGame(game, car)) lines.push_back(FormatFinding(finding));
  return lines;
}

// Draws one frame with fixed readings and a fixed size, so two folders holding the same HUD can be
// compared pixel by pixel.
imaging::Picture Frame(const std::string& folder, const std::string& car) {
  PreviewOptions options;
  options.width = 640;
  options.height = 360;
  options.gameFolder = folder;
  options.sets = {{"rpm", "6100"}, {"gear", "5"}, {"speed", "164"}};
  // For the default HUD no car is set at all, rather than a car with an empty name.
  if (!car.empty()) options.sets.push_back({"car", car});
  imaging::Picture picture;
  int status = 0;
  std::string error;
  EXPECT_TRUE(DrawPreview(options, picture, status, error)) << error;
  return picture;
}

// Every file below `folder`, relative to it.
std::set<std::string> Tree(const std::string& folder) {
  // The iterator also yields directories, so an empty directory left behind changes the set too.
  // It throws if the folder itself does not exist.
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

// One place a HUD can live. An empty car means the default HUD, for which --car is left off;
// otherwise the folder has to be the one belonging to that car.
struct Kind {
  const char* what;
  std::string car;     // --car
  std::string folder;  // where the HUD lies in the game and in the package
  std::string hudName;
};

// The second HUD is called hud.ini because a package with a car's HUD under another name is
// refused, as the last test shows.
const Kind kKinds[] = {
    {"the default HUD", "", "scripts/Gauges/", "dash.ini"},
    {"a car's own HUD", "Drifter", "CARS/Drifter/Dashwright/", "hud.ini"},
};

// Packs each kind of HUD through the command line, then opens the archive with the zip reader
// alone, so that names, bytes, README and preview are checked without the package reader's help.
TEST(Package, HoldsTheHudItsTexturesAReadmeAndAPreview) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    // The archive goes to a folder of its own, so packing adds nothing to the game folder it
    // reads.
    TempFolder game, out;
    game.Write("scripts/Dashwright.ini", kSettings);
    WriteHud(game, kind.folder, kind.hudName);
    const std::string archive = out.path() + "/night.zip";
    std::vector<std::string> args = {"--pack", archive, game.path()};
    // The option goes in front, giving --car Drifter --pack <archive> <game folder>.
    if (!kind.car.empty()) args.insert(args.begin(), {"--car", kind.car});
    const CheckRun run = Check(args);
    // Packing succeeds although [UNITS] earns a warning; only errors stop it. Checking the
    // finished archive reports the same warning with status 1.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Only the end of the output is compared, since findings may be printed before this line.
    EXPECT_TRUE(
        run.out.ends_with("dashwright-check: packed " + kind.folder + " into " + archive + "\n"))
        << run.out;

    const std::vector<ZipEntry> entries = Entries(archive);
    const std::string& f = kind.folder;
    std::vector<std::string> expected;
    for (const char* name :
         {"README.txt", "digits.png", "face.png", "parts/needle.png", "preview.png", "units.png"})
      expected.push_back(f + name);
    expected.push_back(f + kind.hudName);
    // Sorting is by byte value, so README.txt comes before the lower-case names. The HUD file's
    // place depends on its name: dash.ini falls before digits.png, hud.ini between face.png and
    // parts/needle.png.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(entries), expected);
    for (const char* texture : {"digits.png", "face.png", "parts/needle.png", "units.png"}) {
      const ZipEntry* entry = Find(entries, f + texture);
      ASSERT_NE(entry, nullptr) << texture;
      // Textures must be carried over byte for byte, not decoded and encoded again.
      EXPECT_EQ(entry->bytes, FileBytes(game.path() + "/" + f + texture)) << texture;
    }
    const ZipEntry* readme = Find(entries, f + "README.txt");
    ASSERT_NE(readme, nullptr);
    const std::string text(readme->bytes.begin(), readme->bytes.end());
    EXPECT_TRUE(
        text.starts_with("Night Gauges\r\nby Rowan Vale\r\n\r\nA tachometer with the gear "
                         "in its hub and the speed's units beside it.\r\n"))
        << text;
    // With \r\n endings a blank line reads \r\n\r\n, so two \n in a row can only come from a line
    // that ends in \n alone.
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "every line ends \\r\\n";
    // The README's advice depends on the kind: the default HUD needs two settings lines from the
    // player, while a car's HUD is described by the car it belongs to.
    if (kind.car.empty())
      EXPECT_NE(text.find("  HUDpath=Gauges\\\r\n  IniName=dash.ini\r\n"), std::string::npos)
          << text;
    else
      EXPECT_NE(text.find("the HUD of the car Drifter"), std::string::npos) << text;

    const ZipEntry* preview = Find(entries, f + "preview.png");
    ASSERT_NE(preview, nullptr);
    const std::optional<standin::Image> picture = standin::DecodeImage(preview->bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1280u);
    EXPECT_EQ(picture->height, 720u);
    // Each comparison adds 0 or 1. Shifting right by 24 leaves the alpha byte, so 0xFF20304A gives
    // 0xFF and is not counted as see-through.
    size_t seeThrough = 0, hud = 0;
    for (uint32_t pixel : picture->argb) {
      seeThrough += pixel >> 24 != 0xFF;
      hud += pixel == 0xFF20304A;  // the dial's face
    }
    EXPECT_EQ(seeThrough, 0u);
    // This is a floor and not an exact area, because the needle and the gear cover part of the
    // dial. 10000 of 1280 x 720 = 921600 pixels is about one in ninety.
    EXPECT_GT(hud, 10000u) << "the HUD is in the preview";
  }
}

// Compares the folder that was packed with the same HUD after a trip through the archive, first by
// findings and then by pixels, and last checks the archive directly from the command line.
TEST(Package, ChecksAndDrawsAsItsFolderDoes) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    TempFolder game, out, unpacked;
    game.Write("scripts/Dashwright.ini", kSettings);
    WriteHud(game, kind.folder, kind.hudName);
    const std::string archive = out.path() + "/night.zip";
    std::vector<std::string> args = {"--pack", archive, game.path()};
    if (!kind.car.empty()) args.insert(args.begin(), {"--car", kind.car});
    ASSERT_EQ(Check(args).status, 0);

    HudPackage package;
    std::string error;
    ASSERT_TRUE(ReadHudPackage(FileBytes(archive), package, error)) << error;
    // The reader works out folder, car and HUD file from the entry names, for it is given nothing
    // but the archive's bytes. For the default HUD the car stays empty.
    EXPECT_EQ(package.folder, kind.folder);
    EXPECT_EQ(package.car, kind.car);
    EXPECT_EQ(package.hudFile, kind.hudName);
    // The package holds no settings file and the test writes none here, so the unpacked folder has
    // to work from the package alone.
    ASSERT_TRUE(UnpackForLooking(package, unpacked.path(), error)) << error;

    const std::vector<std::string> findings = Findings(game.path(), kind.car);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0], kind.folder + kind.hudName +
                               ":29: warning: [UNITS] is enabled but draws nothing: Color is "
                               "missing, so 0");
    EXPECT_EQ(Findings(unpacked.path(), kind.car), findings);
    EXPECT_EQ(Frame(unpacked.path(), kind.car).argb, Frame(game.path(), kind.car).argb);

    // The command line names the package's files below the archive.
    const CheckRun run = Check({archive});
    // A warning alone is enough for status 1 when checking.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, archive + "/" + findings[0] + "\ndashwright-check: 0 errors, 1 warning\n");
  }
}

TEST(Package, TheSameHudGivesTheSameBytes) {
  TempFolder game, out;
  game.Write("scripts/Dashwright.ini", kSettings);
  WriteHud(game);
  ASSERT_EQ(Check({"--pack", out.path() + "/first.zip", game.path()}).status, 0);
  // Files touched since: the archive keeps its one time stamp.
  fs::last_write_time(game.path() + "/scripts/Gauges/face.png",
                      fs::file_time_type::clock::now() - std::chrono::hours(30));
  ASSERT_EQ(Check({"--pack", out.path() + "/second.zip", game.path()}).status, 0);
  const std::vector<uint8_t> first = FileBytes(out.path() + "/first.zip");
  // FileBytes gives an empty vector for a file it cannot read, and two empty vectors would be
  // equal. The size rules that out.
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, FileBytes(out.path() + "/second.zip"));
}

// Each case has a HUD that exists but cannot go into a package. The run must end with the expected
// reason and status 1, and leave the output folder empty.
TEST(Package, AHudWithErrorsOrTexturesElsewhereIsNotPacked) {
  // The text stops after DigitsTexture= so that each case can finish it with its own path.
  const std::string gear =
      "[GEAR]\r\nEnabled=1\r\nAnchor=BottomRight\r\nSize=90\r\nColor=-1\r\nDigitsTexture=";
  const struct {
    const char* what;
    std::string settings;
    std::string hudFile;  // with digits.png beside it
    std::string hud;
    // {game} stands for the temporary game folder, whose path is known only while the test runs.
    std::string lastLine;
  } cases[] = {
      {"a texture that is not there", kSettings, "scripts/Gauges/dash.ini", gear + "digit.png\r\n",
       "dashwright-check: no package written: the HUD has errors"},
      {"a texture of another HUD's folder", kSettings, "scripts/Gauges/dash.ini",
       gear + "..\\Shared\\digits.png\r\n",
       "dashwright-check: no package written: the texture {game}/scripts/Shared/digits.png is not "
       "inside the HUD's folder {game}/scripts/Gauges; a package holds that folder only"},
      {"a HUDpath that climbs out of scripts and back",
       "[GENERAL]\r\nHUDpath=..\\scripts\\Gauges\\\r\nIniName=dash.ini\r\n",
       "scripts/Gauges/dash.ini", gear + "digits.png\r\n",
       "dashwright-check: no package written: a package cannot hold the HUD's folder "
       "{game}/scripts/Gauges: entry 'scripts/../scripts/Gauges/dash.ini': '..' "
       "leaves its folder"},
      {"a HUD in scripts itself", "[GENERAL]\r\nHUDpath=\r\nIniName=dash.ini\r\n",
       "scripts/dash.ini", gear + "digits.png\r\n",
       "dashwright-check: no package written: a package cannot hold the HUD's folder "
       "{game}/scripts: entry 'scripts/dash.ini': a HUD package unpacks into scripts/<HUD "
       "folder>/ or CARS/<car>/Dashwright/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder game, out;
    game.Write("scripts/Dashwright.ini", c.settings);
    game.Write(c.hudFile, c.hud);
    // Keeps everything up to the last slash: scripts/Gauges/dash.ini gives scripts/Gauges/, and
    // scripts/dash.ini gives scripts/.
    game.Write(c.hudFile.substr(0, c.hudFile.rfind('/') + 1) + "digits.png",
               Png(120, 16, 0xFFFFFFFF));
    // Written for every case, so the HUD that points to ..\Shared\digits.png is refused for where
    // its texture lies and not because it is missing.
    game.Write("scripts/Shared/digits.png", Png(120, 16, 0xFFFFFFFF));
    const CheckRun run = Check({"--pack", out.path() + "/night.zip", game.path()});
    EXPECT_EQ(run.status, 1);
    std::string expected = c.lastLine;
    // Replaces until none is left, since the Shared case names the folder twice. 6 is the length
    // of {game}.
    for (size_t at; (at = expected.find("{game}")) != std::string::npos;)
      expected.replace(at, 6, game.path());
    EXPECT_TRUE(run.out.ends_with(expected + "\n")) << run.out;
    EXPECT_TRUE(Tree(out.path()).empty());
  }
}

TEST(Package, ABadPackageIsRefusedWithOneLineAndNothingWritten) {
  const std::string ini = "[GEAR]\r\nEnabled=1\r\n";
  // Every entry below gets these same bytes, even those named .png or .txt, so the refusals depend
  // on names and counts and not on contents.
  const std::vector<uint8_t> hud(ini.begin(), ini.end());
  std::vector<ZipEntry> many;
  // Numbers 0 to 1000 make 1001 entries, one over the limit. None is an .ini file, so the expected
  // line also shows that the count is reported ahead of the missing HUD file.
  for (int i = 0; i < 1001; ++i) many.push_back({"scripts/Big/" + std::to_string(i) + ".png", hud});
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string line;
  } cases[] = {
      {"a name leaving the game folder",
       {{"scripts/Gauges/hud.ini", hud}, {"../evil.txt", hud}},
       "entry '../evil.txt': '..' leaves its folder"},
      {"a name leaving the HUD's folder further in",
       {{"scripts/Gauges/hud.ini", hud}, {"scripts/Gauges/../../evil.txt", hud}},
       "entry 'scripts/Gauges/../../evil.txt': '..' leaves its folder"},
      {"an absolute name", {{"/tmp/evil.txt", hud}}, "entry '/tmp/evil.txt': an absolute path"},
      {"a drive", {{"D:/Games/evil.txt", hud}}, "entry 'D:/Games/evil.txt': a drive letter"},
      {"a device name",
       {{"scripts/Gauges/hud.ini", hud}, {"scripts/Gauges/aux.png", hud}},
       "entry 'scripts/Gauges/aux.png': 'AUX', a name Windows keeps for a device"},
      {"a character Windows refuses",
       {{"scripts/Gauges/hud?.ini", hud}},
       "entry 'scripts/Gauges/hud?.ini': '?', which Windows does not allow in names"},
      {"more than 1,000 entries", many, "the archive holds 1001 entries, more than 1000"},
      {"the player's settings file",
       {{"scripts/Dashwright.ini", hud}, {"scripts/Gauges/hud.ini", hud}},
       "entry 'scripts/Dashwright.ini': a package holds no settings file; it would replace the "
       "player's"},
      {"no HUD file",
       {{"scripts/Gauges/face.png", hud}},
       "the package holds no HUD description file (.ini)"},
      {"two HUD files",
       {{"scripts/A/hud.ini", hud}, {"scripts/B/hud.ini", hud}},
       "the package holds more than one .ini file: 'scripts/A/hud.ini' and 'scripts/B/hud.ini'; "
       "a HUD package holds one HUD"},
      {"a file beside the HUD's folder",
       {{"scripts/Gauges/hud.ini", hud}, {"scripts/Other/face.png", hud}},
       "entry 'scripts/Other/face.png': outside the HUD's folder scripts/Gauges/"},
      {"a HUD folder outside scripts",
       {{"Gauges/hud.ini", hud}},
       "entry 'Gauges/hud.ini': a HUD package unpacks into scripts/<HUD folder>/ or "
       "CARS/<car>/Dashwright/"},
      {"a car's HUD under another name",
       {{"CARS/Drifter/Dashwright/mine.ini", hud}},
       "entry 'CARS/Drifter/Dashwright/mine.ini': a car's own HUD is named hud.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder sandbox;
    // The archive lies one level down, so a name such as ../evil.txt taken from the archive's own
    // folder would still land inside the sandbox, where it can be seen.
    const std::string archive = sandbox.path() + "/in/bad.zip";
    const std::vector<uint8_t> bytes = WriteZip(c.entries);
    sandbox.Write("in/bad.zip", std::string(bytes.begin(), bytes.end()));
    // Taken after the archive is written, so the comparison shows anything the check adds or
    // removes.
    const std::set<std::string> before = Tree(sandbox.path());
    const CheckRun run = Check({archive});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "dashwright-check: " + archive + ": refused: " + c.line + "\n");
    EXPECT_EQ(Tree(sandbox.path()), before);
    EXPECT_FALSE(fs::exists(sandbox.path() + "/evil.txt"));
    // The level above the sandbox is outside what Tree lists. A ../evil.txt unpacked into the
    // sandbox itself would end up here.
    EXPECT_FALSE(fs::exists(fs::path(sandbox.path()).parent_path() / "evil.txt"));
  }
}

}  // namespace
