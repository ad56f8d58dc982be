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

#include <cstdlib>

#include "bench_sample.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "standin/control.h"

namespace {

class SampleGame {
 public:
  SampleGame() {
    Load();
    BenchSample::Quiet();
    Frame(false);
    if (!hud || !standin::MessageBoxes().empty()) std::abort();
  }
  ~SampleGame() { ReleaseHud(nullptr, nullptr); }

  void Frame(bool moving) { sample_.RenderFrame(moving); }

  void HotReload() {
    ReleaseHud(nullptr, nullptr);
    Load();
    hud = new HUD(sample_.device);
  }

 private:
  static void Load() {
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
  }

  BenchSample sample_{"dw-frame-bench"};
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

void Count(int frames, bool moving) {
  SampleGame game;
  for (int i = 0; i < frames; ++i) game.Frame(moving);
}

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv, Count); }
