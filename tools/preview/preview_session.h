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
#include <vector>

#include "backdrop_sprite.h"
#include "element_bounds.h"
#include "outline_labels.h"
#include "picture.h"
#include "preview_options.h"
#include "scripted_game.h"
#include "system.h"

struct OutlineLayout {
  std::vector<RECT> labels;  // one for each box, in their order
  std::vector<D3DCOLOR> colours;
  RECT legend;
};

class PreviewSession {
 public:
  PreviewSession() = default;
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  // Sets the process up, applies the options' --set values over a redline
  // of kDefaultRedline, and loads the configuration as the plug-in does
  // when it is loaded. False with a message when the sample game cannot be
  // written.
  bool Open(const PreviewOptions& options, std::string& error);

  // Moves the clock on by `frameMs` and draws one frame.
  void DrawFrame(double frameMs);
  // Draws each box's outline over the frame just drawn, in a colour of its
  // own, with its section's name outside it on a dark backing, and a
  // legend of colours and sections. Where the names and the legend went.
  OutlineLayout DrawOutline(const std::vector<ElementBox>& boxes);
  // Virtual seconds since the plug-in was loaded.
  double Seconds() const { return static_cast<double>(elapsedNs_) / 1e9; }
  Picture Frame() const;

  // The HUD description file in force for the car in play, as a path on
  // this machine; "the sample HUD" for the sample.
  std::string HudFile() const;
  // What the plug-in has told the player in message boxes so far (a texture
  // it could not load, a HUD file it did not find), each once, on one line.
  std::vector<std::string> Problems() const;
  // The files whose change changes the picture: the settings file, the
  // folder of the HUD in force (whose time changes as files come and go)
  // and every file below it, and the car's own HUD file whether or not it
  // exists.
  std::vector<std::string> WatchedFiles() const;

  ScriptedGame game;
  IDirect3DDevice9* device = nullptr;

 private:
  // The game's own picture, under the HUD.
  void ClearFrame() const;
  // One section's name on its backing, filling `area`.
  void DrawLabel(const std::string& text, const RECT& area, D3DCOLOR colour) const;

  std::string sampleFolder_;
  std::unique_ptr<BackdropSprite> backdrop_;
  ID3DXFont* outlineFont_ = nullptr;
  int64_t elapsedNs_ = 0;
  double elapsedMs_ = 0;
};
