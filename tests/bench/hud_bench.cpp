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
//   dw-hud-bench --calls                     draws one frame to settle, then
//                                            prints the device and batcher
//                                            calls of one steady frame
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_sample.h"
#include "config/load_config.h"
#include "hud/hud.h"
#include "render/texture_cache.h"
#include "standin/control.h"

namespace {

// The sample HUD built, drawn inside one long scene.
class SampleFrame {
 public:
  SampleFrame() {
    LoadConfig();
    hud_ = new HUD(sample_.device);
    if (!standin::MessageBoxes().empty()) std::abort();
    BenchSample::Quiet();
    sample_.device->BeginScene();
  }
  ~SampleFrame() {
    sample_.device->EndScene();
    delete hud_;
    ReleaseAllTextures();
  }

  void Draw(bool moving) {
    if (moving) sample_.MoveRpm();
    hud_->Draw();
  }

 private:
  BenchSample sample_{"dw-hud-bench"};  // first, so that it goes last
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

void Count(int frames, bool moving) {
  SampleFrame frame;
  frame.Draw(false);
  for (int i = 0; i < frames; ++i) frame.Draw(moving);
}

void Calls() {
  SampleFrame frame;
  frame.Draw(false);
  standin::SetCallLog(true);
  standin::ClearCallLog();
  frame.Draw(false);
  standin::SetCallLog(false);
  PrintCallsByMethod();
}

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv, Count, Calls); }
