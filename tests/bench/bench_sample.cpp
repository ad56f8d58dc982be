#include "bench_sample.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_driver.h"
#include "sample_hud.h"
#include "standin/control.h"

BenchSample::BenchSample(const char* name) {
  standin::ResetProcess();
  std::string pattern = std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX");
  // mkdtemp overwrites the six X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  folder_ = pattern;
  if (!WriteSampleGame(folder_)) std::abort();
  standin::SetGameFolder(folder_);
  device = standin::CreateDevice(1920, 1080);
  game.device = device;
  game.ShowShowcase();
  CurrentGame = &game;
}

BenchSample::~BenchSample() {
  standin::DestroyDevice(device);
  // CurrentGame points at a member of this object and would dangle once it is gone.
  CurrentGame = nullptr;
  std::filesystem::remove_all(folder_);
}

void BenchSample::Quiet() {
  standin::SetRasterization(false);
  standin::SetCallLog(false);
}

// Any RPM other than 7150 goes to 7150 first; after that it alternates with 7050.
void BenchSample::MoveRpm() { game.rpm = game.rpm == 7150 ? 7050 : 7150; }

void BenchSample::RenderFrame(bool moving) {
  if (moving) MoveRpm();
  device->BeginScene();
  RenderHud(device);
  device->EndScene();
}

void PrintCallsByMethod() {
  std::map<std::string, int> byName;
  for (const standin::Call& call : standin::CallLog()) ++byName[call.name];
  std::vector<std::pair<int, std::string>> rows;
  int total = 0;
  for (const auto& [name, n] : byName) {
    // Negated counts make the ascending sort put the largest first, with ties by name: 12 calls
    // sort as -12, ahead of -3.
    rows.emplace_back(-n, name);
    total += n;
  }
  std::sort(rows.begin(), rows.end());
  for (const auto& [n, name] : rows) std::printf("  %6d %s\n", -n, name.c_str());
  std::printf("  %6d in all\n", total);
}

int BenchMain(int argc, char** argv, void (*count)(int frames, bool moving), void (*calls)()) {
  int frames = 0;
  std::string rpm;
  for (int i = 1; i < argc; ++i) {
    if (calls && std::strcmp(argv[i], "--calls") == 0) {
      calls();
      return 0;
    }
    if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--rpm=", 6) == 0) rpm = argv[i] + 6;
  }
  // Either option alone prints the usage and returns 2, except --frames=0, which counts as not
  // given and runs the benchmarks.
  if (!rpm.empty() || frames) {
    if (frames <= 0 || (rpm != "steady" && rpm != "moving")) {
      std::fprintf(stderr, "usage: %s --frames=N --rpm=steady|moving\n", argv[0]);
      return 2;
    }
    count(frames, rpm == "moving");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
