// What the fuzz targets share: a temporary game folder that the stand-in
// maps the simulated game onto, and one input format for a whole game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The car whose own HUD file the game inputs fill.
inline constexpr char kFuzzCar[] = "Racer";
// Where the seeds' settings point for the default HUD.
inline constexpr char kFuzzDefaultHud[] = "scripts/hud/hud.ini";

// A game as fuzz input: the settings file, the default HUD file, the car's
// own HUD file and the car name the game reports, separated by NUL bytes.
struct FuzzGame {
  std::string_view settings;
  std::string_view defaultHud;
  std::string_view carHud;
  std::string carName;
};
FuzzGame SplitGameInput(const uint8_t* data, size_t size);

// Made on first use and removed at exit.
const std::string& FuzzGameFolder();

// A fresh simulated process (no message boxes or calls remembered) on the
// fuzz game folder.
void ResetFuzzProcess();

// `relative` uses '/' between folders, which must exist.
void WriteGameFile(const std::string& relative, std::string_view content);

// Writes all files of `game` where the stand-in finds them.
void WriteGame(const FuzzGame& game);

// Stops the run as a finding when a property does not hold.
void Require(bool holds, const char* property);
