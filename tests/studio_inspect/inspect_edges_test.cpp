// What a click on the studio's frame names, at the edges of the boxes the
// plug-in's own placement gives two elements side by side: the pixel whose
// centre lies inside a box names its element, from the box's first column
// and row to its last; the pixel just past an edge does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/load_config.h"
#include "game/api.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "studio_inspect.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

// A 300-unit background 41 units from the right and 31 from the bottom, and
// a 150-unit shift icon on its left, touching it.
constexpr char kHud[] =
    "[BACKGROUND]\n"
    "Enabled=1\nSize=300\nPositionX=41\nPositionY=31\nColor=0xFFFFFFFF\nTexture=white.png\n"
    "[SHIFT_ICON]\n"
    "Enabled=1\nSize=150\nPositionX=341\nPositionY=31\nColor=0xFFFFFFFF\n"
    "IconTexture=white.png\nBlinkMode=1\n";
constexpr int kBackgroundHeader = 1, kShiftIconHeader = 8;

// The pixels an element's quad covers, those whose centres lie in it: on a
// screen H pixels high a unit is H / 1080 × Scale pixels, and the quad's
// bottom-right corner lies its margins from the screen's.
struct Covered {
  unsigned width, height;
  const char* scale;
  const char* section;
  int firstColumn, lastColumn, firstRow, lastRow;
};

void PrintTo(const Covered& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " Scale=" << c.scale << " " << c.section;
}

const Covered kCovered[] = {
    // s = 2/3: the background spans 1052.67 to 1252.67 and 499.33 to 699.33.
    {1280, 720, "1", "BACKGROUND", 1053, 1252, 499, 698},
    {1280, 720, "1", "SHIFT_ICON", 953, 1052, 599, 698},
    // s = 0.5667: 1086.77 to 1256.77 and 532.43 to 702.43.
    {1280, 720, "0.85", "BACKGROUND", 1087, 1256, 532, 701},
    {1280, 720, "0.85", "SHIFT_ICON", 1002, 1086, 617, 701},
    // s = 4/3: 2105.33 to 2505.33 and 998.67 to 1398.67.
    {2560, 1440, "1", "BACKGROUND", 2105, 2504, 999, 1398},
    {2560, 1440, "1", "SHIFT_ICON", 1905, 2104, 1199, 1398},
    // s = 1.1333: 2173.53 to 2513.53 and 1064.87 to 1404.87.
    {2560, 1440, "0.85", "BACKGROUND", 2174, 2513, 1065, 1404},
    {2560, 1440, "0.85", "SHIFT_ICON", 2004, 2173, 1235, 1404},
    // s = 1/2: every edge on a pixel centre, 1749.5 to 1899.5 and 914.5 to
    // 1064.5; a centre on the left or top edge is inside, on the right or
    // bottom one outside.
    {1920, 1080, "0.5", "BACKGROUND", 1749, 1898, 914, 1063},
    {1920, 1080, "0.5", "SHIFT_ICON", 1674, 1748, 989, 1063},
};

class InspectEdges : public testing::TestWithParam<Covered> {
 protected:
  void SetUp() override {
    const Covered& c = GetParam();
    folder.Write("scripts/Dashwright.ini", std::string("[GENERAL]\r\nHUDpath=Gauges\\\r\n") +
                                               "IniName=hud.ini\r\nScale=" + c.scale + "\r\n");
    folder.Write("scripts/Gauges/hud.ini", kHud);
    ASSERT_TRUE(imagefiles::WriteFile(folder.path() + "/scripts/Gauges/white.png",
                                      imagefiles::PngBytes(imagefiles::Filled(8, 8, 0xFFFFFFFF))));
    standin::SetGameFolder(folder.path());
    CurrentGame = &car;
    LoadConfig();
    boxes = MeasureElements(c.width, c.height, car);
    ASSERT_EQ(boxes.size(), 2u);
  }
  void TearDown() override { CurrentGame = nullptr; }

  // The sections a click on pixel (x, y) names.
  std::vector<std::string> Named(int x, int y) const {
    std::vector<std::string> names;
    for (const InspectedSection& s : InspectPoint(boxes, x, y, kHud)) names.push_back(s.section);
    return names;
  }
  bool Names(int x, int y) const {
    for (const std::string& name : Named(x, y))
      if (name == GetParam().section) return true;
    return false;
  }

  TempFolder folder;
  ScriptedGame car;
  std::vector<ElementBox> boxes;
};

TEST_P(InspectEdges, TheFirstAndLastPixelsNameTheElementAndThoseJustPastDoNot) {
  const Covered& c = GetParam();
  const int middleColumn = (c.firstColumn + c.lastColumn) / 2;
  const int middleRow = (c.firstRow + c.lastRow) / 2;
  struct Point {
    const char* where;
    int x, y;
    bool named;
  } points[] = {
      {"top-left corner", c.firstColumn, c.firstRow, true},
      {"top-right corner", c.lastColumn, c.firstRow, true},
      {"bottom-left corner", c.firstColumn, c.lastRow, true},
      {"bottom-right corner", c.lastColumn, c.lastRow, true},
      {"left edge", c.firstColumn, middleRow, true},
      {"right edge", c.lastColumn, middleRow, true},
      {"top edge", middleColumn, c.firstRow, true},
      {"bottom edge", middleColumn, c.lastRow, true},
      {"left of the left edge", c.firstColumn - 1, middleRow, false},
      {"right of the right edge", c.lastColumn + 1, middleRow, false},
      {"above the top edge", middleColumn, c.firstRow - 1, false},
      {"below the bottom edge", middleColumn, c.lastRow + 1, false},
      {"past the top-left corner", c.firstColumn - 1, c.firstRow - 1, false},
      {"past the bottom-right corner", c.lastColumn + 1, c.lastRow + 1, false},
      {"right of the top-right corner", c.lastColumn + 1, c.firstRow, false},
      {"below the bottom-left corner", c.firstColumn, c.lastRow + 1, false},
  };
  for (const Point& p : points) {
    EXPECT_EQ(Names(p.x, p.y), p.named) << p.where << ", pixel " << p.x << ", " << p.y << " names "
                                        << testing::PrintToString(Named(p.x, p.y));
  }
}

// Where the two touch, a column of pixels belongs to exactly one of them;
// what a click names comes with its section's header line in the HUD file.
TEST_P(InspectEdges, WhereTheTwoTouchOneElementIsNamedWithItsLine) {
  const Covered& c = GetParam();
  const bool background = std::string(c.section) == "BACKGROUND";
  const int x = background ? c.firstColumn : c.lastColumn;
  const int row = c.lastRow - 10;  // the two share their bottom edge
  const std::vector<InspectedSection> here = InspectPoint(boxes, x, row, kHud);
  ASSERT_EQ(here.size(), 1u) << testing::PrintToString(Named(x, row));
  EXPECT_EQ(here[0].section, c.section);
  EXPECT_EQ(here[0].line, background ? kBackgroundHeader : kShiftIconHeader);
  ASSERT_FALSE(here[0].keys.empty());
  EXPECT_EQ(here[0].keys[0].key, "Enabled");
  EXPECT_EQ(here[0].keys[0].line, here[0].line + 1);
  const int beside = background ? x - 1 : x + 1;
  const std::vector<std::string> next = Named(beside, row);
  ASSERT_EQ(next.size(), 1u) << testing::PrintToString(next);
  EXPECT_EQ(next[0], background ? "SHIFT_ICON" : "BACKGROUND");
}

INSTANTIATE_TEST_SUITE_P(Screens, InspectEdges, testing::ValuesIn(kCovered));

}  // namespace
