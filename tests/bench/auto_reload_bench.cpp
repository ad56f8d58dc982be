// dw-frame-bench's RenderHud frame over the preview's full sample HUD, with
// the settings' AutoReload on: the watcher thread looks at the HUD's files
// once a second while the frames are drawn, and every frame reads its flag.
//
//   dw-auto-reload-bench [benchmark options]   Google Benchmark timings
//   dw-auto-reload-bench --frames=N --rpm=F    builds the HUD in a first
//                                              frame, then renders N frames
//                                              with the RPM steady or
//                                              moving, for counting
//                                              instructions
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_sample.h"
#include "config/config_keys.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/auto_reload.h"
#include "core/frame_driver.h"
#include "standin/control.h"

namespace {

// The sample's settings with AutoReload=1 added to [GENERAL].
void SwitchAutoReloadOn() {
  const std::string path = standin::HostPath(kSettingsFile);
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  std::string settings = text.str();
  const size_t general = settings.find("[GENERAL]");
  if (general == std::string::npos) std::abort();
  settings.insert(settings.find('\n', general) + 1, "AutoReload=1\n");
  std::ofstream(path, std::ios::binary) << settings;
}

class WatchedSampleGame {
 public:
  WatchedSampleGame() {
    SwitchAutoReloadOn();
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
    BenchSample::Quiet();
    Frame(false);
    if (!hud || !AutoReloadWatching() || !standin::MessageBoxes().empty()) std::abort();
  }
  ~WatchedSampleGame() {
    StopAutoReload();
    ReleaseHud(nullptr, nullptr);
  }

  void Frame(bool moving) { sample_.RenderFrame(moving); }

 private:
  BenchSample sample_{"dw-auto-reload-bench"};
};

void Run(benchmark::State& state, bool moving) {
  WatchedSampleGame game;
  for (auto _ : state) game.Frame(moving);
}

void BM_RenderHudSteadyAutoReload(benchmark::State& state) { Run(state, false); }
void BM_RenderHudRpmMovingAutoReload(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_RenderHudSteadyAutoReload);
BENCHMARK(BM_RenderHudRpmMovingAutoReload);

void Count(int frames, bool moving) {
  WatchedSampleGame game;
  for (int i = 0; i < frames; ++i) game.Frame(moving);
}

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv, Count); }
