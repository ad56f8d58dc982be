// dashwright-preview from its arguments to its picture and exit status.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "element_bounds.h"
#include "picture.h"
#include "preview_options.h"

// What a run learnt besides its picture.
struct PreviewReport {
  // The HUD description files in force, in the order the run used them:
  // more than one when a script changes the car to one with its own HUD.
  std::vector<std::string> hudFiles;
  // What the plug-in showed the player in message boxes, each once.
  std::vector<std::string> problems;
  // The files whose change changes the picture (the script among them).
  std::vector<std::string> watched;
};

// Draws what `options` ask for: the last frame, or the contact sheet of
// the frames. Returns true with status 0 when the picture is drawn, or 3
// when the plug-in reported a problem on the way (a texture it could not
// load: the picture shows what the game would, and `error` holds the first
// problem). Otherwise returns false with a message and the exit status (2
// for bad input, 1 when the work itself fails).
bool DrawPreview(const PreviewOptions& options, Picture& picture, int& status, std::string& error,
                 PreviewReport* report = nullptr);

// The part of a screen that --crop auto keeps.
struct CropBox {
  unsigned left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const CropBox&, const CropBox&) = default;
};
// The box around `boxes` and a margin of a fortieth of the screen's height
// (at least 4 pixels), within the screen; the whole screen when no element
// is on it.
CropBox CropToHud(const std::vector<ElementBox>& boxes, unsigned width, unsigned height);

// How --watch waits: `pause` between two looks at the files' times, and
// `stop` asked before each look.
struct WatchHooks {
  std::function<void()> pause;
  std::function<bool()> stop;
};
// Looks four times a second, and stops on an interrupt (Ctrl+C).
WatchHooks InterruptibleWatch();

// Runs the tool for the arguments after the program name: the HUD file in
// use and the written file's name go to `out` (with --watch, each drawing's
// time before the name), usage and problems to `err`. The picture is
// written beside the target under another name and renamed once complete,
// so a failed run leaves no half-written file. Returns the exit status;
// a watch ends with 0 when stopped.
int RunPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const WatchHooks& watch = InterruptibleWatch());
