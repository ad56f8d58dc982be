// The telemetry of each frame of a run: columns named as --set names them,
// one row of values per frame, read from a CSV file or made up as an
// engine-speed sweep; and, for a recorded drive, how long each frame took.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scripted_game.h"

// The column that gives each frame's milliseconds rather than a telemetry
// value: a recording's own clock.
inline constexpr std::string_view kFrameTimeName = "dt";

struct TelemetryScript {
  std::vector<std::string> names;              // telemetry names only, never kFrameTimeName
  std::vector<std::vector<std::string>> rows;  // every row holds one value per name
  // Each row's milliseconds since the frame before; empty when the script
  // has no such column.
  std::vector<double> frameMs;

  // Sets the values of frame `frame` (counted from 0) on `game`; past the
  // last row the last row holds, and a script without rows sets nothing.
  void Apply(size_t frame, ScriptedGame& game) const;
  // The milliseconds frame `frame` moves the clock on: its row's, past the
  // last row the last row's, or `fallbackMs` when the script has no times.
  double FrameMs(size_t frame, double fallbackMs) const;
};

// Parses `text`, a CSV file's content: a header of names (telemetry names
// and at most one kFrameTimeName), then one row per frame. Values are
// separated by commas and may be padded with blanks (a carriage return
// before a line end is a blank); blank lines are skipped; there is no
// quoting. On bad input returns false with one line in `error` that starts
// with `fileName` and the line number.
bool ParseTelemetryScript(std::string_view text, const std::string& fileName,
                          TelemetryScript& script, std::string& error);
bool ReadTelemetryScript(const std::string& path, TelemetryScript& script, std::string& error);

// The redline a sweep runs past when none is set.
constexpr float kSweepRedline = 7500;

// Where a sweep past `redline` ends: 10 % beyond it, or the end of the
// loaded HUD's tachometer scale if that lies further, so that the needle
// travels all the way.
float SweepTopRpm(float redline);

// `frames` rows of rpm rising evenly in whole revolutions from 0 to
// `topRpm` (a single frame is the top), and speed and gear as a car pulling
// away in first gear: neutral while the engine stands, second gear once
// the engine passes `redline`, the speed rising with the engine throughout.
// The redline itself is the game's to set.
TelemetryScript SweepScript(int frames, float redline, float topRpm);
