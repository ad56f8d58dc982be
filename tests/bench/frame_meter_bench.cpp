// The SDK's example plug-in, FrameMeter.asi, drawing its graph over a
// stand-in device whose rasterisation and call log are switched off: one
// EndScene extension call per frame, its state blocks made in the first.
//
//   dw-frame-meter-bench [benchmark options]   Google Benchmark timings
//   dw-frame-meter-bench --frames=N            N frames after the first, for
//                                              counting instructions
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "standin/control.h"

// The example itself, compiled as C++ with its statics reachable.
#include "example/frame_meter.c"

namespace {

class MeterFrames {
 public:
  MeterFrames() {
    standin::ResetProcess();
    standin::UseManualClock(true);
    standin::SetRasterization(false);
    standin::SetCallLog(false);
    QueryPerformanceFrequency(&ticksPerSecond);
    device_ = standin::CreateDevice(1280, 720);
    Frame();
    if (!meterStates) std::abort();
  }
  ~MeterFrames() {
    ReleaseStates();
    standin::DestroyDevice(device_);
  }

  // Frame times from 12 to 40 ms, so that the bars take every colour.
  void Frame() {
    standin::AdvanceClock((12 + frame_++ % 29) * 1'000'000);
    device_->BeginScene();
    OnEndScene(device_);
    device_->EndScene();
  }

 private:
  IDirect3DDevice9* device_ = nullptr;
  int frame_ = 0;
};

void BM_FrameMeter(benchmark::State& state) {
  MeterFrames meter;
  for (auto _ : state) meter.Frame();
}
BENCHMARK(BM_FrameMeter);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      MeterFrames meter;
      for (int frames = std::atoi(argv[i] + 9); frames > 0; --frames) meter.Frame();
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
