// dashwright-preview: draws what the plug-in would draw for a given set of
// telemetry values on a stand-in device, and writes the picture as PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backdrop_sprite.h"
#include "config/load_config.h"
#include "core/debug_overlay.h"
#include "hud/hud.h"
#include "hud/zeroed.h"
#include "render/texture_cache.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"

namespace {

// The colour is handed to DrawBackdrop before the HUD is drawn, so the HUD lies over it.
constexpr D3DCOLOR kBackground = 0xFF2B3440;

int Usage() {
  std::fprintf(stderr,
               "usage: dashwright-preview [--size WxH] [--set NAME=VALUE]... [--game DIR]\n"
               "                          [--out FILE.png]\n"
               "--game: the game folder to take scripts\\Dashwright.ini from; a sample HUD\n"
               "        when left out\n"
               "names: rpm redline speed gear boost nos noscount speedbreaker shake metric\n"
               "       perfect hasboost hasnos hasnoscount hasspeedbreaker ready car\n");
  return 2;
}

bool ParseSize(const std::string& text, unsigned& width, unsigned& height) {
  unsigned w = 0, h = 0;
  char x = 0, extra = 0;
  // Exactly three conversions means nothing follows the height: "1280x720" gives 3, "1280x720p"
  // gives 4 and is refused. The outputs are written only once both numbers have passed.
  if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &extra) != 3 || x != 'x') return false;
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

// A fresh folder under the system's temporary one; empty when none can be
// made.
std::string MakeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dashwright-preview-XXXXXX");
  // mkdtemp replaces the six X in place, so `pattern` itself holds the new folder's name
  // afterwards.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  unsigned width = 1280, height = 720;
  std::string out = "preview.png";
  std::string gameFolder;
  ScriptedGame game;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Each option here takes a value, so arguments are read in pairs and a lone last one is an
    // error.
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--size") {
      if (!ParseSize(value, width, height)) return Usage();
    } else if (arg == "--game") {
      gameFolder = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--set") {
      // Split at the first '=', so the value may hold further ones.
      size_t eq = value.find('=');
      if (eq == std::string::npos || !game.Set(value.substr(0, eq), value.substr(eq + 1))) {
        std::fprintf(stderr, "dashwright-preview: cannot set '%s'\n", value.c_str());
        return Usage();
      }
    } else {
      return Usage();
    }
  }

  standin::ResetProcess();
  std::string sampleFolder;
  if (gameFolder.empty()) {
    sampleFolder = MakeTemporaryFolder();
    if (sampleFolder.empty() || !WriteSampleGame(sampleFolder)) {
      std::fprintf(stderr, "dashwright-preview: cannot write the sample game\n");
      // The folder may be half written; it is removed here because this return skips the clean-up
      // at the end.
      if (!sampleFolder.empty()) std::filesystem::remove_all(sampleFolder);
      return 1;
    }
    gameFolder = sampleFolder;
  }
  standin::SetGameFolder(gameFolder);
  IDirect3DDevice9* device = standin::CreateDevice(width, height);
  game.device = device;
  // The global points at a local of main, so `game` has to outlive all the drawing below.
  CurrentGame = &game;

  // Both values come from the telemetry that --set has filled in by now, and they are in place
  // before LoadConfig runs.
  lastCarName = game.GetCarName();
  currentCarHasHud = CarHasOwnHud(lastCarName);
  LoadConfig();

  device->BeginScene();
  DrawBackdrop(device, kBackground);
  // A car that is not ready or a suppressed HUD leaves just the backdrop, which is still saved and
  // counts as success.
  if (game.IsCarReady() && !IsHudSuppressed()) {
    // The plug-in's own builder and drawing order, so that any HUD folder
    // shows here as it would in the game.
    HUD* hud = NewZeroed<HUD>(device);
    hud->Draw();
    // Made with NewZeroed, so it must go back through DeleteZeroed and not plain delete.
    DeleteZeroed(hud);
    if (hudConfig.ShowDebugInfo) DrawDebugInfo(0, device);
  }
  device->EndScene();

  // The result is kept and not acted on yet, so that a failed save still runs the clean-up below.
  bool saved = standin::SavePng(device, out);
  // Textures and the debug font belong to the device and are released before it is destroyed. The
  // sample folder goes last, when nothing draws from it any more.
  ReleaseAllTextures();
  if (debugFont) {
    debugFont->Release();
    debugFont = nullptr;
  }
  standin::DestroyDevice(device);
  if (!sampleFolder.empty()) std::filesystem::remove_all(sampleFolder);
  if (!saved) {
    std::fprintf(stderr, "dashwright-preview: cannot write %s\n", out.c_str());
    return 1;
  }
  // The path on stdout is the sole normal output, so a calling script can pick it up; errors go to
  // stderr.
  std::printf("%s\n", out.c_str());
  return 0;
}
