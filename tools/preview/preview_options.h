// The command line of dashwright-preview: what to draw, how many frames and
// how far apart, where the telemetry of each frame comes from, and how the
// picture is laid out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One frame every 1/60 s, as a game running at 60 frames a second.
constexpr double kDefaultFrameMs = 1000.0 / 60;
// The script of a run is held in memory, one row per frame.
constexpr int kMaxFrames = 100000;
constexpr double kMaxFrameMs = 3600000;
// The largest picture the tool assembles: a contact sheet beyond it is
// refused before anything is allocated.
constexpr uint64_t kMaxPicturePixels = uint64_t{256} << 20;
// The redline of a run that sets none: sweeps run past it, and a first
// picture is not all warning colour.
constexpr float kDefaultRedline = 7500;

struct PreviewOptions {
  unsigned width = 1280, height = 720;
  std::string out = "preview.png";
  std::string gameFolder;  // empty: the sample HUD
  // --set NAME=VALUE, in the order given; checked against ScriptedGame's names.
  std::vector<std::pair<std::string, std::string>> sets;
  int frames = 0;  // 0: not given
  double frameMs = kDefaultFrameMs;
  std::string scriptPath;
  bool sweep = false;
  unsigned sheetColumns = 0, sheetRows = 0;  // 0: one frame, no sheet
  bool outline = false;                      // each element's box and section name
  bool crop = false;                         // to the HUD's bounds and a margin
  bool watch = false;                        // draw again whenever a file changes
  bool help = false;
};

// Reads the arguments after the program name into `options`. On bad input
// returns false with one line in `error` naming the option and the problem.
bool ParseOptions(const std::vector<std::string>& args, PreviewOptions& options,
                  std::string& error);

// Reads a frame's milliseconds as --dt and a script's times take them: a
// finite number from 0 to kMaxFrameMs. False for anything else.
bool ParseFrameMs(const std::string& text, double& ms);

// True for the names --set and a script's header accept.
bool IsTelemetryName(const std::string& name);
// False for a car name the plug-in would never look up a HUD for: one that
// is not a folder name directly below CARS. No car (empty) is fine.
bool IsCarNameValue(const std::string& name, const std::string& value);

// The names it lists are those of kTelemetrySlots.
extern const std::string kPreviewUsage;
