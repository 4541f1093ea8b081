// Motion against terrain: once a frame every listed mech and bullet advances
// its motion vectors, steps its vertical motion and sweeps its move in the
// ground plane against other actors, map objects, blocked cells and the
// edges of the current area; blocked moves stop at the first contact, may
// slide along it, and leave contact flags for the phase engine.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "battle/motion/move_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

using namespace move;

namespace {

constexpr int kSkillVector = 3;
constexpr int kPushVector = 4;
constexpr int kAngle = 256;

bool IsMech(const TASK* t) { return t->type == TT_MEKA; }

// The gathered actors of the resolution in hand.
int16_t g_actors[kTaskCount];
int g_actorCount = 0;
// While MOVE_Proc runs, the gathering is not done ahead: what it needs is
// kept here and the contact builder tests each listed actor's box against
// the swept area first and the gathering's conditions only for those it
// meets, in the same list order. Nothing the conditions read changes
// between the gathering and the contacts of the same move.
struct LazyGather {
  const TASK* mover = nullptr;
  uint8_t settings[7] = {};
  int32_t low = 0, high = 0;
};
LazyGather g_lazy;
// Which listed actors have finished their move this frame.
uint8_t g_done[kTaskCount];

// While MOVE_Proc runs, the mechs and bullets that can be contacts, in the
// order of the active task list (the order a walk of the list meets them):
// all of them and each type on its own, kept as actors are freed; the
// contact gathering reads them instead of walking every task. A bullet is a
// contact only while its current phase meets bullets (contact byte 3 or 4),
// and no phase changes while the actors move, so the others are left out.
// The lists are taken anew when the count of mechs and bullets differs from
// the one they were taken at.
struct MoverList {
  TASK* list[kTaskCount];
  int count = 0;
};
MoverList g_movers, g_moverMechs, g_moverBullets;
int g_moverTotal = 0;  // the type counts (tasks without the blocks count too)
bool g_moversOn = false;
// The earlier gathering (MOVE_Proc_AllTasks): every active task is walked for
// every mover, and followers gather too.
bool g_previous = false;

// Beside g_moverMechs, each mech's box B where it stands, taken with the
// lists and again after the mech's own move (nothing else moves a mech or
// changes that box while the actors move): the contact builder, which meets
// every mech for every mover, reads them here.
struct MechBox {
  Rect r;
  bool on;  // the mech has a display block
};
MechBox g_mechBoxes[kTaskCount];

void TakeMechBox(int k) {
  const TASK* o = g_moverMechs.list[k];
  MechBox& m = g_mechBoxes[k];
  m.on = o->disp != nullptr;
  if (!m.on) return;
  const int32_t* d = o->disp->boxes[1];
  const Rect r{d[0], d[1], d[0] + d[2], d[1] + d[3]};
  m.r = Rect{r.l + o->motion->ipos[0], r.t + o->motion->ipos[1], r.r + o->motion->ipos[0], r.b + o->motion->ipos[1]};
}

int MechIndex(const TASK* t) {
  for (int k = 0; k < g_moverMechs.count; ++k)
    if (g_moverMechs.list[k] == t) return k;
  return -1;
}

int LiveMovers() { return TASK_DATA.count[TT_MEKA] + TASK_DATA.count[TT_TAMA]; }

void BeginMovers() {
  g_movers.count = g_moverMechs.count = g_moverBullets.count = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* o = TASK_Get(i);
    if (o == nullptr) break;
    i = o->next;
    if ((o->type != TT_MEKA && o->type != TT_TAMA) || o->battle == nullptr || o->motion == nullptr) continue;
    if (o->type == TT_TAMA) {
      const WazaPhase* p = WAZA_CurrentPhase(o);
      if (p == nullptr || (p->contact[2] == 0 && p->contact[3] == 0)) continue;
    }
    g_movers.list[g_movers.count++] = o;
    MoverList& own = o->type == TT_MEKA ? g_moverMechs : g_moverBullets;
    own.list[own.count++] = o;
  }
  for (int k = 0; k < g_moverMechs.count; ++k) TakeMechBox(k);
  g_moverTotal = LiveMovers();
  g_moversOn = true;
}

void Drop(MoverList& l, const TASK* t) {
  int k = 0;
  while (k < l.count && l.list[k] != t) ++k;
  if (k == l.count) return;
  std::copy(l.list + k + 1, l.list + l.count, l.list + k);
  --l.count;
}

void DropMover(const TASK* t) {
  if (!g_moversOn) return;
  Drop(g_movers, t);
  if (const int k = MechIndex(t); k >= 0)
    std::copy(g_mechBoxes + k + 1, g_mechBoxes + g_moverMechs.count, g_mechBoxes + k);
  Drop(t->type == TT_MEKA ? g_moverMechs : g_moverBullets, t);
  g_moverTotal = LiveMovers();
}

int Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

Rect Offset(const Rect& r, int32_t dx, int32_t dy) { return Rect{r.l + dx, r.t + dy, r.r + dx, r.b + dy}; }

bool Intersects(const Rect& a, const Rect& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }

// Height band of an actor (a down mech counts an eighth of its height).
void BandOf(TASK* t, int32_t* low, int32_t* high) {
  const BattleBlock* b = WAZA_Block(t);
  int32_t h = b->bodyHeight;
  const MekaDataBlock* m = MEKA_Block(t);
  if (m != nullptr && m->motionState == 6) h >>= 3;
  *low = t->motion->ipos[2] - b->bodyDepth;
  *high = t->motion->ipos[2] + h;
}

bool SpriteBox2(TASK* t, Rect* out) {
  RECT r{};
  if (t->disp == nullptr || !SPR_GetBox(t->disp->sprite, 2, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  *out = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

}  // namespace

// Boxes -----------------------------------------------------------------------------------

bool move::BoxA(TASK* t, Rect* out) {
  if (!IsMech(t)) return SpriteBox2(t, out);
  const int32_t* d = t->disp->boxes[kBodyBoxTerrain];
  *out = Rect{d[0], d[1], d[0] + d[2], d[1] + d[3]};
  return true;
}

bool move::BoxB(TASK* t, Rect* out) {
  if (!IsMech(t)) return SpriteBox2(t, out);
  const int32_t* d = t->disp->boxes[1];
  *out = Rect{d[0], d[1], d[0] + d[2], d[1] + d[3]};
  return true;
}

// Contact builders ------------------------------------------------------------------------

void move::MOVE_ContactKinds(TASK* t, uint8_t s[7]) {
  BattleBlock* b = WAZA_Block(t);
  if (b->downFlag != 0) {
    std::fill(s, s + 7, uint8_t{1});
    return;
  }
  const WazaPhase* p = WAZA_CurrentPhase(t);
  const bool mech = IsMech(t);
  if (p == nullptr || !b->running) {
    std::copy(b->idleContact, b->idleContact + 7, s);
    if (mech && BattleKind == 1) s[0] = s[1] = s[4] = s[5] = s[6] = 0;
    return;
  }
  std::copy(p->contact, p->contact + 7, s);
  if (mech && BattleKind == 1) s[4] = s[5] = s[6] = 0;
}

namespace {

// Whether another actor is a possible contact of the mover (settings s).
bool Gathers(TASK* t, const BattleBlock* b, const uint8_t s[7], int32_t low, int32_t high, TASK* o) {
  if (o == t || o->battle == nullptr || o->motion == nullptr) return false;
  const BattleBlock* ob = WAZA_Block(o);
  const int rel = ob->team == b->team ? 0 : 1;
  if (o->type == TT_MEKA) {
    const MekaDataBlock* om = MEKA_Block(o);
    if (!IsMech(t) && om != nullptr && om->motionState == 7) return false;
    if (s[rel] == 0) return false;
    if (!ob->running && ob->idleContact[rel] == 0) return false;
  } else if (o->type == TT_TAMA) {
    if (s[2 + rel] == 0) return false;
    const WazaPhase* op = WAZA_CurrentPhase(o);
    if (op == nullptr || op->contact[2 + rel] == 0) return false;
  } else {
    return false;
  }
  int32_t ol = 0, oh = 0;
  BandOf(o, &ol, &oh);
  return low <= oh && ol <= high;
}

}  // namespace

void move::MOVE_GatherActors(TASK* t, const uint8_t s[7]) {
  g_actorCount = 0;
  g_lazy.mover = nullptr;
  // Only mech and bullet contacts read the gathered actors.
  if (!g_previous && s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0) return;
  const BattleBlock* b = WAZA_Block(t);
  int32_t low = 0, high = 0;
  BandOf(t, &low, &high);
  if (g_moversOn && !g_previous) {
    if (LiveMovers() != g_moverTotal) BeginMovers();
    g_lazy.mover = t;
    std::copy(s, s + 7, g_lazy.settings);
    g_lazy.low = low;
    g_lazy.high = high;
    return;
  }
  for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
    TASK* o = TASK_Get(i);
    if (o == nullptr) break;
    i = o->next;
    if (!Gathers(t, b, s, low, high, o)) continue;
    if (g_actorCount < kTaskCount) g_actors[g_actorCount++] = o->index;
  }
}

bool move::MOVE_AddContact(Contacts& c, int kind, int32_t task, const Rect& r) {
  if (c.count >= kMaxContacts) {
    // A resolution keeps the first 255 contacts; the rest of the frame's
    // crowd is met again on the next move.
    return false;
  }
  Contact& k = c.list[c.count++];
  k.kind = kind;
  k.boxChoice = kind <= 3 ? 1 : 0;
  k.state = 0;
  k.task = task;
  k.rect = r;
  return true;
}

void move::MOVE_AddActorContacts(TASK* t, Contacts& c, int type, const Rect& swept) {
  const BattleBlock* b = WAZA_Block(t);
  if (g_lazy.mover == t && g_moversOn) {
    // The type's own list is in the order of the whole list. A mech's box
    // is at hand, a bullet's is looked up in its sprite: the cheaper test
    // goes first.
    if (type == TT_MEKA) {
      for (int k = 0; k < g_moverMechs.count; ++k) {
        TASK* o = g_moverMechs.list[k];
        const MechBox& m = g_mechBoxes[k];
        if (o == t || !m.on || !Intersects(m.r, swept)) continue;
        if (!Gathers(t, b, g_lazy.settings, g_lazy.low, g_lazy.high, o)) continue;
        MOVE_AddContact(c, WAZA_Block(o)->team == b->team ? 0 : 1, o->index, m.r);
      }
      return;
    }
    for (int k = 0; k < g_moverBullets.count; ++k) {
      TASK* o = g_moverBullets.list[k];
      Rect ob{};
      if (o == t || o->type != type || !Gathers(t, b, g_lazy.settings, g_lazy.low, g_lazy.high, o)) continue;
      if (!BoxB(o, &ob)) continue;
      ob = Offset(ob, o->motion->ipos[0], o->motion->ipos[1]);
      if (Intersects(ob, swept)) MOVE_AddContact(c, 2 + (WAZA_Block(o)->team == b->team ? 0 : 1), o->index, ob);
    }
    return;
  }
  for (int i = 0; i < g_actorCount; ++i) {
    TASK* o = TASK_Get(g_actors[i]);
    if (o == nullptr || o->type != type) continue;
    Rect ob{};
    if (!BoxB(o, &ob)) continue;
    ob = Offset(ob, o->motion->ipos[0], o->motion->ipos[1]);
    if (!Intersects(ob, swept)) continue;
    const int rel = WAZA_Block(o)->team == b->team ? 0 : 1;
    MOVE_AddContact(c, (type == TT_MEKA ? 0 : 2) + rel, o->index, ob);
  }
}

void move::MOVE_AddObjectContacts(Contacts& c, const Rect& swept) {
  const StageMap& m = g_StageMap;
  for (int i = 0; i < m.objectCount && i < kMapObjectsMax; ++i) {
    TASK* o = TASK_Get(m.objectTasks[i]);
    if (o == nullptr || o->disp == nullptr) continue;
    const SpriteObject* so = SPR_GetObject(o->disp->sprite);
    const int32_t* d = o->disp->boxes[1];
    if (so == nullptr || d[2] <= 0 || d[3] <= 0) continue;
    const Rect r{so->x + d[0], so->y + d[1], so->x + d[0] + d[2], so->y + d[1] + d[3]};
    if (Intersects(r, swept)) MOVE_AddContact(c, 4, o->index, r);
  }
}

void move::MOVE_AddEdgeContacts(Contacts& c, const Rect& box) {
  const StageMap& m = g_StageMap;
  if (m.area == nullptr) return;
  const RECT& a = *m.area;
  const int32_t w = box.r - box.l, h = box.b - box.t;
  const int32_t W = std::max(m.width, a.right) + 64, H = std::max(m.height, a.bottom) + 64;
  MOVE_AddContact(c, 6, -1, Rect{a.left + w / 2 - 16, -64, a.left + w / 2, H});
  MOVE_AddContact(c, 6, -1, Rect{a.right - w / 2, -64, a.right - w / 2 + 16, H});
  MOVE_AddContact(c, 6, -1, Rect{-64, a.top + h - 16, W, a.top + h});
  MOVE_AddContact(c, 6, -1, Rect{-64, a.bottom, W, a.bottom + 16});
}

// Cells newly reached by the box between its old and its new place, within
// the current area; vertical runs of blocked cells of a column make one contact.
void move::MOVE_AddCellContacts(Contacts& c, const Rect& oldBox, const Rect& newBox, int bits) {
  const StageMap& m = g_StageMap;
  if (m.area == nullptr || m.cells.empty()) return;
  const int32_t oc0 = oldBox.l >> 4, oc1 = (oldBox.r - 1) >> 4, or0 = oldBox.t >> 4, or1 = (oldBox.b - 1) >> 4;
  const int32_t nc0 = newBox.l >> 4, nc1 = (newBox.r - 1) >> 4, nr0 = newBox.t >> 4, nr1 = (newBox.b - 1) >> 4;
  if (oc0 == nc0 && oc1 == nc1 && or0 == nr0 && or1 == nr1) return;
  const int32_t c0 = std::max(std::min(oc0, nc0), m.areaLeft), c1 = std::min(std::max(oc1, nc1), m.areaRight - 1);
  const int32_t r0 = std::max(std::min(or0, nr0), m.areaTop), r1 = std::min(std::max(or1, nr1), m.areaBottom - 1);
  const int32_t cols = m.columns, rows = m.rows;
  auto blocked = [&](int32_t cx, int32_t cy) {
    if (cx < 0 || cy < 0 || cx >= cols || cy >= rows) return false;
    if (cx >= oc0 && cx <= oc1 && cy >= or0 && cy <= or1) return false;  // under the box already
    if (!(cx >= nc0 && cx <= nc1 && cy >= nr0 && cy <= nr1) && !(cx >= std::min(oc0, nc0) && cx <= std::max(oc1, nc1) &&
                                                                  cy >= std::min(or0, nr0) && cy <= std::max(or1, nr1)))
      return false;
    return (m.cells[static_cast<size_t>(cy) * static_cast<size_t>(cols) + static_cast<size_t>(cx)].attrA & bits) != 0;
  };
  for (int32_t cx = c0; cx <= c1; ++cx) {
    int32_t run = -1;
    for (int32_t cy = r0; cy <= r1 + 1; ++cy) {
      const bool b = cy <= r1 && blocked(cx, cy);
      if (b && run < 0) run = cy;
      if (!b && run >= 0) {
        MOVE_AddContact(c, 5, -1, Rect{cx << 4, run << 4, (cx + 1) << 4, cy << 4});
        run = -1;
      }
    }
  }
}

// Stop candidates of the move of `old` by (dx, dy) against each contact.
void move::MOVE_Sweep(Contacts& c, const Rect& oldA, const Rect& oldB, int32_t dx, int32_t dy, Candidate* cand,
                      int* n) {
  *n = 0;
  for (int i = 0; i < c.count; ++i) {
    Contact& k = c.list[i];
    const Rect& o = k.boxChoice ? oldB : oldA;
    const Rect& r = k.rect;
    const Rect nb = Offset(o, dx, dy);
    if (Intersects(o, r)) {
      k.state = 2;
      continue;
    }
    // Distances to the faces ahead; -1 when the axis does not lead into the contact.
    int32_t gx = -1, gy = -1;
    if (dx > 0 && r.l >= o.r) gx = r.l - o.r;
    if (dx < 0 && r.r <= o.l) gx = o.l - r.r;
    if (dy > 0 && r.t >= o.b) gy = r.t - o.b;
    if (dy < 0 && r.b <= o.t) gy = o.t - r.b;
    const bool xOverlap = o.l < r.r && r.l < o.r;
    const bool yOverlap = o.t < r.b && r.t < o.b;
    if (dx == 0 || dy == 0) {
      if (dy != 0 && gy >= 0 && xOverlap && gy < std::abs(dy)) {
        cand[(*n)++] = Candidate{0, dy > 0 ? r.t - nb.b : r.b - nb.t, i, 1};
      } else if (dx != 0 && gx >= 0 && yOverlap && gx < std::abs(dx)) {
        cand[(*n)++] = Candidate{dx > 0 ? r.l - nb.r : r.r - nb.l, 0, i, 2};
      } else {
        k.state = Intersects(nb, r) ? 2 : 1;
      }
      continue;
    }
    // Diagonal: the leading corner moves along the line of the move; the
    // slopes are taken in 8.8.
    const int32_t slopeYX = static_cast<int32_t>((static_cast<int64_t>(dy) << 8) / dx);
    const int32_t slopeXY = static_cast<int32_t>((static_cast<int64_t>(dx) << 8) / dy);
    bool found = false;
    if (gx >= 0 && gx < std::abs(dx)) {
      const int32_t along = static_cast<int32_t>((static_cast<int64_t>(gx) * std::abs(slopeYX)) >> 8) * Sign(dy);
      const Rect at = Offset(o, Sign(dx) * gx, along);
      if (at.t < r.b && r.t < at.b) {
        cand[(*n)++] = Candidate{dx > 0 ? r.l - nb.r : r.r - nb.l, 0, i, 2};
        found = true;
      }
    }
    if (!found && gy >= 0 && gy < std::abs(dy)) {
      const int32_t along = static_cast<int32_t>((static_cast<int64_t>(gy) * std::abs(slopeXY)) >> 8) * Sign(dx);
      const Rect at = Offset(o, along, Sign(dy) * gy);
      if (at.l < r.r && r.l < at.r) {
        cand[(*n)++] = Candidate{0, dy > 0 ? r.t - nb.b : r.b - nb.t, i, 1};
        found = true;
      }
    }
    if (!found) k.state = Intersects(nb, r) ? 2 : 1;
  }
}

void move::MOVE_MarkContacts(TASK* t, const Contacts& c) {
  BattleBlock* b = WAZA_Block(t);
  for (int i = 0; i < c.count; ++i)
    if (c.list[i].state != 1) b->contactFlags = static_cast<uint8_t>(b->contactFlags | (1u << c.list[i].kind));
}

void move::MOVE_PushApart(TASK* t, const Contacts& c) {
  for (int i = 0; i < c.count; ++i) {
    const Contact& k = c.list[i];
    if (k.kind > 1 || k.state != 2) continue;
    TASK* o = TASK_Get(k.task);
    if (o == nullptr || o->motion == nullptr || o->motion->table[kPushVector] == nullptr) continue;
    const int64_t d2 = MTH_GetDist2(t->motion->ipos[0], t->motion->ipos[1], o->motion->ipos[0], o->motion->ipos[1]);
    const int32_t s = static_cast<int32_t>(std::max<int64_t>(16 - d2 / 10, 4));
    const int32_t dir = d2 == 0 ? plat::Rand() % 360
                                : MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1], o->motion->ipos[0],
                                               o->motion->ipos[1]);
    MotionVector* v = o->motion->table[kPushVector];
    v->used = 1;
    v->on = 1;
    v->life = 1;
    v->comp[VEC_DIR] = MotionComponent{VEC_MODE_ON, dir * kAngle, dir * kAngle, 0, 0, dir * kAngle};
    v->comp[VEC_SPEED] = MotionComponent{VEC_MODE_ON, s * kAngle, s * kAngle, 0, 0, s * kAngle};
  }
}

void move::MOVE_CellFlag(TASK* t, const Rect& box, int bits) {
  BattleBlock* b = WAZA_Block(t);
  const StageMap& m = g_StageMap;
  bool hit = false;
  if (!m.cells.empty()) {
    const int32_t c0 = std::max(box.l >> 4, 0), c1 = std::min((box.r - 1) >> 4, m.columns - 1);
    const int32_t r0 = std::max(box.t >> 4, 0), r1 = std::min((box.b - 1) >> 4, m.rows - 1);
    for (int32_t y = r0; y <= r1 && !hit; ++y)
      for (int32_t x = c0; x <= c1 && !hit; ++x)
        hit = (m.cells[static_cast<size_t>(y) * static_cast<size_t>(m.columns) + static_cast<size_t>(x)].attrA & bits) != 0;
  }
  if (hit) {
    b->contactFlags |= kContactCells;
  } else {
    b->contactFlags = static_cast<uint8_t>(b->contactFlags & ~kContactCells);
  }
}

// The resolution ----------------------------------------------------------------------------

namespace {

int CellBits(TASK* t) {
  if (IsMech(t)) return 1;
  return t->motion->ipos[2] < 1 ? 6 : 2;
}

// Fills the contact list of a move of the actor from (x0, y0) to (x1, y1).
bool Collect(TASK* t, const uint8_t s[7], int32_t x0, int32_t y0, int32_t x1, int32_t y1, Contacts& c, Rect* oa,
             Rect* ob) {
  Rect a{}, b{};
  if (!BoxA(t, &a) || !BoxB(t, &b)) return false;
  *oa = Offset(a, x0, y0);
  *ob = Offset(b, x0, y0);
  const Rect na = Offset(a, x1, y1), nb = Offset(b, x1, y1);
  const Rect swept{x0 <= x1 ? ob->l : nb.l, y0 <= y1 ? ob->t : nb.t, x0 <= x1 ? nb.r : ob->r, y0 <= y1 ? nb.b : ob->b};
  c.count = 0;
  if (s[0] || s[1]) MOVE_AddActorContacts(t, c, TT_MEKA, swept);
  if (s[2] || s[3]) MOVE_AddActorContacts(t, c, TT_TAMA, swept);
  if (s[4]) MOVE_AddObjectContacts(c, swept);
  if (s[6]) MOVE_AddEdgeContacts(c, *oa);
  if (s[5]) MOVE_AddCellContacts(c, *oa, na, CellBits(t));
  return true;
}

void Apply(TASK* t, int32_t cx, int32_t cy) {
  t->motion->pos[0] += cx * 65536;
  t->motion->pos[1] += cy * 65536;
}

}  // namespace

int move::MOVE_Resolve(TASK* t, int32_t x0, int32_t y0, int secondPass, Contacts& c) {
  const uint8_t* s = c.settings;
  const int32_t x1 = t->motion->pos[0] >> 16, y1 = t->motion->pos[1] >> 16;
  const int32_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return 0;
  const int dir = dx > 0 ? (dy > 0 ? 3 : dy < 0 ? 9 : 6) : dx == 0 ? (dy < 0 ? 8 : 2) : (dy > 0 ? 1 : dy < 0 ? 7 : 4);
  Rect oa{}, ob{};
  if (!Collect(t, s, x0, y0, x1, y1, c, &oa, &ob)) return 0;
  int n = 0;
  MOVE_Sweep(c, oa, ob, dx, dy, c.candidates, &n);
  if (IsMech(t)) MOVE_PushApart(t, c);
  BattleBlock* b = WAZA_Block(t);
  if (n == 0) {
    if (dx != 0) b->dirSignX = static_cast<int16_t>(Sign(dx));
    if (dy != 0) b->dirSignY = static_cast<int16_t>(Sign(dy));
    MOVE_MarkContacts(t, c);
    return 0;
  }
  const Candidate* cx = &c.candidates[0];
  const Candidate* cy = &c.candidates[0];
  for (int i = 1; i < n; ++i) {
    const Candidate& k = c.candidates[i];
    if ((dir == 1 || dir == 4 || dir == 7) && k.x > cx->x) cx = &k;
    if ((dir == 3 || dir == 6 || dir == 9) && k.x < cx->x) cx = &k;
    if ((dir == 1 || dir == 2 || dir == 3) && k.y < cy->y) cy = &k;
    if ((dir == 7 || dir == 8 || dir == 9) && k.y > cy->y) cy = &k;
  }
  const int32_t nx = x1 + cx->x, ny = y1 + cy->y;
  MOVE_MarkContacts(t, c);
  if (nx != x0 || ny != y0) {
    if (nx != x0) b->dirSignX = static_cast<int16_t>(Sign(nx - x0));
    if (ny != y0) b->dirSignY = static_cast<int16_t>(Sign(ny - y0));
    Apply(t, cx->x, cy->y);
    return 1;
  }
  const uint8_t xSetting = s[c.list[cx->contact].kind];
  if (xSetting != 2 && s[c.list[cy->contact].kind] != 2) {
    Apply(t, cx->x, cy->y);
    return 1;
  }
  if (secondPass) {
    if (dir == 2 || dir == 8) {
      b->dirSignY = static_cast<int16_t>(-b->dirSignY);
    } else if (dir == 4 || dir == 6) {
      b->dirSignX = static_cast<int16_t>(-b->dirSignX);
    } else {
      b->dirSignX = static_cast<int16_t>(-b->dirSignX);
      b->dirSignY = static_cast<int16_t>(-b->dirSignY);
    }
    Apply(t, cx->x, cy->y);
    return 1;
  }
  // Slide along the contact, at most by the distance the move was blocked.
  int32_t sx = 0, sy = 0;
  if (dir == 2 || dir == 8) {
    const Rect& r = c.list[cy->contact].rect;
    const int sign = b->dirSignX != 0 ? b->dirSignX : 1;
    const int32_t clear = sign > 0 ? r.r - ob.l : ob.r - r.l;
    sx = sign * std::min(std::max(clear, 0), std::abs(dy));
  } else if (dir == 4 || dir == 6) {
    const Rect& r = c.list[cx->contact].rect;
    const int sign = b->dirSignY != 0 ? b->dirSignY : 1;
    const int32_t clear = sign > 0 ? r.b - ob.t : ob.b - r.t;
    sy = sign * std::min(std::max(clear, 0), std::abs(dx));
  } else if (cx->face == 1) {
    sx = dx;
  } else {
    sy = dy;
  }
  t->motion->pos[0] = (x0 + sx) * 65536 + (t->motion->pos[0] & 0xFFFF);
  t->motion->pos[1] = (y0 + sy) * 65536 + (t->motion->pos[1] & 0xFFFF);
  Contacts again;
  std::copy(s, s + 7, again.settings);
  const int r = MOVE_Resolve(t, x0, y0, 1, again);
  if ((t->motion->pos[0] >> 16) == x0 && (t->motion->pos[1] >> 16) == y0) return 1;
  return r | 1;
}

// One actor's move --------------------------------------------------------------------------

namespace {

Contacts g_contacts;

void SyncSprite(TASK* t) {
  TaskMotion* m = t->motion;
  m->ipos[0] = m->pos[0] >> 16;
  m->ipos[1] = m->pos[1] >> 16;
  m->ipos[2] = m->pos[2] >> 16;
  Rect a{};
  if (BoxA(t, &a)) {
    BattleBlock* b = WAZA_Block(t);
    b->subCellX = static_cast<uint16_t>((a.l + m->ipos[0]) % 16);
    b->subCellY = static_cast<uint16_t>((a.t + m->ipos[1]) % 16);
  }
  if (t->disp != nullptr)
    if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) {
      o->x = m->ipos[0];
      o->y = m->ipos[1];
      o->z = m->ipos[2];
    }
}

}  // namespace

void move::MOVE_Plane(TASK* t, Contacts& c) {
  TaskMotion* m = t->motion;
  const int32_t x0 = m->ipos[0], y0 = m->ipos[1];
  m->pos[0] = static_cast<int32_t>(static_cast<int64_t>(m->pos[0]) + static_cast<int64_t>(MTH_Cos(m->direction)) * m->speed);
  m->pos[1] = static_cast<int32_t>(static_cast<int64_t>(m->pos[1]) + static_cast<int64_t>(MTH_Sin(m->direction)) * m->speed);
  MOVE_Resolve(t, x0, y0, 0, c);
  SyncSprite(t);
}

void WAZA_Jump_Step(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  TaskMotion* m = t->motion;
  if (b == nullptr || m == nullptr) return;
  SpriteObject* o = t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr;
  if (o != nullptr && !o->visible) return;
  const bool wasGround = m->ipos[2] < 1;
  if (wasGround && b->verticalSpeed <= 0) {
    b->verticalSpeed = 0;
    return;
  }
  b->verticalSpeed += m->third;
  const int32_t k = b->verticalSpeed >> 8;
  int64_t change = static_cast<int64_t>(k) * std::abs(k);
  const WazaPhase* p = WAZA_CurrentPhase(t);
  if (p != nullptr && b->running && !(p->jump.flags & 0x10)) change = std::clamp<int64_t>(change, -48, 48);
  int64_t z = static_cast<int64_t>(m->pos[2]) + change * 65536;
  z = std::max<int64_t>(z, static_cast<int64_t>(b->minHeight) * 65536);
  if (z <= 0) {
    z = 0;
    b->blowAway = 0;
    if (p != nullptr && (p->jump.flags & 1) && b->verticalSpeed < 0) {
      b->verticalSpeed = std::abs(b->verticalSpeed);
      b->blowAway = 100;
    }
    if (!IsMech(t) && p != nullptr && (p->flags & 1)) EFT_SurfaceHit(t, m->ipos[0], m->ipos[1], -1);
  }
  m->pos[2] = static_cast<int32_t>(std::clamp<int64_t>(z, 0, INT32_MAX));
  m->ipos[2] = m->pos[2] >> 16;
  if (IsMech(t) && wasGround && m->ipos[2] >= 1) EFT_SurfaceHit(t, m->ipos[0], m->ipos[1], 0);
  if (o != nullptr) o->z = m->ipos[2];
}

int MOVE_Step(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  if (b->contactFlags & 0x0A) {
    const WazaPhase* p = WAZA_CurrentPhase(t);
    if (p != nullptr && (p->hit.flags & 1)) WAZA_Jump_Step(t);
    return 0;
  }
  WAZA_Jump_Step(t);
  if (t->motion->speed == 0) return 0;
  MOVE_ContactKinds(t, g_contacts.settings);
  MOVE_GatherActors(t, g_contacts.settings);
  MOVE_Plane(t, g_contacts);
  return 1;
}

void MOVE_Mech(TASK* t) {
  TaskMotion* m = t->motion;
  for (int i = 0; i < 3; ++i) m->prev[i] = m->ipos[i];
  if (MOVE_Step(t) == 0) {
    uint8_t* s = g_contacts.settings;
    MOVE_ContactKinds(t, s);
    if (s[0] || s[1]) {
      MOVE_GatherActors(t, s);
      Rect b{};
      if (BoxB(t, &b)) {
        g_contacts.count = 0;
        const Rect at = Offset(b, m->ipos[0], m->ipos[1]);
        MOVE_AddActorContacts(t, g_contacts, TT_MEKA, at);
        for (int i = 0; i < g_contacts.count; ++i) g_contacts.list[i].state = 2;
        MOVE_PushApart(t, g_contacts);
      }
    }
  }
  BattleBlock* bb = WAZA_Block(t);
  if (!bb->running) return;
  MotionVector* v = m->table[kSkillVector];
  if (v != nullptr && v->comp[VEC_ANGLE2].mode != VEC_MODE_OFF) {
    m->angle2 = ((v->comp[VEC_ANGLE2].current >> 8) % 360 + 360) % 360;
    if (SpriteObject* o = SPR_GetObject(t->disp->sprite)) o->patternOffset = static_cast<uint8_t>(MTH_GetSector(m->angle2, 45) & 7);
  }
}

void MOVE_Bullet(TASK* t) {
  TaskMotion* m = t->motion;
  for (int i = 0; i < 3; ++i) m->prev[i] = m->ipos[i];
  const int32_t ox = m->ipos[0], oy = m->ipos[1] - m->ipos[2];
  const WazaPhase* p = WAZA_CurrentPhase(t);
  if (p != nullptr && p->moveDirection.mode == 5) {
    if (!MOVE_Follow(t)) return;
  } else {
    MOVE_Step(t);
  }
  MOVE_Facing(t, ox, oy);
}

void MOVE_Laser(TASK* t) {
  TaskMotion* m = t->motion;
  for (int i = 0; i < 3; ++i) m->prev[i] = m->ipos[i];
  const int32_t ox = m->ipos[0], oy = m->ipos[1] - m->ipos[2];
  if (MOVE_Follow(t)) MOVE_Facing(t, ox, oy);
}

int MOVE_Follow(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  const WazaPhase* p = WAZA_CurrentPhase(t);
  if (b == nullptr || p == nullptr) return 1;
  WAZA_Lock_Resolve(t, &p->lock[0], &b->lock[0]);
  TASK* target = WAZA_LinkTask(b->lock[0].target);
  if (target == nullptr || target->motion == nullptr) return 1;
  // A target listed this frame that has not moved yet holds the follower back.
  if (g_done[target->index] == 1) return 0;
  WAZA_Lock_AddBox(t, &p->lock[0], &b->lock[0], -1, &b->lock[0].sel);
  TaskMotion* m = t->motion;
  // The lock point already holds the offset of its chosen hit box.
  int32_t x = b->lock[0].x, y = b->lock[0].y, z = b->lock[0].z;
  if (p->jump.flags & 0x08) z += p->jump.minHeight[0];
  if (p->moveDirection.flags & 0x04) {
    const int32_t d = MTH_GetAngle(target->motion->ipos[0], target->motion->ipos[1], x, y);
    const int32_t len = m->direction;
    x += static_cast<int32_t>((static_cast<int64_t>(MTH_Cos(d)) * len) >> 16);
    y += static_cast<int32_t>((static_cast<int64_t>(MTH_Sin(d)) * len) >> 16);
  }
  TASK_Motion_SetPos(m, x, y, z);
  SyncSprite(t);
  if (g_previous) {
    // The earlier code gathered here although nothing read the result.
    uint8_t* s = g_contacts.settings;
    MOVE_ContactKinds(t, s);
    MOVE_GatherActors(t, s);
  }
  Rect a{};
  if (BoxA(t, &a)) MOVE_CellFlag(t, Offset(a, x, y), CellBits(t));
  return 1;
}

int MOVE_CheckObstacle(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  const WazaPhase* p = WAZA_CurrentPhase(t);
  const WazaRecord* r = WAZA_Running(t);
  if (p == nullptr || r == nullptr || p->nextSlot[WS_OBSTACLE] == kWazaNoSlot) return 1;
  if (b->contactFlags & (kContactObjects | kContactCells | kContactEdges)) b->pendingSlot = p->nextSlot[WS_OBSTACLE];
  // Only a bullet goes with a transition past its phases: a mech keeps its
  // task and the phase engine ends its skill.
  if (t->type == TT_TAMA && b->pendingSlot != kWazaNoSlot && b->pendingSlot >= r->phaseCount) {
    WAZA_End(t);
    TASK_Del(t);
    return 0;
  }
  return 1;
}

void MOVE_Facing(TASK* t, int32_t ox, int32_t oy) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  if (p == nullptr || f == nullptr || f->directionCorrection == 0 || t->disp == nullptr) return;
  SpriteObject* o = SPR_GetObject(t->disp->sprite);
  if (o == nullptr) return;
  const int c = f->directionCorrection;
  const BattleBlock* b = WAZA_Block(t);
  int angle;
  if (p->facing.mode == 2) {
    const int32_t nx = t->motion->ipos[0], ny = t->motion->ipos[1] - t->motion->ipos[2];
    if (nx == ox && ny == oy) return;
    angle = MTH_GetAngle(ox, oy, nx, ny);
  } else {
    angle = b->shotClass == 0 ? t->motion->angle2 : t->motion->direction;
  }
  o->patternOffset = static_cast<uint8_t>(MTH_GetSector(angle, c));
}

namespace {

int Proc(TASK** list, int n);

}  // namespace

int MOVE_Proc(TASK*, TASK** list, int n) {
  BeginMovers();
  const int left = Proc(list, n);
  g_moversOn = false;
  g_lazy.mover = nullptr;
  return left;
}

int move::MOVE_Proc_AllTasks(TASK*, TASK** list, int n) {
  g_previous = true;
  const int left = Proc(list, n);
  g_previous = false;
  return left;
}

namespace {

// Asks for what the first pass reads of a mover a few places ahead (its
// motion block and its battle block's flags): the blocks of a crowd do not
// stay in the cache from one frame to the next, and the pass would
// otherwise wait on each in turn.
void PrefetchMover(const TASK* t) {
  if (const TaskMotion* m = t->motion) {
    const char* p = reinterpret_cast<const char*>(m);
    for (size_t at = 0; at < sizeof(TaskMotion); at += 64) __builtin_prefetch(p + at);
  }
  if (t->battle != nullptr) __builtin_prefetch(t->battle->raw + offsetof(BattleBlock, frozen));
}

int Proc(TASK** list, int n) {
  constexpr int kAhead = 4;
  for (int i = 0; i < n; ++i) {
    if (i + kAhead < n) PrefetchMover(list[i + kAhead]);
    TASK* t = list[i];
    BattleBlock* b = WAZA_Block(t);
    g_done[t->index] = 0;
    if (b->frozen) {
      // Held this frame: no fall, no landing to notice.
      for (int k = 0; k < 3; ++k) t->motion->prev[k] = t->motion->ipos[k];
      continue;
    }
    VEC_Update(t, kMotionVectors);
    VEC_Compose(t);
    b->contactFlags = static_cast<uint8_t>(b->contactFlags & ~(kContactObjects | kContactCells | kContactEdges));
  }
  // Listed actors wait in g_done as 1 until they have moved (2).
  for (int i = 0; i < n; ++i)
    if (!WAZA_Block(list[i])->frozen) g_done[list[i]->index] = 1;
  // Each pass moves every actor still waiting; followers whose target has
  // not moved yet wait for the next pass. Passes go on only while one
  // finished, and at most once per actor, so followers in a cycle give up.
  for (int pass = 0; pass <= n; ++pass) {
    bool finished = false;
    for (int i = 0; i < n; ++i) {
      TASK* t = list[i];
      if (g_done[t->index] != 1) continue;
      BattleBlock* b = WAZA_Block(t);
      const WazaPhase* p = WAZA_CurrentPhase(t);
      const bool follower = !IsMech(t) && (b->shotClass == 1 || b->shotClass == 2 ||
                                           (p != nullptr && p->moveDirection.mode == 5));
      if (follower) {
        TASK* target = WAZA_LinkTask(b->lock[0].target);
        if (target != nullptr && g_done[target->index] == 1 && target != t && pass < n) continue;
      }
      if (IsMech(t)) {
        MOVE_Mech(t);
        if (const int k = g_moversOn ? MechIndex(t) : -1; k >= 0) TakeMechBox(k);
      } else if (b->shotClass == 1 || b->shotClass == 2) {
        MOVE_Laser(t);
      } else {
        MOVE_Bullet(t);
      }
      g_done[t->index] = 2;
      finished = true;
      if (!MOVE_CheckObstacle(t)) {
        DropMover(t);
        for (int j = i; j + 1 < n; ++j) list[j] = list[j + 1];
        --n;
        --i;
      }
    }
    if (!finished) break;
  }
  for (int i = 0; i < n; ++i) {
    TASK* t = list[i];
    const bool moved = g_done[t->index] == 2;
    g_done[t->index] = 0;
    BattleBlock* b = WAZA_Block(t);
    b->frozen = 0;
    if (!moved) continue;
    // Dust of a moving mech, trails of bullets.
    const TaskMotion* m = t->motion;
    const int32_t mx = std::abs(m->ipos[0] - m->prev[0]), my = std::abs(m->ipos[1] - m->prev[1]);
    const WazaPhase* p = b->running ? WAZA_CurrentPhase(t) : nullptr;
    const int s = p != nullptr ? p->smokeThreshold : -128;
    if (IsMech(t)) {
      const MekaDataBlock* md = MEKA_Block(t);
      if (mx > 8 || my > 8 || m->ipos[2] > 0 || (md != nullptr && md->posture == 1)) {
        EFT_BodySurface(t, 8);
      } else if (s != -128 && (mx > s || my > s)) {
        EFT_BodySurface(t, 8);
      }
    } else if (s != -128 && (mx > s || my > s)) {
      EFT_SurfaceHit(t, m->prev[0], m->prev[1], -1);
    }
  }
  return n;
}

}  // namespace
