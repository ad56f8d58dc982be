// The Windows host's command line. Where they apply, the options are the
// preview's: --edition NAME --size WxH --set NAME=VALUE --script FILE.csv
// --frames N --out FILE.png, and --d3d9 wine|dxvk names the runtime the
// run must be on: another one loaded fails the host. The rest script what a
// player does:
//   --publish N          the device pointer appears after N frames (3)
//   --key FRAME=VK       a key pressed and let go before frame FRAME
//   --reset FRAME=WxH    the device reset to a new size before frame FRAME
//   --shot FRAME=FILE    frame FRAME also written as PNG
//   --save FRAME=TO<FROM the game folder's file TO rewritten with FROM's bytes
//   --frame-ms MS        each frame takes at least MS milliseconds
//   --expect TEXT        a message box with this text is expected
//   --load NAME          scripts\NAME loaded after the plug-in, as a second one
//   --no-plugin          the game without the plug-in
//   --loader             every scripts\*.asi loaded in file-name order, as a
//                        plug-in loader does, in place of Dashwright.asi
//                        and --load
//   --times              prints the median time of a frame, Clear to Present,
//                        and the median number of draw calls in it
//   --quads              each frame is tests/wine/quads/'s raster quads in
//                        place of the game's
// Frames are numbered from 1.
#pragma once

#include <string>
#include <vector>

namespace winhost {

struct Timed {
  int frame = 0;
  std::string value;
};

struct ScriptRow {
  float rpm = 0;
  std::string car;
};

struct HostOptions {
  std::string edition = "Hazel";
  unsigned width = 1280, height = 720;
  float rpm = 0;
  std::string car;
  std::vector<ScriptRow> script;
  int frames = 1;
  bool framesGiven = false;
  std::string out;
  std::string d3d9;
  int publish = 3;
  std::vector<Timed> keys, resets, shots, saves;
  std::vector<std::string> expected, extensions;
  int frameMs = 0;
  bool noPlugin = false;
  bool loader = false;
  bool quads = false;
  bool times = false;
};

// False with one line in `error` naming the option.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
// "WxH" as two sizes of at least 1.
bool ParseSize(const std::string& text, unsigned& width, unsigned& height);

}  // namespace winhost
