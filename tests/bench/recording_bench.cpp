// The frame driver over the preview's full sample HUD, as dw-frame-bench
// runs it, with a recording running: each frame's row is formatted and
// copied into the recording's block; the writer thread's disk work is not
// the frame's. The overlay is off, as players run the game.
//
//   dw-recording-bench [benchmark options]  Google Benchmark timings
//   dw-recording-bench --frames=N --rpm=F   starts the recording in a first
//                                           frame (which builds the HUD),
//                                           then renders N frames with the
//                                           RPM steady or moving, for
//                                           counting instructions
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_sample.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "core/recorder.h"
#include "standin/control.h"

namespace {

constexpr int kRecordKey = 0x77;

class RecordedGame {
 public:
  RecordedGame() {
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
    hudConfig.RecordKey = kRecordKey;
    BenchSample::Quiet();
    standin::PressKey(kRecordKey);
    Frame(false);
    if (!hud || !recording || !standin::MessageBoxes().empty()) std::abort();
  }
  ~RecordedGame() {
    FinishRecordings();
    ReleaseHud(nullptr, nullptr);
  }

  void Frame(bool moving) { sample_.RenderFrame(moving); }

 private:
  BenchSample sample_{"dw-recording-bench"};
};

void Run(benchmark::State& state, bool moving) {
  RecordedGame game;
  for (auto _ : state) game.Frame(moving);
}

void BM_RecordingSteady(benchmark::State& state) { Run(state, false); }
void BM_RecordingRpmMoving(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_RecordingSteady);
BENCHMARK(BM_RecordingRpmMoving);

void Count(int frames, bool moving) {
  RecordedGame game;
  for (int i = 0; i < frames; ++i) game.Frame(moving);
}

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv, Count); }
