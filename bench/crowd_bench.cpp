// A crowded battle frame: 32 mechs, 300 or 1,000 bullet actors of both
// teams and 500 effects (tests/support/crowd_arena.h), each configuration
// run with the current per-frame algorithms and with the ones they replaced
// (the all-pairs hit loop, the motion's walk over every task for every
// mover, the one-by-one insertion of the display list), which give the same
// frames. Every repetition times the same 200 frames from the same start.
//
// - BM_CrowdFrame: logic and drawing (views, sprites, present).
// - BM_CrowdLogic: the logic alone.
// - BM_CrowdDisplayList: building the views' display list of that crowd.
// Arguments: bullets, then 1 for the earlier algorithms. No library does
// this work; read microseconds per frame.
#include <benchmark/benchmark.h>

#include "battle/hit/hit_internal.h"
#include "battle/map/map_internal.h"
#include "battle/services.h"
#include "engine/services.h"
#include "tests/support/crowd_arena.h"

namespace {

constexpr int kFrames = 200;

void RunFrames(benchmark::State& state, bool render) {
  testsupport::CrowdArenaOptions o;
  o.bullets = static_cast<int>(state.range(0));
  o.render = render;
  testsupport::CrowdArena arena(o);
  if (!arena.ok()) {
    state.SkipWithError("crowd arena set-up failed");
    return;
  }
  const bool previous = state.range(1) != 0;
  HIT_ColMgr_UsePrevious(previous);
  Map_UseInsertionDisplayList(previous);
  for (auto _ : state) arena.Frame();
  Map_UseInsertionDisplayList(false);
  state.counters["bullets"] = TASK_DATA.count[TT_TAMA];
  state.counters["effects"] = TASK_DATA.count[TT_EFFECT];
}

void BM_CrowdFrame(benchmark::State& state) { RunFrames(state, true); }
void BM_CrowdLogic(benchmark::State& state) { RunFrames(state, false); }

void BM_CrowdDisplayList(benchmark::State& state) {
  testsupport::CrowdArenaOptions o;
  o.bullets = static_cast<int>(state.range(0));
  testsupport::CrowdArena arena(o);
  if (!arena.ok()) {
    state.SkipWithError("crowd arena set-up failed");
    return;
  }
  for (int f = 0; f < 30; ++f) arena.Frame();
  const bool previous = state.range(1) != 0;
  int16_t list[kSpriteListMax + 1];
  int32_t n = 0;
  for (auto _ : state) {
    n = previous ? Map_BuildDisplayList_Insertion(list) : Map_BuildDisplayList(list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["objects"] = n;
}

void Configurations(benchmark::internal::Benchmark* b) {
  for (int bullets : {300, 1000})
    for (int previous : {1, 0}) b->Args({bullets, previous});
}

BENCHMARK(BM_CrowdFrame)->Apply(Configurations)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdLogic)->Apply(Configurations)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdDisplayList)->Apply(Configurations)->Unit(benchmark::kMicrosecond);

}  // namespace
