// A whole picture of the preview's full sample HUD at 1920 × 1080, drawn by
// the stand-in's software device: the game-like backdrop, then a RenderHud
// frame (overlay off), with rasterisation on and the call log off. This is
// what a live view pays per frame.
//
//   dw-raster-bench [benchmark options]     Google Benchmark timings
//   dw-raster-bench --frames=N --rpm=F      draws one frame to settle, then
//                                           N frames with the RPM steady or
//                                           moving, for counting instructions
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "backdrop_sprite.h"
#include "bench_sample.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "standin/control.h"

namespace {

constexpr D3DCOLOR kFallback = 0xFF2B3440;

class DrawnGame {
 public:
  DrawnGame() {
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
    standin::SetCallLog(false);
    Frame(false);
    if (!hud || !standin::MessageBoxes().empty()) std::abort();
  }
  ~DrawnGame() { ReleaseHud(nullptr, nullptr); }

  void Frame(bool moving) {
    if (moving) sample_.MoveRpm();
    sample_.device->BeginScene();
    backdrop_.Draw(kFallback);
    RenderHud(sample_.device);
    sample_.device->EndScene();
  }

 private:
  BenchSample sample_{"dw-raster-bench"};  // first, so that it goes last
  BackdropSprite backdrop_{sample_.device};
};

void Run(benchmark::State& state, bool moving) {
  DrawnGame game;
  for (auto _ : state) game.Frame(moving);
}

void BM_DrawnFrameSteady(benchmark::State& state) { Run(state, false); }
void BM_DrawnFrameRpmMoving(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_DrawnFrameSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrameRpmMoving)->Unit(benchmark::kMillisecond);

void Count(int frames, bool moving) {
  DrawnGame game;
  for (int i = 0; i < frames; ++i) game.Frame(moving);
}

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv, Count); }
