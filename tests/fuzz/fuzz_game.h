// What the fuzz targets share: a game folder that the stand-in maps the
// simulated game onto and holds in memory, so that its files are read
// through the same file functions as on disk without ever being written,
// and one input format for a whole game.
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

// An empty folder on disk, for what checks that the game folder exists; made
// on first use and removed at exit. Its files live in memory.
const std::string& FuzzGameFolder();

// A fresh simulated process (no message boxes, calls or files remembered) on
// the fuzz game folder, held in memory.
void ResetFuzzProcess();

// `relative` uses '/' between folders, which are made as needed.
void WriteGameFile(const std::string& relative, std::string_view content);

// Writes all files of `game` where the stand-in finds them.
void WriteGame(const FuzzGame& game);

// Stops the run as a finding when a property does not hold.
void Require(bool holds, const char* property);
