#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "core/delta_time.h"
#include "hud/shift_icon.h"
#include "hud/static.h"
#include "hud/units.h"
#include "hud_fonts.h"
#include "readout_art.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;
using imagefiles::Picture;

constexpr D3DCOLOR kBackground = 0xFF000000;

size_t SpriteDraws() { return standin::CallsNamed("ID3DXSprite::Draw").size(); }

template <class Config>
Config Enabled(float size, D3DXVECTOR2 position, D3DCOLOR color) {
  Config config;
  config.Enabled = true;
  config.Size = size;
  config.Position = position;
  config.Color = color;
  return config;
}

class SimpleElements : public RenderFixture {};

// ---- HUD_Static -----------------------------------------------------------

TEST_F(SimpleElements, AnElementWithoutTextureDrawsNothing) {
  auto background =
      std::make_unique<HUD_Static>(device, Enabled<HUD_StaticConfig>(100, {0, 0}, ~0u));
  auto units = std::make_unique<HUD_Units>(device, Enabled<HUD_UnitsConfig>(100, {0, 0}, ~0u));
  auto icon =
      std::make_unique<HUD_ShiftIcon>(device, Enabled<HUD_ShiftIconConfig>(100, {0, 0}, ~0u));
  EXPECT_EQ(background->sprite, nullptr);
  EXPECT_EQ(units->sprite, nullptr);
  EXPECT_EQ(icon->sprite, nullptr);
  EXPECT_EQ(icon->blinkTime, 0);
  EXPECT_FALSE(background->unloaded);
  const Scene scene(device);
  standin::ClearCallLog();
  background->Draw();
  units->Draw();
  icon->Draw();
  EXPECT_TRUE(standin::CallLog().empty());
}

// ---- HUD_Units ------------------------------------------------------------

// Left half imperial in red, right half metric in blue.
Picture UnitHalves(unsigned width, unsigned height) {
  Picture picture = Filled(width, height, 0xFFFF0000);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = width / 2; x < width; ++x) picture.argb[y * width + x] = 0xFF0000FF;
  }
  return picture;
}

TEST_F(SimpleElements, UnitsDrawTheHalfOfTheGamesUnitsAtTheMargins) {
  UseDevice(960, 540, kBackground);
  auto config = Enabled<HUD_UnitsConfig>(40, {0, 0}, ~0u);
  config.UnitsTexture = Texture("units.png", UnitHalves(256, 64));
  auto units = std::make_unique<HUD_Units>(device, config);
  const RECT around{880, 500, 960, 540};
  for (bool metric : {true, false}) {
    SCOPED_TRACE(metric ? "km/h" : "mph");
    game.metric = metric;
    ClearScreen(kBackground);
    standin::ClearCallLog();
    {
      const Scene scene(device);
      units->Draw();
    }
    const auto draws = standin::CallsNamed("ID3DXSprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<int64_t> rect(draws[0].args.begin() + 1, draws[0].args.begin() + 6);
    EXPECT_EQ(rect, metric ? (std::vector<int64_t>{1, 128, 0, 256, 64})
                           : (std::vector<int64_t>{1, 0, 0, 128, 64}));
    // 2 × Size by Size units, half a pixel each, touching the corner.
    EXPECT_EQ(Changed(kBackground, &around), (RECT{920, 520, 960, 540}));
    EXPECT_EQ(Pixel(940, 530), metric ? 0xFF0000FFu : 0xFFFF0000u);
  }
}

TEST_F(SimpleElements, UnitsSplitAnOddWidthAtItsTruncatedHalf) {
  auto config = Enabled<HUD_UnitsConfig>(40, {0, 0}, ~0u);
  config.UnitsTexture = Texture("units.png", UnitHalves(256, 64));
  auto units = std::make_unique<HUD_Units>(device, config);
  // A device that keeps sizes which are not powers of two.
  units->sprite->surfaceDesc.Width = 255;
  for (bool metric : {true, false}) {
    game.metric = metric;
    standin::ClearCallLog();
    {
      const Scene scene(device);
      units->Draw();
    }
    const auto draws = standin::CallsNamed("ID3DXSprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<int64_t> rect(draws[0].args.begin() + 2, draws[0].args.begin() + 6);
    EXPECT_EQ(rect, metric ? (std::vector<int64_t>{127, 0, 255, 64})
                           : (std::vector<int64_t>{0, 0, 127, 64}));
  }
}

// ---- HUD_ShiftIcon --------------------------------------------------------

class ShiftIcon : public SimpleElements {
 protected:
  std::unique_ptr<HUD_ShiftIcon> Make(int blinkMode, D3DCOLOR color = 0xFF00FF00) {
    auto config = Enabled<HUD_ShiftIconConfig>(64, {0, 0}, color);
    config.IconTexture = Texture("shift.png", Filled(8, 8, ~0u));
    config.BlinkMode = blinkMode;
    game.redline = 7000;
    game.rpm = 6600;
    return std::make_unique<HUD_ShiftIcon>(device, config);
  }
  // Draws `frames` frames; '#' for each frame the icon was drawn, '.' else.
  std::string Frames(HUD_ShiftIcon& icon, int frames) {
    std::string seen;
    for (int i = 0; i < frames; ++i) {
      const size_t before = SpriteDraws();
      {
        const Scene scene(device);
        icon.Draw();
      }
      seen += SpriteDraws() > before ? '#' : '.';
    }
    return seen;
  }
};

TEST_F(ShiftIcon, ShowsFromHalfAThousandBelowTheRedline) {
  auto icon = Make(0);
  deltaTime = 0.125f;
  struct Case {
    float rpm;
    bool shown;
  } cases[] = {{6600, true}, {6400, false}, {6500, true}, {7500, true}, {0, false}};
  for (const Case& c : cases) {
    game.rpm = c.rpm;
    EXPECT_EQ(Frames(*icon, 1), c.shown ? "#" : ".") << c.rpm;
    EXPECT_EQ(icon->blinkTime, 0);
  }
}

TEST_F(ShiftIcon, BlinksOffForHalfASecondThenOn) {
  auto icon = Make(1);
  deltaTime = 0.125f;
  EXPECT_EQ(Frames(*icon, 18), "....####.....####.");
  // Leaving the range restarts the blink.
  EXPECT_EQ(Frames(*icon, 6), "....##");
  game.rpm = 6000;
  EXPECT_EQ(Frames(*icon, 1), ".");
  EXPECT_EQ(icon->blinkTime, 0);
  game.rpm = 6600;
  EXPECT_EQ(Frames(*icon, 5), "....#");
}

TEST_F(ShiftIcon, PulsesItsAlphaUpTo128AndBack) {
  auto icon = Make(2, 0xFF00FF00);
  struct Case {
    float blinkTime, deltaTime;
    D3DCOLOR alpha;
    float blinkTimeAfter;
  } cases[] = {
      {0.2f, 0.05f, 128, 0.25f}, {0.1f, 0, 51, 0.1f}, {0.4f, 0, 51, 0.4f},
      {0, 0.125f, 64, 0.125f},   {0.45f, 0.1f, 0, 0}, {0.3f, 0.2f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blinkTime << " + " << c.deltaTime);
    icon->blinkTime = c.blinkTime;
    deltaTime = c.deltaTime;
    standin::ClearCallLog();
    {
      const Scene scene(device);
      icon->Draw();
    }
    const auto draws = standin::CallsNamed("ID3DXSprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(static_cast<D3DCOLOR>(draws[0].args[6]), (c.alpha << 24) | 0x0000FF00u);
    EXPECT_NEAR(icon->blinkTime, c.blinkTimeAfter, 1e-6);
  }
}

TEST_F(ShiftIcon, OtherModesOnlyKeepTime) {
  for (int mode : {3, -1}) {
    auto icon = Make(mode);
    deltaTime = 0.25f;
    EXPECT_EQ(Frames(*icon, 6), "......") << mode;
    EXPECT_EQ(icon->blinkTime, 1.5f);
  }
  auto steady = Make(0);
  EXPECT_EQ(Frames(*steady, 3), "###");
  EXPECT_EQ(steady->blinkTime, 0);
}

// ---- The three together ---------------------------------------------------

Picture FromArt(const art::Picture& art) {
  Picture picture;
  picture.width = art.width;
  picture.height = art.height;
  picture.argb = art.argb;
  return picture;
}

TEST_F(SimpleElements, BackgroundUnitsAndShiftIconTogether) {
  constexpr D3DCOLOR kScreen = 0xFF2B3440;
  UseDevice(960, 540, kScreen);
  game.metric = true;
  game.redline = 7500;
  game.rpm = 7300;
  const art::HudFonts* fonts = art::LoadHudFonts();
  ASSERT_NE(fonts, nullptr);

  auto backgroundConfig = Enabled<HUD_StaticConfig>(440, {20, 20}, 0xFFFFFFFF);
  backgroundConfig.Texture = Texture("hud/panel.png", Filled(8, 8, 0xC0101820));
  auto unitsConfig = Enabled<HUD_UnitsConfig>(60, {180, 110}, 0xFFFFD24A);
  unitsConfig.UnitsTexture = Texture("hud/units.png", FromArt(art::UnitLabels(256, 64, *fonts)));
  auto iconConfig = Enabled<HUD_ShiftIconConfig>(90, {195, 270}, 0xFFFFFFFF);
  iconConfig.IconTexture = Texture("hud/shift.png", FromArt(art::ShiftIcon(64, 0xFFFF8A1C)));

  auto background = std::make_unique<HUD_Static>(device, backgroundConfig);
  auto units = std::make_unique<HUD_Units>(device, unitsConfig);
  auto icon = std::make_unique<HUD_ShiftIcon>(device, iconConfig);
  {
    const Scene scene(device);
    background->Draw();
    units->Draw();
    icon->Draw();
  }

  if (const char* dir = std::getenv("DW_PICTURES")) {
    EXPECT_TRUE(standin::SavePng(device, std::string(dir) + "/simple_elements.png"));
  }
  // The panel: 440 units at half a pixel each, 10 pixels from the corner.
  const RECT corner{660, 240, 960, 540};
  EXPECT_EQ(Changed(kScreen, &corner), (RECT{730, 310, 950, 530}));
  // The label, 60 × 30 pixels centred below the dial's middle: yellow strokes.
  int lit = 0;
  for (LONG y = 455; y < 485; ++y) {
    for (LONG x = 810; x < 870; ++x) {
      const uint32_t p = Pixel(x, y);
      if ((p >> 16 & 0xFF) > 0xC0 && (p & 0xFF) < 0x80) ++lit;
    }
  }
  EXPECT_GT(lit, 60);  // soft: the label is read from its smaller mip levels
  // The icon, 45 pixels wide around (840, 382.5): an orange badge with a
  // white chevron on its upper half.
  EXPECT_EQ(Pixel(826, 392), 0xFFFF8A1Cu);
  const uint32_t chevron = Pixel(835, 376);
  EXPECT_GT(chevron >> 16 & 0xFF, 0xE0u);
  EXPECT_GT(chevron & 0xFF, 0xE0u) << std::hex << chevron;
}

}  // namespace
