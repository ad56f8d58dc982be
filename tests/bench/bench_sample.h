// What the HUD benchmarks share: the preview's sample game in a temporary
// folder, a 1920 × 1080 stand-in device, a scripted game with the preview's
// values, and a command line that either runs Google Benchmark or renders a
// number of frames for callgrind to count.
#pragma once

#include <string>

#include "scripted_game.h"
#include "system.h"

class BenchSample {
 public:
  // `name` names the temporary folder.
  explicit BenchSample(const char* name);
  ~BenchSample();

  // Rasterisation and the call log off, so that what is counted is our own
  // code and the device and D3DX calls it makes.
  static void Quiet();
  // The RPM moves by 100 (a quick climb at 60 frames a second), back and
  // forth, so that every moving frame recomputes the tachometer's sweep.
  void MoveRpm();
  // One frame as the game draws it, with the plug-in's frame driver inside
  // the scene; `moving` moves the RPM first.
  void RenderFrame(bool moving);

  IDirect3DDevice9* device = nullptr;
  ScriptedGame game;

 private:
  std::string folder_;
};

// Prints how many calls of each method the call log holds, most frequent
// first, and their total.
void PrintCallsByMethod();

// `program --frames=N --rpm=steady|moving` calls `count` (for callgrind);
// `program --calls` calls `calls`, when given, which prints the calls of one
// frame; any other command line runs the registered benchmarks.
int BenchMain(int argc, char** argv, void (*count)(int frames, bool moving),
              void (*calls)() = nullptr);
