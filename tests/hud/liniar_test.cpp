#include "hud/liniar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

constexpr D3DCOLOR kScreen = 0xFF000000;
constexpr D3DCOLOR kTrack = 0xFF303030;
// A 64-unit bar 8 units from the corner of a 192 × 135 screen at Scale 8,
// one pixel per unit: x 120 to 184, y 63 to 127.
constexpr RECT kBar{120, 63, 184, 127};
constexpr RECT kNothing{0, 0, 0, 0};

float barValue;
bool barVisible;
bool barPerfect;

class Liniar : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    UseDevice(192, 135, kScreen);
    hudConfig.Scale = 8;
    barVisible = true;
    barPerfect = false;
  }

  HUD_LiniarConfig Make(unsigned texWidth, unsigned texHeight, int direction) {
    HUD_LiniarConfig config;
    config.Enabled = true;
    config.Size = 64;
    config.Position = D3DXVECTOR2(8, 8);
    config.FilledTexture = Texture("fill" + std::to_string(texWidth) + ".png",
                                   Filled(texWidth, texHeight, 0xFFFFFFFF));
    config.FilledColor = 0xFFFFFFFF;
    config.Value = 10;
    config.Direction = direction;
    config.valueSource = [] { return barValue; };
    return config;
  }

  // Draws the bar; returns the source rectangle of its one fill draw.
  std::vector<int64_t> Draw(HUD_Liniar& bar) {
    ClearScreen(kScreen);
    standin::ClearCallLog();
    {
      Scene scene(device);
      bar.Draw();
    }
    const auto draws = standin::CallsNamed("ID3DXSprite::Draw");
    if (draws.size() != 1) return {};
    return std::vector<int64_t>(draws[0].args.begin() + 2, draws[0].args.begin() + 6);
  }
};

TEST_F(Liniar, TheFillGrowsFromItsEdgeAndStaysWithinTheBar) {
  struct Case {
    int direction;
    unsigned texWidth, texHeight;
    float value;
    std::vector<int64_t> source;
    RECT drawn;
  } cases[] = {
      {0, 256, 32, 2.5f, {0, 0, 64, 32}, {120, 63, 136, 127}},
      {2, 256, 32, 2.5f, {192, 0, 256, 32}, {168, 63, 184, 127}},
      {1, 32, 256, 7.5f, {0, 64, 32, 256}, {120, 79, 184, 127}},
      {5, 256, 32, 2.5f, {0, 0, 64, 32}, {120, 63, 136, 127}},
      {0, 256, 32, 0, {0, 0, 0, 32}, kNothing},
      {2, 256, 32, 0, {256, 0, 256, 32}, kNothing},
      {1, 32, 256, 0, {0, 256, 32, 256}, kNothing},
      // Beyond either end: full or empty, never outside the texture.
      {0, 256, 32, 15, {0, 0, 256, 32}, kBar},
      {2, 256, 32, 25, {0, 0, 256, 32}, kBar},
      {1, 32, 256, INFINITY, {0, 0, 32, 256}, kBar},
      {0, 256, 32, -3, {0, 0, 0, 32}, kNothing},
      {2, 256, 32, -3, {256, 0, 256, 32}, kNothing},
      {1, 32, 256, -INFINITY, {0, 256, 32, 256}, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " value " << c.value);
    barValue = c.value;
    auto bar = std::make_unique<HUD_Liniar>(device, Make(c.texWidth, c.texHeight, c.direction));
    EXPECT_EQ(Draw(*bar), c.source);
    EXPECT_EQ(Changed(kScreen), c.drawn);
  }
}

// Without a full-bar value or a number to show there is no fill to draw;
// the track still shows.
TEST_F(Liniar, AnUnusableFractionDrawsOnlyTheTrack) {
  const struct {
    float fullBar, value;
  } cases[] = {{0, 5}, {0, 0}, {INFINITY, 5}, {NAN, 5}, {10, NAN}, {-0.0f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " / " << c.fullBar);
    barValue = c.value;
    auto config = Make(256, 32, 2);
    config.Value = c.fullBar;
    config.BackgroundTexture = Texture("track.png", Filled(16, 16, 0xFFFFFFFF));
    config.BackgroundColor = kTrack;
    auto bar = std::make_unique<HUD_Liniar>(device, config);
    Draw(*bar);
    EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Draw").size(), 1u);
    EXPECT_EQ(Changed(kScreen), kBar);
    EXPECT_EQ(Pixel(180, 100), kTrack);
  }
}

TEST_F(Liniar, TheFillTakesThePerfectZoneColourWhileTheGameSaysSo) {
  const struct {
    bool bound, perfect;
    D3DCOLOR zoneColor, shown;
  } cases[] = {
      {true, true, 0xFF00FF00, 0xFF00FF00},
      {true, false, 0xFF00FF00, 0xFFFF0000},
      {true, true, 0, 0xFFFF0000},
      {false, true, 0xFF00FF00, 0xFFFF0000},
  };
  barValue = 10;
  for (const auto& c : cases) {
    barPerfect = c.perfect;
    auto config = Make(16, 16, 0);
    config.FilledColor = 0xFFFF0000;
    config.FilledPerfectZoneColor = c.zoneColor;
    if (c.bound) config.perfectZoneSource = [] { return barPerfect; };
    auto bar = std::make_unique<HUD_Liniar>(device, config);
    Draw(*bar);
    EXPECT_EQ(Pixel(150, 100), c.shown) << c.bound << c.perfect << c.zoneColor;
  }
}

TEST_F(Liniar, TheTrackLiesUnderTheFillAndHidesWithIt) {
  barValue = 5;
  auto config = Make(256, 32, 0);
  config.BackgroundTexture = Texture("track.png", Filled(16, 16, 0xFFFFFFFF));
  config.BackgroundColor = kTrack;
  config.visibleSource = [] { return barVisible; };
  auto bar = std::make_unique<HUD_Liniar>(device, config);
  Draw(*bar);
  EXPECT_EQ(Pixel(125, 100), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(180, 100), kTrack);
  barVisible = false;
  Draw(*bar);
  EXPECT_EQ(Changed(kScreen), kNothing);
}

}  // namespace
