// The chapter end's full-screen grey noise (one generator draw and a table
// look-up a pixel, streaks of a repeated grey) against pixman filling the same
// 640 x 480 565 pixels with one colour: the least a full-screen pass costs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "adventure/services.h"
#include "bench/bench_options.h"
#include "screens/chapter/chapter.h"
#include "tests/support/message_world.h"

namespace {

void BM_ChapterEndNoise(benchmark::State& st) {
  testsupport::MessageWorld world;
  if (!world.ok) {
    st.SkipWithError("no headless display");
    return;
  }
  const auto level = static_cast<int32_t>(st.range(0));
  for (auto _ : st) {
    chapter::DrawChapterNoise(AdvRenderTarget, level);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_ChapterEndNoise)->Arg(96)->Arg(256)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

void BM_ChapterEndNoisePixmanFill(benchmark::State& st) {
  std::vector<uint32_t> pixels(640 * 480 / 2);
  uint16_t grey = 0;
  for (auto _ : st) {
    pixman_fill(pixels.data(), 640 / 2, 16, 0, 0, 640, 480, grey++);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_ChapterEndNoisePixmanFill)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

}  // namespace
