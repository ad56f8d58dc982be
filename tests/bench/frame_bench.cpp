// The frame driver over the preview's full sample HUD on a stand-in device
// whose rasterisation and call log are switched off: a whole RenderHud frame
// (steady, and with the RPM moving far enough for the tachometer's sweep
// mask to be computed again), and a hot reload: ReleaseHud, LoadConfig and
// the build of the next HUD. The overlay is off, as players run the game.
//
//   dw-frame-bench [benchmark options]      Google Benchmark timings
//   dw-frame-bench --frames=N --rpm=F       builds the HUD in a first frame,
//                                           then renders N frames with the
//                                           RPM steady or moving, for
//                                           counting instructions
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "hud/zeroed.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"

namespace {

class SampleGame {
 public:
  SampleGame() {
    standin::ResetProcess();
    std::string pattern = (std::filesystem::temp_directory_path() / "dw-frame-bench-XXXXXX");
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    if (!WriteSampleGame(folder_)) std::abort();
    standin::SetGameFolder(folder_);
    device_ = standin::CreateDevice(1920, 1080);
    game_.device = device_;
    game_.rpm = 7150;
    game_.redline = 7500;
    game_.speed = 187.4f;
    game_.gear = 4;
    game_.boost = 12.5f;
    game_.nos = 0.72f;
    game_.nosCount = 2;
    game_.speedbreaker = 0.35f;
    game_.hasBoost = game_.hasNos = game_.hasNosCount = true;
    CurrentGame = &game_;
    Load();
    standin::SetRasterization(false);
    standin::SetCallLog(false);
    Frame(false);
    if (!hud || !standin::MessageBoxes().empty()) std::abort();
  }
  ~SampleGame() {
    ReleaseHud(nullptr, nullptr);
    standin::DestroyDevice(device_);
    CurrentGame = nullptr;
    std::filesystem::remove_all(folder_);
  }

  // `moving`: the RPM jumps by 1000, 30 degrees of the tachometer's sweep.
  void Frame(bool moving) {
    if (moving) game_.rpm = game_.rpm == 7150 ? 6150 : 7150;
    device_->BeginScene();
    RenderHud(device_);
    device_->EndScene();
  }

  void HotReload() {
    ReleaseHud(nullptr, nullptr);
    Load();
    hud = NewZeroed<HUD>(device_);
  }

 private:
  static void Load() {
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
  }

  std::string folder_;
  IDirect3DDevice9* device_ = nullptr;
  ScriptedGame game_;
};

void Run(benchmark::State& state, bool moving) {
  SampleGame game;
  for (auto _ : state) game.Frame(moving);
}

void BM_RenderHudSteady(benchmark::State& state) { Run(state, false); }
void BM_RenderHudRpmMoving(benchmark::State& state) { Run(state, true); }
void BM_HotReload(benchmark::State& state) {
  SampleGame game;
  for (auto _ : state) game.HotReload();
}
BENCHMARK(BM_RenderHudSteady);
BENCHMARK(BM_RenderHudRpmMoving);
BENCHMARK(BM_HotReload)->Unit(benchmark::kMillisecond);

int Count(int frames, const std::string& rpm) {
  if (frames <= 0 || (rpm != "steady" && rpm != "moving")) {
    std::fprintf(stderr, "usage: dw-frame-bench --frames=N --rpm=steady|moving\n");
    return 2;
  }
  SampleGame game;
  for (int i = 0; i < frames; ++i) game.Frame(rpm == "moving");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0;
  std::string rpm;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--rpm=", 6) == 0) rpm = argv[i] + 6;
  }
  if (!rpm.empty() || frames) return Count(frames, rpm);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
