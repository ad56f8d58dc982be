#include "hud/hidable.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/delta_time.h"

namespace {

float shown = 0;
float Shown() { return shown; }

class Hidable : public testing::Test {
 protected:
  void SetUp() override { deltaTime = 0.1f; }
  void TearDown() override { deltaTime = 0; }
};

TEST_F(Hidable, WithoutFadingKeepsColoursAsTheyAre) {
  HUD_Hidable hidable(Shown, true, 10);
  EXPECT_EQ(hidable.alpha, 10);
  EXPECT_EQ(hidable.ApplyAlpha(0x80123456), 0x80123456u);
  // A maximum that is not a number is not equal to itself, yet fading is off.
  HUD_Hidable unscaled(Shown, true, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(unscaled.ApplyAlpha(0x80123456), 0x80123456u);
  HUD_Hidable hidden(Shown, false, 10);
  EXPECT_EQ(hidden.alpha, 0);
}

TEST_F(Hidable, FadesInBetweenZeroAndTheMaximumAndOutAtEither) {
  struct Step {
    float value, deltaTime, alphaAfter;
  } steps[] = {
      {5, 0.1f, 0.3f},
      {5, 0.1f, 0.6f},
      {5, 0.1f, 0.9f},
      {5, 0.1f, 1},      // a third of a second
      {10, 0.1f, 0.7f},  // at the maximum
      {12, 0.1f, 0.4f},
      {0, 0.1f, 0.1f},
      {0, 0.1f, 0},  // above it, and at 0
      {0.01f, 5, 1},
      {0, 5, 0},                                              // long frames
      {-1, 0.1f, 0.3f},                                       // below 0 is not 0
      {std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.6f},  // not a number fades in
  };
  HUD_Hidable hidable(Shown, false, 10);
  for (const Step& step : steps) {
    shown = step.value;
    deltaTime = step.deltaTime;
    hidable.Update();
    EXPECT_NEAR(hidable.alpha, step.alphaAfter, 1e-6) << "value " << step.value;
  }
}

TEST_F(Hidable, WithoutASourceStandsStill) {
  HUD_Hidable hidable(nullptr, false, 10);
  hidable.Update();
  EXPECT_EQ(hidable.alpha, 0);
}

TEST_F(Hidable, ScalesTheAlphaByteAndTruncates) {
  HUD_Hidable hidable(Shown, false, 10);
  struct Case {
    float alpha;
    D3DCOLOR in, out;
  } cases[] = {
      {0.5f, 0x80123456, 0x40123456}, {0.3f, 0x80123456, 0x26123456},
      {0.5f, 0xFFABCDEF, 0x7FABCDEF}, {0, 0xFF000000, 0x00000000},
      {1, 0xFFABCDEF, 0xFFABCDEF},
  };
  for (const Case& c : cases) {
    hidable.alpha = c.alpha;
    EXPECT_EQ(hidable.ApplyAlpha(c.in), c.out) << c.alpha;
  }
}

TEST_F(Hidable, StandingOnTheMaximumSwitchesScalingOff) {
  // Value 1: fully faded in is the maximum itself.
  HUD_Hidable one(Shown, false, 1);
  shown = 0.5f;
  deltaTime = 1;
  one.Update();
  EXPECT_EQ(one.alpha, 1);
  EXPECT_EQ(one.ApplyAlpha(0x80123456), 0x80123456u);

  // Value 0: starts on the maximum; values of 0 and above keep it there,
  // negative ones fade it in.
  HUD_Hidable zero(Shown, false, 0);
  shown = 3;
  zero.Update();
  EXPECT_EQ(zero.alpha, 0);
  EXPECT_EQ(zero.ApplyAlpha(0x80123456), 0x80123456u);
  shown = -2;
  deltaTime = 0.1f;
  zero.Update();
  EXPECT_NEAR(zero.alpha, 0.3f, 1e-6);
  EXPECT_EQ(zero.ApplyAlpha(0x80123456), 0x26123456u);
}

}  // namespace
