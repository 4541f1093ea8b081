// The story transitions' full-screen passes on 640 x 480 pictures: the
// logout and abort smears, the dive's tunnel draw through its map, and the
// white-out lightening with its generator draw a pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "adventure/scene/story_transitions.h"
#include "bench/bench_options.h"

namespace {

// Times full-screen passes over 640 x 480 16-bit pictures filled with a repeatable scattered
// pattern. Buffers are made before each timed loop and are not refilled, so a smear or a
// lightening pass works on what the previous iteration left.
std::vector<uint16_t> Pattern(int32_t w, int32_t h) {
  std::vector<uint16_t> p(static_cast<size_t>(w * h));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  return p;
}

// The pass is a template argument, so one body serves both smears; Name() gives each its own label
// in the report.
template <void (*Smear)(uint16_t*, int32_t, int32_t, int32_t)>
void BM_Smear(benchmark::State& st) {
  std::vector<uint16_t> p = Pattern(640, 480);
  for (auto _ : st) {
    Smear(p.data(), 640, 640, 480);
    benchmark::ClobberMemory();
  }
  // One item is a pixel, 307,200 per iteration.
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_Smear<SmearLogout>)->Name("BM_LogoutSmear")->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));
BENCHMARK(BM_Smear<SmearAbort>)->Name("BM_AbortSmear")->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

void BM_DiveTunnel(benchmark::State& st) {
  std::vector<uint16_t> screen(640 * 480);
  const std::vector<uint16_t> texture = Pattern(256, 256);
  // Called ahead of the loop so that any work done on a first call stays out of the timing.
  DiveTunnelMap();
  int32_t n = 0;
  for (auto _ : st) {
    // The changing n makes successive iterations draw different frames.
    DrawDiveTunnel(screen.data(), 640, texture.data(), 256, n, n * n);
    ++n;
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_DiveTunnel)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

void BM_DiveWhiteOut(benchmark::State& st) {
  std::vector<uint16_t> screen = Pattern(640, 480);
  for (auto _ : st) {
    // Source and destination are the same buffer, so the picture is changed in place.
    LightenPicture(screen.data(), 640, screen.data(), 640, 640, 480, 128);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_DiveWhiteOut)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

}  // namespace
