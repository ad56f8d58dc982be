#include "support/render_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "config/hud_config.h"
#include "core/delta_time.h"
#include "render/texture_cache.h"
#include "standin/control.h"

namespace fs = std::filesystem;

std::vector<standin::Call> CallsOutsideRecording() {
  std::vector<standin::Call> calls;
  bool recording = false;
  for (const standin::Call& call : standin::CallLog()) {
    if (call.name == "BeginStateBlock") recording = true;
    if (!recording) calls.push_back(call);
    if (call.name == "EndStateBlock") recording = false;
  }
  return calls;
}

void RenderFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "dw-render-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  standin::SetGameFolder(folder);
  hudConfig = HUD_Config{};
  hudConfig.Scale = 1;
  // The stand-in was reset before this test; whatever an earlier test left
  // in the cache belongs to a device that is gone.
  textureCache.clear();
  deltaTime = 0;
  CurrentGame = &game;
  UseDevice(64, 64);
}

void RenderFixture::TearDown() {
  ReleaseAllTextures();
  standin::DestroyDevice(device);
  device = nullptr;
  CurrentGame = nullptr;
  fs::remove_all(folder);
}

void RenderFixture::UseDevice(unsigned width, unsigned height, D3DCOLOR background) {
  ReleaseAllTextures();
  if (device) standin::DestroyDevice(device);
  device = standin::CreateDevice(width, height);
  game.device = device;
  ClearScreen(background);
}

void RenderFixture::ClearScreen(D3DCOLOR background) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
}

std::string RenderFixture::Texture(const std::string& name, const imagefiles::Picture& picture) {
  const fs::path file = fs::path(folder) / name;
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(imagefiles::WriteFile(file.string(), imagefiles::PngBytes(picture)));
  std::string path = name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

uint32_t RenderFixture::Pixel(int x, int y) const { return standin::Pixel(device, x, y); }

RECT RenderFixture::Changed(D3DCOLOR background, const RECT* within) const {
  const LONG width = static_cast<LONG>(standin::BackBufferWidth(device));
  const LONG height = static_cast<LONG>(standin::BackBufferHeight(device));
  const RECT area = within ? *within : RECT{0, 0, width, height};
  RECT box{width, height, 0, 0};
  for (LONG y = std::max<LONG>(area.top, 0); y < std::min(area.bottom, height); ++y) {
    for (LONG x = std::max<LONG>(area.left, 0); x < std::min(area.right, width); ++x) {
      if (Pixel(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (box.right == 0) return RECT{0, 0, 0, 0};
  return box;
}
