#include "hud/hud.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "game/value_sources.h"
#include "sample_hud.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

constexpr D3DCOLOR kScreen = 0xFF000000;

// Records every telemetry question the HUD asks while it is built.
class AskedGame : public ScriptedGame {
 public:
  float GetShakeFactor() override { return Ask("GetShakeFactor", shake); }
  float GetBoost() override { return Ask("GetBoost", boost); }
  bool HasBoost() override { return Ask("HasBoost", hasBoost); }
  float GetNos() override { return Ask("GetNos", nos); }
  int GetNosCount() override { return Ask("GetNosCount", nosCount); }
  bool HasNosCount() override { return Ask("HasNosCount", hasNosCount); }
  bool HasNos() override { return Ask("HasNos", hasNos); }
  bool HasSpeedbreaker() override { return Ask("HasSpeedbreaker", hasSpeedbreaker); }
  float GetSpeedbreaker() override { return Ask("GetSpeedbreaker", speedbreaker); }
  float GetSpeed() override { return Ask("GetSpeed", speed); }
  bool IsCarReady() override { return Ask("IsCarReady", ready); }
  float GetRpm() override { return Ask("GetRpm", rpm); }
  float GetRedline() override { return Ask("GetRedline", redline); }
  int GetGear() override { return Ask("GetGear", gear); }
  bool IsMetric() override { return Ask("IsMetric", metric); }
  bool IsInPerfectZone() override { return Ask("IsInPerfectZone", perfect); }
  std::string GetCarName() override { return Ask("GetCarName", car); }

  std::string asked;

 private:
  template <class T>
  T Ask(const char* name, T value) {
    asked += std::string(asked.empty() ? "" : " ") + name;
    return value;
  }
};

// ---- Naming what is bound -------------------------------------------------

using AnyFunction = void (*)();
template <class F>
AnyFunction Any(F f) {
  return reinterpret_cast<AnyFunction>(f);
}

std::string NameOf(AnyFunction f) {
  const std::pair<AnyFunction, const char*> known[] = {
      {Any(RpmThousands), "RpmThousands"},
      {Any(RedlineThousands), "RedlineThousands"},
      {Any(SpeedDisplay), "SpeedDisplay"},
      {Any(BoostClamped), "BoostClamped"},
      {Any(NosLevel), "NosLevel"},
      {Any(SpeedbreakerLevel), "SpeedbreakerLevel"},
      {Any(GearCell), "GearCell"},
      {Any(NosCount), "NosCount"},
      {Any(BoostAvailable), "BoostAvailable"},
      {Any(NosAvailable), "NosAvailable"},
      {Any(PerfectZone), "PerfectZone"},
      {Any(ZeroSource), "Zero"},
      {Any(TachometerScaleSource), "TachometerScale"},
  };
  for (const auto& [function, name] : known)
    if (function == f) return name;
  return "?";
}

using Slots = std::vector<std::pair<const char*, AnyFunction>>;

Slots SlotsOf(const HUD_GaugeConfig& r) {
  return {{"value", Any(r.valueSource)},
          {"max", Any(r.maxValueSource)},
          {"numbersStart", Any(r.numbersMaskedStartSource)},
          {"numbersEnd", Any(r.numbersMaskedEndSource)},
          {"arrowStart", Any(r.arrowMaskedStartSource)},
          {"arrowEnd", Any(r.arrowMaskedEndSource)},
          {"visible", Any(r.visibleSource)},
          {"perfect", Any(r.perfectZoneSource)}};
}
Slots SlotsOf(const HUD_LiniarConfig& r) {
  return {{"value", Any(r.valueSource)},
          {"visible", Any(r.visibleSource)},
          {"perfect", Any(r.perfectZoneSource)}};
}
Slots SlotsOf(const HUD_DigitConfig& r) {
  return {{"value", Any(r.valueSource)}, {"visible", Any(r.visibleSource)}};
}
Slots SlotsOf(const HUD_ElementConfig&) { return {}; }

// "slot=Function ..." for the bound slots of a record.
template <class Config>
std::string Bound(const Config& record) {
  std::string text;
  for (const auto& [slot, function] : SlotsOf(record)) {
    if (!function) continue;
    text += std::string(text.empty() ? "" : " ") + slot + "=" + NameOf(function);
  }
  return text;
}

// ---- The creation table ---------------------------------------------------

enum class Needs { Nothing, Speedbreaker, NosCount };

struct Row {
  const char* section;
  Needs needs;
  const char* bindings;
  std::function<void()> enable;
  std::function<bool(const HUD&)> built;
  std::function<std::string()> recordBound;
  std::function<std::string(const HUD&)> elementBound;
};

template <class Config, class Element>
Row MakeRow(const char* section, Config HUD_Config::*record, Element* HUD::*member, Needs needs,
            const char* bindings) {
  return Row{section,
             needs,
             bindings,
             [=] { (hudConfig.*record).Enabled = true; },
             [=](const HUD& hud) { return hud.*member != nullptr; },
             [=] { return Bound(hudConfig.*record); },
             [=](const HUD& hud) { return Bound((hud.*member)->config); }};
}

// In creation order, which differs from the member order.
std::vector<Row> Rows() {
  using N = Needs;
  return {
      MakeRow("BACKGROUND", &HUD_Config::background, &HUD::background, N::Nothing, ""),
      MakeRow("TACHOMETER_GAUGE", &HUD_Config::tachometerGauge, &HUD::tachometerGauge, N::Nothing,
              "value=RpmThousands max=RedlineThousands numbersStart=RedlineThousands "
              "numbersEnd=TachometerScale arrowStart=Zero arrowEnd=RpmThousands "
              "perfect=PerfectZone"),
      MakeRow("TACHOMETER_DIGITAL", &HUD_Config::tachometerDigital, &HUD::tachometerDigital,
              N::Nothing, ""),
      MakeRow("TACHOMETER_LINIAR", &HUD_Config::tachometerLiniar, &HUD::tachometerLiniar,
              N::Nothing, "value=RpmThousands perfect=PerfectZone"),
      MakeRow("SPEEDOMETER_DIGITAL", &HUD_Config::speedometerDigital, &HUD::speedometerDigital,
              N::Nothing, ""),
      MakeRow("SPEEDOMETER_GAUGE", &HUD_Config::speedometerGauge, &HUD::speedometerGauge,
              N::Nothing, "value=SpeedDisplay"),
      MakeRow("BOOST_GAUGE", &HUD_Config::boostGauge, &HUD::boostGauge, N::Nothing,
              "value=BoostClamped arrowStart=Zero arrowEnd=BoostClamped visible=BoostAvailable"),
      MakeRow("NOS_GAUGE", &HUD_Config::nosGauge, &HUD::nosGauge, N::Nothing,
              "value=NosLevel arrowStart=Zero arrowEnd=NosLevel visible=NosAvailable"),
      MakeRow("NOS_LINIAR", &HUD_Config::nosLiniar, &HUD::nosLiniar, N::Nothing,
              "value=NosLevel visible=NosAvailable"),
      MakeRow("SPEEDBREAK_GAUGE", &HUD_Config::speedbreakGauge, &HUD::speedbreakGauge,
              N::Speedbreaker,
              "value=SpeedbreakerLevel arrowStart=Zero arrowEnd=SpeedbreakerLevel"),
      MakeRow("SPEEDBREAK_LINIAR", &HUD_Config::speedbreakLiniar, &HUD::speedbreakLiniar,
              N::Speedbreaker, "value=SpeedbreakerLevel"),
      MakeRow("GEAR", &HUD_Config::gear, &HUD::gear, N::Nothing, "value=GearCell"),
      MakeRow("NOS_COUNT", &HUD_Config::nosCount, &HUD::nosCount, N::NosCount,
              "value=NosCount visible=NosAvailable"),
      MakeRow("UNITS", &HUD_Config::units, &HUD::units, N::Nothing, ""),
      MakeRow("SHIFT_ICON", &HUD_Config::shiftIcon, &HUD::shiftIcon, N::Nothing, ""),
  };
}

// '#' for each built member, '.' for each null one, in member order.
std::string Members(const HUD& hud) {
  std::string seen;
  ForEachElement(hudConfig, [&](const auto&, auto member) { seen += hud.*member ? '#' : '.'; });
  return seen;
}

class Builder : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    CurrentGame = &asked;
    // Sections enabled with nothing else set: the gauges need a full scale.
    for (HUD_GaugeConfig* gauge :
         {&hudConfig.tachometerGauge, &hudConfig.speedometerGauge, &hudConfig.boostGauge,
          &hudConfig.nosGauge, &hudConfig.speedbreakGauge})
      gauge->Value = 10;
  }
  AskedGame asked;
};

TEST_F(Builder, EveryEnabledRowIsBuiltWithItsBindings) {
  const struct { bool hasSpeedbreaker, hasNosCount; } editions[] = {{true, true}, {false, false}};
  for (const auto& edition : editions) {
    SCOPED_TRACE(testing::Message() << "speedbreaker " << edition.hasSpeedbreaker << ", nos count "
                                    << edition.hasNosCount);
    const float scale = hudConfig.Scale;
    const HUD_Config loaded = hudConfig;
    asked.hasSpeedbreaker = edition.hasSpeedbreaker;
    asked.hasNosCount = edition.hasNosCount;
    asked.asked.clear();
    const std::vector<Row> rows = Rows();
    for (const Row& row : rows) row.enable();
    auto hud = std::make_unique<HUD>(device);
    EXPECT_EQ(hud->device, device);
    EXPECT_EQ(asked.asked, "HasSpeedbreaker HasNosCount");
    EXPECT_TRUE(standin::MessageBoxes().empty());
    for (const Row& row : rows) {
      SCOPED_TRACE(row.section);
      const bool expected = row.needs == Needs::Speedbreaker ? edition.hasSpeedbreaker
                            : row.needs == Needs::NosCount   ? edition.hasNosCount
                                                             : true;
      ASSERT_EQ(row.built(*hud), expected);
      EXPECT_EQ(row.recordBound(), expected ? row.bindings : "");
      if (expected) {
        EXPECT_EQ(row.elementBound(*hud), row.bindings);
      }
    }
    hudConfig = loaded;
    hudConfig.Scale = scale;
  }
  // The scale source reads the record at the moment of the call.
  hudConfig.tachometerGauge.Value = 7.5f;
  EXPECT_EQ(TachometerScaleSource(), 7.5f);
  hudConfig.tachometerGauge.Value = 12;
  EXPECT_EQ(TachometerScaleSource(), 12);
  EXPECT_EQ(ZeroSource(), 0);
}

TEST_F(Builder, NothingEnabledBuildsNothingAndDrawsNothing) {
  auto hud = std::make_unique<HUD>(device);
  EXPECT_EQ(Members(*hud), "...............");
  EXPECT_EQ(asked.asked, "HasSpeedbreaker HasNosCount");
  standin::ClearCallLog();
  {
    Scene scene(device);
    hud->Draw();
  }
  EXPECT_EQ(standin::CallLog().size(), 2u);  // the scene's own two calls
  EXPECT_EQ(asked.asked, "HasSpeedbreaker HasNosCount");
}

// A texture that cannot be loaded ends the build at its row: one message,
// the elements made before it stay, none after it is made, and the game is
// asked about the speedbreaker and the nitrous count only on reaching their
// rows.
TEST_F(Builder, ATextureErrorStopsTheBuildAtItsRow) {
  struct Case {
    const char* section;
    std::function<void(const std::string&)> useTexture;
    const char* members;
    const char* asked;
  } cases[] = {
      {"TACHOMETER_LINIAR",
       [](const std::string& t) { hudConfig.tachometerLiniar.FilledTexture = t; },
       "###............", ""},
      {"SPEEDOMETER_DIGITAL",
       [](const std::string& t) { hudConfig.speedometerDigital.DigitsTexture2 = t; },
       "####...........", ""},
      {"BACKGROUND", [](const std::string& t) { hudConfig.background.Texture = t; },
       "...............", ""},
      {"NOS_LINIAR", [](const std::string& t) { hudConfig.nosLiniar.BackgroundTexture = t; },
       "########.......", ""},
      {"SPEEDBREAK_LINIAR",
       [](const std::string& t) { hudConfig.speedbreakLiniar.FilledTexture = t; },
       "##########.....", "HasSpeedbreaker"},
      {"GEAR", [](const std::string& t) { hudConfig.gear.DigitsTexture = t; }, "###########....",
       "HasSpeedbreaker"},
      {"NOS_COUNT", [](const std::string& t) { hudConfig.nosCount.DigitsTexture = t; },
       "############...", "HasSpeedbreaker HasNosCount"},
      {"SHIFT_ICON", [](const std::string& t) { hudConfig.shiftIcon.IconTexture = t; },
       "##############.", "HasSpeedbreaker HasNosCount"},
  };
  asked.hasNosCount = true;
  const HUD_Config loaded = hudConfig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    hudConfig = loaded;
    standin::ResetProcess();
    standin::SetGameFolder(folder);
    for (const Row& row : Rows()) row.enable();
    hudConfig.speedometerDigital.DigitsTexture = Texture("digits.png", Filled(24, 2, ~0u));
    c.useTexture("gone\\missing.png");
    asked.asked.clear();
    {
      auto hud = std::make_unique<HUD>(device);
      EXPECT_EQ(Members(*hud), c.members);
      EXPECT_EQ(asked.asked, c.asked);
      ASSERT_EQ(standin::MessageBoxes().size(), 1u);
      const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
      EXPECT_EQ(box.owner, nullptr);
      EXPECT_EQ(box.text, "Unable to load texture from: \ngone\\missing.png");
      EXPECT_EQ(box.caption, "Dashwright");
      EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR));
    }
    EXPECT_EQ(standin::Live().sprites, 0);
  }
}

// Every element drawn in the fixed order, each gauge's needle right after
// its body except for the tachometer's and the speedometer's, which come
// last: seen through the colour of each sprite draw.
TEST_F(Builder, DrawsInItsFixedOrder) {
  asked.hasBoost = asked.hasNos = asked.hasNosCount = true;
  asked.rpm = 7000;
  asked.redline = 7000;
  asked.speed = 120;
  asked.boost = asked.nos = asked.speedbreaker = 5;
  asked.gear = 3;
  asked.nosCount = 2;
  const std::string white = Texture("white.png", Filled(24, 4, ~0u));
  D3DCOLOR next = 0xFF000001;
  auto colour = [&next] { return next++; };
  auto body = [&](HUD_GaugeConfig& g) {
    g.BackgroundTexture = white;
    g.BackgroundColor = colour();
    g.ArrowTexture = white;
    g.ArrowColor = colour();
    g.ArrowMaxAngle = 180;
    g.ArrowScale = 1;
  };
  auto bar = [&](HUD_LiniarConfig& b) {
    b.FilledTexture = white;
    b.FilledColor = colour();
  };
  auto digits = [&](HUD_DigitConfig& d) {
    d.DigitsTexture = white;
    d.Color = colour();
  };
  for (const Row& row : Rows()) row.enable();
  HUD_Config& c = hudConfig;
  c.background.Texture = c.units.UnitsTexture = c.shiftIcon.IconTexture = white;
  c.background.Color = colour();
  body(c.tachometerGauge);
  digits(c.tachometerDigital);
  bar(c.tachometerLiniar);
  body(c.speedometerGauge);
  digits(c.speedometerDigital);
  body(c.boostGauge);
  body(c.nosGauge);
  bar(c.nosLiniar);
  body(c.speedbreakGauge);
  bar(c.speedbreakLiniar);
  digits(c.gear);
  digits(c.nosCount);
  c.units.Color = colour();
  c.shiftIcon.Color = colour();
  for (HUD_LiniarConfig* b : {&c.tachometerLiniar, &c.nosLiniar, &c.speedbreakLiniar})
    b->Value = 10;

  auto hud = std::make_unique<HUD>(device);
  ASSERT_EQ(Members(*hud), "###############");
  standin::ClearCallLog();
  {
    Scene scene(device);
    hud->Draw();
  }
  std::vector<D3DCOLOR> drawn;
  for (const standin::Call& call : standin::CallsNamed("ID3DXSprite::Draw"))
    drawn.push_back(static_cast<D3DCOLOR>(call.args[6]));
  const D3DCOLOR tachNeedle = c.tachometerGauge.ArrowColor;
  const D3DCOLOR speedNeedle = c.speedometerGauge.ArrowColor;
  const D3DCOLOR tachDigits = c.tachometerDigital.Color, speedDigits = c.speedometerDigital.Color;
  const std::vector<D3DCOLOR> expected = {
      c.background.Color,
      c.tachometerGauge.BackgroundColor,
      tachDigits,
      tachDigits,
      tachDigits,
      tachDigits,
      c.tachometerLiniar.FilledColor,
      c.speedometerGauge.BackgroundColor,
      speedDigits,
      speedDigits,
      speedDigits,
      c.boostGauge.BackgroundColor,
      c.boostGauge.ArrowColor,
      c.nosGauge.BackgroundColor,
      c.nosGauge.ArrowColor,
      c.nosLiniar.FilledColor,
      c.speedbreakGauge.BackgroundColor,
      c.speedbreakGauge.ArrowColor,
      c.speedbreakLiniar.FilledColor,
      c.gear.Color,
      c.nosCount.Color,
      c.units.Color,
      c.shiftIcon.Color,
      tachNeedle,
      speedNeedle,
  };
  EXPECT_EQ(drawn, expected);
}

// A needle pointing up from the middle of a gauge that an opaque red shift
// icon covers: the tachometer's and the speedometer's needles lie above the
// icon, the others under it.
TEST_F(Builder, TheTwoMainNeedlesLieAboveEverything) {
  UseDevice(192, 135, kScreen);
  hudConfig.Scale = 8;
  asked.hasBoost = asked.hasNos = true;
  asked.rpm = 5000;
  asked.speed = asked.boost = asked.nos = asked.speedbreaker = 5;
  asked.redline = 5000;
  const std::string needle = Texture("needle.png", Filled(32, 16, 0xFFFFFFFF));
  const std::string icon = Texture("icon.png", Filled(8, 8, 0xFFFF0000));
  struct Case {
    HUD_GaugeConfig HUD_Config::*gauge;
    const char* name;
    bool onTop;
  } cases[] = {
      {&HUD_Config::tachometerGauge, "tachometer", true},
      {&HUD_Config::speedometerGauge, "speedometer", true},
      {&HUD_Config::boostGauge, "boost", false},
      {&HUD_Config::nosGauge, "nitrous", false},
      {&HUD_Config::speedbreakGauge, "speedbreaker", false},
  };
  const HUD_Config loaded = hudConfig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hudConfig = loaded;
    HUD_GaugeConfig& gauge = hudConfig.*c.gauge;
    gauge.Enabled = true;
    gauge.Size = 64;
    gauge.Position = D3DXVECTOR2(8, 8);
    gauge.ArrowTexture = needle;
    gauge.ArrowColor = 0xFFFFFFFF;
    gauge.ArrowMaxAngle = 180;
    gauge.ArrowScale = 1;
    gauge.ArrowCenterOffset = 0.22f;
    HUD_ShiftIconConfig& shift = hudConfig.shiftIcon;
    shift.Enabled = true;
    shift.Size = 64;
    shift.Position = D3DXVECTOR2(8, 8);
    shift.Color = 0xFFFFFFFF;
    shift.IconTexture = icon;
    auto hud = std::make_unique<HUD>(device);
    ClearScreen(kScreen);
    {
      Scene scene(device);
      hud->Draw();
    }
    // The square spans x 120 to 184 and y 63 to 127; the needle rises from
    // its middle (152, 95) past its top edge.
    EXPECT_EQ(Pixel(152, 75), c.onTop ? 0xFFFFFFFFu : 0xFFFF0000u);
    EXPECT_EQ(Pixel(152, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(130, 75), 0xFFFF0000u);
  }
}

// The preview's sample is meant to show every element kind: each of its
// sections loads and builds.
TEST_F(Builder, TheSampleGameBuildsEverySection) {
  ASSERT_TRUE(WriteSampleGame(folder));
  asked.hasNosCount = true;
  LoadConfig();
  auto hud = std::make_unique<HUD>(device);
  EXPECT_EQ(Members(*hud), "###############");
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

}  // namespace
