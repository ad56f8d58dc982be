// A whole configuration load from fuzzed settings, HUD files and car name,
// as start-up and the frame driver run it. No input may crash it, and no
// car name may lead a path out of the CARS folder.
#include <string>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "fuzz_game.h"
#include "standin/control.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzGame game = SplitGameInput(data, size);
  ResetFuzzProcess();
  WriteGame(game);

  // As the frame driver does on a change of car.
  lastCarName = game.carName;
  currentCarHasHud = CarHasOwnHud(game.carName);
  if (currentCarHasHud)
    Require(StartsWith(standin::HostPath(GetCarHudFile(game.carName)), FuzzGameFolder() + "/CARS/"),
            "a car's own HUD lies below CARS");
  LoadConfig();
  bool carsOwn = hudConfig.CustomCarHUDs != 0 && currentCarHasHud;
  Require(StartsWith(hudFolder, carsOwn ? "CARS\\" : "scripts\\"), "the HUD folder is chosen");
  Require(standin::MessageBoxes().size() <= 1, "one load shows at most one message");

  // A car that is said to have its own HUD, whatever its name.
  currentCarHasHud = true;
  LoadConfig();
  if (!IsSafeCarName(game.carName))
    Require(StartsWith(hudFolder, "scripts\\"), "no path is built from an unsafe car name");
  return 0;
}
