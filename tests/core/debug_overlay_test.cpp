#include "core/debug_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/delta_time.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/comma_locale.h"

namespace {

// Each test draws inside one scene of the device, as the frame does.
class DebugOverlay : public testing::Test {
 protected:
  void SetUp() override {
    device = standin::CreateDevice(640, 360);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    CurrentGame = &game;
    deltaTime = 0;
    game.rpm = 3000;
    game.redline = 7500;
    game.speed = 187.5f;
    game.nos = 0.5f;
    game.speedbreaker = 0.25f;
    game.boost = 25;
  }
  void TearDown() override {
    if (debugFont) debugFont->Release();
    debugFont = nullptr;
    CurrentGame = nullptr;
    deltaTime = 0;
    EXPECT_EQ(device->EndScene(), D3D_OK);
    standin::DestroyDevice(device);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const standin::Call& c : standin::CallsNamed("ID3DXFont::DrawTextA"))
      texts.push_back(c.text);
    return texts;
  }
  ScriptedGame game;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(DebugOverlay, EightLabelledLinesInTheirRectangles) {
  deltaTime = 0.016f;
  DrawDebugInfo(1234, device);
  const std::vector<std::string> expected = {
      "RPM=3000.000000",       "RedLine=7500.000000", "Speed=187.500000",    "NOS=0.500000",
      "SpeedBreaker=0.250000", "Boost=20.000000",     "TIME(microsec)=1234", "DeltaTime=0.016",
  };
  EXPECT_EQ(Texts(), expected);
  std::vector<standin::Call> draws = standin::CallsNamed("ID3DXFont::DrawTextA");
  ASSERT_EQ(draws.size(), 8u);
  for (int n = 0; n < 8; ++n) {
    // Rectangle, format, colour, then the whole zero-terminated text and no sprite.
    const std::vector<int64_t> want = {10, n * 30, 100, (n + 1) * 30, DT_NOCLIP, 0xFFFFFFFF, -1, 0};
    EXPECT_EQ(draws[n].args, want) << "line " << n;
  }
}

TEST_F(DebugOverlay, FontIsCreatedOnceWithItsFixedParameters) {
  DrawDebugInfo(0, device);
  DrawDebugInfo(0, device);
  std::vector<standin::Call> creates = standin::CallsNamed("D3DXCreateFontA");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].args, (std::vector<int64_t>{22, 0, 400, 1, 0, 1, 0, 4, 0}));
  EXPECT_EQ(creates[0].text, "Arial");
  EXPECT_EQ(standin::Live().fonts, 1);

  // What the frame driver does before a device reset: the next line makes a new one.
  debugFont->Release();
  debugFont = nullptr;
  DrawDebugInfo(0, device);
  EXPECT_EQ(standin::CallsNamed("D3DXCreateFontA").size(), 2u);
  EXPECT_EQ(standin::Live().fonts, 1);
}

TEST_F(DebugOverlay, ALineWithoutAFontIsSkippedAndTheNextTriesAgain) {
  standin::FailNext("D3DXCreateFontA");
  DrawDebugInfo(0, device);
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts.front(), "RedLine=7500.000000");
  EXPECT_NE(debugFont, nullptr);
}

TEST_F(DebugOverlay, DeltaTimeInItsShortForm) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "DeltaTime=0"},
      {0.016f, "DeltaTime=0.016"},
      {1.5f, "DeltaTime=1.5"},
      {0.001f, "DeltaTime=0.001"},
      {123456789.0f, "DeltaTime=1.23457e+08"},
  };
  for (auto [value, text] : cases) {
    standin::ClearCallLog();
    deltaTime = value;
    DrawDebugInfo(0, device);
    EXPECT_EQ(Texts().back(), text);
  }
}

// The game may run with a locale whose decimal separator is a comma.
TEST_F(DebugOverlay, NumbersKeepTheirPointUnderACommaLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-separator locale can be made here";
  deltaTime = 0.25f;
  DrawDebugInfo(7, device);
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "RPM=3000.000000");
  EXPECT_EQ(texts[7], "DeltaTime=0.25");
}

TEST_F(DebugOverlay, BrokenTelemetryPrintsWithoutHarm) {
  game.rpm = std::nanf("");
  game.redline = INFINITY;
  game.speed = -INFINITY;
  game.nos = std::nanf("");
  game.boost = std::nanf("");
  deltaTime = std::nanf("");
  DrawDebugInfo(-5, device);
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_NE(texts[0].find("nan"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], "RedLine=inf");
  EXPECT_EQ(texts[2], "Speed=inf");  // limited from above only, then made positive
  EXPECT_EQ(texts[6], "TIME(microsec)=-5");
  EXPECT_NE(texts[7].find("nan"), std::string::npos) << texts[7];
}

TEST_F(DebugOverlay, TextLandsInTheTopLeftBands) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawDebugInfo(0, device);
  auto whiteInBand = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 640; ++x)
        if ((standin::Pixel(device, x, y) & 0x00FFFFFF) > 0x00808080) ++count;
    return count;
  };
  for (int n = 0; n < 8; ++n) EXPECT_GT(whiteInBand(n * 30, n * 30 + 30), 20) << "line " << n;
  EXPECT_EQ(whiteInBand(8 * 30 + 5, 360), 0);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(standin::Pixel(device, x, y), 0xFF000000u);
}

}  // namespace
