// The label under a sheet's tile: the gear written as the HUD's gear digit
// shows it, whatever number the game gives it.
#include "frame_label.h"

#include <gtest/gtest.h>

#include <string>

#include "game/api.h"
#include "game/value_sources.h"

namespace {

TEST(FrameLabel, ShowsTheGearAsTheGearDigitDoes) {
  const struct {
    int gameGear;
    const char* shown;
  } cases[] = {
      {0, "R"},  {1, "N"},  {2, "1"},  {3, "2"},  {7, "6"},
      {10, "9"}, {11, "N"}, {12, "R"}, {13, "-"}, {-1, "-"},
  };
  ScriptedGame game;
  game.rpm = 6250;
  game.speed = 142.5f;
  CurrentGame = &game;
  for (const auto& c : cases) {
    game.gear = c.gameGear;
    EXPECT_EQ(FrameLabel(2, 0.05, game, TelemetryScript(), GearCell()),
              "#3 0.050s rpm 6250 speed 142.5 gear " + std::string(c.shown))
        << "game gear " << c.gameGear;
  }
  CurrentGame = nullptr;
}

TEST(FrameLabel, AddsTheScriptsOtherValues) {
  TelemetryScript script;
  script.names = {"rpm", "gear", "boost", "car"};
  script.rows = {{"1000", "2", "0.5", "Drifter"}, {"2000", "3", "1.5", "Racer"}};
  ScriptedGame game;
  game.rpm = 2000;
  game.gear = 3;
  EXPECT_EQ(FrameLabel(5, 1, game, script, 3),
            "#6 1.000s rpm 2000 speed 0 gear 2 boost 1.5 car Racer");
}

}  // namespace
