// The stand-in game the preview draws in: a fresh simulated process on a
// manual clock, the game folder (the sample one, written to a temporary
// folder, unless one is given), the adapter whose telemetry a run sets, and
// a device of the preview's size. Frames are drawn as the game draws them,
// with the plug-in's frame driver inside the scene, so that fades, delta
// time and blinking follow the virtual clock. One session at a time: the
// stand-in process is the whole program's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backdrop_sprite.h"
#include "picture.h"
#include "preview_options.h"
#include "scripted_game.h"
#include "system.h"

class PreviewSession {
 public:
  PreviewSession() = default;
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  // Sets the process up, applies the options' --set values, and loads the
  // configuration as the plug-in does when it is loaded. False with a
  // message when the sample game cannot be written.
  bool Open(const PreviewOptions& options, std::string& error);

  // Moves the clock on by `frameMs` and draws one frame.
  void DrawFrame(double frameMs);
  // Virtual seconds since the plug-in was loaded.
  double Seconds() const { return static_cast<double>(elapsedNs_) / 1e9; }
  Picture Frame() const;

  ScriptedGame game;
  IDirect3DDevice9* device = nullptr;

 private:
  // The game's own picture, under the HUD.
  void ClearFrame() const;

  std::string sampleFolder_;
  std::unique_ptr<BackdropSprite> backdrop_;
  int64_t elapsedNs_ = 0;
  double elapsedMs_ = 0;
};
