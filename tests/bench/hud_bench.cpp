// One frame of the preview's full sample HUD drawn by HUD::Draw on a
// stand-in device whose rasterisation and call log are switched off, so
// that what is counted is the product's own code and the device and D3DX
// calls it makes: a steady frame, and a frame in which the RPM moves far
// enough for the tachometer's sweep mask to be computed again.
//
//   dw-hud-bench [benchmark options]         Google Benchmark timings
//   dw-hud-bench --frames=N --rpm=F          draws one frame to settle, then
//                                            N frames with the RPM steady or
//                                            moving, for counting instructions
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/load_config.h"
#include "hud/hud.h"
#include "hud/zeroed.h"
#include "render/texture_cache.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"

namespace {

// The sample HUD built on a 1920 × 1080 device with the preview's values.
class SampleFrame {
 public:
  SampleFrame() {
    standin::ResetProcess();
    std::string pattern = (std::filesystem::temp_directory_path() / "dw-hud-bench-XXXXXX");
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
    LoadConfig();
    hud_ = NewZeroed<HUD>(device_);
    if (!standin::MessageBoxes().empty()) std::abort();
    standin::SetRasterization(false);
    standin::SetCallLog(false);
    device_->BeginScene();
  }
  ~SampleFrame() {
    device_->EndScene();
    DeleteZeroed(hud_);
    ReleaseAllTextures();
    standin::DestroyDevice(device_);
    CurrentGame = nullptr;
    std::filesystem::remove_all(folder_);
  }

  // `moving`: the RPM jumps by 1000, 30 degrees of the tachometer's sweep.
  void Draw(bool moving) {
    if (moving) game_.rpm = game_.rpm == 7150 ? 6150 : 7150;
    hud_->Draw();
  }

 private:
  std::string folder_;
  IDirect3DDevice9* device_ = nullptr;
  ScriptedGame game_;
  HUD* hud_ = nullptr;
};

void Run(benchmark::State& state, bool moving) {
  SampleFrame frame;
  frame.Draw(false);
  for (auto _ : state) frame.Draw(moving);
}

void BM_HudFrameSteady(benchmark::State& state) { Run(state, false); }
void BM_HudFrameRpmMoving(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_HudFrameSteady);
BENCHMARK(BM_HudFrameRpmMoving);

int Count(int frames, const std::string& rpm) {
  if (frames <= 0 || (rpm != "steady" && rpm != "moving")) {
    std::fprintf(stderr, "usage: dw-hud-bench --frames=N --rpm=steady|moving\n");
    return 2;
  }
  SampleFrame frame;
  frame.Draw(false);
  for (int i = 0; i < frames; ++i) frame.Draw(rpm == "moving");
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
