// The scheduler's cost per game frame: nine passes over a full active list.
#include <benchmark/benchmark.h>

#include "engine/shell/shell.h"
#include "engine/tasks/task.h"
#include "platform/backend.h"

namespace {

// Returning t->next hands the list walk its next entry, so the step adds only one counter write
// and the time measured stays that of the scheduler.
int32_t BenchStep(TASK* t, int) {
  ++t->work[0];
  return t->next;
}

void BM_TaskRunAllFullPool(benchmark::State& state) {
  plat::UseHeadless(true);
  TASK_InitPool();
  RunMask = 0xFF;
  const int live = static_cast<int>(state.range(0));
  for (int i = 0; i < live; ++i) {
    TASK* t = TASK_Make(TT_EFFECT, (i & 1) ? TASK_GROUP_BATTLE : TASK_GROUP_SYSTEM, 0);
    // Spreads the tasks over priorities 0 to 8. With 256 tasks, priorities 0 to 3 get 29 each and
    // the rest 28.
    t->priority = static_cast<int8_t>(i % 9);
    TASK_Exec_Make(t, 0);
    TASK_Func_Set(t, 0, 0, BenchStep, nullptr);
  }
  for (auto _ : state) TASK_RunAll();
  state.SetItemsProcessed(state.iterations() * live);
  TASK_FreePool();
}
BENCHMARK(BM_TaskRunAllFullPool)->Arg(256)->Arg(2048);

void BM_TaskMakeDel(benchmark::State& state) {
  plat::UseHeadless(true);
  TASK_InitPool();
  for (auto _ : state) {
    TASK* t = TASK_Make(TT_TAMA, TASK_GROUP_BATTLE, 64);
    TASK_Exec_Make(t, 0);
    // Deleting within the same iteration keeps the pool from filling up.
    benchmark::DoNotOptimize(TASK_Del(t));
  }
  TASK_FreePool();
}
BENCHMARK(BM_TaskMakeDel);

}  // namespace
