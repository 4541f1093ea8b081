// The collision manager: once a frame it moves every mech and bullet against
// the terrain, then tests every pair of different teams for hits and keeps
// the remaining hits, armour and re-hit delays; the geometric hit test, the
// clash of a mutual hit and the collision body of an actor.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/hit/hit_internal.h"
#include "battle/motion/move_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

TASK* HIT_ColMgrTask = nullptr;

namespace {

constexpr int kUnlimited = 255;
constexpr int kNever = 254;

// The per-frame lists of one step.
TASK* g_list[kTaskCount];
uint8_t g_flags[kTaskCount];
uint16_t g_hitsMechs[kTaskCount];
uint16_t g_hitsBullets[kTaskCount];

int32_t OnFree(TASK* t) {
  if (HIT_ColMgrTask == t) HIT_ColMgrTask = nullptr;
  return 1;
}

int32_t InitZero(TASK*, int, int) { return 0; }

bool IsMech(const TASK* t) { return t->type == TT_MEKA; }

struct Band {
  int32_t low, high;
};

bool Overlap(Band a, Band b) { return a.low <= b.high && b.low <= a.high; }

Band BandOf(TASK* t, bool downShrinks) {
  const BattleBlock* b = WAZA_Block(t);
  int32_t h = b->bodyHeight;
  if (downShrinks) {
    const MekaDataBlock* m = MEKA_Block(t);
    if (m != nullptr && m->motionState == 6) h >>= 3;
  }
  const int32_t z = t->motion->ipos[2];
  return Band{z - b->bodyDepth, z + h};
}

// A bullet's hit box 2 relative to its position, read once per pair loop:
// nothing in the loop changes a bullet's pattern.
bool g_cacheOn = false;
uint8_t g_box2State[kTaskCount];  // 0 not read, 1 none, 2 held
RECT g_box2[kTaskCount];

bool ReadBox(TASK* t, int box, RECT* r) {
  return SPR_GetBox(t->disp->sprite, box, r) && r->right > r->left && r->bottom > r->top;
}

// The sprite's hit box at the actor's position; false when the sprite has
// none (or an empty one).
bool SpriteBoxAt(TASK* t, int box, RECT* out) {
  if (t->disp == nullptr) return false;
  if (g_cacheOn && box == 2 && t->type == TT_TAMA) {
    uint8_t& st = g_box2State[t->index];
    if (st == 0) st = ReadBox(t, 2, &g_box2[t->index]) ? 2 : 1;
    if (st == 1) return false;
    const RECT& r = g_box2[t->index];
    *out = RECT{r.left + t->motion->ipos[0], r.top + t->motion->ipos[1], r.right + t->motion->ipos[0],
                r.bottom + t->motion->ipos[1]};
    return true;
  }
  RECT r{};
  if (!SPR_GetBox(t->disp->sprite, box, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  *out = RECT{r.left + t->motion->ipos[0], r.top + t->motion->ipos[1], r.right + t->motion->ipos[0],
              r.bottom + t->motion->ipos[1]};
  return true;
}

// The target's body rectangle: a mech's stored body box, a bullet's hit box 2.
bool TargetBox(TASK* t, RECT* out) {
  if (IsMech(t)) {
    const int32_t* b = t->disp != nullptr ? t->disp->boxes[1] : nullptr;
    if (b == nullptr) return false;
    const int32_t x = t->motion->ipos[0] + b[0], y = t->motion->ipos[1] + b[1];
    *out = RECT{x, y, x + b[2], y + b[3]};
    return true;
  }
  return SpriteBoxAt(t, 2, out);
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

void Grow(RECT* r, int32_t n) {
  r->left -= n;
  r->top -= n;
  r->right += n;
  r->bottom += n;
}

// The mech attack boxes in the order they are tried.
constexpr int kAttackBoxes[11] = {2, 11, 16, 17, 18, 4, 12, 19, 20, 1, 10};

Band AttackBand(int box, int32_t z, int32_t h, int32_t q) {
  switch (box) {
    case 2: case 11: case 16: case 17: case 18: return Band{z + (h >> 1) - q, z + (h >> 1) + q};
    case 4: case 12: return Band{z + h - q, z + h + q};
    case 19: return Band{z + h, z + h + 3 * q};
    case 20: return Band{z + h + 3 * q, z + h + 6 * q};
    default: return Band{z - q, z + q};
  }
}

TASK* ViewTask(int32_t index) {
  TASK* v = TASK_Get(index);
  return v != nullptr && v->type == TT_MAP ? v : nullptr;
}

}  // namespace

TASK* HIT_ColMgr_Make() {
  if (HIT_ColMgrTask != nullptr) return nullptr;
  TASK* t = TASK_Make(TT_ACT_ALLEXEC, TASK_GROUP_BATTLE, 4);
  if (t == nullptr) {
    SYS_DebugPrint("HIT_ColMgr_Make: no task for the collision manager");
    return nullptr;
  }
  t->priority = 3;
  t->destructor = OnFree;
  HIT_ColMgrTask = t;
  if (TASK_Exec_Make(t, 0) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  TASK_Func_Set(t, 0, 0, HIT_ColMgr_Step, InitZero);
  TASK_Func_Set(t, 0, 1, TASK_Func_Idle, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

void HIT_ColMgr_Del() {
  if (HIT_ColMgrTask == nullptr) return;
  TASK* t = HIT_ColMgrTask;
  HIT_ColMgrTask = nullptr;
  TASK_Del(t);
}

namespace {

// The actors of the frame: every mech and bullet of the active list in list
// order, or during a hit-stop only those of a special-skill presentation
// (whose mechs sparkle instead of being listed).
int ListActors() {
  const int state = Map_GetHitStopState();
  int n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0 && n < kTaskCount;) {
    TASK* t = TASK_Get(i);
    if (t == nullptr) break;
    i = t->next;
    if ((t->type != TT_MEKA && t->type != TT_TAMA) || t->battle == nullptr || t->motion == nullptr) continue;
    if (state != 0) {
      if (!WAZA_Block(t)->presentation) continue;
      if (IsMech(t)) {
        HIT_Special_Sparkle(t);
        continue;
      }
    }
    g_list[n++] = t;
  }
  return n;
}

void BeginPairs(TASK** list, int n) {
  for (int i = 0; i < n; ++i) {
    WAZA_Block(list[i])->contactFlags &= 0xF0;
    g_flags[i] = 0;
    g_hitsMechs[i] = g_hitsBullets[i] = 0;
    g_box2State[list[i]->index] = 0;
  }
  g_cacheOn = true;
}

// Both tests of one pair of different teams, their hits and the clash.
void RunPair(TASK* mgr, TASK** list, int i, int j) {
  TASK* a = list[i];
  TASK* b = list[j];
  int32_t x = 0, y = 0, z = 0, x2 = 0, y2 = 0, z2 = 0;
  const bool ab = HIT_Test(mgr, a, b, &x, &y, &z) != 0;
  if (ab) {
    g_flags[j] = static_cast<uint8_t>(g_flags[j] | HIT_Apply(a, b, x, y, z));
    ++(IsMech(b) ? g_hitsMechs[i] : g_hitsBullets[i]);
  }
  const bool ba = HIT_Test(mgr, b, a, &x2, &y2, &z2) != 0;
  if (ba) {
    g_flags[i] = static_cast<uint8_t>(g_flags[i] | HIT_Apply(b, a, x2, y2, z2));
    ++(IsMech(a) ? g_hitsMechs[j] : g_hitsBullets[j]);
  }
  if (ab && ba) HIT_Clash(a, b, x, y, z, x2, y2, z2);
}

// Row i is done (every pair that holds i has run): its remaining hits,
// armour, re-hit delay and an interrupted skill.
void EndRow(TASK** list, int i) {
  TASK* a = list[i];
  BattleBlock* ba = WAZA_Block(a);
  const int before = ba->hitsCharsLeft;
  if (ba->hitsCharsLeft != kUnlimited) ba->hitsCharsLeft = static_cast<int16_t>(ba->hitsCharsLeft - g_hitsMechs[i]);
  if (ba->hitsWeaponsLeft != kUnlimited)
    ba->hitsWeaponsLeft = static_cast<int16_t>(ba->hitsWeaponsLeft - g_hitsBullets[i]);
  const WazaPhase* p = WAZA_CurrentPhase(a);
  // Several targets in one frame can take the count below 0: the armour
  // goes with the last hit whatever the count lands on.
  if (p != nullptr && !(p->hit.flags & 0x40) && before > 0 && ba->hitsCharsLeft <= 0) ba->armour = 0;
  if (g_hitsMechs[i] == 0) {
    if (ba->rehitDelay >= 1) --ba->rehitDelay;
  } else if (p != nullptr) {
    ba->rehitDelay = static_cast<int8_t>(p->hit.hitScale);
  }
  if ((g_flags[i] & kHitInterrupted) && IsMech(a)) WAZA_End(a);
}

// Broad phase of the pair loop. An actor's reach covers, at its position,
// every box a test can use on either side: a mech's body box as a target
// and every attack box any pattern of its sprite set holds (a hit may change
// its pattern), grown by the margin of the test; a bullet's hit box 2 as the
// loop reads it once, grown likewise. A pair whose reaches do not overlap
// cannot hit either way, and its tests have no effect, unless one of the two
// hits anywhere this frame (frame flag bit 5): those pair with everyone, as
// do actors too wide for the grid. Nothing in the loop moves an actor in the
// plane or changes its sprite set, mirroring or scale, and no skill frame
// starts.
constexpr uint32_t kMechAttackBoxMask = (1u << 2) | (1u << 11) | (1u << 16) | (1u << 17) | (1u << 18) | (1u << 4) |
                                        (1u << 12) | (1u << 19) | (1u << 20) | (1u << 1) | (1u << 10);
constexpr int kHitMargin = 2;
constexpr int32_t kCellShift = 6;        // 64-pixel cells
constexpr int64_t kMaxCells = 1 << 14;   // cells of the whole grid
constexpr int64_t kMaxActorCells = 64;   // cells one reach may cover
// Reaches are kept well inside 32 bits so that cell arithmetic cannot overflow.
constexpr int64_t kFar = int64_t{1} << 28;

struct Reach {
  int32_t l, t, r, b;
};

Reach g_reach[kTaskCount];
bool g_hasReach[kTaskCount];
int16_t g_everyone[kTaskCount];  // list indices that pair with all, ascending
int g_everyoneCount = 0;
bool g_pairsAll[kTaskCount];
std::vector<int32_t> g_cellStart, g_cellActors, g_cellFill;
int32_t g_cellX0 = 0, g_cellY0 = 0, g_cellsWide = 0, g_cellsHigh = 0, g_shift = kCellShift;
uint16_t g_seen[kTaskCount];
uint8_t g_team[kTaskCount];
int16_t g_candidates[kTaskCount];

// The mech attack boxes of each sprite set, read once per loop.
uint8_t g_setState[kSpriteSetCount];  // 0 unread, 1 none, 2 held
RECT g_setBounds[kSpriteSetCount];

bool SetBounds(int set, RECT* out) {
  if (set < 0 || set >= kSpriteSetCount) return false;
  uint8_t& st = g_setState[set];
  if (st == 0) st = SPR_GetSetBoxBounds(set, kMechAttackBoxMask, &g_setBounds[set]) ? 2 : 1;
  if (st == 1) return false;
  *out = g_setBounds[set];
  return true;
}

void Unite(Reach& r, bool& any, const RECT& b) {
  if (b.right <= b.left || b.bottom <= b.top) return;
  if (!any) {
    r = Reach{b.left, b.top, b.right, b.bottom};
    any = true;
    return;
  }
  r = Reach{std::min(r.l, b.left), std::min(r.t, b.top), std::max(r.r, b.right), std::max(r.b, b.bottom)};
}

bool ReachOf(TASK* t, Reach* out) {
  if (t->disp == nullptr) return false;
  bool any = false;
  Reach r{};
  RECT placed{};
  if (IsMech(t)) {
    const int32_t* d = t->disp->boxes[1];
    Unite(r, any, RECT{d[0], d[1], d[0] + d[2], d[1] + d[3]});
    const SpriteObject* o = SPR_GetObject(t->disp->sprite);
    RECT stored{};
    if (o != nullptr && SetBounds(o->set, &stored) && SPR_PlaceBox(t->disp->sprite, stored, &placed)) {
      Grow(&placed, kHitMargin);
      Unite(r, any, placed);
    }
  } else if (SpriteBoxAt(t, 2, &placed)) {
    // A bullet's box is the one the loop reads once: it cannot change.
    placed = RECT{placed.left - t->motion->ipos[0], placed.top - t->motion->ipos[1],
                  placed.right - t->motion->ipos[0], placed.bottom - t->motion->ipos[1]};
    Grow(&placed, kHitMargin);
    Unite(r, any, placed);
  }
  if (!any) return false;
  const int64_t x = t->motion->ipos[0], y = t->motion->ipos[1];
  auto lim = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kFar, kFar)); };
  *out = Reach{lim(r.l + x), lim(r.t + y), lim(r.r + x), lim(r.b + y)};
  return true;
}

bool Overlaps(const Reach& a, const Reach& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }

void BuildGrid(TASK** list, int n) {
  std::fill(g_setState, g_setState + kSpriteSetCount, uint8_t{0});
  g_everyoneCount = 0;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    TASK* t = list[i];
    const BattleBlock* b = WAZA_Block(t);
    g_team[i] = b->team;
    const WazaPhaseFrame* f = b->running ? WAZA_CurrentFrame(t) : nullptr;
    g_pairsAll[i] = f != nullptr && (f->flags & 0x20) != 0;
    g_hasReach[i] = !g_pairsAll[i] && ReachOf(t, &g_reach[i]);
    if (!g_hasReach[i]) continue;
    const Reach& r = g_reach[i];
    if (!any) {
      x0 = r.l, y0 = r.t, x1 = r.r, y1 = r.b;
      any = true;
    } else {
      x0 = std::min<int64_t>(x0, r.l), y0 = std::min<int64_t>(y0, r.t);
      x1 = std::max<int64_t>(x1, r.r), y1 = std::max<int64_t>(y1, r.b);
    }
  }
  g_shift = kCellShift;
  while (any && (((x1 - x0) >> g_shift) + 1) * (((y1 - y0) >> g_shift) + 1) > kMaxCells) ++g_shift;
  g_cellX0 = static_cast<int32_t>(x0);
  g_cellY0 = static_cast<int32_t>(y0);
  g_cellsWide = any ? static_cast<int32_t>(((x1 - x0) >> g_shift) + 1) : 0;
  g_cellsHigh = any ? static_cast<int32_t>(((y1 - y0) >> g_shift) + 1) : 0;
  const size_t cells = static_cast<size_t>(g_cellsWide) * static_cast<size_t>(g_cellsHigh);
  g_cellStart.assign(cells + 1, 0);
  auto span = [](const Reach& r, int32_t* c0, int32_t* c1, int32_t* r0, int32_t* r1) {
    *c0 = (r.l - g_cellX0) >> g_shift;
    *c1 = (r.r - 1 - g_cellX0) >> g_shift;
    *r0 = (r.t - g_cellY0) >> g_shift;
    *r1 = (r.b - 1 - g_cellY0) >> g_shift;
  };
  for (int i = 0; i < n; ++i) {
    if (!g_hasReach[i]) continue;
    int32_t c0, c1, r0, r1;
    span(g_reach[i], &c0, &c1, &r0, &r1);
    if (int64_t{c1 - c0 + 1} * (r1 - r0 + 1) > kMaxActorCells) {
      g_hasReach[i] = false;
      g_pairsAll[i] = true;
      continue;
    }
    for (int32_t y = r0; y <= r1; ++y)
      for (int32_t x = c0; x <= c1; ++x) ++g_cellStart[static_cast<size_t>(y) * static_cast<size_t>(g_cellsWide) + static_cast<size_t>(x) + 1];
  }
  for (size_t c = 0; c < cells; ++c) g_cellStart[c + 1] += g_cellStart[c];
  g_cellActors.resize(static_cast<size_t>(g_cellStart[cells]));
  std::vector<int32_t>& fill = g_cellFill;
  fill.assign(g_cellStart.begin(), g_cellStart.end() - 1);
  for (int i = 0; i < n; ++i) {
    if (g_pairsAll[i]) g_everyone[g_everyoneCount++] = static_cast<int16_t>(i);
    if (!g_hasReach[i]) continue;
    int32_t c0, c1, r0, r1;
    span(g_reach[i], &c0, &c1, &r0, &r1);
    for (int32_t y = r0; y <= r1; ++y)
      for (int32_t x = c0; x <= c1; ++x)
        g_cellActors[static_cast<size_t>(fill[static_cast<size_t>(y) * static_cast<size_t>(g_cellsWide) + static_cast<size_t>(x)]++)] = i;
  }
  std::fill(g_seen, g_seen + n, uint16_t{0});
}

// The partners j > i of row i that can hit or be hit, ascending.
int Candidates(int n, int i) {
  int count = 0;
  const uint8_t team = g_team[i];
  const uint16_t stamp = static_cast<uint16_t>(i + 1);
  auto take = [&](int j) {
    if (j <= i || g_seen[j] == stamp || g_team[j] == team) return;
    g_seen[j] = stamp;
    g_candidates[count++] = static_cast<int16_t>(j);
  };
  if (g_pairsAll[i]) {
    for (int j = i + 1; j < n; ++j) take(j);
    return count;
  }
  if (g_hasReach[i]) {
    const Reach& r = g_reach[i];
    const int32_t c0 = (r.l - g_cellX0) >> g_shift, c1 = (r.r - 1 - g_cellX0) >> g_shift;
    const int32_t r0 = (r.t - g_cellY0) >> g_shift, r1 = (r.b - 1 - g_cellY0) >> g_shift;
    for (int32_t y = r0; y <= r1; ++y)
      for (int32_t x = c0; x <= c1; ++x) {
        const size_t c = static_cast<size_t>(y) * static_cast<size_t>(g_cellsWide) + static_cast<size_t>(x);
        for (int32_t k = g_cellStart[c]; k < g_cellStart[c + 1]; ++k) {
          const int j = g_cellActors[static_cast<size_t>(k)];
          if (j > i && g_seen[j] != stamp && Overlaps(r, g_reach[j])) take(j);
        }
      }
  }
  for (int k = 0; k < g_everyoneCount; ++k) take(g_everyone[k]);
  std::sort(g_candidates, g_candidates + count);
  return count;
}

}  // namespace

int32_t HIT_ColMgr_Step(TASK* mgr, int) {
  int n = ListActors();
  if (n == 0) return mgr->next;
  n = MOVE_Proc(mgr, g_list, n);
  HIT_Pairs_Proc(mgr, g_list, n);
  return mgr->next;
}

int32_t HIT_ColMgr_Step_Previous(TASK* mgr, int) {
  int n = ListActors();
  if (n == 0) return mgr->next;
  n = move::MOVE_Proc_AllTasks(mgr, g_list, n);
  HIT_Pairs_Proc_AllPairs(mgr, g_list, n);
  return mgr->next;
}

void HIT_ColMgr_UsePrevious(bool previous) {
  if (HIT_ColMgrTask == nullptr || HIT_ColMgrTask->exec[0] == nullptr) return;
  TASK_Func_Set(HIT_ColMgrTask, 0, 0, previous ? HIT_ColMgr_Step_Previous : HIT_ColMgr_Step, InitZero);
}

// Rows in list order, each row's partners in list order, each row's
// bookkeeping after its last pair: the order of the all-pairs loop, over
// the pairs that can hit.
void HIT_Pairs_Proc(TASK* mgr, TASK** list, int n) {
  BeginPairs(list, n);
  BuildGrid(list, n);
  for (int i = 0; i < n; ++i) {
    const int count = Candidates(n, i);
    for (int k = 0; k < count; ++k) RunPair(mgr, list, i, g_candidates[k]);
    EndRow(list, i);
  }
  g_cacheOn = false;
}

void HIT_Pairs_Proc_AllPairs(TASK* mgr, TASK** list, int n) {
  BeginPairs(list, n);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j)
      if (WAZA_Block(list[i])->team != WAZA_Block(list[j])->team) RunPair(mgr, list, i, j);
    EndRow(list, i);
  }
  g_cacheOn = false;
}

int HIT_Test(TASK*, TASK* a, TASK* t, int32_t* ox, int32_t* oy, int32_t* oz) {
  BattleBlock* ab = WAZA_Block(a);
  BattleBlock* tb = WAZA_Block(t);
  const WazaPhase* ap = WAZA_CurrentPhase(a);
  const WazaPhaseFrame* af = WAZA_CurrentFrame(a);
  if (ab == nullptr || tb == nullptr || ap == nullptr || af == nullptr || !ab->running) return 0;
  const WazaPhase* tp = WAZA_CurrentPhase(t);
  bool down = false;
  if (IsMech(t)) {
    if (ap->hit.hitsChars == kNever || (tp != nullptr && tp->hit.hitsChars == kNever) || ab->hitsCharsLeft < 1)
      return 0;
    const MekaDataBlock* tm = MEKA_Block(t);
    if (tm != nullptr && tm->motionState == 7) return 0;
    down = tm != nullptr && tm->motionState == 6;
  } else {
    if (ap->hit.hitsWeapons == kNever || (tp != nullptr && tp->hit.hitsWeapons == kNever) || ab->hitsWeaponsLeft < 1)
      return 0;
  }
  if (af->flags & 0x20) {
    *ox = t->motion->ipos[0];
    *oy = t->motion->ipos[1];
    *oz = t->motion->ipos[2];
    return 1;
  }
  const Band tband = BandOf(t, down);
  RECT hit{};
  Band used{};
  bool found = false;
  RECT tbox{};
  if (!IsMech(a)) {
    const Band aband = BandOf(a, false);
    if (!Overlap(aband, tband) || af->attackBoxes == 0) return 0;
    if (!TargetBox(t, &tbox)) return 0;
    RECT abox{};
    if (!SpriteBoxAt(a, 2, &abox)) return 0;
    Grow(&abox, 2);
    if (!Intersect(abox, tbox, &hit)) return 0;
    used = aband;
    found = true;
  } else {
    if (!TargetBox(t, &tbox)) return 0;
    const int32_t h = ab->bodyHeight, z = a->motion->ipos[2];
    const int32_t q = (h - ab->bodyDepth) >> 2;
    for (int box : kAttackBoxes) {
      if (!(af->attackBoxes & (1u << box))) continue;
      RECT abox{};
      if (!SpriteBoxAt(a, box, &abox)) continue;
      const Band band = AttackBand(box, z, h, q);
      if (!Overlap(band, tband)) continue;
      Grow(&abox, 2);
      if (Intersect(abox, tbox, &hit)) {
        used = band;
        found = true;
        break;
      }
    }
  }
  if (!found) return 0;
  if (ab->rehitDelay >= 1) {
    HIT_Contact_Mark(a, t);
    return 0;
  }
  *ox = hit.left + (hit.right - hit.left) / 2;
  *oy = hit.top + (hit.bottom - hit.top) / 2 + 16;
  const int32_t upper = std::min(used.high, tband.high), lower = std::max(used.low, tband.low);
  *oz = lower + ((upper - lower) >> 1);
  return 1;
}

void HIT_Clash(TASK* a, TASK* b, int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
  const int32_t x = ax + (bx - ax) / 2, y = ay + (by - ay) / 2, z = az + (bz - az) / 2;
  EFT_Make(a, 26, x, y, z);
  if (BattleFrame % 5 == 0) EFT_Make(a, 29, x, y, z);
  for (TASK* t : {a, b})
    if (IsMech(t) && static_cast<int8_t>(WAZA_Block(t)->status) != 5) BAT_Status_Toggle(t, 5);
  SE_Play(IsMech(a) || IsMech(b) ? 43 : 44, 0);
}

void HIT_Special_Sparkle(TASK* mech) {
  BattleBlock* b = WAZA_Block(mech);
  if (b == nullptr || mech->motion == nullptr) return;
  TASK* view = ViewTask(b->view);
  if (view == nullptr) {
    const BattleBlock* tb = WAZA_Block(WAZA_LinkTask(b->lock[1].target));
    if (tb != nullptr) view = ViewTask(tb->view);
  }
  const MapViewData* vd = Map_ViewData(view);
  for (int i = 0; i < 3; ++i) {
    if (vd != nullptr) {
      const int32_t w = std::max(vd->width, 1), h = std::max(vd->height, 1);
      const int32_t dx = plat::Rand() % w - w / 2;
      const int32_t dy = plat::Rand() % h - h / 2;
      EFT_Make(mech, 30, vd->cameraX + dx, vd->cameraY + dy, 0);
    } else {
      const int32_t dx = plat::Rand() % 641 - 320;
      const int32_t dy = plat::Rand() % 65 + 288;
      EFT_Make(mech, 30, mech->motion->ipos[0] + dx, mech->motion->ipos[1] - dy, 0);
    }
  }
}

void HIT_Body_Set(TASK* t) {
  if (t == nullptr || t->disp == nullptr || t->motion == nullptr || t->battle == nullptr) return;
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  if (o == nullptr) return;
  BattleBlock* b = WAZA_Block(t);
  const uint8_t offset = o->patternOffset;
  o->patternOffset = 0;
  const bool mech = IsMech(t);
  RECT ref{}, body{}, height{};
  SPR_GetBox(t->disp->sprite, mech ? 0 : 2, &ref);
  SPR_GetBox(t->disp->sprite, mech ? 13 : 2, &body);
  SPR_GetBox(t->disp->sprite, 4, &height);
  o->patternOffset = offset;
  int32_t* a = t->disp->boxes[0];
  a[0] = ref.left;
  a[1] = ref.top;
  a[2] = ref.right;
  a[3] = ref.bottom;
  for (int k = 1; k <= kBodyBoxTerrain; ++k) {
    int32_t* d = t->disp->boxes[k];
    d[0] = body.left;
    d[1] = body.top;
    d[2] = body.right - body.left;
    d[3] = body.bottom - body.top;
  }
  b->subCellX = static_cast<uint16_t>((body.left + t->motion->ipos[0]) % 16);
  b->subCellY = static_cast<uint16_t>((body.top + t->motion->ipos[1]) % 16);
  b->bodyHeight = static_cast<int16_t>(std::min(std::abs(height.top), 32767));
  b->bodyDepth = static_cast<int16_t>(std::min(std::abs(height.bottom), 32767));
}
