// What the sprite and element tests share: a fresh configuration (scale 1,
// no offset, no shake), an empty texture cache, a scripted game, a stand-in
// device, and a temporary game folder for the textures a test draws. Draws
// go inside a Scene (support/scene.h), as the game's frame does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "scripted_game.h"
#include "standin/control.h"
#include "support/image_files.h"
#include "support/scene.h"
#include "system.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

// The call log without the calls that record a state block (from
// BeginStateBlock to EndStateBlock): the draw sequence proper.
std::vector<standin::Call> CallsOutsideRecording();

class RenderFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the device by one of the given size, cleared to `background`;
  // the cached textures of the old one are released first.
  void UseDevice(unsigned width, unsigned height, D3DCOLOR background = 0xFF000000);
  void ClearScreen(D3DCOLOR background);
  // Writes `picture` as a PNG file of the game folder (`name` may hold
  // folders, separated by slashes); returns the path a HUD file would name
  // it by, relative to the game folder.
  std::string Texture(const std::string& name, const imagefiles::Picture& picture);
  uint32_t Pixel(int x, int y) const;
  // The bounding box of the pixels that differ from `background`, as
  // {left, top, right, bottom} with right and bottom exclusive; all zero
  // when nothing differs.
  // Only `within` is searched (all of the back buffer when null).
  RECT Changed(D3DCOLOR background, const RECT* within = nullptr) const;

  IDirect3DDevice9* device = nullptr;
  ScriptedGame game;
  std::string folder;
};
