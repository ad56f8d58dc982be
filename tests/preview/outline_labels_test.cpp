// Where the outline's names go, on boxes laid out as HUDs lay them out:
// above the box, below it at the top of the screen, stacked upwards where
// boxes share an edge, pushed inside the screen's sides and away from the
// legend.
#include "outline_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Found by argument lookup: RECT is the platform's, at global scope.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const RECT& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

struct Case {
  const char* what;
  std::vector<ElementBox> boxes;
  std::vector<RECT> taken;  // the legend
  std::vector<RECT> labels;
};

// Names 200 × 30 on a 1280 × 720 screen.
constexpr LabelSize kName{200, 30};

TEST(OutlineLabels, EachNameFindsAFreePlaceOutsideItsBox) {
  const Case cases[] = {
      {"above a gauge in the bottom-right corner",
       {{"TACHOMETER_GAUGE", 980, 420, 1280, 720}},
       {},
       {{980, 390, 1180, 420}}},
      {"pushed left where the box runs past the right edge",
       {{"SPEEDOMETER_GAUGE", 1150.5f, 500.2f, 1400, 720}},
       {},
       {{1080, 470, 1280, 500}}},
      {"below a bar at the top of the screen",
       {{"TACHOMETER_LINIAR", 340, 12, 940, 52.4f}},
       {},
       {{340, 53, 540, 83}}},
      {"stacked upwards over boxes that share a corner",
       {{"GEAR", 1100, 600, 1160, 660},
        {"SHIFT_ICON", 1100, 600, 1160, 640},
        {"TACHOMETER_DIGITAL", 1080, 600, 1200, 700}},
       {},
       {{1080, 570, 1280, 600}, {1080, 540, 1280, 570}, {1080, 510, 1280, 540}}},
      {"stacked downwards at the top, the legend kept clear",
       {{"BOOST_GAUGE", 0, 0, 150, 150}, {"NOS_GAUGE", 0, 0, 150, 150}},
       {{0, 150, 260, 240}},
       {{0, 240, 200, 270}, {0, 270, 200, 300}}},
      {"a backdrop as large as the screen: its name inside, at the top left",
       {{"BACKGROUND", 0, 0, 1280, 720}, {"UNITS", 1200, 690, 1240, 710}},
       {},
       {{0, 0, 200, 30}, {1080, 660, 1280, 690}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LabelSize> sizes(c.boxes.size(), kName);
    EXPECT_EQ(PlaceLabels(c.boxes, sizes, c.taken, 1280, 720), c.labels);
  }
}

TEST(OutlineLabels, TheLegendTakesTheCornerWithTheLeastOfTheHud) {
  const LabelSize legend{260, 400};
  const struct {
    const char* what;
    std::vector<ElementBox> boxes;
    RECT corner;
  } cases[] = {
      {"a HUD in the bottom-right corner",
       {{"TACHOMETER_GAUGE", 980, 420, 1280, 720}},
       {0, 0, 260, 400}},
      {"a HUD along the left, the top right the clearest",
       {{"TACHOMETER_GAUGE", 40, 300, 340, 600}, {"TACHOMETER_LINIAR", 340, 12, 1000, 52}},
       {1020, 0, 1280, 400}},
      {"a backdrop over all of it: the top left on a tie",
       {{"BACKGROUND", 0, 0, 1280, 720}},
       {0, 0, 260, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceLegend(c.boxes, legend, 1280, 720), c.corner);
  }
}

}  // namespace
