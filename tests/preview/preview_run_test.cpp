// Runs of frames drawn by the preview on small game folders of one element
// each: time passes on the virtual clock from frame to frame, a script sets
// each frame's telemetry, and a sweep takes the needle across the sheet.
#include "preview_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// A game folder whose HUD is the given sections, with textures named
// white.png (opaque) in the HUD's folder.
class PreviewGame {
 public:
  explicit PreviewGame(const std::string& hud) {
    folder_.Write("scripts/Dashwright.ini",
                  "[GENERAL]\r\nHUDpath=Gauges\\\r\nIniName=hud.ini\r\nScale=1.0\r\n");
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
  PreviewOptions options;
  options.width = options.height = 64;
  options.gameFolder = game.path();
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
  PreviewOptions options;
  options.width = options.height = 64;
  options.gameFolder = game.path();
  options.scriptPath = game.Write("run.csv", "rpm\n0\n7000\n");
  options.sets = {{"rpm", "9000"}, {"redline", "7000"}};
  options.frames = 4;
  options.sheetColumns = 4;
  options.sheetRows = 1;
  EXPECT_EQ(IconShown(Draw(options), 4, 4), (std::vector<bool>{false, true, true, true}));
}

TEST(PreviewRun, WithoutASheetTheLastFrameIsThePicture) {
  const PreviewGame game(ShiftIconHud(0));
  PreviewOptions options;
  options.width = options.height = 64;
  options.gameFolder = game.path();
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

}  // namespace
