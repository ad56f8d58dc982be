#include "game/value_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scripted_game.h"

namespace {

class ValueSources : public testing::Test {
 protected:
  void SetUp() override { CurrentGame = &game; }
  void TearDown() override { CurrentGame = nullptr; }
  ScriptedGame game;
};

TEST_F(ValueSources, RpmDigitsAreCellsOfTheWholeEngineSpeed) {
  struct Case {
    float rpm;
    int ones, tens, hundreds, thousands;
  };
  const Case cases[] = {
      {850, 1, 6, 9, 1},
      {0, 1, 1, 1, 1},
      {7349.9f, 10, 5, 4, 8},
      {12500, 1, 1, 6, 3},
      {-850, 1, -4, -7, 1},
      // Whole engine speeds come out whole only if every step is rounded to
      // single precision, as the formula is written for.
      {1024, 5, 3, 1, 2},
      {2048, 9, 5, 1, 3},
  };
  for (const Case& c : cases) {
    game.rpm = c.rpm;
    EXPECT_EQ(RpmOnesDigit(), c.ones) << c.rpm;
    EXPECT_EQ(RpmTensDigit(), c.tens) << c.rpm;
    EXPECT_EQ(RpmHundredsDigit(), c.hundreds) << c.rpm;
    EXPECT_EQ(RpmThousandsDigit(), c.thousands) << c.rpm;
  }
  game.rpm = 850;
  game.redline = 7500;
  EXPECT_FLOAT_EQ(RpmThousands(), 0.85f);
  EXPECT_FLOAT_EQ(RedlineThousands(), 7.5f);
}

TEST_F(ValueSources, SpeedIsLimitedBeforeItsSignIsDropped) {
  struct Case {
    float speed;
    float shown;
    int ones, tens, hundreds;
  };
  const Case cases[] = {
      {1234, 999, 10, 10, 10}, {999.5f, 999, 10, 10, 10}, {-35.6f, 35.6f, 6, 4, 1},
      {-2000, 2000, 1, 1, 1},  {0, 0, 1, 1, 1},           {187.4f, 187.4f, 8, 9, 2},
  };
  for (const Case& c : cases) {
    game.speed = c.speed;
    EXPECT_FLOAT_EQ(SpeedDisplay(), c.shown) << c.speed;
    EXPECT_EQ(SpeedOnesDigit(), c.ones) << c.speed;
    EXPECT_EQ(SpeedTensDigit(), c.tens) << c.speed;
    EXPECT_EQ(SpeedHundredsDigit(), c.hundreds) << c.speed;
  }
}

TEST_F(ValueSources, GearCellsFollowTheDigitsStrip) {
  const std::pair<int, int> cases[] = {{0, 12},  {1, 11}, {2, 2},  {7, 7},
                                       {12, 12}, {13, 0}, {-1, 0}, {1000, 0}};
  for (auto [gear, cell] : cases) {
    game.gear = gear;
    EXPECT_EQ(GearCell(), cell) << "gear " << gear;
  }
}

TEST_F(ValueSources, BoostStaysWithinTwentyEitherWay) {
  const std::pair<float, float> cases[] = {{25, 20}, {-30, -20}, {12.5f, 12.5f}, {20, 20}};
  for (auto [boost, shown] : cases) {
    game.boost = boost;
    EXPECT_FLOAT_EQ(BoostClamped(), shown) << boost;
  }
}

TEST_F(ValueSources, PassThroughSourcesAskTheAdapterEveryTime) {
  game.nos = 0.4f;
  game.nosCount = 3;
  game.shake = 0.25f;
  game.speedbreaker = 0.7f;
  game.metric = false;
  game.hasBoost = true;
  game.hasNos = true;
  game.perfect = true;
  EXPECT_FLOAT_EQ(NosLevel(), 0.4f);
  EXPECT_EQ(NosCount(), 3);
  EXPECT_FLOAT_EQ(ShakeFactor(), 0.25f);
  EXPECT_FLOAT_EQ(SpeedbreakerLevel(), 0.7f);
  EXPECT_FALSE(MetricUnits());
  EXPECT_TRUE(BoostAvailable());
  EXPECT_TRUE(NosAvailable());
  EXPECT_TRUE(PerfectZone());
  game.nos = 0.9f;
  game.perfect = false;
  EXPECT_FLOAT_EQ(NosLevel(), 0.9f);
  EXPECT_FALSE(PerfectZone());
}

// Broken host reads can deliver any bit pattern; the digit sources must
// stay defined (the sanitizer build checks it) and give cells of the strip.
TEST_F(ValueSources, DigitsOfNonFiniteTelemetryStayDefined) {
  for (float v : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 3e9f, -3e9f}) {
    game.rpm = v;
    game.speed = v;
    for (int cell : {RpmOnesDigit(), RpmTensDigit(), RpmHundredsDigit(), RpmThousandsDigit(),
                     SpeedOnesDigit(), SpeedTensDigit(), SpeedHundredsDigit()}) {
      EXPECT_GE(cell, -8) << v;
      EXPECT_LE(cell, 10) << v;
    }
  }
}

}  // namespace
