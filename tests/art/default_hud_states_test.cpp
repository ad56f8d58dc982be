// The default HUD as a player reads it: drawn through a table of telemetry
// states, each read back from the pixels (needle angles, the digits of the
// readouts matched against the digit strip, bar extents, the units and the
// shift icon). What each should show comes from the layout the HUD file
// gives (sizes, margins, scales, angles), never from a stored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "hud/hud.h"
#include "sample_hud.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

constexpr D3DCOLOR kScreen = 0xFF000000;
// A 1080-high screen: a unit of the layout is a pixel.
constexpr int kWidth = 1920, kHeight = 1080;

int Channel(uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); }

// The largest difference of a colour channel of `p` from `colour`'s.
int Distance(uint32_t p, uint32_t colour) {
  int distance = 0;
  for (int shift : {16, 8, 0})
    distance = std::max(distance, std::abs(Channel(p, shift) - Channel(colour, shift)));
  return distance;
}

// Each colour channel of `p` within `tolerance` of `colour`'s.
bool Near(uint32_t p, uint32_t colour, int tolerance) { return Distance(p, colour) <= tolerance; }

// A rectangle of the screen in pixels, right and bottom exclusive.
struct Box {
  double left, top, right, bottom;
};

// The square (or `width` × `height`) an element of the layout covers: its
// bottom-right corner stands `margin` units from the screen's.
Box Placed(D3DXVECTOR2 margin, double width, double height) {
  const double s = kHeight / 1080.0 * hudConfig.Scale;
  const double right = kWidth - (margin.x + hudConfig.Offset.x) * s;
  const double bottom = kHeight - (margin.y + hudConfig.Offset.y) * s;
  return Box{right - width * s, bottom - height * s, right, bottom};
}

// A texture of the HUD folder as the device holds it.
class Texels {
 public:
  Texels(IDirect3DDevice9* device, const std::string& path) {
    D3DXCreateTextureFromFileA(device, path.c_str(), &texture_);
    if (!texture_) return;
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(0, &desc);
    width = desc.Width;
    height = desc.Height;
  }
  ~Texels() {
    if (texture_) texture_->Release();
  }
  Texels(const Texels&) = delete;
  Texels& operator=(const Texels&) = delete;

  // The mean alpha, 0 to 1, over texels [u0, u1) × [v0, v1).
  double Alpha(double u0, double v0, double u1, double v1) const {
    double sum = 0;
    int n = 0;
    for (unsigned v = static_cast<unsigned>(v0); v < static_cast<unsigned>(std::ceil(v1)); ++v) {
      for (unsigned u = static_cast<unsigned>(u0); u < static_cast<unsigned>(std::ceil(u1)); ++u) {
        if (u >= width || v >= height) continue;
        sum += (standin::TexturePixel(texture_, u, v) >> 24) / 255.0;
        ++n;
      }
    }
    return n ? sum / n : 0;
  }
  uint32_t At(unsigned u, unsigned v) const { return standin::TexturePixel(texture_, u, v); }

  unsigned width = 0, height = 0;

 private:
  IDirect3DTexture9* texture_ = nullptr;
};

// What a player reads off one frame.
class DefaultHudStates : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(WriteSampleGame(folder));
    LoadConfig();
    UseDevice(kWidth, kHeight, kScreen);
  }

  // The angle (0 pointing left, 90 up) where the gauge's needle lies, NaN
  // when there is none: rays from the middle, each scored by how near the
  // pixels between 0.26 and 0.42 of the radius (clear of the hub, the tail
  // and the numerals) come to the needle's colour, and the centre of the
  // best ray's bump. A thin needle's strokes are paler than its colour; the
  // shift icon's badge inside the tachometer comes near the needle's colour
  // but never as near as the needle itself.
  double NeedleAngle(const HUD_GaugeConfig& gauge) const {
    const Box box = Placed(gauge.Position, gauge.Size, gauge.Size);
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double r = (box.right - box.left) / 2;
    const double from = gauge.ArrowMinAngle - 20, to = gauge.ArrowMaxAngle + 20, step = 0.25;
    std::vector<double> score;
    int samples = 0;
    for (double a = from; a <= to; a += step) {
      const double rad = a * std::numbers::pi / 180;
      double hits = 0;
      samples = 0;
      for (double d = 0.26 * r; d <= 0.42 * r; d += 0.5, ++samples) {
        const uint32_t p = Pixel(static_cast<int>(std::floor(cx - d * std::cos(rad))),
                                 static_cast<int>(std::floor(cy - d * std::sin(rad))));
        hits += std::max(0.0, 1 - Distance(p, gauge.ArrowColor) / 96.0);
      }
      score.push_back(hits);
    }
    size_t best = 0;
    for (size_t i = 0; i < score.size(); ++i)
      if (score[i] > score[best]) best = i;
    if (score[best] < samples / 4.0) return NAN;
    size_t first = best, last = best;
    while (first > 0 && score[first - 1] * 2 >= score[best]) --first;
    while (last + 1 < score.size() && score[last + 1] * 2 >= score[best]) ++last;
    double sum = 0, weight = 0;
    for (size_t i = first; i <= last; ++i) {
      sum += (from + step * static_cast<double>(i)) * score[i];
      weight += score[i];
    }
    return sum / weight;
  }

  // The needle's angle for `value` by the gauge's scale: clamped to full
  // scale, and to zero unless the gauge may go negative.
  static double ExpectedAngle(const HUD_GaugeConfig& gauge, double value) {
    if (value > gauge.Value) value = gauge.Value;
    if (!gauge.CanBeNegative && value < 0) value = 0;
    return gauge.ArrowMinAngle + (gauge.ArrowMaxAngle - gauge.ArrowMinAngle) * value / gauge.Value;
  }

  // The cell of a digit element whose right edge stands `shift` units left
  // of its margin.
  static Box Cell(const HUD_DigitConfig& digit, const Texels& strip, double shift) {
    const double width = strip.width / 12.0 / strip.height * digit.Size;
    return Placed(D3DXVECTOR2(digit.Position.x + static_cast<float>(shift), digit.Position.y),
                  width, digit.Size);
  }

  // Whether the pixel is a stroke of `colour`: most of its coverage.
  static bool Ink(uint32_t p, D3DCOLOR colour) { return Near(p, colour, 0x48); }

  // The glyph of `cells` (a character per cell of the strip, ' ' for cells
  // not to be read) that the ink inside `window` of `cell` matches, by
  // intersection over union with the strip's own strokes; '.' for no ink at
  // all and '?' for ink that matches nothing well.
  char ReadCell(const Box& cell, const Box& window, const Texels& strip, D3DCOLOR colour,
                const std::string& cells = "0123456789NR") const {
    const double texelsPerCell = strip.width / 12.0;
    const double su = std::floor(texelsPerCell) / (cell.right - cell.left);
    const double sv = strip.height / (cell.bottom - cell.top);
    std::vector<bool> screen;
    int inked = 0;
    for (int y = static_cast<int>(window.top); y < static_cast<int>(window.bottom); ++y) {
      for (int x = static_cast<int>(window.left); x < static_cast<int>(window.right); ++x) {
        const bool ink = Ink(Pixel(x, y), colour);
        screen.push_back(ink);
        inked += ink;
      }
    }
    if (inked < 4) return '.';
    char read = '?';
    double bestMatch = 0.6;
    for (size_t k = 0; k < cells.size(); ++k) {
      if (cells[k] == ' ') continue;
      const double u = std::floor(static_cast<double>(k) * texelsPerCell);
      int both = 0, either = 0;
      size_t i = 0;
      for (int y = static_cast<int>(window.top); y < static_cast<int>(window.bottom); ++y) {
        for (int x = static_cast<int>(window.left); x < static_cast<int>(window.right); ++x) {
          const double x0 = (x - cell.left) * su, y0 = (y - cell.top) * sv;
          const bool glyph =
              x0 >= 0 && y0 >= 0 && strip.Alpha(u + x0, y0, u + x0 + su, y0 + sv) >= 0.7;
          both += glyph && screen[i];
          either += glyph || screen[i];
          ++i;
        }
      }
      const double match = either ? static_cast<double>(both) / either : 0;
      if (match > bestMatch) {
        bestMatch = match;
        read = cells[k];
      }
    }
    return read;
  }

  // The readout's digits as shown, most significant first: each place read
  // where the layout puts it, `count` places, shifted by `shift` units; and
  // no ink of the readout's colour in the rest of the space of `places`.
  std::string ReadReadout(const HUD_DigitalConfig& readout, const Texels& strip, int places,
                          int count, double shift) const {
    const double place = readout.Size + readout.Distance;
    std::string read;
    for (int i = count - 1; i >= 0; --i) {
      const Box cell = Cell(readout, strip, shift + i * place);
      const double middle = (cell.left + cell.right) / 2;
      read += ReadCell(cell, Box{middle - place / 2, cell.top, middle + place / 2, cell.bottom},
                       strip, readout.Color);
    }
    const Box last = Cell(readout, strip, (places - 1) * place);
    const Box first = Cell(readout, strip, 0);
    const Box drawnLeft = Cell(readout, strip, shift + (count - 1) * place);
    const Box drawnRight = Cell(readout, strip, shift);
    const double leftEdge = (drawnLeft.left + drawnLeft.right) / 2 - place / 2;
    const double rightEdge = (drawnRight.left + drawnRight.right) / 2 + place / 2;
    for (int y = static_cast<int>(first.top); y < static_cast<int>(first.bottom); ++y) {
      for (int x = static_cast<int>(last.left); x < static_cast<int>(first.right); ++x) {
        if (x >= leftEdge && x < rightEdge) continue;
        if (Ink(Pixel(x, y), readout.Color)) return read + " with a stray stroke";
      }
    }
    return read;
  }

  // How far the bar's fill reaches, as a fraction of its length: the
  // furthest pixel of its colour from the edge it grows from.
  double BarExtent(const HUD_LiniarConfig& bar) const {
    const Box box = Placed(bar.Position, bar.Size, bar.Size);
    double reach = 0;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
      for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
        if (!Near(Pixel(x, y), bar.FilledColor, 0x30)) continue;
        const double r = bar.Direction == 1   ? box.bottom - y
                         : bar.Direction == 2 ? box.right - x
                                              : x + 1 - box.left;
        reach = std::max(reach, r);
      }
    }
    return reach / (box.right - box.left);
  }

  // Pixels of the shift icon's badge colour in its square, leaving out
  // those the tachometer's needle at `needleAngle` may cover.
  int ShiftBadgePixels(uint32_t badge, double needleAngle) const {
    const HUD_GaugeConfig& tach = hudConfig.tachometerGauge;
    const Box dial = Placed(tach.Position, tach.Size, tach.Size);
    const double cx = (dial.left + dial.right) / 2, cy = (dial.top + dial.bottom) / 2;
    const double rad = needleAngle * std::numbers::pi / 180;
    const Box box =
        Placed(hudConfig.shiftIcon.Position, hudConfig.shiftIcon.Size, hudConfig.shiftIcon.Size);
    int count = 0;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
      for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
        const double across = std::abs((x - cx) * std::sin(rad) - (y - cy) * std::cos(rad));
        if (across < 10) continue;
        count += Near(Pixel(x, y), badge, 0x0C);
      }
    }
    return count;
  }

  // Which half of the units label shows: "KM/H", "MPH", or "?".
  std::string ReadUnits(const Texels& labels) const {
    const HUD_UnitsConfig& units = hudConfig.units;
    const Box shown = Placed(units.Position, 2 * units.Size, units.Size);
    const double su = labels.width / 2.0 / (shown.right - shown.left);
    const double sv = labels.height / (shown.bottom - shown.top);
    const char* names[] = {"MPH", "KM/H"};
    std::string read = "?";
    double bestMatch = 0.5;
    for (int half = 0; half < 2; ++half) {
      int both = 0, either = 0;
      for (int y = static_cast<int>(shown.top); y < static_cast<int>(shown.bottom); ++y) {
        for (int x = static_cast<int>(shown.left); x < static_cast<int>(shown.right); ++x) {
          const double u = half * labels.width / 2.0 + (x - shown.left) * su;
          const double v = (y - shown.top) * sv;
          const bool stroke = labels.Alpha(u, v, u + su, v + sv) >= 0.7;
          const bool ink = Near(Pixel(x, y), units.Color, 0x30);
          both += stroke && ink;
          either += stroke || ink;
        }
      }
      const double match = either ? static_cast<double>(both) / either : 0;
      if (match > bestMatch) {
        bestMatch = match;
        read = names[half];
      }
    }
    return read;
  }
};

// The RPM readout has four places and no fifth: the tachometer's dial and
// bar end before 10,000 r/min, or their last stretch would read "0000" and
// on.
TEST_F(DefaultHudStates, TheRpmReadoutHasAPlaceForEveryEngineSpeedItsScalesShow) {
  ASSERT_TRUE(hudConfig.tachometerDigital.Enabled);
  ASSERT_EQ(hudConfig.tachometerDigital.DigitsMode, 0);
  for (const float scale : {hudConfig.tachometerGauge.Value, hudConfig.tachometerLiniar.Value}) {
    EXPECT_GT(scale, 0);
    EXPECT_LT(scale * 1000, 10000) << "a scale to " << scale << " thousand";
  }
}

int DigitsOf(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

TEST_F(DefaultHudStates, EachStateReadsBackAsItsValues) {
  struct State {
    const char* what;
    float rpm, speed;
    int gear;  // the game's numbering: 0 reverse, 1 neutral, 2 first...
    float boost, nos;
    bool hasNos;
    int nosCount;  // charges plus one
    float breaker;
    bool metric;
    // Read back.
    const char* rpmDigits;
    const char* speedDigits;
    char gearShown;
    char countShown;  // '.' for none
    bool shiftIcon;
  } states[] = {
      {"idle", 1000, 0, 1, 0, 1, true, 4, 0, true, "1000", "0", 'N', '3', false},
      {"mid-range", 5000, 150, 4, 10, 0.5f, true, 2, 0.5f, true, "5000", "150", '3', '1', false},
      {"at the redline", 7500, 245, 5, 15, 0.25f, true, 3, 1, true, "7500", "245", '4', '2', true},
      {"past the end of the scales", 9500, 350, 7, 26, 1.5f, true, 10, 1.2f, true, "9500", "350",
       '6', '9', true},
      {"imperial", 3000, 62, 3, 5, 0.75f, true, 2, 0.25f, false, "3000", "62", '2', '1', false},
      {"nitrous off", 4000, 96, 4, 5, 0.5f, false, 2, 0, true, "4000", "96", '3', '.', false},
      {"negative boost, reversing", 2000, 8, 0, -8, 0.5f, true, 1, 0, true, "2000", "8", 'R', '0',
       false},
  };
  const HUD_Config& c = hudConfig;
  const Texels digits(device, c.tachometerDigital.DigitsTexture);
  const Texels labels(device, c.units.UnitsTexture);
  ASSERT_GT(digits.width, 0u);
  ASSERT_GT(labels.width, 0u);
  // The shift icon's badge colour, from the middle of the badge's left
  // part, clear of the chevrons, tinted as the HUD file says.
  const Texels icon(device, c.shiftIcon.IconTexture);
  ASSERT_GT(icon.width, 0u);
  const uint32_t texel = icon.At(icon.width / 5, icon.height / 2);
  uint32_t badge = 0xFF000000;
  for (int shift : {16, 8, 0})
    badge |= static_cast<uint32_t>(Channel(texel, shift) * Channel(c.shiftIcon.Color, shift) / 255)
             << shift;

  game.redline = 7500;
  game.hasBoost = true;
  game.hasNosCount = true;
  auto hud = std::make_unique<HUD>(device);
  ASSERT_TRUE(standin::MessageBoxes().empty());
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    game.rpm = s.rpm;
    game.speed = s.speed;
    game.gear = s.gear;
    game.boost = s.boost;
    game.nos = s.nos;
    game.hasNos = s.hasNos;
    game.nosCount = s.nosCount;
    game.speedbreaker = s.breaker;
    game.metric = s.metric;
    ClearScreen(kScreen);
    {
      const Scene scene(device);
      hud->Draw();
    }
    if (const char* dir = std::getenv("DW_PICTURES")) {
      EXPECT_TRUE(standin::SavePng(device, std::string(dir) + "/default_hud " + s.what + ".png"));
    }

    // The needles, within two degrees of where the scales put the values.
    const struct {
      const char* name;
      const HUD_GaugeConfig& gauge;
      double value;
      bool shown;
    } needles[] = {
        {"tachometer", c.tachometerGauge, s.rpm / 1000, true},
        {"speedometer", c.speedometerGauge, s.speed, true},
        {"boost", c.boostGauge, s.boost, true},
        {"nitrous", c.nosGauge, s.nos, s.hasNos},
        {"speedbreaker", c.speedbreakGauge, s.breaker, true},
    };
    double tachAngle = 0;
    for (const auto& n : needles) {
      const double angle = NeedleAngle(n.gauge);
      if (!n.shown) {
        EXPECT_TRUE(std::isnan(angle)) << n.name << " needle at " << angle;
        continue;
      }
      const double expected = ExpectedAngle(n.gauge, n.value);
      EXPECT_NEAR(angle, expected, 2) << n.name << " needle";
      if (&n.gauge == &c.tachometerGauge) tachAngle = expected;
    }

    // The readouts, matched cell by cell against the digit strip.
    const HUD_DigitalConfig& rpm = c.tachometerDigital;
    ASSERT_EQ(rpm.DigitsMode, 0) << "four places with leading zeros";
    EXPECT_EQ(ReadReadout(rpm, digits, 4, 4, 0), s.rpmDigits);
    const HUD_DigitalConfig& speed = c.speedometerDigital;
    ASSERT_EQ(speed.DigitsMode, 2) << "as many digits as the speed has, centred";
    const int count = DigitsOf(static_cast<int>(s.speed));
    const double centred = (speed.Size + speed.Distance) / 2 * (3 - count);
    EXPECT_EQ(ReadReadout(speed, digits, 3, count, centred), s.speedDigits);
    const Box gear = Cell(c.gear, digits, 0);
    EXPECT_EQ(ReadCell(gear, gear, digits, c.gear.Color), s.gearShown);
    const Box nosCount = Cell(c.nosCount, digits, 0);
    EXPECT_EQ(ReadCell(nosCount, nosCount, digits, c.nosCount.Color, "0123456789  "), s.countShown);

    // The bars, each to its value's share of its length, a segment's
    // length either way at most.
    const struct {
      const char* name;
      const HUD_LiniarConfig& bar;
      double value;
    } bars[] = {
        {"RPM", c.tachometerLiniar, s.rpm / 1000},
        {"nitrous", c.nosLiniar, s.hasNos ? s.nos : 0},
        {"speedbreaker", c.speedbreakLiniar, s.breaker},
    };
    for (const auto& b : bars) {
      const double expected = std::clamp(b.value / b.bar.Value, 0.0, 1.0);
      EXPECT_NEAR(BarExtent(b.bar), expected, 1.0 / 12) << b.name << " bar";
    }

    EXPECT_EQ(ReadUnits(labels), s.metric ? "KM/H" : "MPH");
    const int badgePixels = ShiftBadgePixels(badge, tachAngle);
    if (s.shiftIcon) {
      EXPECT_GT(badgePixels, 400) << "shift icon";
    } else {
      EXPECT_LT(badgePixels, 20) << "shift icon";
    }
  }
}

}  // namespace
