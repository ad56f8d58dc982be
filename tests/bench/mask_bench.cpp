// The circle mask of the gauges, 128 × 128 as the default mask size, filled
// by the product's spans and by the straightforward per-pixel form, over a
// sweep like that of a tachometer needle.
//
//   dw-mask-bench [benchmark options]     Google Benchmark timings
//   dw-mask-bench --masks=N --form=F      fills N masks in form F (per-pixel
//                                          or spans) and nothing else, for
//                                          counting instructions
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "render/circle_sprite.h"

namespace {

constexpr int kSide = 128;
constexpr int kArcs = 24;

using Fill = void (*)(const MaskSector&, int, int, int, void*, D3DCOLOR, D3DCOLOR);

// The two cross products written out for every pixel, as a plain loop would
// have them; the tests compare through MaskSector::Contains instead, which
// stays exact on every build, while this is the honest cost to beat.
void FillMaskStraightforward(const MaskSector& s, int columns, int rows, int pitch, void* pixels,
                             D3DCOLOR inside, D3DCOLOR outside) {
  auto* base = static_cast<unsigned char*>(pixels);
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < columns; ++x) {
      const float px = static_cast<float>(x), py = static_cast<float>(y);
      const float crossA = (s.O.x - px) * (s.A.y - py) - (s.O.y - py) * (s.A.x - px);
      const float crossB = (s.O.x - px) * (s.B.y - py) - (s.O.y - py) * (s.B.x - px);
      bool in = crossA > 0 && !(crossB > 0);
      if (s.reflex) in = !in;
      row[x] = in ? inside : outside;
    }
  }
}

D3DXVECTOR2 Point(D3DXVECTOR2 O, float angle) {
  const float r = static_cast<float>((angle - 180.0) * std::numbers::pi / 180.0);
  return D3DXVECTOR2(std::cos(r) * kSide + O.x, std::sin(r) * kSide + O.y);
}

// Arc `i` of a needle sweeping from -30 to 210 degrees, the last ones
// wider than half a turn.
MaskSector Arc(int i) {
  const float start = -30;
  const float end = start + 240.0f * static_cast<float>(i % kArcs) / (kArcs - 1);
  const D3DXVECTOR2 O(kSide * 0.5f, kSide * 0.5f);
  const bool reflex = std::fabs(end - start) > 180;
  return MaskSector{O, Point(O, reflex ? end : start), Point(O, reflex ? start : end), reflex};
}

void Run(benchmark::State& state, Fill fill) {
  std::vector<uint32_t> pixels(kSide * kSide);
  int i = 0;
  for (auto _ : state) {
    fill(Arc(i++), kSide, kSide, kSide * 4, pixels.data(), 0xFF000000, 0);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_MaskPerPixel(benchmark::State& state) { Run(state, FillMaskStraightforward); }
void BM_MaskSpans(benchmark::State& state) { Run(state, FillSectorMask); }
BENCHMARK(BM_MaskPerPixel);
BENCHMARK(BM_MaskSpans);

int Count(int masks, const std::string& form) {
  const Fill fill = form == "per-pixel" ? FillMaskStraightforward
                    : form == "spans"   ? FillSectorMask
                                        : nullptr;
  if (!fill || masks <= 0) {
    std::fprintf(stderr, "usage: dw-mask-bench --masks=N --form=per-pixel|spans\n");
    return 2;
  }
  std::vector<uint32_t> pixels(kSide * kSide);
  uint32_t check = 0;
  for (int i = 0; i < masks; ++i) {
    fill(Arc(i), kSide, kSide, kSide * 4, pixels.data(), 0xFF000000, 0);
    check += pixels[(i * 131) % pixels.size()];
  }
  std::printf("%u\n", check);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int masks = 0;
  std::string form;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--masks=", 8) == 0) masks = std::atoi(argv[i] + 8);
    if (std::strncmp(argv[i], "--form=", 7) == 0) form = argv[i] + 7;
  }
  if (!form.empty() || masks) return Count(masks, form);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
