#include <gtest/gtest.h>

#include "config/hud_config.h"
#include "hud/element.h"
#include "hud/static.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

constexpr D3DCOLOR kBackground = 0xFF000000;

// The smallest element there is: placement is all it does.
class Probe final : public HUD_Element {
 public:
  using HUD_Element::HUD_Element;
  void Unload() override {}
};

class CountingGame : public ScriptedGame {
 public:
  float GetShakeFactor() override {
    ++shakeAsked;
    return ScriptedGame::GetShakeFactor();
  }
  int shakeAsked = 0;
};

class Placement : public RenderFixture {
 protected:
  // Places and draws a white texture of the given size in texels; returns
  // the pixels it covered, searched around `expected`.
  RECT Draw(unsigned texWidth, unsigned texHeight, D3DXVECTOR2 texSize, D3DXVECTOR2 margin,
            const D3DXVECTOR2* anchor, const RECT& expected) {
    auto probe = std::make_unique<Probe>(device);
    auto sprite = std::make_unique<Sprite>(device,
                                           Texture("white" + std::to_string(texWidth) + ".png",
                                                   Filled(texWidth, texHeight, 0xFFFFFFFF)),
                                           false, D3DXVECTOR2(0, 0));
    probe->PlaceSprite(sprite.get(), texSize, D3DXVECTOR2(0, 0), margin, anchor, 0);
    {
      const Scene scene(device);
      sprite->Draw(nullptr, 0xFFFFFFFF);
    }
    const RECT around{expected.left - 4, expected.top - 4, expected.right + 4, expected.bottom + 4};
    return Changed(kBackground, &around);
  }
};

// Viewport 960 × 540: a reference unit is half a pixel. A 300-unit element
// 20 units from the right and 10 from the bottom spans x 800 to 950 and
// y 385 to 535.
TEST_F(Placement, TheWorkedExampleHoldsToThePixel) {
  UseDevice(960, 540, kBackground);
  HUD_StaticConfig config;
  config.Enabled = true;
  config.Size = 300;
  config.Position = D3DXVECTOR2(20, 10);
  config.Color = 0xFFFFFFFF;
  config.Texture = Texture("dial.png", Filled(300, 300, 0xFFFFFFFF));
  auto element = std::make_unique<HUD_Static>(device, config);
  {
    const Scene scene(device);
    element->Draw();
  }
  const RECT around{700, 300, 960, 540};
  EXPECT_EQ(Changed(kBackground, &around), (RECT{800, 385, 950, 535}));
}

TEST_F(Placement, MapsReferenceUnitsToTheViewport) {
  struct Case {
    const char* name;
    unsigned width, height;
    float scale;
    D3DXVECTOR2 offset;
    unsigned texWidth, texHeight;
    D3DXVECTOR2 texSize, margin;
    RECT expected;
  } cases[] = {
      // Reference units are pixels on a 1080-line screen.
      {"1920 x 1080", 1920, 1080, 1, {0, 0}, 16, 16, {100, 50}, {30, 40}, {1790, 990, 1890, 1040}},
      // Two thirds of every size and margin on 720 lines: edges at
      // 1193.67, 1259.67, 675.67 and 709.67.
      {"1280 x 720",
       1280,
       720,
       1,
       {0, 0},
       16,
       16,
       {99, 51},
       {30.5f, 15.5f},
       {1194, 676, 1260, 710}},
      // Zero margins: the bottom-right corners meet.
      {"corner", 960, 540, 1, {0, 0}, 16, 16, {40, 20}, {0, 0}, {940, 530, 960, 540}},
      // The global scale multiplies sizes and margins alike.
      {"scale 2", 960, 540, 2, {0, 0}, 16, 16, {40, 20}, {10, 5}, {910, 515, 950, 535}},
      // The global offset adds to every margin.
      {"offset", 960, 540, 1, {30, 10}, 16, 16, {40, 20}, {10, 6}, {920, 522, 940, 532}},
      // A texture the device holds at 512 × 128 still fills its size.
      {"300 x 100 file", 960, 540, 1, {0, 0}, 300, 100, {200, 60}, {10, 20}, {855, 500, 955, 530}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(c.width, c.height, kBackground);
    hudConfig.Scale = c.scale;
    hudConfig.Offset = c.offset;
    EXPECT_EQ(Draw(c.texWidth, c.texHeight, c.texSize, c.margin, nullptr, c.expected), c.expected);
  }
}

// The anchor, not the stretched size, meets the margins: of a quad 80 units
// wide anchored by its first 40, the right half lies beyond the viewport.
TEST_F(Placement, AnchorsTheGivenExtent) {
  UseDevice(960, 540, kBackground);
  const D3DXVECTOR2 anchor(40, 20);
  const RECT expected{940, 525, 960, 535};
  EXPECT_EQ(Draw(16, 16, {80, 20}, {0, 10}, &anchor, expected), expected);
}

TEST_F(Placement, TurnsClockwiseAboutThePivot) {
  UseDevice(960, 540, kBackground);
  imagefiles::Picture picture = Filled(8, 8, 0xFFFF0000);
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 4; x < 8; ++x) picture.argb[y * 8 + x] = 0xFF0000FF;
  }
  auto probe = std::make_unique<Probe>(device);
  auto sprite =
      std::make_unique<Sprite>(device, Texture("halves.png", picture), false, D3DXVECTOR2(0, 0));
  // Unturned the quad spans x 890.3 to 910.3 and y 479.2 to 490.2; a quarter
  // turn about its centre (900.3, 484.7) makes it 11 wide and 20 high, with
  // edges at x 894.8 and 905.8, y 474.7 and 494.7.
  probe->PlaceSprite(sprite.get(), {40, 22}, {0.5f, 0.5f}, {99.4f, 99.6f}, nullptr, 90);
  {
    const Scene scene(device);
    sprite->Draw(nullptr, 0xFFFFFFFF);
  }
  const RECT around{880, 460, 920, 510};
  EXPECT_EQ(Changed(kBackground, &around), (RECT{895, 475, 906, 495}));
  // Clockwise: the left (red) half turns up, the right (blue) half down.
  EXPECT_EQ(Pixel(900, 477), 0xFFFF0000u);
  EXPECT_EQ(Pixel(900, 492), 0xFF0000FFu);
}

TEST_F(Placement, ShakesAlongTheDiagonalOnlyWhenAsked) {
  CountingGame counting;
  CurrentGame = &counting;
  UseDevice(960, 540, kBackground);
  const RECT still{930, 520, 950, 530};

  counting.shake = 3;
  hudConfig.ShakeAmount = 0;
  EXPECT_EQ(Draw(16, 16, {40, 20}, {20, 20}, nullptr, still), still);
  EXPECT_EQ(counting.shakeAsked, 0);

  // Shake 3 × half a pixel per unit × amount 2: three pixels right and down.
  ClearScreen(kBackground);
  hudConfig.ShakeAmount = 2;
  const RECT shaken{933, 523, 953, 533};
  EXPECT_EQ(Draw(16, 16, {40, 20}, {20, 20}, nullptr, shaken), shaken);
  EXPECT_EQ(counting.shakeAsked, 1);

  ClearScreen(kBackground);
  counting.shake = 0;
  EXPECT_EQ(Draw(16, 16, {40, 20}, {20, 20}, nullptr, still), still);
}

TEST_F(Placement, ReadsOnlyTheViewportsSize) {
  UseDevice(960, 540, kBackground);
  D3DVIEWPORT9 viewport{100, 50, 400, 300, 0, 1};
  device->SetViewport(&viewport);
  auto probe = std::make_unique<Probe>(device);
  const D3DVIEWPORT9 seen = probe->GetViewport();
  EXPECT_EQ(seen.Width, 400u);
  EXPECT_EQ(seen.Height, 300u);
}

}  // namespace
