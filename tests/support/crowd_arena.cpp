/*
 * Sets up a repeatable crowded fight and steps it. The constructor starts the harness, places
 * mechs and bullets and fills up the effects, setting ok_ only once it has got through all of
 * that. Frame runs the harness under the scripted pad, then refills bars, wraps bullets and calls
 * TopUp. Bullet and effect draws share rng_, so adding or reordering one changes those that
 * follow.
 */
#include "tests/support/crowd_arena.h"

#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"

namespace testsupport {

namespace {

constexpr int kColumns = 96, kRows = 48;
constexpr int32_t kWidth = kColumns * 16, kHeight = kRows * 16;

// A cycle of 90 frames: 20 to the right, 20 to the left, and Z for single frames at 25 and 60, so
// frame 115 presses Z again.
uint16_t Pad(int f) {
  const int phase = f % 90;
  if (phase < 20) return padbits::Right;
  if (phase == 25 || phase == 60) return padbits::Z;
  if (phase >= 30 && phase < 50) return padbits::Left;
  return 0;
}

}  // namespace

CrowdArena::CrowdArena(const CrowdArenaOptions& o) : o_(o), rng_(o.seed) {
  plat::debugcapture::Enable(true);
  BattleHarnessOptions ho;
  ho.columns = kColumns;
  ho.rows = kRows;
  ho.seed = o.seed;
  // Kind 1's skill 0 (the bullets) holds its attack frame for a long time
  // and never runs out of hits.
  fixtures::WazRecord longHit = HarnessStrike(10, 30000, 0);
  longHit.phases[0].Put8(162, 255);
  longHit.phases[0].Put8(163, 255);
  fixtures::WazRecord anywhere = HarnessStrike(10, 30000, 0);
  anywhere.phases[0].Put8(162, 3);
  anywhere.phases[0].frames[0].Put8(8, 0x20);
  fixtures::WazRecord blocking = longHit;
  blocking.phases[0].Put8(3, 1);
  blocking.phases[0].Put8(4, 1);
  ho.skills1 = {longHit, anywhere, blocking};
  ho.skills0 = {HarnessStrike()};
  h_ = std::make_unique<BattleHarness>(ho);
  if (!h_->ok()) return;
  if (o.render) {
    if (RP_CreateWithPasses() == nullptr) return;
    DrawSkip = 0;
  }
  for (int id = 0; id < o.mechs && id < kMekaSlotCount; ++id) {
    const int team = id % 2;
    // Eight to a row: id 9 stands at x 120 + 56 = 176, y 130 + 70 = 200, on team 1.
    const int32_t x = 120 + (id % 8) * 56, y = 130 + (id / 8) * 70;
    if (id == 0) {
      if (h_->Place(0, 0, 0, 0, x, y) == nullptr) return;
    } else if (h_->Place(id, team, team, 4, x, y, 0, team ? 180 : 0, 4) == nullptr) {
      return;
    }
  }
  for (int i = 0; i < o.bullets; ++i) {
    const int32_t x = 32 + static_cast<int32_t>(rng_.Next() % (kWidth - 64));
    const int32_t y = 32 + static_cast<int32_t>(rng_.Next() % (kHeight - 64));
    // The number indexes ho.skills1. With anywhere 10 and blocking 5, bullets 0 to 9 get skill 1,
    // 10 to 14 skill 2 and the rest skill 0.
    const int skill = i < o.anywhere ? 1 : i < o.anywhere + o.blocking ? 2 : 0;
    TASK* b = h_->Bullet(x, y, i % 2, skill);
    if (b == nullptr) return;
    MotionVector* v = b->motion->table[0];
    v->used = v->on = 1;
    const int32_t dir = static_cast<int32_t>(rng_.Next() % 360) << 8;
    v->comp[VEC_DIR] = MotionComponent{VEC_MODE_ON, dir, dir, 0, 0, dir};
    v->comp[VEC_SPEED] = MotionComponent{VEC_MODE_ON, 2 << 8, 2 << 8, 0, 0, 2 << 8};
  }
  TopUp();
  ok_ = true;
}

CrowdArena::~CrowdArena() {
  // The render task is deleted while the harness still exists, and capture stays on until the
  // harness is gone.
  if (RP_Task != nullptr) TASK_Del(RP_Task);
  h_.reset();
  plat::debugcapture::Enable(false);
}

void CrowdArena::TopUp() {
  static const int kinds[] = {10, 28, 25, 3, 29};
  while (static_cast<int>(TASK_DATA.count[TT_EFFECT]) < o_.effects) {
    const int32_t x = 100 + static_cast<int32_t>(rng_.Next() % 440), y = 100 + static_cast<int32_t>(rng_.Next() % 280);
    // Without the break a failed creation would loop forever, since the count would not grow.
    if (EFT_Make(nullptr, kinds[kind_++ % 5], x, y, 0) == nullptr) break;
  }
}

void CrowdArena::Frame() {
  h_->Frame(Pad(h_->frame()));
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (MekaDataBlock* m = MEKA_Block(MEKA_GetLive(id)); m != nullptr && m->barsLeft >= 0) m->barsLeft = 9;
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* t = TASK_Get(i);
    if (t == nullptr) break;
    i = t->next;
    if (t->type != TT_TAMA || t->motion == nullptr) continue;
    const int32_t x = t->motion->ipos[0], y = t->motion->ipos[1];
    if (x >= 16 && x < kWidth - 16 && y >= 16 && y < kHeight - 16) continue;
    // The map is 1536 x 768 pixels: x 1521 becomes 32 and x 10 becomes 1504. Both lie inside the
    // 16-pixel margin, so a wrapped bullet is not sent straight back.
    const int32_t nx = x < 16 ? kWidth - 32 : x >= kWidth - 16 ? 32 : x;
    const int32_t ny = y < 16 ? kHeight - 32 : y >= kHeight - 16 ? 32 : y;
    TASK_Motion_SetPos(t->motion, nx, ny, t->motion->ipos[2]);
  }
  TopUp();
}

uint64_t CrowdArena::StateHash() const {
  StateHasher s;
  s.Mix(static_cast<int64_t>(h_->StateHash()));
  // Positions are mixed in the order of the active list, so the order of the bullets matters as
  // well; effects enter only by their count.
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* t = TASK_Get(i);
    if (t == nullptr) break;
    i = t->next;
    if (t->type != TT_TAMA || t->motion == nullptr) continue;
    for (int k = 0; k < 3; ++k) s.Mix(t->motion->pos[k]);
  }
  s.Mix(TASK_DATA.count[TT_TAMA]);
  s.Mix(TASK_DATA.count[TT_EFFECT]);
  return s.value();
}

}  // namespace testsupport
