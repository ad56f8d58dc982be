// Runs of frames drawn by the preview on small game folders of one element
// each: time passes on the virtual clock from frame to frame (a recording's
// at the times it was drawn), a script sets each frame's telemetry and
// car, and a sweep takes the needle across the sheet.
#include "preview_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "core/delta_time.h"
#include "preview_session.h"
#include "standin/src/d3d9/image_decode.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "telemetry_script.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// A game folder whose HUD is the given sections, with textures named
// white.png (opaque) in the HUD's folder.
class PreviewGame {
 public:
  explicit PreviewGame(const std::string& hud, const std::string& settings = "") {
    folder_.Write("scripts/Dashwright.ini",
                  "[GENERAL]\r\nHUDpath=Gauges\\\r\nIniName=hud.ini\r\nScale=1.0\r\n" + settings);
    folder_.Write("scripts/Gauges/hud.ini", hud);
    EXPECT_TRUE(imagefiles::WriteFile(folder_.path() + "/scripts/Gauges/white.png",
                                      imagefiles::PngBytes(imagefiles::Filled(8, 8, kWhite))));
  }
  const std::string& path() const { return folder_.path(); }
  std::string Write(const std::string& name, const std::string& text) const {
    return folder_.Write(name, text);
  }

 private:
  TempFolder folder_;
};

// A shift icon filling the bottom-right quarter of the screen.
std::string ShiftIconHud(int blinkMode) {
  return "[SHIFT_ICON]\nEnabled=1\nSize=540\nPositionX=0\nPositionY=0\nColor=0xFFFFFFFF\n"
         "IconTexture=white.png\nBlinkMode=" +
         std::to_string(blinkMode) + "\n";
}

// A square of `size` units `x` units from the right edge, on the bottom.
std::string Square(const std::string& section, int size, int x, const std::string& texture) {
  return "[" + section + "]\nEnabled=1\nSize=" + std::to_string(size) +
         "\nPositionX=" + std::to_string(x) + "\nPositionY=0\nColor=0xFFFFFFFF\n" + texture;
}

// The options of a 64 × 64 screen showing `game`'s HUD.
PreviewOptions SmallScreen(const PreviewGame& game) {
  PreviewOptions options;
  options.width = options.height = 64;
  options.gameFolder = game.path();
  return options;
}

Picture Draw(const PreviewOptions& options) {
  Picture picture;
  int status = -1;
  std::string error;
  EXPECT_TRUE(DrawPreview(options, picture, status, error)) << error;
  EXPECT_EQ(status, 0);
  return picture;
}

// Whether the shift icon is drawn in each of the sheet's tiles of 64 × 64
// frames: one pixel in the middle of the icon.
std::vector<bool> IconShown(const Picture& sheet, unsigned columns, unsigned tiles) {
  std::vector<bool> shown;
  for (unsigned t = 0; t < tiles; ++t) {
    const unsigned x = t % columns * (64 + ContactSheet::kGap) + 48;
    const unsigned y = t / columns * (64 + ContactSheet::LabelHeight(64) + ContactSheet::kGap) + 48;
    shown.push_back(sheet.At(x, y) == kWhite);
  }
  return shown;
}

TEST(PreviewRun, TimePassesBetweenFramesAndTheShiftIconBlinks) {
  const PreviewGame game(ShiftIconHud(1));
  PreviewOptions options = SmallScreen(game);
  options.sets = {{"rpm", "7000"}, {"redline", "7000"}};
  options.frames = 10;
  options.frameMs = 250;
  options.sheetColumns = 5;
  options.sheetRows = 2;
  // Off for the first half second in range, on for the next, and so on, a
  // quarter second a frame with the timer wrapping after 1 s. A frame's
  // elements see the time the frame before took, which the first frame
  // leaves at 0.
  const std::vector<bool> expected = {false, false, false, true, true,
                                      false, false, false, true, true};
  EXPECT_EQ(IconShown(Draw(options), 5, 10), expected);
}

TEST(PreviewRun, AScriptSetsEachFrameAndItsLastRowHolds) {
  const PreviewGame game(ShiftIconHud(0));
  PreviewOptions options = SmallScreen(game);
  options.scriptPath = game.Write("run.csv", "rpm\n0\n7000\n");
  options.sets = {{"rpm", "9000"}, {"redline", "7000"}};
  options.frames = 4;
  options.sheetColumns = 4;
  options.sheetRows = 1;
  EXPECT_EQ(IconShown(Draw(options), 4, 4), (std::vector<bool>{false, true, true, true}));
}

// A recording's frames replay at the times they were drawn, whatever --dt
// says; the same total time spread evenly blinks otherwise. The icon counts
// the time the frame before took: 0, then each frame's, starting over past
// 1 s and shown past half a second.
TEST(PreviewRun, ARecordingsFrameTimesReplayTheBlinkingAsItWas) {
  const PreviewGame game(ShiftIconHud(1));
  PreviewOptions options = SmallScreen(game);
  options.sets = {{"rpm", "7000"}, {"redline", "7000"}};
  options.frameMs = 225;  // 1800 ms over 8 frames, as the recording takes
  options.sheetColumns = 8;
  options.sheetRows = 1;
  options.scriptPath = game.Write("run.csv",
                                  "rpm,dt\n7000,600\n7000,100\n7000,100\n7000,600\n"
                                  "7000,100\n7000,100\n7000,100\n7000,100\n");
  // Counted: 0, .6, .7, .8, 1.4 (over: 0), .1, .2, .3.
  EXPECT_EQ(IconShown(Draw(options), 8, 8),
            (std::vector<bool>{false, true, true, true, false, false, false, false}));
  // 0, .225, .45, .675, .9, 1.125 (over: 0), .225, .45.
  options.scriptPath = game.Write("even.csv", "rpm\n7000\n");
  options.frames = 8;
  EXPECT_EQ(IconShown(Draw(options), 8, 8),
            (std::vector<bool>{false, false, false, true, true, false, false, false}));
}

// Frame by frame, the plug-in measures the time each row recorded (in
// whole milliseconds, as it measures the game's frames), and the session's
// clock stands at the rows' sum.
TEST(PreviewRun, AReplaysClockIsTheRecordedOne) {
  const PreviewGame game(ShiftIconHud(0));
  PreviewOptions options = SmallScreen(game);
  TelemetryScript script;
  std::string error;
  ASSERT_TRUE(ParseTelemetryScript("rpm,dt\n900,16\n1400,17.25\n2600,33.5\n3900,0\n5200,250\n",
                                   "lap.csv", script, error))
      << error;
  const struct {
    float measured;
    double seconds;
  } frames[] = {
      {0.016f, 0.016}, {0.017f, 0.03325}, {0.033f, 0.06675}, {0, 0.06675}, {0.25f, 0.31675}};
  PreviewSession session;
  ASSERT_TRUE(session.Open(options, error)) << error;
  for (size_t frame = 0; frame < std::size(frames); ++frame) {
    script.Apply(frame, session.game);
    session.DrawFrame(script.FrameMs(frame, kDefaultFrameMs));
    EXPECT_EQ(deltaTime, frames[frame].measured) << "frame " << frame;
    EXPECT_NEAR(session.Seconds(), frames[frame].seconds, 1e-9) << "frame " << frame;
  }
}

TEST(PreviewRun, WithoutASheetTheLastFrameIsThePicture) {
  const PreviewGame game(ShiftIconHud(0));
  PreviewOptions options = SmallScreen(game);
  options.scriptPath = game.Write("run.csv", "rpm,redline\n7000,7000\n0,7000\n");
  Picture picture = Draw(options);
  ASSERT_EQ(picture.width, 64u);
  ASSERT_EQ(picture.height, 64u);
  EXPECT_NE(picture.At(48, 48), kWhite);
  options.scriptPath = game.Write("run.csv", "rpm,redline\n0,7000\n7000,7000\n");
  EXPECT_EQ(Draw(options).At(48, 48), kWhite);
}

// The needle's direction in degrees as the gauge counts them (0 pointing
// left, clockwise on screen), from the red pixels about the gauge's centre.
double NeedleAngle(const Picture& sheet, unsigned left, unsigned top, double centreX,
                   double centreY, unsigned size) {
  double sx = 0, sy = 0;
  int count = 0;
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x)
      if (sheet.At(left + x, top + y) == kRed) {
        sx += x + 0.5 - centreX;
        sy += y + 0.5 - centreY;
        ++count;
      }
  if (count == 0) return NAN;
  double angle = std::atan2(-sy, -sx) * 180 / std::numbers::pi;
  if (angle < -90) angle += 360;
  return angle;
}

TEST(PreviewRun, ASweepSheetShowsTheNeedlesWholeTravel) {
  // A 48-pixel dial in the middle of a 72 × 72 screen, 0 to 9000 from
  // -45 to 225 degrees.
  const PreviewGame game(
      "[TACHOMETER_GAUGE]\nEnabled=1\nSize=720\nPositionX=180\nPositionY=180\nValue=9\n"
      "ArrowMinAngle=-45\nArrowMaxAngle=225\nArrowScale=1\nArrowTexture=white.png\n"
      "ArrowColor=0xFFFF0000\n");
  PreviewOptions options;
  options.width = options.height = 72;
  options.gameFolder = game.path();
  options.sets = {{"redline", "7000"}};
  options.sweep = true;
  options.sheetColumns = 3;
  options.sheetRows = 2;
  const Picture sheet = Draw(options);

  const unsigned labelHeight = ContactSheet::LabelHeight(72);
  ASSERT_EQ(sheet.width, 3 * 72 + 2 * ContactSheet::kGap);
  ASSERT_EQ(sheet.height, 2 * (72 + labelHeight) + ContactSheet::kGap);
  // Six frames from 0 to the end of the scale, 54 degrees apart.
  for (unsigned t = 0; t < 6; ++t) {
    const unsigned left = t % 3 * (72 + ContactSheet::kGap);
    const unsigned top = t / 3 * (72 + labelHeight + ContactSheet::kGap);
    EXPECT_NEAR(NeedleAngle(sheet, left, top, 36, 36, 72), -45 + 54.0 * t, 3) << "tile " << t;
    // Each label has text in it.
    int ink = 0;
    for (unsigned y = 0; y < labelHeight; ++y)
      for (unsigned x = 0; x < 72; ++x)
        if ((sheet.At(left + x, top + 72 + y) & 0xFF) > 0x80) ++ink;
    EXPECT_GT(ink, 20) << "tile " << t;
  }
}

// Without a redline of its own a run has 7500, the sweep's: the icon
// shows from 7000 on, half a thousand short of it.
TEST(PreviewRun, TheRedlineIs7500UnlessSet) {
  const PreviewGame game(ShiftIconHud(0));
  const struct {
    std::vector<std::pair<std::string, std::string>> sets;
    std::string script;
    bool shown;
  } cases[] = {
      {{{"rpm", "0"}}, "", false},
      {{{"rpm", "6900"}}, "", false},
      {{{"rpm", "7000"}}, "", true},
      {{{"rpm", "6900"}, {"redline", "5000"}}, "", true},
      {{{"rpm", "9000"}, {"redline", "12000"}}, "", false},
      {{{"rpm", "6900"}}, "redline\n5000\n", true},
  };
  for (const auto& c : cases) {
    PreviewOptions options = SmallScreen(game);
    options.sets = c.sets;
    if (!c.script.empty()) options.scriptPath = game.Write("run.csv", c.script);
    EXPECT_EQ(Draw(options).At(48, 48) == kWhite, c.shown) << testing::PrintToString(c.sets);
  }
}

struct ToolRun {
  std::string out, err;
  int status;
};

ToolRun RunWith(std::vector<std::string> args, const std::string& target) {
  args.insert(args.end(), {"--size", "64x64", "--out", target});
  std::ostringstream out, err;
  const int status = RunPreview(args, out, err);
  return {out.str(), err.str(), status};
}

// The plug-in's message boxes are the run's problems: the picture is still
// written, as the game would show it, each message is said once on one
// line, and the exit status is 3.
TEST(PreviewRun, AProblemOfThePluginGivesStatus3WithItsMessage) {
  const struct {
    std::string settings, hud, message;  // settings: the whole file, when not the game's
  } cases[] = {
      {"", ShiftIconHud(0) + "[BACKGROUND]\nEnabled=1\nSize=100\nTexture=missing.png\n",
       "Unable to load texture from: scripts\\Gauges\\missing.png"},
      {"", "[TACHOMETER_GAUGE]\nEnabled=1\nSize=100\nNumbersTexture=gone.dds\n",
       "Unable to load texture from: scripts\\Gauges\\gone.dds"},
      {"[GENERAL]\r\nHUDpath=Gauges\\\r\nIniName=none.ini\r\n", ShiftIconHud(0),
       "HUD config not found: scripts\\Gauges\\none.ini"},
  };
  for (const auto& c : cases) {
    const PreviewGame game(c.hud);
    if (!c.settings.empty()) game.Write("scripts/Dashwright.ini", c.settings);
    const std::string target = game.path() + "/out.png";
    // Said once, by the tool, on one line: nothing else reaches stderr.
    testing::internal::CaptureStderr();
    const ToolRun run = RunWith({"--game", game.path()}, target);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(run.status, 3) << c.message;
    EXPECT_EQ(run.err, "dashwright-preview: " + c.message + "\n");
    EXPECT_TRUE(run.out.ends_with(target + "\n")) << run.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
  }
  const PreviewGame good(ShiftIconHud(0));
  EXPECT_EQ(RunWith({"--game", good.path()}, good.path() + "/out.png").status, 0);
}

// The HUD file the run used is named first: a car's own under per-car
// HUDs, the default one otherwise.
TEST(PreviewRun, NamesTheHudFileOfTheCar) {
  const struct {
    std::string customCarHuds, car, hud;
  } cases[] = {
      {"1", "Drifter", "CARS/Drifter/Dashwright/hud.ini"},
      {"1", "Hauler", "scripts/Gauges/hud.ini"},  // no HUD of its own
      {"0", "Drifter", "scripts/Gauges/hud.ini"},
      {"1", "", "scripts/Gauges/hud.ini"},
  };
  for (const auto& c : cases) {
    const PreviewGame game(ShiftIconHud(0), "CustomCarHUDs=" + c.customCarHuds + "\r\n");
    game.Write("CARS/Drifter/Dashwright/hud.ini", ShiftIconHud(0));
    ASSERT_TRUE(std::filesystem::copy_file(game.path() + "/scripts/Gauges/white.png",
                                           game.path() + "/CARS/Drifter/Dashwright/white.png"));
    const std::string target = game.path() + "/out.png";
    const ToolRun run = RunWith({"--game", game.path(), "--set", "car=" + c.car}, target);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "hud: " + game.path() + "/" + c.hud + "\n" + target + "\n")
        << c.customCarHuds << " " << c.car;
  }
}

constexpr uint32_t kFirstOutline = 0xFFFF4FD8, kSecondOutline = 0xFF38F2FF;
constexpr uint32_t kLabelBacking = 0xFF101418;

// A 200 × 200 screen with a background square of 540 units (100 pixels)
// in the corner and a shift icon of 270 units left of it.
TEST(PreviewRun, OutlinesEachElementInItsColourWithItsName) {
  const PreviewGame game(Square("BACKGROUND", 540, 0, "Texture=white.png\n") +
                         Square("SHIFT_ICON", 270, 540, "IconTexture=white.png\n"));
  PreviewOptions options;
  options.width = options.height = 200;
  options.gameFolder = game.path();
  options.sets = {{"rpm", "8000"}};
  const Picture plain = Draw(options);
  options.outline = true;
  const Picture outlined = Draw(options);
  const struct {
    unsigned x, y;
    uint32_t colour;
  } edges[] = {
      {100, 150, kFirstOutline}, {199, 150, kFirstOutline}, {150, 100, kFirstOutline},
      {150, 199, kFirstOutline}, {50, 175, kSecondOutline}, {99, 175, kSecondOutline},
      {75, 150, kSecondOutline},
  };
  for (const auto& e : edges) {
    EXPECT_EQ(outlined.At(e.x, e.y), e.colour) << e.x << "," << e.y;
    EXPECT_NE(plain.At(e.x, e.y), e.colour) << e.x << "," << e.y;
  }
  // The section's name just above the box, in the box's colour on its
  // backing: 10 letters of a 10-pixel font and 3 pixels around them.
  int ink = 0, backing = 0;
  for (unsigned y = 84; y < 100; ++y)
    for (unsigned x = 100; x < 173; ++x) {
      ink += outlined.At(x, y) == kFirstOutline;
      backing += outlined.At(x, y) == kLabelBacking;
    }
  EXPECT_GT(ink, 30);
  EXPECT_GT(backing, 400);
  EXPECT_NE(outlined.At(172, 90), plain.At(172, 90));
  EXPECT_EQ(outlined.At(174, 90), plain.At(174, 90));
  // The legend in the top left corner: a swatch of each colour, in order.
  EXPECT_EQ(outlined.At(6, 8), kFirstOutline);
  EXPECT_EQ(outlined.At(6, 18), kSecondOutline);
  // Away from the outlines, the names and the legend the picture is the same.
  EXPECT_EQ(outlined.At(150, 170), plain.At(150, 170));
  EXPECT_EQ(outlined.At(20, 60), plain.At(20, 60));
}

// Opens the session, finds its `sections` sections and draws a frame
// with their outline.
testing::AssertionResult DrawOutlined(PreviewSession& session, const PreviewOptions& options,
                                      size_t sections, std::vector<ElementBox>& boxes,
                                      OutlineLayout& layout) {
  std::string error;
  if (!session.Open(options, error)) return testing::AssertionFailure() << error;
  boxes = MeasureElements(session.device, session.game);
  if (boxes.size() != sections)
    return testing::AssertionFailure() << boxes.size() << " sections, not " << sections;
  session.DrawFrame(16.667);
  layout = session.DrawOutline(boxes);
  return testing::AssertionSuccess();
}

// Squares in all four corners leave the legend none of its own: the names
// of the square under it go below the legend, not over it.
TEST(PreviewRun, OutlineNamesKeepClearOfTheLegend) {
  std::string hud;
  const char* corners[][2] = {{"BACKGROUND", "TopLeft"},
                              {"SHIFT_ICON", "TopRight"},
                              {"TACHOMETER_GAUGE", "BottomLeft"},
                              {"SPEEDOMETER_GAUGE", "BottomRight"}};
  for (const auto& [section, corner] : corners)
    hud += Square(section, 162, 0,
                  "Anchor=" + std::string(corner) +
                      "\nValue=1\nTexture=white.png\nIconTexture=white.png\n"
                      "BackgroundTexture=white.png\nBackgroundColor=-1\n");
  const PreviewGame game(hud);
  PreviewOptions options;
  options.width = options.height = 200;
  options.gameFolder = game.path();
  options.sets = {{"rpm", "8000"}};
  PreviewSession session;
  std::vector<ElementBox> boxes;
  OutlineLayout layout;
  ASSERT_TRUE(DrawOutlined(session, options, 4u, boxes, layout));
  EXPECT_EQ(layout.legend.left, 0);
  EXPECT_EQ(layout.legend.top, 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(boxes[i].section);
    EXPECT_FALSE(Overlap(layout.labels[i], layout.legend));
    EXPECT_GE(layout.labels[i].top, 0);
    EXPECT_LE(layout.labels[i].bottom, 200);
  }
}

// The outline of the default HUD on a full HD screen, where its sections
// crowd the corner: every name lies on the screen whole, outside its own
// box, clear of every other name and of the legend, and is drawn to its
// last letter in its box's colour.
TEST(PreviewRun, OutlineNamesOfTheDefaultHudAreOnScreenAndApart) {
  PreviewOptions options;
  options.width = 1920;
  options.height = 1080;
  options.sets = {{"rpm", "5200"}, {"speed", "143"},     {"gear", "4"},
                  {"boost", "8"},  {"nos", "0.6"},       {"hasboost", "1"},
                  {"hasnos", "1"}, {"hasnoscount", "1"}, {"hasspeedbreaker", "1"}};
  PreviewSession session;
  std::vector<ElementBox> boxes;
  OutlineLayout layout;
  ASSERT_TRUE(DrawOutlined(session, options, 15u, boxes, layout));
  const Picture frame = session.Frame();
  ASSERT_EQ(layout.labels.size(), boxes.size());
  const RECT screen{0, 0, 1920, 1080};
  const auto inside = [](const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom;
  };
  EXPECT_TRUE(inside(layout.legend, screen));
  EXPECT_GE(layout.legend.bottom - layout.legend.top, 15 * 24);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(boxes[i].section);
    const RECT& label = layout.labels[i];
    EXPECT_TRUE(inside(label, screen)) << label.left << "," << label.top;
    EXPECT_FALSE(Overlap(label, layout.legend));
    const RECT box{static_cast<LONG>(std::floor(boxes[i].left)),
                   static_cast<LONG>(std::floor(boxes[i].top)),
                   static_cast<LONG>(std::ceil(boxes[i].right)),
                   static_cast<LONG>(std::ceil(boxes[i].bottom))};
    EXPECT_FALSE(Overlap(label, box));
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Overlap(label, layout.labels[j])) << "and " << boxes[j].section;
    // A 24-pixel font advances 16 pixels a letter.
    EXPECT_GE(label.right - label.left, static_cast<LONG>(16 * boxes[i].section.size()));
    LONG inkRight = -1;
    for (LONG y = std::max<LONG>(label.top, 0); y < std::min<LONG>(label.bottom, 1080); ++y)
      for (LONG x = std::max<LONG>(label.left, 0); x < std::min<LONG>(label.right, 1920); ++x)
        if (frame.At(static_cast<unsigned>(x), static_cast<unsigned>(y)) == layout.colours[i])
          inkRight = std::max(inkRight, x);
    EXPECT_GE(inkRight, label.right - 3 - 16) << "the name is cut short";
  }
}

TEST(PreviewRun, CropsThePictureAndEachTileToTheHud) {
  const PreviewGame game(Square("BACKGROUND", 540, 0, "Texture=white.png\n"));
  PreviewOptions options;
  options.width = 1280;
  options.height = 720;
  options.gameFolder = game.path();
  options.crop = true;
  // 360 pixels square in the corner, and 18 pixels (a fortieth of 720) on
  // the sides that are not the screen's edge.
  Picture picture = Draw(options);
  EXPECT_EQ(picture.width, 378u);
  EXPECT_EQ(picture.height, 378u);
  EXPECT_NE(picture.At(17, 17), kWhite);
  EXPECT_EQ(picture.At(18, 18), kWhite);
  EXPECT_EQ(picture.At(377, 377), kWhite);

  options.sheetColumns = 2;
  options.sheetRows = 1;
  picture = Draw(options);
  EXPECT_EQ(picture.width, 2 * 378 + ContactSheet::kGap);
  EXPECT_EQ(picture.height, 378 + ContactSheet::LabelHeight(378));
  EXPECT_EQ(picture.At(378 + ContactSheet::kGap + 18, 18), kWhite);
  EXPECT_NE(picture.At(378 + ContactSheet::kGap + 17, 17), kWhite);
}

TEST(CropToHud, TheBoxAndAMarginWithinTheScreen) {
  const struct {
    std::vector<ElementBox> boxes;
    unsigned width, height;
    CropBox crop;
  } cases[] = {
      {{}, 1280, 720, {0, 0, 1280, 720}},
      {{{"A", 920, 360, 1280, 720}}, 1280, 720, {902, 342, 378, 378}},
      {{{"A", 920, 360, 1000, 400}, {"B", 100.5f, 600, 200, 650.25f}},
       1280,
       720,
       {82, 342, 936, 327}},
      // Partly off the screen: cut at its edges.
      {{{"A", -50, 700, 100, 800}}, 1280, 720, {0, 682, 118, 38}},
      // Wholly off the screen: not counted.
      {{{"A", 1300, 0, 1400, 100}, {"B", 10, 10, 20, 20}}, 1280, 720, {0, 0, 38, 38}},
      {{{"A", 1300, 0, 1400, 100}}, 1280, 720, {0, 0, 1280, 720}},
      // At least 4 pixels on a small screen.
      {{{"A", 40, 40, 60, 60}}, 64, 64, {36, 36, 28, 28}},
  };
  for (const auto& c : cases) {
    const CropBox crop = CropToHud(c.boxes, c.width, c.height);
    EXPECT_EQ(crop, c.crop) << c.boxes.size() << " boxes: " << crop.left << "," << crop.top << " "
                            << crop.width << "x" << crop.height;
  }
}

std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Touch(const std::string& path) {
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
}

std::string RedShiftIconHud() {
  std::string hud = ShiftIconHud(0);
  hud.replace(hud.find("Color=0xFFFFFFFF"), 16, "Color=0xFFFF0000");
  return hud;
}

// A script's car changes the HUD from frame to frame as a change of car in
// the game does: Drifter has a red icon of its own, Hauler none; a frame
// without a car keeps the HUD in force.
TEST(PreviewRun, AScriptsCarSwitchesToItsOwnHud) {
  constexpr uint32_t kNone = 0;
  const std::string gauges = "scripts/Gauges/hud.ini", drifter = "CARS/Drifter/Dashwright/hud.ini";
  const struct {
    std::string customCarHuds;
    std::vector<uint32_t> icons;
    std::vector<std::string> hudFiles;
  } cases[] = {
      {"1", {kRed, kWhite, kWhite, kRed}, {drifter, gauges, drifter}},
      {"2", {kRed, kNone, kNone, kRed}, {drifter, gauges, drifter}},
      {"0", {kWhite, kWhite, kWhite, kWhite}, {gauges}},
  };
  for (const auto& c : cases) {
    const PreviewGame game(ShiftIconHud(0), "CustomCarHUDs=" + c.customCarHuds + "\r\n");
    game.Write(drifter, RedShiftIconHud());
    ASSERT_TRUE(std::filesystem::copy_file(game.path() + "/scripts/Gauges/white.png",
                                           game.path() + "/CARS/Drifter/Dashwright/white.png"));
    PreviewOptions options = SmallScreen(game);
    options.sets = {{"rpm", "8000"}, {"redline", "7000"}};
    options.scriptPath = game.Write("run.csv", "car,dt\nDrifter,16\nHauler,16\n,16\nDrifter,16\n");
    options.sheetColumns = 4;
    options.sheetRows = 1;
    Picture sheet;
    int status = -1;
    std::string error;
    PreviewReport report;
    ASSERT_TRUE(DrawPreview(options, sheet, status, error, &report)) << error;
    EXPECT_EQ(status, 0) << error;
    std::vector<uint32_t> icons;
    for (unsigned t = 0; t < 4; ++t) {
      const uint32_t pixel = sheet.At(t * (64 + ContactSheet::kGap) + 48, 48);
      icons.push_back(pixel == kRed || pixel == kWhite ? pixel : kNone);
    }
    EXPECT_EQ(icons, c.icons) << "CustomCarHUDs=" << c.customCarHuds;
    std::vector<std::string> hudFiles;
    for (const std::string& file : report.hudFiles)
      hudFiles.push_back(file.substr(game.path().size() + 1));
    EXPECT_EQ(hudFiles, c.hudFiles) << "CustomCarHUDs=" << c.customCarHuds;
  }
}

// Between each look at the files the test makes one edit (or none) and
// keeps the picture as it stands; each edit that matters draws again.
TEST(PreviewWatch, DrawsAgainWhenAFileOfTheHudOrTheSettingsChanges) {
  const PreviewGame game(ShiftIconHud(0));
  const std::string target = game.path() + "/out.png";
  const std::string script = game.Write("run.csv", "rpm\n8000\n");
  game.Write("notes.txt", "not the HUD's");
  const std::string hud = game.path() + "/scripts/Gauges/hud.ini";
  const struct {
    const char* edit;
    std::function<void()> make;
    bool draws;
  } edits[] = {
      {"nothing", [] {}, false},
      {"the HUD's colour", [&] { game.Write("scripts/Gauges/hud.ini", RedShiftIconHud()); }, true},
      {"a file elsewhere", [&] { Touch(game.path() + "/notes.txt"); }, false},
      {"a new file in the HUD's folder", [&] { game.Write("scripts/Gauges/new.png", "x"); }, true},
      {"the settings' time", [&] { Touch(game.path() + "/scripts/Dashwright.ini"); }, true},
      {"the script", [&] { game.Write("run.csv", "rpm\n0\n"); }, true},
      {"a texture's time", [&] { Touch(game.path() + "/scripts/Gauges/white.png"); }, true},
      {"nothing", [] {}, false},
  };
  std::vector<std::string> pictures;
  size_t next = 0;
  WatchHooks hooks;
  hooks.stop = [&] { return next == std::size(edits); };
  hooks.pause = [&] {
    pictures.push_back(Bytes(target));
    edits[next++].make();
  };
  std::ostringstream out, err;
  EXPECT_EQ(RunPreview({"--game", game.path(), "--script", script, "--size", "64x64", "--watch",
                        "--out", target},
                       out, err, hooks),
            0);
  EXPECT_EQ(err.str(), "");
  pictures.push_back(Bytes(target));

  // Each drawing: the HUD file, then the time and the picture's name.
  const std::regex drawing("hud: " + Escaped(game.path() + "/scripts/Gauges/hud.ini") + "\n" +
                           "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] " + Escaped(target) + "\n");
  std::string rest = out.str();
  int drawings = 0;
  for (std::smatch m; std::regex_search(rest, m, drawing) && m.position() == 0; rest = m.suffix())
    ++drawings;
  EXPECT_EQ(rest, "");
  int expected = 1;
  for (const auto& e : edits) expected += e.draws;
  EXPECT_EQ(drawings, expected);
  // The picture after an edit is that edit's: red once the colour changed,
  // and without the icon once the script drops the engine to 0.
  for (size_t i = 0; i < std::size(edits); ++i) {
    const std::string edit = edits[i].edit;
    if (edit == "the HUD's colour" || edit == "the script") {
      EXPECT_NE(pictures[i + 1], pictures[i]) << edit;
    }
  }
}

// The game's frame is opaque, and so is every picture the preview writes:
// one frame of the sample HUD with its overlay, the outline over it and a
// sheet with its labels, whatever alpha the drawing left in the pixels.
TEST(PreviewRun, WrittenPicturesAreOpaque) {
  const TempFolder folder;
  const std::vector<std::vector<std::string>> runs = {
      {"--set", "rpm=6800", "--set", "nos=0.4", "--set", "hasnos=1"},
      {"--outline", "--set", "speed=212"},
      {"--sweep", "--sheet", "3x2"},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(testing::PrintToString(args));
    const std::string target = folder.path() + "/picture.png";
    const ToolRun run = RunWith(args, target);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream file(target, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    const std::optional<standin::Image> picture = standin::DecodeImage(bytes);
    ASSERT_TRUE(picture);
    size_t seeThrough = 0;
    for (uint32_t pixel : picture->argb) seeThrough += pixel >> 24 != 0xFF;
    EXPECT_EQ(seeThrough, 0u) << "of " << picture->argb.size() << " pixels";
  }
}

}  // namespace
