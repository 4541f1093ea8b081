// The result board's busiest frame: twelve level panels counting experience
// and cost (their gauges redrawn every frame) and the 62 hexagon cells with
// their glows, updated and drawn; against pixman copying a 640 x 480 565
// picture, the least a frame of the screen costs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "adventure/services.h"
#include "battle_modes/services.h"
#include "bench/bench_options.h"
#include "screens/results/result_screen.h"
#include "screens/services.h"
#include "tests/support/message_world.h"

namespace {

void BM_ResultBoardCountingFrame(benchmark::State& st) {
  testsupport::MessageWorld world;
  if (!world.ok) {
    st.SkipWithError("no headless display");
    return;
  }
  for (BattleResultSlot& r : BattleResultSlots) {
    r = BattleResultSlot{};
    r.cost = 130;
    r.costBefore = 130;
    r.costGained = 80;
    r.gainedExperience = 30000;
  }
  auto* screen = static_cast<BattleResultScreen*>(AdvAddObject(NewBattleResultScreen(), nullptr));
  // Until every panel counts and every cell has unfolded.
  for (int f = 0; f < 200; ++f) {
    world.Frame();
    world.Draw();
    bool counting = screen->state == 1;
    for (const SkillUpLevelPanel* p : screen->panels) counting = counting && p != nullptr && p->state == 3;
    if (counting && f > 40) break;
  }
  if (screen->panels[0] == nullptr || screen->panels[0]->state != 3) {
    st.SkipWithError("the panels do not count");
    return;
  }
  for (auto _ : st) {
    // Keep every panel counting: a grade to climb and cost to take off.
    for (SkillUpLevelPanel* p : screen->panels) {
      p->grade = 0;
      p->experienceLeft = 5000;
      p->shownCost = 130;
      p->reductionLeft = 50;
    }
    world.Frame();
    world.Draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResultBoardCountingFrame)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

void BM_ResultBoardPixmanCopy(benchmark::State& st) {
  std::vector<uint32_t> src(640 * 480 / 2, 0x12345678u), dst(640 * 480 / 2);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, src.data(), 640 * 2);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, dst.data(), 640 * 2);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 640, 480);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_ResultBoardPixmanCopy)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

}  // namespace
