#include "hud/gauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "core/delta_time.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr D3DCOLOR kBackground = 0xFF000000;

// What the gauge's source slots read.
struct Telemetry {
  float value, reference, sweepStart, sweepEnd, zoneStart, zoneEnd;
  bool visible, perfect;
} telemetry;

float Value() { return telemetry.value; }
float Reference() { return telemetry.reference; }
float SweepStart() { return telemetry.sweepStart; }
float SweepEnd() { return telemetry.sweepEnd; }
float ZoneStart() { return telemetry.zoneStart; }
float ZoneEnd() { return telemetry.zoneEnd; }
bool Visible() { return telemetry.visible; }
bool Perfect() { return telemetry.perfect; }

// A 128 × 128 screen at one pixel per reference unit, filled by a gauge of
// full scale 10 whose dial runs from −30 to 210 degrees (24 degrees a unit).
class GaugeTest : public RenderFixture {
 protected:
  static constexpr int kScreen = 128;

  void SetUp() override {
    RenderFixture::SetUp();
    UseDevice(kScreen, kScreen, kBackground);
    hudConfig.Scale = 1080.0f / kScreen;
    telemetry = Telemetry{5, 7, 0, 5, 7, 10, true, false};
  }

  HUD_GaugeConfig Dial() {
    HUD_GaugeConfig config;
    config.Enabled = true;
    config.Size = kScreen;
    config.Value = 10;
    config.ArrowMinAngle = -30;
    config.ArrowMaxAngle = 210;
    config.CanBeNegative = true;
    config.ArrowScale = 0.5f;
    config.ArrowCenterOffset = 0;
    config.ArrowMaskedSize = kScreen;
    config.NumbersMaskedSize = kScreen;
    config.NumbersMaxThreshold = -1;
    config.valueSource = Value;
    return config;
  }

  // Every layer, with textures and sources; the colours tell the layers
  // apart in the call log.
  HUD_GaugeConfig FullDial() {
    HUD_GaugeConfig config = Dial();
    config.BackgroundTexture = Texture("bg.png", Filled(8, 8, ~0u));
    config.NumbersTexture = Texture("numbers.png", Filled(8, 8, ~0u));
    config.ArrowMaskedTexture = Texture("sweep.png", Filled(8, 8, ~0u));
    config.NumbersMaskedTexture = Texture("zone.png", Filled(8, 8, ~0u));
    config.ArrowTexture = Texture("needle.png", Filled(16, 8, ~0u));
    config.BackgroundColor = 0xFF000001;
    config.NumbersColor = 0xFF000002;
    config.ArrowMaskedColor = 0xFF000003;
    config.NumbersMaskedColor = 0xFF000004;
    config.ArrowColor = 0xFF000005;
    config.ArrowMaskedColor2 = 0xFF000000;
    config.NumbersMaskedColor2 = 0xFF000000;
    config.arrowMaskedStartSource = SweepStart;
    config.arrowMaskedEndSource = SweepEnd;
    config.numbersMaskedStartSource = ZoneStart;
    config.numbersMaskedEndSource = ZoneEnd;
    return config;
  }

  void DrawFrame(HUD_Gauge& gauge) {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    gauge.Draw();
    gauge.DrawArrow();
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  struct Drawn {
    std::string layer;
    D3DCOLOR color;
    bool operator==(const Drawn&) const = default;
  };
  friend void PrintTo(const Drawn& d, std::ostream* out) {
    *out << d.layer << " 0x" << std::hex << d.color;
  }

  // One frame's sprite draws, named by the layer whose texture they draw.
  std::vector<Drawn> Frame(HUD_Gauge& gauge) {
    const std::pair<const char*, Sprite*> layers[] = {{"background", gauge.backgroundSprite},
                                                      {"numbers", gauge.numbersSprite},
                                                      {"sweep", gauge.arrowMaskedSprite},
                                                      {"zone", gauge.numbersMaskedSprite},
                                                      {"needle", gauge.arrowSprite}};
    standin::ClearCallLog();
    DrawFrame(gauge);
    std::vector<Drawn> drawn;
    for (const standin::Call& call : standin::CallsNamed("ID3DXSprite::Draw")) {
      std::string layer = "?";
      for (const auto& [name, sprite] : layers) {
        if (sprite &&
            call.args[0] == static_cast<int64_t>(reinterpret_cast<intptr_t>(sprite->texture)))
          layer = name;
      }
      drawn.push_back({layer, static_cast<D3DCOLOR>(call.args[6])});
    }
    return drawn;
  }

  bool Lit(float angle, float radius) {
    const double r = angle * std::numbers::pi / 180;
    const int x = static_cast<int>(std::lround(kScreen / 2 - radius * std::cos(r)));
    const int y = static_cast<int>(std::lround(kScreen / 2 - radius * std::sin(r)));
    return Pixel(x, y) != kBackground;
  }

  void Save(const std::string& name) {
    if (const char* dir = std::getenv("DW_PICTURES")) {
      EXPECT_TRUE(standin::SavePng(device, std::string(dir) + "/" + name + ".png"));
    }
  }
};

// ---- The needle -----------------------------------------------------------

TEST_F(GaugeTest, NeedlePointsAtTheClampedValueAndTurnsAboutItsPivot) {
  struct Case {
    float value;
    bool canBeNegative;
    float centerOffset;
    float angle;  // expected; 0 points left, 90 up
    float arrowScale = 0.5f;
  } cases[] = {
      {1.25f, true, 0, 0},
      {5, true, 0, 90},
      {8.75f, true, 0, 180},
      {12, true, 0, 210},
      {-0.5f, true, 0, -42},
      {-0.5f, false, 0, -30},
      {5, true, 0.22f, 90},
      {5, true, 1.5f, 90},
      {5, true, -0.25f, 90},
      // The default HUD's needles: a longer needle, a scale that never
      // goes negative.
      {3.75f, false, 0.22f, 60, 0.84f},
      {-2, false, 0.22f, -30, 0.84f},
      {11, false, 0.22f, 210, 0.84f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << ", centre offset " << c.centerOffset);
    HUD_GaugeConfig config = Dial();
    config.ArrowTexture = Texture("needle.png", Filled(16, 8, ~0u));
    config.ArrowColor = 0xFFFFFFFF;
    config.CanBeNegative = c.canBeNegative;
    config.ArrowCenterOffset = c.centerOffset;
    config.ArrowScale = c.arrowScale;
    auto gauge = std::make_unique<HUD_Gauge>(device, config);
    telemetry.value = c.value;
    ClearScreen(kBackground);
    DrawFrame(*gauge);
    Save("gauge needle " + std::to_string(c.value) + " " + std::to_string(c.centerOffset));

    // The needle runs from (−offset) to (1 − offset) of its length along its
    // direction, the offset being at most 1; its pixels' centroid lies
    // halfway.
    double sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < kScreen; ++y) {
      for (int x = 0; x < kScreen; ++x) {
        if (Pixel(x, y) == kBackground) continue;
        sumX += x;
        sumY += y;
        ++count;
      }
    }
    ASSERT_GT(count, 0);
    const double length = kScreen / 1.4 * c.arrowScale;
    const double along = (0.5 - std::min(c.centerOffset, 1.0f)) * length;
    const double r = c.angle * std::numbers::pi / 180;
    EXPECT_NEAR(sumX / count, kScreen / 2 - along * std::cos(r), 1.0);
    EXPECT_NEAR(sumY / count, kScreen / 2 - along * std::sin(r), 1.0);
  }
}

// ---- The two arcs -----------------------------------------------------------

TEST_F(GaugeTest, SweepAndZoneCoverTheirSectors) {
  struct Case {
    const char* what;
    bool sweep;  // else the zone
    float start, end;
    float from, to;  // the sector expected, degrees clockwise; none when equal
    bool canBeNegative = true;
    float sweepOffset = 15;
  } cases[] = {
      // The sweep's start moves back by its offset before ordering; its end
      // is clamped to full scale.
      {"sweep", true, 0, 5, -45, 90},
      {"sweep reversed", true, 5, 2, 18, 75},
      {"sweep past full scale", true, 0, 12, -45, 210},
      // Below zero the end stays at the start of the dial unless the gauge
      // may go negative: boost under vacuum on the default HUD's dials.
      {"sweep below zero", true, 0, -2.5f, -90, -45},
      {"sweep below zero, never negative", true, 0, -2.5f, -45, -30, false},
      {"sweep below zero, never negative, no offset", true, 0, -5, -30, -30, false, 0},
      {"sweep, never negative, no offset", true, 0, 5, -30, 90, false, 0},
      // The zone's end moves forward 20 degrees after ordering; nothing is
      // clamped.
      {"zone", false, 7, 10, 138, 230},
      {"zone reversed", false, 10, 7, 138, 230},
      {"zone past full scale", false, 7, 12, 138, 278},
      {"zone, never negative", false, 7, 10, 138, 230, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HUD_GaugeConfig config = Dial();
    config.CanBeNegative = c.canBeNegative;
    config.ArrowMaskedMinOffset = c.sweepOffset;
    config.NumbersMaskedMaxOffset = 20;
    if (c.sweep) {
      config.ArrowMaskedTexture = Texture("sweep.png", Filled(8, 8, ~0u));
      config.ArrowMaskedColor = 0xFFFFFFFF;
      config.ArrowMaskedColor2 = 0xFF000000;
      config.arrowMaskedStartSource = SweepStart;
      config.arrowMaskedEndSource = SweepEnd;
    } else {
      config.NumbersMaskedTexture = Texture("zone.png", Filled(8, 8, ~0u));
      config.NumbersMaskedColor = 0xFFFFFFFF;
      config.NumbersMaskedColor2 = 0xFF000000;
      config.numbersMaskedStartSource = ZoneStart;
      config.numbersMaskedEndSource = ZoneEnd;
    }
    telemetry.sweepStart = telemetry.zoneStart = c.start;
    telemetry.sweepEnd = telemetry.zoneEnd = c.end;
    auto gauge = std::make_unique<HUD_Gauge>(device, config);
    ClearScreen(kBackground);
    DrawFrame(*gauge);
    Save(std::string("gauge ") + c.what);

    constexpr float kRadius = 40, kMargin = 6;
    if (c.from == c.to) {
      EXPECT_EQ(Changed(kBackground), (RECT{0, 0, 0, 0}));
      continue;
    }
    EXPECT_FALSE(Lit(c.from - kMargin, kRadius));
    EXPECT_TRUE(Lit(c.from + kMargin, kRadius));
    EXPECT_TRUE(Lit((c.from + c.to) / 2, kRadius));
    EXPECT_TRUE(Lit(c.to - kMargin, kRadius));
    EXPECT_FALSE(Lit(c.to + kMargin, kRadius));
  }
}

// ---- Colours ----------------------------------------------------------------

TEST_F(GaugeTest, SelectsTheMaxColourNearOrAboveTheReference) {
  constexpr D3DCOLOR kColor = 0xFF0000FF, kMax = 0xFFFF0000;
  struct Case {
    float threshold;
    bool hasReference;  // reference 7 when bound
    float value;
    D3DCOLOR expected;
  } cases[] = {
      {-1, true, 7.3f, kColor}, {0.5f, true, 6.4f, kColor}, {0.5f, true, 6.6f, kMax},
      {0.5f, true, 7.3f, kMax}, {0, true, 7, kColor},       {0.5f, false, 3, kMax},
      {0, false, 3, kColor},
  };
  for (const Case& c : cases) {
    HUD_GaugeConfig config = Dial();
    if (c.hasReference) config.maxValueSource = Reference;
    auto gauge = std::make_unique<HUD_Gauge>(device, config);
    telemetry.value = c.value;
    EXPECT_EQ(gauge->SelectMaxColor(kColor, kMax, c.threshold), c.expected)
        << "threshold " << c.threshold << ", value " << c.value;
  }
}

TEST_F(GaugeTest, PerfectZoneColoursNeedThePredicateAndAColour) {
  constexpr D3DCOLOR kNeedle = 0xFF000005, kSweep = 0xFF000003;
  constexpr D3DCOLOR kNeedlePerfect = 0xFF00FF00, kSweepPerfect = 0xFF00FF80;
  constexpr D3DCOLOR kSweepMax = 0xFFFF0000;
  struct Case {
    const char* what;
    bool bound, perfect;
    D3DCOLOR needlePerfect, sweepPerfect;
    float sweepThreshold;
    D3DCOLOR needle, sweep;
  } cases[] = {
      {"unbound", false, true, kNeedlePerfect, kSweepPerfect, 0, kNeedle, kSweep},
      {"not perfect", true, false, kNeedlePerfect, kSweepPerfect, 0, kNeedle, kSweep},
      {"perfect", true, true, kNeedlePerfect, kSweepPerfect, 0, kNeedlePerfect, kSweepPerfect},
      {"needle colour 0", true, true, 0, kSweepPerfect, 0, kNeedle, kSweepPerfect},
      {"sweep colour 0", true, true, kNeedlePerfect, 0, 0, kNeedlePerfect, kSweep},
      {"near the reference", true, true, kNeedlePerfect, kSweepPerfect, 3, kNeedlePerfect,
       kSweepMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HUD_GaugeConfig config = FullDial();
    if (c.bound) config.perfectZoneSource = Perfect;
    config.maxValueSource = Reference;
    config.ArrowPerfectZoneColor = c.needlePerfect;
    config.ArrowMaskedPerfectZoneColor = c.sweepPerfect;
    config.ArrowMaskedMaxColor = kSweepMax;
    config.ArrowMaskedMaxThreshold = c.sweepThreshold;
    telemetry.perfect = c.perfect;
    auto gauge = std::make_unique<HUD_Gauge>(device, config);
    const std::vector<Drawn> expected = {{"background", 0xFF000001},
                                         {"numbers", 0xFF000002},
                                         {"sweep", c.sweep},
                                         {"zone", 0xFF000004},
                                         {"needle", c.needle}};
    EXPECT_EQ(Frame(*gauge), expected);
  }
}

// ---- Fading -----------------------------------------------------------------

TEST_F(GaugeTest, FadesEveryLayerAndTheNeedleFollowsTheBody) {
  HUD_GaugeConfig config = FullDial();
  config.HideOnMaxValue = true;
  // Hidden as the nitrous gauge is while the car has no nitrous.
  config.visibleSource = Visible;
  auto gauge = std::make_unique<HUD_Gauge>(device, config);
  // A step of a quarter per frame.
  deltaTime = 1.0f / 12;
  struct Step {
    float value;
    D3DCOLOR alphaByte;
    bool visible = true;  // a hidden gauge draws nothing and its fade stands still
  } steps[] = {{5, 63},  {5, 127},         {10, 63},        {5, 127},       {0, 63},
               {0, 0},   {0, 0},           {0.01f, 63},     {5, 63, false}, {5, 63, false},
               {5, 127}, {10, 127, false}, {0, 127, false}, {5, 191}};
  for (const Step& step : steps) {
    telemetry.value = telemetry.sweepEnd = step.value;
    telemetry.visible = step.visible;
    if (!step.visible) {
      EXPECT_TRUE(Frame(*gauge).empty()) << "value " << step.value;
      continue;
    }
    const std::vector<Drawn> drawn = Frame(*gauge);
    ASSERT_EQ(drawn.size(), 5u) << "value " << step.value;
    for (const Drawn& d : drawn)
      EXPECT_EQ(d.color >> 24, step.alphaByte) << d.layer << " at value " << step.value;
    // Drawing the needle again does not move the fade.
    standin::ClearCallLog();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    gauge->DrawArrow();
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const auto again = standin::CallsNamed("ID3DXSprite::Draw");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(static_cast<D3DCOLOR>(again[0].args[6]) >> 24, step.alphaByte);
  }
}

TEST_F(GaugeTest, WithoutHidingColoursStayAsConfigured) {
  HUD_GaugeConfig config = FullDial();
  auto gauge = std::make_unique<HUD_Gauge>(device, config);
  deltaTime = 0.2f;
  for (float value : {0.0f, 5.0f, 10.0f}) {
    telemetry.value = value;
    for (const Drawn& d : Frame(*gauge))
      EXPECT_EQ(d.color >> 24, 0xFFu) << d.layer << " at value " << value;
  }
  EXPECT_EQ(gauge->alpha, 10);
}

// ---- Which layers draw ------------------------------------------------------

TEST_F(GaugeTest, DrawsTheLayersItCanAndNothingFromAnUnusableScale) {
  using Tweak = std::function<void(HUD_GaugeConfig&)>;
  const std::vector<std::string> body = {"background", "numbers", "sweep", "zone"};
  const std::vector<std::string> all = {"background", "numbers", "sweep", "zone", "needle"};
  const std::vector<std::string> unscaled = {"background", "numbers"};
  struct Case {
    const char* what;
    Tweak tweak;
    float value;
    std::vector<std::string> layers;
  } cases[] = {
      {"everything", [](HUD_GaugeConfig&) {}, 5, all},
      {"no needle texture", [](HUD_GaugeConfig& c) { c.ArrowTexture.clear(); }, 5, body},
      {"sweep end unbound",
       [](HUD_GaugeConfig& c) { c.arrowMaskedEndSource = nullptr; },
       5,
       {"background", "numbers", "zone", "needle"}},
      {"zone start unbound",
       [](HUD_GaugeConfig& c) { c.numbersMaskedStartSource = nullptr; },
       5,
       {"background", "numbers", "sweep", "needle"}},
      {"hidden", [](HUD_GaugeConfig& c) { c.visibleSource = Visible; }, 5, {}},
      {"full scale 0", [](HUD_GaugeConfig& c) { c.Value = 0; }, 5, unscaled},
      {"full scale 0, value 0", [](HUD_GaugeConfig& c) { c.Value = 0; }, 0, unscaled},
      {"full scale 0 on a dial of no width",
       [](HUD_GaugeConfig& c) {
         c.Value = 0;
         c.ArrowMaxAngle = c.ArrowMinAngle;
       },
       0, unscaled},
      {"full scale 0, hiding",
       [](HUD_GaugeConfig& c) {
         c.Value = 0;
         c.HideOnMaxValue = true;
       },
       5, unscaled},
      {"full scale not a number", [](HUD_GaugeConfig& c) { c.Value = kNaN; }, 5, unscaled},
      {"infinite start angle", [](HUD_GaugeConfig& c) { c.ArrowMinAngle = kInf; }, 5, unscaled},
      {"infinite zone offset",
       [](HUD_GaugeConfig& c) { c.NumbersMaskedMaxOffset = kInf; },
       5,
       {"background", "numbers", "sweep", "needle"}},
      {"value not a number", [](HUD_GaugeConfig&) {}, kNaN, {"background", "numbers", "zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HUD_GaugeConfig config = FullDial();
    c.tweak(config);
    telemetry = Telemetry{c.value, 7, 0, c.value, 7, 10, false, false};
    auto gauge = std::make_unique<HUD_Gauge>(device, config);
    for (int frame = 0; frame < 2; ++frame) {
      std::vector<std::string> layers;
      for (const Drawn& d : Frame(*gauge)) {
        layers.push_back(d.layer);
        // Whatever the scale, colours keep their alpha: nothing fades here.
        EXPECT_EQ(d.color >> 24, 0xFFu) << d.layer;
      }
      EXPECT_EQ(layers, c.layers);
    }
  }
}

}  // namespace
