#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "config/hud_config.h"
#include "hud/anchoring.h"
#include "hud/element.h"
#include "hud/hud.h"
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
            const D3DXVECTOR2* extent, const RECT& expected) {
    auto probe = std::make_unique<Probe>(device);
    auto sprite = std::make_unique<Sprite>(device,
                                           Texture("white" + std::to_string(texWidth) + ".png",
                                                   Filled(texWidth, texHeight, 0xFFFFFFFF)),
                                           false, D3DXVECTOR2(0, 0));
    probe->PlaceSprite(sprite.get(), texSize, D3DXVECTOR2(0, 0), margin, extent, 0);
    {
      const Scene scene(device);
      sprite->Draw(nullptr, 0xFFFFFFFF);
    }
    const RECT around{expected.left - 4, expected.top - 4, expected.right + 4, expected.bottom + 4};
    return Changed(kBackground, &around);
  }
};

// Placement divides by the size the device holds the texture at; a texture
// whose size could not be read is never drawn, so it is not placed either.
TEST_F(Placement, ATextureWithoutItsSizeIsNotPlaced) {
  UseDevice(960, 540, kBackground);
  auto probe = std::make_unique<Probe>(device);
  standin::FailNext("GetLevelDesc");
  Sprite sprite(device, Texture("unsized.png", Filled(8, 8, 0xFFFFFFFF)), false, D3DXVECTOR2(0, 0));
  ASSERT_EQ(sprite.surfaceDesc.Width, 0u);
  standin::ClearCallLog();
  probe->PlaceSprite(&sprite, {40, 22}, {0.5f, 0.5f}, {20, 10}, nullptr, 30);
  EXPECT_TRUE(standin::CallsNamed("D3DXMatrixTransformation2D").empty());
}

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

// The extent, not the stretched size, meets the margins: of a quad 80 units
// wide placed by its first 40, the right half lies beyond the viewport.
TEST_F(Placement, PlacesTheGivenExtent) {
  UseDevice(960, 540, kBackground);
  const D3DXVECTOR2 extent(40, 20);
  const RECT expected{940, 525, 960, 535};
  EXPECT_EQ(Draw(16, 16, {80, 20}, {0, 10}, &extent, expected), expected);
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

// Which way each anchor holds an element along each axis.
enum class Hold { kNear, kFar, kMiddle };  // left or top; right or bottom; middle

struct AnchorCase {
  Anchor anchor;
  Hold x, y;
};
constexpr AnchorCase kAnchors[] = {
    {Anchor::BottomRight, Hold::kFar, Hold::kFar},  {Anchor::BottomLeft, Hold::kNear, Hold::kFar},
    {Anchor::TopLeft, Hold::kNear, Hold::kNear},    {Anchor::TopRight, Hold::kFar, Hold::kNear},
    {Anchor::Bottom, Hold::kMiddle, Hold::kFar},    {Anchor::Top, Hold::kMiddle, Hold::kNear},
    {Anchor::Left, Hold::kNear, Hold::kMiddle},     {Anchor::Right, Hold::kFar, Hold::kMiddle},
    {Anchor::Center, Hold::kMiddle, Hold::kMiddle},
};

// Every shape 540 lines high: a reference unit is half a pixel.
struct Shape {
  const char* name;
  unsigned width;
};
constexpr Shape kShapes[] = {{"4:3", 720}, {"16:9", 960}, {"21:9", 1260}, {"32:9", 1920}};
constexpr unsigned kHeight = 540;

// The pixels an element `length` pixels long covers along an axis of
// `screen` pixels, held `margin` pixels from the edge or middle the anchor
// names.
std::pair<LONG, LONG> Span(Hold hold, LONG screen, LONG length, LONG margin) {
  switch (hold) {
    case Hold::kNear:
      return {margin, margin + length};
    case Hold::kFar:
      return {screen - margin - length, screen - margin};
    case Hold::kMiddle:
      break;
  }
  return {screen / 2 + margin - length / 2, screen / 2 + margin + length / 2};
}

// Turns an element on, `size` units large, held `margin` from the edges or
// middle that `anchor` names: what placing any kind takes.
template <typename Config>
Config& Place(Config& config, float size, Anchor anchor, D3DXVECTOR2 margin) {
  config.Enabled = true;
  config.Size = size;
  config.Position = margin;
  config.Anchor = anchor;
  return config;
}

class Anchoring : public Placement {
 protected:
  // The background section, a white square `size` units large at `margin`.
  void UseBackground(Anchor anchor, float size, D3DXVECTOR2 margin) {
    HUD_StaticConfig& config = Place(hudConfig.background, size, anchor, margin);
    config.Color = 0xFFFFFFFF;
    config.Texture = Texture("square.png", Filled(16, 16, 0xFFFFFFFF));
  }

  // Builds the HUD of hudConfig as the game does and draws one frame.
  void DrawHud() {
    ClearScreen(kBackground);
    auto hud = std::make_unique<HUD>(device);
    const Scene scene(device);
    hud->Draw();
  }

  std::vector<uint32_t> Screen(unsigned width, unsigned height) const {
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t{width} * height);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        pixels.push_back(Pixel(static_cast<int>(x), static_cast<int>(y)));
    return pixels;
  }
};

// An 80-unit square 30 units from the anchored edges across and 20 along:
// 40 pixels, 15 and 10 pixels away, on every shape from 4:3 to 32:9. A
// centred axis counts from the middle, positive to the right and down.
TEST_F(Anchoring, HoldsEveryAnchorsMarginsAtEveryScreenShape) {
  for (const AnchorCase& a : kAnchors) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(testing::Message() << AnchorName(a.anchor) << " at " << shape.name);
      UseDevice(shape.width, kHeight, kBackground);
      UseBackground(a.anchor, 80, D3DXVECTOR2(30, 20));
      DrawHud();
      const auto [left, right] = Span(a.x, shape.width, 40, 15);
      const auto [top, bottom] = Span(a.y, kHeight, 40, 10);
      EXPECT_EQ(Changed(kBackground), (RECT{left, top, right, bottom}));
      // Without a global offset the square reaches its box and margin.
      const D3DXVECTOR2 corner =
          AnchoredCorner(a.anchor, D3DXVECTOR2(80, 80), D3DXVECTOR2(30, 20), D3DXVECTOR2(110, 100),
                         static_cast<float>(shape.width), kHeight);
      EXPECT_EQ(corner.x, static_cast<float>(left));
      EXPECT_EQ(corner.y, static_cast<float>(top));
    }
  }
}

// The global scale multiplies sizes and margins on every side, the global
// offset moves the whole HUD left and up whatever its anchor, and the shake
// moves it right and down. Scale 2 on 540 lines: a pixel a unit.
TEST_F(Anchoring, ScaleOffsetAndShakeApplyOnEverySide) {
  struct Case {
    const char* name;
    Anchor anchor;
    D3DXVECTOR2 offset;
    float shake;
    RECT expected;
  } cases[] = {
      // 80 pixels square, 30 − 10 and 20 − 4 from the top-left corner.
      {"top left, offset", Anchor::TopLeft, {10, 4}, 0, {20, 16, 100, 96}},
      // Middle at 480 + 30 − 10 and 270 + 20 − 4.
      {"centre, offset", Anchor::Center, {10, 4}, 0, {460, 246, 540, 326}},
      // Bottom edge at 540 − 20 − 4.
      {"bottom, offset", Anchor::Bottom, {10, 4}, 0, {460, 436, 540, 516}},
      // Shake 1.5 × a pixel × amount 2: three pixels right and down.
      {"top left, shaken", Anchor::TopLeft, {0, 0}, 1.5f, {33, 23, 113, 103}},
      {"right, shaken", Anchor::Right, {0, 0}, 1.5f, {853, 253, 933, 333}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(960, kHeight, kBackground);
    hudConfig.Scale = 2;
    hudConfig.Offset = c.offset;
    hudConfig.ShakeAmount = c.shake == 0 ? 0.0f : 2.0f;
    game.shake = c.shake;
    UseBackground(c.anchor, 80, D3DXVECTOR2(30, 20));
    DrawHud();
    EXPECT_EQ(Changed(kBackground), c.expected);
  }
}

// A strip of twelve cells, each `cellWidth` texels wide and of its own
// colour, so that a digit drawn from the wrong cell or in the wrong place
// shows.
imagefiles::Picture Strip(unsigned cellWidth) {
  imagefiles::Picture picture = Filled(12 * cellWidth, 20, 0);
  for (unsigned y = 0; y < 20; ++y)
    for (unsigned x = 0; x < 12 * cellWidth; ++x) {
      const uint32_t cell = x / cellWidth;
      picture.argb[y * 12 * cellWidth + x] =
          0xFF000000 | (cell + 1) * 20 << 16 | (255 - cell * 20) << 8 | (x % cellWidth) * 8;
    }
  return picture;
}

// Red on the left, blue on the right: a picture that shows it is not mirrored.
imagefiles::Picture Halves(unsigned width, unsigned height) {
  imagefiles::Picture picture = Filled(width, height, 0xFFFF0000);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = width / 2; x < width; ++x) picture.argb[y * width + x] = 0xFF0000FF;
  return picture;
}

// Every kind drawn at the place its bottom-right anchoring gives it, from
// every other anchor, with the margins that put its box there, draws the
// same pixels: the anchor moves the box of the element as a whole, and
// nothing inside it moves or turns over. The box of each kind is the one
// the guide gives: the square of a gauge (needle included) or a bar, twice
// `Size` across for the units, one cell of its strip for a digit, and for a
// readout from its ones digit to the left edge of its last digit.
TEST_F(Anchoring, MovesEachKindAsAWhole) {
  game.rpm = 2500;
  game.redline = 7000;
  game.speed = 57;
  game.gear = 3;
  struct Kind {
    const char* name;
    D3DXVECTOR2 box;
    std::function<void(Anchor, D3DXVECTOR2)> use;
  };
  const Kind kinds[] = {
      {"gauge with its needle",
       {160, 160},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_GaugeConfig& c = Place(hudConfig.tachometerGauge, 160, anchor, margin);
         c.Value = 10;
         c.ArrowMinAngle = -120;
         c.ArrowMaxAngle = 120;
         c.ArrowScale = 1;
         c.ArrowCenterOffset = 0.22f;
         c.ArrowColor = 0xFFFFFFFF;
         c.ArrowTexture = Texture("needle.png", Filled(32, 16, 0xFFFFFFFF));
         c.BackgroundColor = 0xFF808080;
         c.BackgroundTexture = Texture("dial.png", Halves(32, 32));
       }},
      {"bar filling from the right",
       {120, 120},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_LiniarConfig& c = Place(hudConfig.tachometerLiniar, 120, anchor, margin);
         c.Value = 10;
         c.Direction = 2;
         c.BackgroundColor = 0xFF404040;
         c.BackgroundTexture = Texture("bar.png", Halves(64, 16));
         c.FilledColor = 0xFFFFFF00;
         c.FilledTexture = Texture("filled.png", Halves(64, 16));
       }},
      // Cells 10 texels wide and 20 high, drawn 40 units high: 20 wide.
      {"gear",
       {20, 40},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_DigitConfig& c = Place(hudConfig.gear, 40, anchor, margin);
         c.Color = 0xFFFFFFFF;
         c.DigitsTexture = Texture("digits.png", Strip(10));
       }},
      // Four digits 40 + 4 units apart: 3 × 44 + 20.
      {"engine speed readout",
       {152, 40},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_DigitalConfig& c = Place(hudConfig.tachometerDigital, 40, anchor, margin);
         c.Distance = 4;
         c.Color = 0xFFFFFFFF;
         c.BackgroundColor = 0xFF202020;
         c.DigitsTexture = Texture("digits.png", Strip(10));
       }},
      // Two digits centred in the space of three; the hundreds digit has a
      // strip of its own with square cells: 2 × 44 + 40.
      {"speed readout, centred",
       {128, 40},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_DigitalConfig& c = Place(hudConfig.speedometerDigital, 40, anchor, margin);
         c.Distance = 4;
         c.DigitsMode = 2;
         c.Color = 0xFFFFFFFF;
         c.DigitsTexture = Texture("digits.png", Strip(10));
         c.DigitsTexture2 = Texture("wide.png", Strip(20));
       }},
      {"units label",
       {60, 30},
       [&](Anchor anchor, D3DXVECTOR2 margin) {
         HUD_UnitsConfig& c = Place(hudConfig.units, 30, anchor, margin);
         c.Color = 0xFFFFFFFF;
         c.UnitsTexture = Texture("units.png", Halves(64, 16));
       }},
  };
  // 960 × 540: the screen is 1920 units wide and 1080 high.
  const D3DXVECTOR2 screen(1920, 1080);
  const D3DXVECTOR2 margin(40, 30);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    UseDevice(960, kHeight, kBackground);
    hudConfig = HUD_Config{};
    hudConfig.Scale = 1;
    kind.use(Anchor::BottomRight, margin);
    DrawHud();
    const std::vector<uint32_t> expected = Screen(960, kHeight);
    ASSERT_NE(Changed(kBackground), (RECT{0, 0, 0, 0}));
    for (const AnchorCase& a : kAnchors) {
      SCOPED_TRACE(AnchorName(a.anchor));
      auto moved = [&](Hold hold, float length, float box, float m) {
        return hold == Hold::kFar    ? m
               : hold == Hold::kNear ? length - m - box
                                     : length / 2 - m - box / 2;
      };
      hudConfig = HUD_Config{};
      hudConfig.Scale = 1;
      kind.use(a.anchor, D3DXVECTOR2(moved(a.x, screen.x, kind.box.x, margin.x),
                                     moved(a.y, screen.y, kind.box.y, margin.y)));
      DrawHud();
      const std::vector<uint32_t> drawn = Screen(960, kHeight);
      size_t differing = 0;
      for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i];
      EXPECT_EQ(differing, 0u);
    }
  }
}

}  // namespace
