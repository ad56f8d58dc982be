#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/hud_config.h"
#include "hud/digit.h"
#include "hud/digital.h"
#include "hud/speedometer_digital.h"
#include "hud/tachometer_digital.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;
using imagefiles::Picture;

constexpr D3DCOLOR kScreen = 0xFF000000;
// Cell 9 tinted by this leaves pure blue, which no cell has on its own.
constexpr D3DCOLOR kBackgroundTint = 0xFF0000FF;
constexpr unsigned kWidth = 192, kHeight = 135;
// 40-unit cells 8 units from the corner; with Scale 8 a unit is a pixel.
constexpr float kSize = 40, kMargin = 8;

// A 12-cell strip of 16 × 16 texel cells: cell k is opaque red k × 20 with
// full blue in its middle 4 columns and transparent at its sides, so that
// neighbouring cells never blend into a cell's middle, and a cell standing
// more than 5 pixels from where it belongs shows nothing there.
Picture DigitStrip() {
  Picture strip = Filled(192, 16, 0);
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 192; ++x) {
      const unsigned k = x / 16 + 1, inCell = x % 16;
      if (inCell >= 6 && inCell < 10) strip.argb[y * 192 + x] = 0xFF0000FF | (k * 20) << 16;
    }
  }
  return strip;
}

class Readouts : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    UseDevice(kWidth, kHeight, kScreen);
    hudConfig.Scale = 8;
    strip = Texture("digits.png", DigitStrip());
  }

  template <class Config>
  Config Make(float distance, int mode, D3DCOLOR background) {
    Config config;
    config.Enabled = true;
    config.Size = kSize;
    config.Position = D3DXVECTOR2(kMargin, kMargin);
    config.Color = 0xFFFFFFFF;
    config.DigitsTexture = strip;
    config.BackgroundColor = background;
    if constexpr (requires { config.DigitsMode; }) {
      config.Distance = distance;
      config.DigitsMode = mode;
    }
    return config;
  }

  // What stands in the middle of a cell whose right edge lies `fromRight`
  // pixels left of the margin: a digit '0' to '9', 'A' or 'B' for cells 11
  // and 12, '#' for the background cell alone, '.' for nothing, '?' else.
  char At(float fromRight) const {
    const int x = static_cast<int>(kWidth - kMargin - fromRight - kSize / 2);
    const uint32_t p = Pixel(x, static_cast<int>(kHeight - kMargin - kSize / 2));
    if (p == kScreen) return '.';
    if (p == kBackgroundTint) return '#';
    const uint32_t red = p >> 16 & 0xFF;
    if ((p & 0xFF00FFFF) != 0xFF0000FF || red % 20 != 0 || red < 20) return '?';
    return "0123456789AB"[red / 20 - 1];
  }

  // The readout over `places` places, leftmost first, at every half place.
  std::string Places(int places, float distance) const {
    std::string seen;
    for (int j = 2 * (places - 1); j >= 0; --j) seen += At(j * (kSize + distance) / 2);
    return seen;
  }

  // What a readout of `places` places, built afresh, shows in one frame.
  template <class Readout>
  std::string Drawn(int places, float distance, int mode, D3DCOLOR background) {
    auto readout =
        std::make_unique<Readout>(device, Make<HUD_DigitalConfig>(distance, mode, background));
    ClearScreen(kScreen);
    {
      Scene scene(device);
      readout->Draw();
    }
    return Places(places, distance);
  }

  std::string strip;
};

TEST_F(Readouts, SpeedShowsItsDigitsByMode) {
  struct Case {
    float speed;
    int mode;
    D3DCOLOR background;
    float distance;
    const char* places;  // hundreds to ones, at every half place
  } cases[] = {
      {7, 0, 0, 0, "0.0.7"},
      {7, 0, kBackgroundTint, 0, "#.#.7"},
      {7, 1, 0, 0, "....7"},
      {7, 2, 0, 0, "..7.."},
      {42, 2, 0, 0, ".4.2."},
      {42, 1, kBackgroundTint, 0, "..4.2"},
      {187.9f, 0, 0, 0, "1.8.7"},
      {1234, 1, 0, 0, "9.9.9"},
      {-35.6f, 0, 0, 0, "0.3.5"},
      {0, 0, kBackgroundTint, 0, "#.#.0"},
      {42, 5, 0, 0, "....4"},
      {507, 0, 0, 24, "5.0.7"},
      {507, 0, kBackgroundTint, -8, "5.0.7"},
      {NAN, 1, 0, 0, "....0"},
      // Cells drawn closer than their width, as HUDs set them: the default
      // HUD's proportion (-9.2 on 42) and the first example's (-40 on 110).
      {7, 2, 0, -9, "..7.."},
      {42, 2, 0, -9, ".4.2."},
      {128, 2, 0, -9, "1.2.8"},
      {7, 2, kBackgroundTint, -15, "..7.."},
      {42, 2, 0, 24, ".4.2."},
      {96, 0, 0, -15, "0.9.6"},
      {96, 1, kBackgroundTint, -9, "..9.6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " mode " << c.mode << " distance " << c.distance);
    game.speed = c.speed;
    EXPECT_EQ(Drawn<HUD_SpeedometerDigital>(3, c.distance, c.mode, c.background), c.places);
  }
}

TEST_F(Readouts, RpmShowsFourDigitsOrAsManyAsItHas) {
  struct Case {
    float rpm;
    int mode;
    float distance;
    const char* places;  // thousands to ones, at every half place
    D3DCOLOR background = 0;
  } cases[] = {
      {850, 0, 0, "0.8.5.0"},
      {850, 1, 0, "..8.5.0"},
      {850, 3, 0, "0.8.5.0"},
      {7150, 1, 0, "7.1.5.0"},
      {12345, 1, 0, "......."},
      {12345, 0, 0, "2.3.4.5"},
      {0, 1, 0, "......0"},
      // The default HUD's proportion (-4.6 on 21) and the first example's.
      {5000, 0, -9, "5.0.0.0"},
      {850, 1, -9, "..8.5.0"},
      {7150, 0, -15, "7.1.5.0"},
      {12345, 0, -9, "2.3.4.5"},
      // Under a faint background cell, as the default HUD's readout has it:
      // the digits cover it, and places beyond the value's digits stay empty.
      {850, 0, -9, "0.8.5.0", kBackgroundTint},
      {850, 1, -9, "..8.5.0", kBackgroundTint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rpm << " mode " << c.mode << " distance " << c.distance);
    game.rpm = c.rpm;
    EXPECT_EQ(Drawn<HUD_TachometerDigital>(4, c.distance, c.mode, c.background), c.places);
  }
}

int cellShown;
bool digitVisible;

TEST_F(Readouts, ADigitDrawsItsCellOverTheBackgroundCell) {
  struct Case {
    int cell;
    D3DCOLOR background;
    bool visible;
    char shown;
  } cases[] = {
      {12, 0, true, 'B'},
      {11, 0, true, 'A'},
      {1, 0, true, '0'},
      {0, 0, true, '.'},
      {13, 0, true, '.'},
      {-1, 0, true, '.'},
      {9, kBackgroundTint, true, '8'},
      {0, kBackgroundTint, true, '#'},
      {4, kBackgroundTint, false, '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.cell);
    cellShown = c.cell;
    digitVisible = c.visible;
    auto config = Make<HUD_DigitConfig>(0, 0, c.background);
    config.valueSource = [] { return cellShown; };
    config.visibleSource = [] { return digitVisible; };
    auto gear = std::make_unique<HUD_Digit>(device, config);
    ClearScreen(kScreen);
    {
      Scene scene(device);
      gear->Draw();
    }
    EXPECT_EQ(At(0), c.shown);
    const RECT all{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    if (c.shown == '.') {
      EXPECT_EQ(Changed(kScreen, &all), (RECT{0, 0, 0, 0}));
    }
  }
}

// A cell is Size high and as wide as the file's own cell aspect makes it,
// whatever size the device holds the texture in.
TEST_F(Readouts, ACellTakesItsAspectFromTheFile) {
  struct Case {
    unsigned fileWidth, fileHeight;
    RECT source;       // cell 5 on the device's power-of-two texture
    LONG left, right;  // on the screen; the truncated rectangle may end short
  } cases[] = {
      {600, 80, {341, 0, 426, 128}, 159, 184},
      {192, 16, {85, 0, 106, 16}, 144, 183},
      {120, 40, {42, 0, 53, 64}, 174, 184},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileWidth << " x " << c.fileHeight);
    auto config = Make<HUD_DigitConfig>(0, 0, 0);
    config.DigitsTexture = Texture("cells" + std::to_string(c.fileWidth) + ".png",
                                   Filled(c.fileWidth, c.fileHeight, 0xFFFFFFFF));
    config.valueSource = [] { return 5; };
    auto digit = std::make_unique<HUD_Digit>(device, config);
    ClearScreen(kScreen);
    standin::ClearCallLog();
    {
      Scene scene(device);
      digit->Draw();
    }
    const auto draws = standin::CallsNamed("ID3DXSprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ((RECT{static_cast<LONG>(draws[0].args[2]), static_cast<LONG>(draws[0].args[3]),
                    static_cast<LONG>(draws[0].args[4]), static_cast<LONG>(draws[0].args[5])}),
              c.source);
    // 40 pixels high, the cell's right edge at x 184 (8 from the edge).
    EXPECT_EQ(Changed(kScreen), (RECT{c.left, 87, c.right, 127}));
  }
}

TEST_F(Readouts, TensAndHundredsMayHaveTexturesOfTheirOwn) {
  const std::string tens = Texture("tens.png", DigitStrip());
  const std::string hundreds = Texture("hundreds.png", DigitStrip());
  struct Case {
    std::string texture1, texture2;
    std::string paths[3];
  } cases[] = {
      {"", "", {strip, strip, strip}},
      {tens, "", {strip, tens, strip}},
      {"", hundreds, {strip, strip, hundreds}},
      {tens, hundreds, {strip, tens, hundreds}},
  };
  for (const Case& c : cases) {
    auto config = Make<HUD_DigitalConfig>(0, 0, 0);
    config.DigitsTexture1 = c.texture1;
    config.DigitsTexture2 = c.texture2;
    auto speed = std::make_unique<HUD_SpeedometerDigital>(device, config);
    auto rpm = std::make_unique<HUD_TachometerDigital>(device, config);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(speed->digits[i]->sprite->path, c.paths[i]) << i;
      EXPECT_EQ(rpm->digits[i]->sprite->path, strip) << i;
    }
  }
}

TEST(CountDigits, CountsUpToFourDigits) {
  const struct {
    int n, count;
  } cases[] = {{0, 1},   {9, 1},    {10, 2},   {99, 2},     {100, 3},
               {999, 3}, {1000, 4}, {9999, 4}, {10000, -1}, {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(HUD_Digital::CountDigits(c.n), c.count) << c.n;
}

}  // namespace
