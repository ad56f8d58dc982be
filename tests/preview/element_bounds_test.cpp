// Each element's screen box as the plug-in's drawing gives it: squares
// placed from the bottom-right corner at several screen sizes, a needle
// over its whole travel, the blinking shift icon, and what is left out.
#include "element_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/load_config.h"
#include "game/api.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

// A game folder of the given HUD, with white.png (8 × 8) beside it, loaded
// as the plug-in loads it for `car`; `settings` follows the settings file's
// [GENERAL] lines.
class LoadedHud {
 public:
  LoadedHud(const std::string& hud, ScriptedGame& car, const std::string& settings = "") {
    folder_.Write("scripts/Dashwright.ini",
                  "[GENERAL]\r\nHUDpath=Gauges\\\r\nIniName=hud.ini\r\n" + settings);
    folder_.Write("scripts/Gauges/hud.ini", hud);
    EXPECT_TRUE(imagefiles::WriteFile(folder_.path() + "/scripts/Gauges/white.png",
                                      imagefiles::PngBytes(imagefiles::Filled(8, 8, 0xFFFFFFFF))));
    standin::SetGameFolder(folder_.path());
    CurrentGame = &car;
    LoadConfig();
  }
  ~LoadedHud() { CurrentGame = nullptr; }

 private:
  TempFolder folder_;
};

std::string Square(const std::string& section, int size, int x, int y, const std::string& extra) {
  return "[" + section + "]\nEnabled=1\nSize=" + std::to_string(size) +
         "\nPositionX=" + std::to_string(x) + "\nPositionY=" + std::to_string(y) +
         "\nColor=0xFFFFFFFF\n" + extra;
}

struct Placed {
  unsigned width, height;
  std::string settings;
  float left, top, right, bottom;
};

void PrintTo(const Placed& p, std::ostream* out) {
  *out << p.width << "x" << p.height << " " << testing::PrintToString(p.settings);
}

class ElementBoundsPlacement : public testing::TestWithParam<Placed> {};

// A 540-unit background at the corner and a 270-unit shift icon blinking
// once a second 270 units left of it: a screen is 1080 units high.
TEST_P(ElementBoundsPlacement, FollowTheScreenAndTheGlobalSettings) {
  const Placed& p = GetParam();
  ScriptedGame car;
  const LoadedHud loaded(
      Square("BACKGROUND", 540, 0, 0, "Texture=white.png\n") +
          Square("SHIFT_ICON", 270, 270, 0, "IconTexture=white.png\nBlinkMode=1\n"),
      car, p.settings);
  const std::vector<ElementBox> boxes = MeasureElements(p.width, p.height, car);
  ASSERT_EQ(boxes.size(), 2u);
  const float unit = static_cast<float>(p.height) / 1080;
  EXPECT_EQ(boxes[0].section, "BACKGROUND");
  EXPECT_FLOAT_EQ(boxes[0].left, p.left);
  EXPECT_FLOAT_EQ(boxes[0].top, p.top);
  EXPECT_FLOAT_EQ(boxes[0].right, p.right);
  EXPECT_FLOAT_EQ(boxes[0].bottom, p.bottom);
  EXPECT_EQ(boxes[1].section, "SHIFT_ICON");
  EXPECT_NEAR(boxes[1].right, p.right - (p.right - p.left) / 2, unit / 100);
  EXPECT_NEAR(boxes[1].Width(), (p.right - p.left) / 2, unit / 100);
  EXPECT_NEAR(boxes[1].bottom, p.bottom, unit / 100);

  ElementBox all;
  ASSERT_TRUE(UnionBox(boxes, all));
  EXPECT_EQ(all.section, "HUD");
  EXPECT_FLOAT_EQ(all.left, boxes[0].left);
  EXPECT_FLOAT_EQ(all.bottom, boxes[0].bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElementBoundsPlacement,
                         testing::Values(Placed{1280, 720, "", 920, 360, 1280, 720},
                                         Placed{1920, 1080, "", 1380, 540, 1920, 1080},
                                         Placed{1024, 768, "", 640, 384, 1024, 768},
                                         Placed{2560, 1080, "", 2020, 540, 2560, 1080},
                                         // Half the size, and 100 units further from each edge.
                                         Placed{1920, 1080, "Scale=0.5\r\n", 1650, 810, 1920, 1080},
                                         Placed{1920, 1080, "OffsetX=100\r\nOffsetY=100\r\n", 1280,
                                                440, 1820, 980}));

TEST(ElementBounds, ANeedleCoversItsWholeTravel) {
  ScriptedGame car;
  // A 540-unit dial in the corner, its needle turning about its middle from
  // pointing left to pointing right over the top.
  const LoadedHud loaded(
      Square("TACHOMETER_GAUGE", 540, 0, 0,
             "Value=10\nArrowMinAngle=0\nArrowMaxAngle=180\nArrowScale=1\nArrowCenterOffset=0.5\n"
             "ArrowTexture=white.png\nArrowColor=0xFFFF0000\n"),
      car);
  const std::vector<ElementBox> boxes = MeasureElements(1080, 1080, car);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].section, "TACHOMETER_GAUGE");
  // The needle is 540 / 1.4 long and half that thick, and turns about the
  // dial's middle through half a turn in steps: its ends reach at least half
  // its length from the middle on every side, and its corners at most their
  // own distance from it.
  const float length = 540 / 1.4f, middle = 1080 - 270;
  const float corner = std::hypot(length / 2, length / 4);
  for (const float side : {middle - boxes[0].left, boxes[0].right - middle, middle - boxes[0].top,
                           boxes[0].bottom - middle}) {
    EXPECT_GE(side, length / 2 - 0.01f);
    EXPECT_LE(side, corner + 0.01f);
  }
}

TEST(ElementBounds, LeavesOutWhatDrawsNothingForTheCar) {
  const std::string hud =
      Square("BACKGROUND", 100, 0, 0, "") +  // no texture
      Square("SPEEDOMETER_GAUGE", 100, 0, 0, "BackgroundTexture=white.png\n") +
      Square("BOOST_GAUGE", 100, 200, 0, "BackgroundTexture=white.png\nValue=20\n") +
      Square("SPEEDBREAK_LINIAR", 100, 400, 0, "BackgroundTexture=white.png\nValue=1\n") +
      "[UNITS]\nEnabled=0\nSize=100\nTexture=white.png\n";
  const struct {
    bool hasBoost, hasSpeedbreaker;
    std::vector<std::string> sections;
  } cases[] = {
      {false, false, {"SPEEDOMETER_GAUGE"}},
      {true, false, {"SPEEDOMETER_GAUGE", "BOOST_GAUGE"}},
      {true, true, {"SPEEDOMETER_GAUGE", "BOOST_GAUGE", "SPEEDBREAK_LINIAR"}},
  };
  for (const auto& c : cases) {
    ScriptedGame car;
    car.hasBoost = c.hasBoost;
    car.hasSpeedbreaker = c.hasSpeedbreaker;
    const LoadedHud loaded(hud, car);
    std::vector<std::string> sections;
    for (const ElementBox& box : MeasureElements(640, 360, car)) sections.push_back(box.section);
    EXPECT_EQ(sections, c.sections) << c.hasBoost << c.hasSpeedbreaker;
  }
}

TEST(ElementBounds, LeavesTheDeviceTheCacheAndTheFrameAsTheyWere) {
  ScriptedGame car;
  car.shake = 1;
  const LoadedHud loaded(Square("BACKGROUND", 540, 0, 0, "Texture=white.png\n"), car,
                         "[HAZEL]\r\nShakeAmount=10\r\n");
  IDirect3DDevice9* device = standin::CreateDevice(64, 36);
  const uint32_t before = standin::Pixel(device, 60, 30);
  const std::vector<ElementBox> boxes = MeasureElements(device, car);
  ASSERT_EQ(boxes.size(), 1u);
  // Without the shake: the square stands in its corner.
  EXPECT_FLOAT_EQ(boxes[0].left, 46);
  EXPECT_FLOAT_EQ(boxes[0].bottom, 36);
  EXPECT_EQ(standin::Pixel(device, 60, 30), before);
  EXPECT_EQ(CurrentGame, &car);
  const size_t cached = textureCache.size();
  standin::DestroyDevice(device);

  ReleaseAllTextures();
  ASSERT_EQ(MeasureElements(64, 36, car).size(), 1u);
  EXPECT_TRUE(textureCache.empty());
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(cached, 1u);
}

TEST(ElementBox, OverlapsTheScreenUnlessWhollyBeyondAnEdge) {
  const struct {
    ElementBox box;
    bool overlaps;
  } cases[] = {
      {{"A", 10, 10, 20, 20}, true},     {{"A", -10, -10, 1, 1}, true},
      {{"A", -10, 0, 0, 10}, false},     {{"A", 640, 0, 700, 10}, false},
      {{"A", 600, 350, 700, 400}, true}, {{"A", 0, 360, 10, 370}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.box.Overlaps(640, 360), c.overlaps)
        << c.box.left << "," << c.box.top << " " << c.box.right << "," << c.box.bottom;
}

}  // namespace
