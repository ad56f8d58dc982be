// Every whole value a readout can be given comes out in its digits exactly:
// the engine speed over 0 to 20,000 RPM and the speed over the readout's
// whole range, both signs. The cells are read from the digits the readouts
// build and bind themselves, so the test follows the value from the game to
// what each digit would draw. In the 32-bit flavour this is the arithmetic
// and the optimisation that ship.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "game/value_sources.h"
#include "hud/digital.h"
#include "hud/speedometer_digital.h"
#include "hud/tachometer_digital.h"
#include "scripted_game.h"

namespace {

// A readout without a texture draws nothing but binds its digits all the
// same.
HUD_DigitalConfig ReadoutConfig(int digitsMode) {
  HUD_DigitalConfig config;
  config.Enabled = true;
  config.Size = 40;
  config.Distance = 4;
  config.DigitsMode = digitsMode;
  return config;
}

// The number the readout's digits show, ones first; -1 for a cell that is
// no digit.
template <class Readout>
int Shown(const Readout& readout) {
  int shown = 0, place = 1;
  for (const HUD_Digit* digit : readout.digits) {
    const int cell = digit->config.valueSource();
    if (cell < 1 || cell > 10) return -1;
    shown += (cell - 1) * place;
    place *= 10;
  }
  return shown;
}

class WholeValues : public testing::Test {
 protected:
  void SetUp() override { CurrentGame = &game; }
  void TearDown() override { CurrentGame = nullptr; }

  ScriptedGame game;
};

TEST_F(WholeValues, EveryWholeRpmShowsExactly) {
  HUD_TachometerDigital readout(nullptr, ReadoutConfig(1));
  std::vector<int> wrong;
  for (int rpm = 0; rpm <= 20000; ++rpm) {
    game.rpm = static_cast<float>(rpm);
    // Four cells: from 10,000 up they show the value modulo 10,000, and
    // DigitsMode 1 lays out no digit at all.
    const int places = static_cast<int>(std::to_string(rpm).size());
    if (Shown(readout) != rpm % 10000 ||
        HUD_Digital::CountDigits(RpmWhole()) != (places <= 4 ? places : -1))
      wrong.push_back(rpm);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " whole engine speeds show wrongly, the first "
                             << (wrong.empty() ? 0 : wrong.front());
}

TEST_F(WholeValues, EveryWholeSpeedShowsExactlyEitherWay) {
  HUD_SpeedometerDigital readout(nullptr, ReadoutConfig(2));
  std::vector<int> wrong;
  for (int speed = -999; speed <= 999; ++speed) {
    game.speed = static_cast<float>(speed);
    if (Shown(readout) != std::abs(speed) || SpeedWhole() != std::abs(speed))
      wrong.push_back(speed);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " whole speeds show wrongly, the first "
                             << (wrong.empty() ? 0 : wrong.front());
}

}  // namespace
