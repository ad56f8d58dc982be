// What one row of a recording holds: the telemetry the HUD was fed in a
// drawn frame, under the names the preview's scripts use, then the frame's
// time. A recording is a script the preview and the studio replay as it was
// driven.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/api.h"

struct TelemetryColumn {
  enum Kind { kReal, kWhole, kFlag, kCarName };
  const char* name;
  Kind kind;
  float (Game::Api::*real)() = nullptr;
  int (Game::Api::*whole)() = nullptr;
  bool (Game::Api::*flag)() = nullptr;

  static constexpr TelemetryColumn Real(const char* name, float (Game::Api::*get)()) {
    return {name, kReal, get};
  }
  static constexpr TelemetryColumn Whole(const char* name, int (Game::Api::*get)()) {
    return {name, kWhole, nullptr, get};
  }
  static constexpr TelemetryColumn Flag(const char* name, bool (Game::Api::*get)()) {
    return {name, kFlag, nullptr, nullptr, get};
  }
};

// In the order the preview lists its names; the preview's table of names
// (tools/support/telemetry_slots.cpp) is built from this one.
inline constexpr std::array<TelemetryColumn, 17> kTelemetryColumns = [] {
  using Api = Game::Api;
  using C = TelemetryColumn;
  return std::array<TelemetryColumn, 17>{{
      C::Real("rpm", &Api::GetRpm),
      C::Real("redline", &Api::GetRedline),
      C::Real("speed", &Api::GetSpeed),
      C::Whole("gear", &Api::GetGear),
      C::Real("boost", &Api::GetBoost),
      C::Real("nos", &Api::GetNos),
      C::Whole("noscount", &Api::GetNosCount),
      C::Real("speedbreaker", &Api::GetSpeedbreaker),
      C::Real("shake", &Api::GetShakeFactor),
      C::Flag("metric", &Api::IsMetric),
      C::Flag("perfect", &Api::IsInPerfectZone),
      C::Flag("hasboost", &Api::HasBoost),
      C::Flag("hasnos", &Api::HasNos),
      C::Flag("hasnoscount", &Api::HasNosCount),
      C::Flag("hasspeedbreaker", &Api::HasSpeedbreaker),
      C::Flag("ready", &Api::IsCarReady),
      {"car", C::kCarName},
  }};
}();

// The frame's milliseconds, after the telemetry.
inline constexpr char kFrameTimeColumn[] = "dt";

// Room for any header or row: numbers are short and a car's name is cut to
// a path's length.
inline constexpr size_t kMaxRecordingLine = 1024;

// The header line; returns its length. `out` holds kMaxRecordingLine bytes.
size_t WriteRecordingHeader(char* out);
// The line of the current frame: every column read from CurrentGame once,
// the car's name through `carName` (whose storage is reused), and the
// frame's time. Returns its length. `out` holds kMaxRecordingLine bytes.
size_t WriteRecordingRow(char* out, std::string& carName, int64_t frameNanoseconds);
