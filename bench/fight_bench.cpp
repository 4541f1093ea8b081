// Logic cost of one battle frame: two mechs (the player under a scripted pad
// and a computer rival) and 0, 100 or 300 active hit boxes (bullet actors of
// both teams running a long attack frame and drifting over the map), through
// the mech task, the collision manager's motion and pair loop, and the hit
// resolution. No library does this work, so there is no peer in the run; the
// figure to read is the time per frame (one iteration is one frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/battle_harness.h"

namespace {

uint16_t Pad(int f) {
  const int phase = f % 90;
  if (phase < 20) return padbits::Right;
  if (phase == 25 || phase == 60) return padbits::Z;
  if (phase >= 30 && phase < 50) return padbits::Left;
  return 0;
}

void BM_FightFrame(benchmark::State& state) {
  plat::debugcapture::Enable(true);
  testsupport::BattleHarnessOptions o;
  o.columns = 96;
  o.rows = 48;
  // Kind 1's skill 0 (the hit boxes) holds its attack frame for a long time
  // and never runs out of hits.
  fixtures::WazRecord longHit = testsupport::HarnessStrike(10, 30000, 0);
  longHit.phases[0].Put8(162, 255);
  longHit.phases[0].Put8(163, 255);
  o.skills1 = {longHit};
  o.skills0 = {testsupport::HarnessStrike()};
  auto h = std::make_unique<testsupport::BattleHarness>(o);
  if (!h->ok()) {
    state.SkipWithError("battle harness set-up failed");
    return;
  }
  h->Place(0, 0, 0, 0, 400, 300);
  h->Place(1, 1, 1, 4, 520, 300, 0, 180, 4);
  const int boxes = static_cast<int>(state.range(0));
  plat::Lcg place(7);
  for (int i = 0; i < boxes; ++i) {
    const int32_t x = 32 + place.Next() % (96 * 16 - 64), y = 32 + place.Next() % (48 * 16 - 64);
    TASK* b = h->Bullet(x, y, i % 2);
    if (b == nullptr) break;
    MotionVector* v = b->motion->table[0];
    v->used = v->on = 1;
    const int32_t dir = (place.Next() % 360) << 8;
    v->comp[VEC_DIR] = MotionComponent{VEC_MODE_ON, dir, dir, 0, 0, dir};
    v->comp[VEC_SPEED] = MotionComponent{VEC_MODE_ON, 2 << 8, 2 << 8, 0, 0, 2 << 8};
  }
  int f = 0;
  for (auto _ : state) h->Frame(Pad(f++));
  state.counters["frames"] = f;
  h.reset();
  plat::debugcapture::Enable(false);
}
BENCHMARK(BM_FightFrame)->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
