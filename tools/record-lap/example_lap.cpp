#include "example_lap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/recorder.h"
#include "preview_session.h"
#include "sample_hud.h"
#include "standin/control.h"

namespace {

constexpr double kRedline = 7500;
// Speed per engine revolution a minute in each gear of the game's
// numbering (2 is first gear): each gear tops out at 7300.
constexpr double kRatio[] = {0, 0, 58.0 / 7300, 92.0 / 7300, 127.0 / 7300, 163.0 / 7300};
// The engine as the shift-up light wants it.
constexpr double kPerfectFrom = 6800;
// Host gear numbers.
constexpr int kNeutral = 1, kFirst = 2, kSecond = 3, kThird = 4, kFourth = 5;
// Charges of nitrous at the start, in the game's numbering (charges + 1).
constexpr int kNosCount = 4;

// When each part of the lap begins, in seconds.
constexpr double kRevUp = 2.0, kLaunch = 2.8, kGrip = 3.05, kSecondAt = 4.6, kThirdAt = 6.6,
                 kFourthAt = 8.8, kLiftOff = 11.8, kShiftDown = 13.0, kEnd = 14.0;
constexpr double kNosFrom = 7.2, kNosUntil = 9.6;

double Part(double t, double from, double until) {
  return std::clamp((t - from) / (until - from), 0.0, 1.0);
}
double Lerp(double a, double b, double u) { return a + (b - a) * u; }
// Quick at first, levelling off: an engine pulling through a gear.
double Ease(double u) { return 1 - (1 - u) * (1 - u); }
// To the nearest 1/`scale`: real telemetry is no finer, and the file
// stays small and readable.
float Round(double value, double scale) {
  return static_cast<float>(std::round(value * scale) / scale);
}

struct Drive {
  double rpm = 0, speed = 0, boost = 0;
  int gear = kNeutral;
  bool pulling = false;  // throttle open in gear
};

Drive DriveAt(double t) {
  Drive d;
  if (t < kRevUp) {
    // A slightly uneven idle.
    d.rpm = 850 + 12 * (static_cast<int>(t * 20) % 3 - 1);
  } else if (t < kLaunch) {
    d.rpm = Lerp(850, 5200, Ease(Part(t, kRevUp, kLaunch)));
    d.boost = std::max(0.0, (d.rpm - 2500) / 4500 * 6);
  } else if (t < kSecondAt) {
    d.gear = kFirst;
    d.pulling = true;
    // The clutch bites: the engine sags, then pulls the car up to speed.
    d.rpm = t < kGrip ? Lerp(5200, 4300, Part(t, kLaunch, kGrip))
                      : Lerp(4300, 7300, Ease(Part(t, kGrip, kSecondAt)));
    d.speed = d.rpm * kRatio[kFirst] * Part(t, kLaunch, kLaunch + 0.6);
  } else if (t < kLiftOff) {
    struct Gear {
      int gear;
      double from, until;
    };
    constexpr Gear kGears[] = {{kSecond, kSecondAt, kThirdAt},
                               {kThird, kThirdAt, kFourthAt},
                               {kFourth, kFourthAt, kLiftOff}};
    const Gear& g = *std::find_if(std::begin(kGears), std::end(kGears),
                                  [t](const Gear& gear) { return t < gear.until; });
    d.gear = g.gear;
    d.pulling = true;
    // Each gear starts at the speed the gear below reached.
    const double start = 7300 * kRatio[g.gear - 1] / kRatio[g.gear];
    d.rpm = Lerp(start, g.gear == kFourth ? 7250 : 7300, Ease(Part(t, g.from, g.until)));
    d.speed = d.rpm * kRatio[g.gear];
  } else if (t < kShiftDown) {
    d.gear = kFourth;
    d.rpm = Lerp(7250, 5000, Part(t, kLiftOff, kShiftDown));
    d.speed = d.rpm * kRatio[kFourth];
  } else {
    d.gear = kThird;
    const double start = 5000 * kRatio[kFourth] / kRatio[kThird];
    d.rpm = Lerp(start, 4700, Part(t, kShiftDown, kEnd));
    d.speed = d.rpm * kRatio[kThird];
  }
  if (d.pulling) d.boost = std::clamp((d.rpm - 2500) / 4500, 0.0, 1.0) * 17;
  if (t >= kLiftOff) d.boost = std::max(0.0, 17 - (t - kLiftOff) * 40);
  return d;
}

// A fresh folder under the system's temporary one; empty when none can be
// made.
std::string MakeTemporaryFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "dashwright-lap-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(file << text) && static_cast<bool>(file.flush());
}

// The sample HUD's settings with the record key, and per-car HUDs as the
// package has them.
const std::string kSettings =
    "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\n"
    "Scale=1.0\r\nCustomCarHUDs=1\r\nRecordKey=" +
    std::to_string(kLapRecordKey) + "\r\n";

void DriveTheLap(PreviewSession& session) {
  SetLapTelemetry(0, session.game);
  // The game runs a frame before the player presses the key.
  session.DrawFrame(LapFrameMs(0));
  standin::PressKey(kLapRecordKey);
  double seconds = 0;
  for (int frame = 0; frame < kLapFrames; ++frame) {
    const double ms = LapFrameMs(frame);
    seconds += ms / 1000;
    SetLapTelemetry(seconds, session.game);
    session.DrawFrame(ms);
  }
  standin::PressKey(kLapRecordKey);
  session.DrawFrame(LapFrameMs(kLapFrames));
  // What the writer thread has not written yet, written here.
  FinishRecordings();
}

// The lap in the game folder `folder`, copied to `path`.
bool RecordIn(const std::string& folder, const std::string& path, std::string& error) {
  if (!WriteSampleGame(folder) ||
      !WriteText(std::filesystem::path(folder) / "scripts" / "Dashwright.ini", kSettings)) {
    error = "cannot write the sample game";
    return false;
  }
  PreviewOptions options;
  options.gameFolder = folder;
  // The recording does not depend on the picture's size; a small one is quick.
  options.width = 64;
  options.height = 36;
  {
    PreviewSession session;
    if (!session.Open(options, error)) return false;
    DriveTheLap(session);
  }
  std::vector<std::filesystem::path> recordings;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(folder) / "scripts" / "Dashwright-recordings", failure))
    recordings.push_back(entry.path());
  if (recordings.size() != 1) {
    error = "the plug-in wrote " + std::to_string(recordings.size()) + " recordings, not one";
    return false;
  }
  if (!std::filesystem::copy_file(recordings.front(), path,
                                  std::filesystem::copy_options::overwrite_existing, failure)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

double LapFrameMs(int frame) {
  // Every 211th frame waits for a second vertical blank.
  if (frame % 211 == 97) return 33.334;
  // Up to 0.3 ms either way, from a fixed sequence of numbers.
  uint32_t state = static_cast<uint32_t>(frame) * 2654435761u;
  state ^= state >> 15;
  const int jitterUs = static_cast<int>(state % 601) - 300;
  return (16667 + jitterUs) / 1000.0;
}

void SetLapTelemetry(double seconds, ScriptedGame& game) {
  const Drive d = DriveAt(seconds);
  game.redline = static_cast<float>(kRedline);
  game.rpm = Round(d.rpm, 1);
  game.speed = Round(d.speed, 100);
  game.gear = d.gear;
  game.boost = Round(d.boost, 100);
  game.perfect = d.pulling && d.rpm >= kPerfectFrom;
  // One charge of nitrous, then the next one ready.
  const bool spent = seconds >= kNosUntil;
  game.nos = spent ? 1 : Round(1 - Part(seconds, kNosFrom, kNosUntil), 1000);
  game.nosCount = spent ? kNosCount - 1 : kNosCount;
  // The speed breaker fills slowly while driving.
  game.speedbreaker = Round(0.35 + 0.25 * Part(seconds, 0, kEnd), 1000);
  game.shake = 0;
  game.metric = true;
  game.hasBoost = game.hasNos = game.hasNosCount = game.hasSpeedbreaker = true;
  game.ready = true;
  game.car = "Roadster";
}

bool RecordExampleLap(const std::string& path, std::string& error) {
  const std::string folder = MakeTemporaryFolder();
  if (folder.empty()) {
    error = "cannot make a temporary folder";
    return false;
  }
  const bool recorded = RecordIn(folder, path, error);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return recorded;
}
