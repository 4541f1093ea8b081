// The collision manager: once a frame it moves every mech and bullet against
// the terrain, then tests every pair of different teams for hits and keeps
// the remaining hits, armour and re-hit delays; the geometric hit test, the
// clash of a mutual hit and the collision body of an actor.
#include <algorithm>
#include <cstdlib>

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

int32_t HIT_ColMgr_Step(TASK* mgr, int) {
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
  if (n == 0) return mgr->next;
  n = MOVE_Proc(mgr, g_list, n);
  HIT_Pairs_Proc(mgr, g_list, n);
  return mgr->next;
}

void HIT_Pairs_Proc(TASK* mgr, TASK** list, int n) {
  for (int i = 0; i < n; ++i) {
    WAZA_Block(list[i])->contactFlags &= 0xF0;
    g_flags[i] = 0;
    g_hitsMechs[i] = g_hitsBullets[i] = 0;
    g_box2State[list[i]->index] = 0;
  }
  g_cacheOn = true;
  for (int i = 0; i < n; ++i) {
    TASK* a = list[i];
    for (int j = i + 1; j < n; ++j) {
      TASK* b = list[j];
      if (WAZA_Block(a)->team == WAZA_Block(b)->team) continue;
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
