// Effect tasks: spawning by kind, the per-frame update, and the 43 kinds'
// init and update handlers.
#include <cstdlib>
#include <cstring>

#include "battle/effect/effect.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// Kinds that read their parent (sprite, kind, direction or speed).
bool NeedsParent(int kind) {
  // Kinds 21, 22 and 23 use a parent too but accept none: an arc then draws a random picture, and
  // a flame ends at its first update.
  switch (kind) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 33: case 34: case 35: return true;
    default: return false;
  }
}

// Both ends count: Rnd(0, 2) gives 0, 1 or 2. A range with hi at or below lo gives lo and draws no
// random number.
int32_t Rnd(int32_t lo, int32_t hi) { return hi <= lo ? lo : lo + plat::Rand() % (hi - lo + 1); }

// The remainder keeps the sign of d, so -45 stays -45 and needs the added 360 to become 315.
int32_t Wrap360(int32_t d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}

// Null when the task has no display part, so callers test the result before they touch the sprite.
SpriteObject* Spr(TASK* t) { return t != nullptr && t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr; }

// Needs a task with a motion part, which EFT_MakeTask gives its effects. The three values are x, y
// and height.
int32_t* Pos(TASK* t) { return t->motion->ipos; }

// The hit-stop freeze of kinds 0, 1, 4, 21, 22 and 33: 1 when the effect
// stands still this frame (its other slots do not run either).
bool Frozen(TASK* t) {
  // Handlers call this before they change a level or a counter, so a frozen frame uses up none of
  // the effect's life.
  const int s = Map_GetHitStopState();
  if (s != 1 && s != 2) return false;
  t->stop = 1;
  return true;
}

// Allocates the kind's own struct, zeroed, at the first call and returns the same block
// afterwards. The pointer is untyped and released with free, so a kind must stick to one T, and T
// must be plain data without a destructor.
template <class T>
T* KindData(TASK* t) {
  EftData* d = EFT_Data(t);
  if (d == nullptr) return nullptr;
  if (d->kindData == nullptr) d->kindData = std::calloc(1, sizeof(T));
  return static_cast<T*>(d->kindData);
}

// Motion on vector 0: direction (degrees) and a speed ramp (8.8 pixels a
// frame) from `from` toward `to` by `step`; the motion slot is switched on.
void Move(TASK* t, int32_t dir, int32_t from, int32_t to, int32_t step) {
  MotionVector* v = t->motion->table[0];
  if (v == nullptr) return;
  v->on = 1;
  // Directions are stored as degrees times 256: a parent heading of 350 plus an offset of 45 wraps
  // to 35 and is stored as 8960.
  VEC_SetValue(t, 0, VEC_DIR, Wrap360(dir) << 8)->mode = VEC_MODE_ON;
  VEC_SetRamp(t, 0, VEC_SPEED, from, to, 0, step)->mode = VEC_MODE_ON;
  // EFT_MakeTask leaves slot 1 idle; this change to function 0 starts MotionStep. A kind that does
  // not call Move therefore stays where it was spawned.
  TASK_Func_Change(t, 1, 0);
}

int32_t SpeedNow(TASK* t) {
  const MotionVector* v = t->motion->table[0];
  return v != nullptr ? v->comp[VEC_SPEED].current : 0;
}
void SetSpeed(TASK* t, int32_t s) {
  if (MotionVector* v = t->motion->table[0]) {
    // The ramp is cleared along with the value; a remaining offset and step would go on changing
    // the speed afterwards.
    v->comp[VEC_SPEED].current = v->comp[VEC_SPEED].base = s;
    v->comp[VEC_SPEED].offset = v->comp[VEC_SPEED].step = 0;
  }
}

// Whole degrees here and whole pixels in ParentSpeed, unlike the 8.8 vector values, so callers
// shift by 8. A missing parent counts as 0.
int32_t ParentDir(TASK* parent) { return parent != nullptr && parent->motion != nullptr ? parent->motion->direction : 0; }
int32_t ParentSpeed(TASK* parent) { return parent != nullptr && parent->motion != nullptr ? parent->motion->speed : 0; }

void Play(TASK* t, int action, int loop) {
  if (Spr(t) != nullptr) SPR_StartAnim(t->disp->sprite, action, loop, 1);
}

void Scale(TASK* t, int32_t s) {
  if (SpriteObject* o = Spr(t)) o->scaleX = o->scaleY = static_cast<uint16_t>(s);
}

// A box of a task's sprite moved to the task's position (height subtracted);
// false when the sprite has no such box or it is empty.
bool BoxPoint(TASK* t, int box, int32_t* x, int32_t* y) {
  RECT r{};
  if (t == nullptr || t->disp == nullptr || t->motion == nullptr || !SPR_GetBox(t->disp->sprite, box, &r)) return false;
  // Boxes serve here as markers for a point, of which only the left top corner is read. On failure
  // x and y stay untouched, and the caller fills in its own fallback.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return false;
  *x = t->motion->ipos[0] + r.left;
  *y = t->motion->ipos[1] + r.top - t->motion->ipos[2];
  return true;
}

// The new effect gets t as its parent and runs its own init before this returns. The kinds spawned
// this way from InitKind (28, 31, 32 and 35) spawn nothing in their init, so the nesting stops
// there.
TASK* Child(TASK* t, int kind) {
  const int32_t* p = Pos(t);
  return EFT_Make(t, kind, p[0], p[1], p[2]);
}
void Children(TASK* t, int kind, int n) {
  for (int i = 0; i < n; ++i)
    if (Child(t, kind) == nullptr) return;  // the pool is full: no more this time
}

// Afterimages (kinds 0 and 1) ------------------------------------------------------------

void InitAfterimage(TASK* t, TASK* parent, int kind) {
  SpriteObject* o = Spr(t);
  const SpriteObject* po = Spr(parent);
  if (o == nullptr || po == nullptr) return;
  // Only the low two bits come from the parent; the blend bits are added below, by kind.
  o->blitMode = po->blitMode & 3;
  o->patternOffset = po->patternOffset;
  if (kind == 0) {
    const SpritePattern* pat = SPR_GetPattern(po->set, po->pattern + po->patternOffset);
    const uint32_t first = pat != nullptr && !pat->parts.empty() ? (pat->parts[0].mode & 3u) : 0u;
    // The additive blend is taken only when the combined value is exactly 8 or 128. A parent mode
    // of 8 whose first part has mode 1 gives 9 and falls to the alpha blend.
    const uint32_t m = po->blitMode | first;
    o->blitMode |= (m == 8 || m == 128) ? BM_ADD_LEVEL : BM_ALPHA;
    o->level = 30;
  } else {
    o->scaleX = po->scaleX;
    o->scaleY = po->scaleY;
    o->blitMode |= BM_ALPHA_RGB;
    // Kind 1 keeps three levels: red in the low byte of level, green in its high byte and blue in
    // level2. UpdateAfterimage1 unpacks them the same way.
    o->level = 16 | (16 << 8);
    o->level2 = 32;
  }
}

int UpdateAfterimage0(TASK* t) {
  if (Frozen(t)) return 0;
  SpriteObject* o = Spr(t);
  if (o == nullptr) return -1;
  const int next = static_cast<int>(o->level) - 6;
  // From the starting level 30 the updates give 24, 18 and 12; the fourth would give 6 and ends
  // the effect instead.
  if (next < 1 || next <= 6) return -1;
  o->level = static_cast<uint16_t>(next);
  return 0;
}

int UpdateAfterimage1(TASK* t) {
  if (Frozen(t)) return 0;
  SpriteObject* o = Spr(t);
  if (o == nullptr) return -1;
  int r = static_cast<int>(o->level & 0xFF) - 4, g = static_cast<int>((o->level >> 8) & 0xFF) - 4,
      b = static_cast<int>(o->level2) - 4;
  // Each channel stops at 0 while the others go on. Red and green start at 16 and are gone after
  // four updates, blue starts at 32 and takes eight, so the effect ends on the eighth.
  r = r < 0 ? 0 : r;
  g = g < 0 ? 0 : g;
  b = b < 0 ? 0 : b;
  o->level = static_cast<uint16_t>(r | (g << 8));
  o->level2 = static_cast<uint16_t>(b);
  return r == 0 && g == 0 && b == 0 ? -1 : 0;
}

// Debris and leaves (kinds 6 and 7) -------------------------------------------------------

struct Debris {
  // Vertical speed before squaring: whole steps for kind 6, 1/256 steps for kind 7. InitDebris and
  // UpdateDebris must agree on this scale.
  int32_t lift;
  int32_t action;
};

void InitDebris(TASK* t, TASK* parent, int kind) {
  Debris* d = KindData<Debris>(t);
  if (d == nullptr) return;
  if (t->disp != nullptr) t->disp->word = 1;  // squashed shadow
  if (kind == 6) {
    d->action = 104 + Rnd(0, 2);
    d->lift = Rnd(1, 6);
    // The capped speed is negated, so the piece flies against the parent's heading. A parent at
    // speed 10 gives -2560, which the ramp brings to 0 in ten steps of 256.
    const int32_t s = ParentSpeed(parent) < 16 ? ParentSpeed(parent) : 16;
    Move(t, ParentDir(parent) + Rnd(-90, 90), -s << 8, 0, 1 << 8);
  } else {
    d->action = 101 + Rnd(0, 2);
    d->lift = 256 * Rnd(1, 3);
    const int32_t s = ParentSpeed(parent) < 8 ? ParentSpeed(parent) : 8;
    const int32_t dir = Wrap360(ParentDir(parent) + Rnd(-45, 45));
    Move(t, dir, -s << 8, 0, 128);
    // The heading turns by a random offset at a random rate, the short way.
    MotionComponent* c = VEC_SetRamp(t, 0, VEC_DIR, dir << 8, Wrap360(dir + Rnd(-90, 90)) << 8, 0, Rnd(10, 49) << 8);
    c->mode = VEC_MODE_SHORTEST;
    if (Rnd(0, 2) == 0) SE_Play(143, 0);
  }
  // Only the first picture shows while the piece is in the air; UpdateDebris starts the animation
  // once the height is back at 0.
  SPR_ShowAnimStep(t->disp->sprite, d->action, 0);
}

int UpdateDebris(TASK* t, int kind) {
  Debris* d = KindData<Debris>(t);
  SpriteObject* o = Spr(t);
  if (d == nullptr || o == nullptr) return -1;
  const int32_t w = kind == 6 ? d->lift : d->lift >> 8;
  // The height changes by the signed square of w, giving a fast start, a slow top and a fast fall.
  // For kind 6 a lift of 3 gives heights 9, 13, 14, 14, 13, 9, 0. Kind 7 loses only half a step a
  // frame: a lift of 256 gives w = 1, 0, 0, -1.
  int32_t z = t->motion->ipos[2] + (w > 0 ? w * w : -(w * w));
  if (z < 0) z = 0;
  t->motion->ipos[2] = z;
  // The same height in 16.16 form, written together with ipos so the two copies agree.
  t->motion->pos[2] = static_cast<int32_t>(static_cast<uint32_t>(z) << 16);
  o->z = z;
  d->lift -= kind == 6 ? 1 : 128;
  if (!o->animating && z < 1) SPR_StartAnim(t->disp->sprite, d->action, 0, 1);
  RECT box{};
  if (SPR_GetBox(t->disp->sprite, kBodyBoxTerrain, &box)) {
    // The sprite's box is relative to it, so it is shifted to the sprite's place before the map
    // test.
    const RECT r{box.left + o->x, box.top + o->y, box.right + o->x, box.bottom + o->y};
    if (Map_CheckBox(&r, 0)) {
      MotionVector* v = t->motion->table[0];
      if (kind == 6 && v != nullptr) {
        MotionComponent& c = v->comp[VEC_DIR];
        // Kind 6 turns back: a heading of 30 becomes 210. Start, base and current are set together
        // and the ramp cleared, so no older heading comes back. Kind 7 only stops moving sideways
        // and still falls.
        c.current = c.base = c.start = Wrap360((c.current >> 8) + 180) << 8;
        c.offset = c.step = 0;
      } else if (kind == 7) {
        SetSpeed(t, 0);
      }
    }
  }
  return 0;
}

// Missile smoke (kinds 4 and 33) -----------------------------------------------------------

struct Smoke {
  // Set once and not cleared, so a segment has at most one successor and the trail never branches.
  uint8_t spawned;
  // Marks the invisible first link, made with the missile itself as parent. It only waits for room
  // to start the trail.
  uint8_t anchor;
  uint8_t reserved[2];
  int32_t direction;
};

// Squared distances: 257 is just beyond 16 pixels (256) and 1025 just beyond 32 (1024), which
// saves a square root.
int32_t SmokeThreshold(int kind) { return kind == 33 ? 257 : 1025; }

// The missile is alive, is a bullet, and its phase has the flame and smoke flag.
bool MissileBurning(TASK* bullet) {
  if (bullet == nullptr || bullet->type != TT_TAMA) return false;
  const WazaPhase* p = WAZA_CurrentPhase(bullet);
  return p != nullptr && (p->flags & 2) != 0;
}

// Where the missile's box 15 is (its position when it has no such box).
void MissilePoint(TASK* bullet, int32_t* x, int32_t* y) {
  if (!BoxPoint(bullet, 15, x, y)) {
    *x = bullet->motion->ipos[0];
    *y = bullet->motion->ipos[1] - bullet->motion->ipos[2];
  }
}

// The tip of a segment: its position plus its box 8 (the position itself for
// an anchor or a sprite without the box).
void Tip(TASK* t, int32_t* x, int32_t* y) {
  if (!BoxPoint(t, 8, x, y)) {
    *x = t->motion->ipos[0];
    *y = t->motion->ipos[1];
  }
}

void ClearSmokeLink(TASK* bullet, TASK* self) {
  BattleBlock* b = WAZA_Block(bullet);
  // The missile's link is cleared only if it still names this anchor, so a link to another task is
  // left alone.
  if (b != nullptr && WAZA_LinkTask(b->smoke) == self) b->smoke = 0;
}

// Spawns the next segment at (x, y) when the missile is far enough and none
// was spawned yet.
void SmokeSpawn(TASK* t, Smoke* s, int kind, int32_t x, int32_t y, TASK* target) {
  if (s->spawned || target == nullptr || target->motion == nullptr) return;
  int32_t tx = 0, ty = 0;
  MissilePoint(target, &tx, &ty);
  const int64_t d2 = MTH_GetDist2(x, y, tx, ty);
  // Too near for now: UpdateSmoke asks again on later frames while the missile burns.
  if (d2 < SmokeThreshold(kind)) return;
  // A segment whose tip gets no nearer to the missile than its own position
  // (a picture without its tip box) would make segments without end.
  if (!s->anchor && ((x == Pos(t)[0] && y == Pos(t)[1]) || d2 >= MTH_GetDist2(Pos(t)[0], Pos(t)[1], tx, ty)))
    return;
  // Set before the spawn, because EFT_Make runs InitSmoke, which calls this function again for the
  // new segment. One call can thus fill the whole gap up to the missile. The flag stays set even
  // when the spawn fails, so the trail ends there.
  s->spawned = 1;
  EFT_Make(t, kind, x, y, Pos(t)[2]);
}

void InitSmoke(TASK* t, TASK* parent, int kind) {
  Smoke* s = KindData<Smoke>(t);
  SpriteObject* o = Spr(t);
  if (s == nullptr || o == nullptr || parent == nullptr) return;
  EFT_SetLink(t, kEftLinkParent, parent);
  t->priority = 3;
  // A missile as parent makes this the anchor; otherwise the parent is the previous segment, which
  // hands on its target and records this one as its successor.
  if (parent->type == TT_TAMA) {
    s->anchor = 1;
    o->visible = 0;
    EFT_SetLink(t, kEftLinkTarget, parent);
    return;
  }
  TASK* target = EFT_GetLink(parent, kEftLinkTarget);
  EFT_SetLink(t, kEftLinkTarget, target);
  EFT_SetLink(parent, kEftLinkSuccessor, t);
  Play(t, kind == 33 ? 37 : 97, 1);
  if (target == nullptr || target->motion == nullptr) return;
  int32_t tx = 0, ty = 0;
  MissilePoint(target, &tx, &ty);
  s->direction = MTH_GetAngle(Pos(t)[0], Pos(t)[1] - Pos(t)[2], tx, ty);
  // Forty pictures, one per 9 degrees: an angle of 100 gives picture 11, and 359 gives 39.
  o->patternOffset = static_cast<uint8_t>(Wrap360(s->direction) / 9);
  const SpriteObject* po = Spr(parent);
  int level = (po != nullptr ? po->level : 0) + 2;
  // A new segment is 2 brighter than the one before, held within 16 to 30: 20 leads to 22, 29
  // leads to 30.
  level = level < 16 ? 16 : level > 30 ? 30 : level;
  bool shown = true;
  if (kind == 4) {
    const MotionVector* v3 = target->motion->table[3];
    const int32_t left = v3 != nullptr ? std::abs((v3->comp[VEC_DIR].base + v3->comp[VEC_DIR].offset -
                                                   v3->comp[VEC_DIR].current) >> 8) : 0;
    // A kind 4 segment shows only while the turn left on the missile's vector 3 is under 90 or
    // over 270 degrees: 100 hides it, 300 shows it. A hidden segment still carries the trail on
    // from its tip.
    shown = (left % 360 < 90) || (left % 360 > 270);
  }
  if (shown) {
    o->blitMode = BM_ADD_LEVEL;
    o->level = static_cast<uint16_t>(level);
  } else {
    o->visible = 0;
  }
  int32_t x = 0, y = 0;
  Tip(t, &x, &y);
  SmokeSpawn(t, s, kind, x, y, target);
}

int UpdateSmoke(TASK* t, int kind) {
  if (Frozen(t)) return 0;
  Smoke* s = KindData<Smoke>(t);
  if (s == nullptr) return -1;
  TASK* target = EFT_GetLink(t, kEftLinkTarget);
  const bool burning = MissileBurning(target);
  if (s->anchor) {
    if (burning && !s->spawned) SmokeSpawn(t, s, kind, Pos(t)[0], Pos(t)[1], target);
    // The spawn above may just have set the flag, so the anchor ends in the same frame in which
    // the trail starts, or as soon as the missile stops burning.
    if (!burning || s->spawned) {
      if (target != nullptr) ClearSmokeLink(target, t);
      return -1;
    }
    return 0;
  }
  if (burning) {
    int32_t x = 0, y = 0;
    Tip(t, &x, &y);
    // Comes before the fade, so that a successor made now already counts in the test for ending
    // below.
    SmokeSpawn(t, s, kind, x, y, target);
  }
  SpriteObject* o = Spr(t);
  if (o == nullptr) return -1;
  int level = o->level;
  // The fade is slower while bright: 1 per update from 16 up, then 2. A segment at 16 goes 15, 13,
  // 11, 9, 7, 5, 3 and is faded out on the eighth update.
  level -= level < 16 ? 2 : 1;
  if (level <= 2) {
    o->level = 0;
    const bool gone = target == nullptr || target->type != TT_TAMA;
    // A faded segment without a successor stays on at level 0, because the trail can only continue
    // from it. It ends once it has a successor or the missile is gone; kind 4 also ends when the
    // missile stops burning.
    if (EFT_GetLink(t, kEftLinkSuccessor) != nullptr || gone || (kind == 4 && !burning)) return -1;
    return 0;
  }
  o->level = static_cast<uint16_t>(level);
  return 0;
}

// Electric arcs (kinds 21 and 22) ----------------------------------------------------------

struct Arc {
  int32_t count;
  // Kept apart from the link, which reads null once the parent has ended. It tells an arc that
  // lost its parent, which must end, from one that had no effect as parent.
  int32_t parentIsEffect;
};

void InitArc(TASK* t, TASK* parent, int kind) {
  SpriteObject* o = Spr(t);
  Arc* a = KindData<Arc>(t);
  if (o == nullptr || a == nullptr) return;
  if (parent != nullptr) EFT_SetLink(t, kEftLinkParent, parent);
  a->parentIsEffect = parent != nullptr && parent->type == TT_EFFECT;
  int frame = Rnd(0, 23);
  if (parent != nullptr && parent->type == TT_EFFECT) {
    const SpriteObject* po = Spr(parent);
    frame = po != nullptr ? po->patternOffset : 0;
    // Half the arcs bend by up to two of the 24 pictures. Adding 24 keeps the result from going
    // negative: picture 1 with -2 gives 23.
    if (Rnd(0, 1) == 0) frame = (frame + Rnd(-2, 2) + 24) % 24;
  }
  Play(t, kind == 21 ? 87 : 171, 1);
  o->patternOffset = static_cast<uint8_t>(frame);
}

int UpdateArc(TASK* t, int kind) {
  if (Frozen(t)) return 0;
  Arc* a = KindData<Arc>(t);
  if (a == nullptr) return -1;
  TASK* parent = EFT_GetLink(t, kEftLinkParent);
  if (a->parentIsEffect) {
    if (parent == nullptr) return -1;
    int32_t x = 0, y = 0;
    if (!BoxPoint(parent, 8, &x, &y)) x = Pos(parent)[0], y = Pos(parent)[1];
    TASK_Motion_SetPos(t->motion, x, y, Pos(t)[2]);
    // An arc's motion slot stays idle, so the sprite is moved here together with the task's
    // position.
    if (SpriteObject* o = Spr(t)) o->x = x, o->y = y;
  }
  int32_t x = 0, y = 0;
  Tip(t, &x, &y);
  // The new arc has this one as parent and hangs on its tip. A failed spawn is not counted.
  if (EFT_Make(t, kind, x, y, Pos(t)[2]) != nullptr) ++a->count;
  if (Rnd(0, 9) == 0) SE_Play(81, 0);
  // Drawn after the spawn, so even an arc that ends at its first running update has tried to grow.
  // One in three ends per update, and eight successful spawns are the limit. Its children end at
  // their next running update, when they find the parent gone.
  if (plat::Rand() % 3 == 0 || a->count >= 8) return -1;
  return 0;
}

// Missile flame (kind 23) ---------------------------------------------------------------

void InitFlame(TASK* t, TASK* parent) {
  if (parent != nullptr) EFT_SetLink(t, kEftLinkParent, parent);
  t->priority = 3;
  Play(t, 111, 1);
  if (SpriteObject* o = Spr(t)) o->patternOffset = 0;
}

int UpdateFlame(TASK* t) {
  TASK* bullet = EFT_GetLink(t, kEftLinkParent);
  // The flame has no life of its own: it ends when the missile is gone or its phase no longer has
  // the flag.
  if (!MissileBurning(bullet)) return -1;
  SpriteObject* o = Spr(t);
  const SpriteObject* bo = Spr(bullet);
  if (o == nullptr) return -1;
  int32_t x = Pos(bullet)[0], y = Pos(bullet)[1];
  RECT r{};
  // Unlike in BoxPoint, the height is not taken off y, because it is passed on separately as the
  // height of the task and the sprite.
  if (bullet->disp != nullptr && SPR_GetBox(bullet->disp->sprite, 15, &r)) x += r.left, y += r.top;
  TASK_Motion_SetPos(t->motion, x, y, Pos(bullet)[2]);
  o->x = x;
  o->y = y;
  o->z = Pos(bullet)[2];
  if (bo != nullptr) {
    // Picture and scale are copied again on each update, so the flame turns and grows with the
    // missile.
    o->patternOffset = bo->patternOffset;
    o->scaleX = bo->scaleX;
    o->scaleY = bo->scaleY;
  }
  return 0;
}

// Simple flying kinds -------------------------------------------------------------------

struct Flyer {
  int32_t updates;
};

int UpdateFlyer(TASK* t, int kind) {
  SpriteObject* o = Spr(t);
  if (o == nullptr) return -1;
  switch (kind) {
    case 26: {
      Flyer* f = KindData<Flyer>(t);
      // Kind 26 shows a still picture, so it counts its updates: the first keeps it and the second
      // ends it.
      return f == nullptr || ++f->updates >= 2 ? -1 : 0;
    }
    case 28:
    case 31:
    case 32:
      // These last until the speed ramp from InitKind has run down to 0.
      return SpeedNow(t) <= 0 ? -1 : 0;
    case 29:
    case 30: {
      const int next = static_cast<int>(o->scaleX) - 16;
      // Size falls by 16 per update: from 128 it reaches 16 after seven, and the eighth ends the
      // effect. Kind 29 can end sooner, when it stops moving. Kind 30's speed settles at 64 pixels
      // and not 0, so only its size ends it.
      if (next < 1 || (kind == 29 && SpeedNow(t) <= 0)) return -1;
      o->scaleX = o->scaleY = static_cast<uint16_t>(next);
      return 0;
    }
    default:
      return 0;
  }
}

// Kind init: the look, the motion and the children of every kind.
void InitKind(TASK* t, TASK* parent, int kind) {
  SpriteObject* o = Spr(t);
  if (o == nullptr) return;
  const int slot = t->disp->sprite;
  switch (kind) {
    case 0:
    case 1: InitAfterimage(t, parent, kind); break;
    case 2:
      Play(t, 92, 0);
      o->blitMode = BM_ADD_HALF;
      // The negative start speed sends it against the parent's heading, within 45 degrees to
      // either side, slowing to a stop.
      Move(t, ParentDir(parent) + Rnd(-45, 45), -8 << 8, 0, 2 << 8);
      break;
    case 3: Play(t, 141, 0); Scale(t, 384); break;
    case 4:
    case 33: InitSmoke(t, parent, kind); break;
    case 5:
      Play(t, 129, 0);
      // Twenty-four pictures, one per 15 degrees: a heading of 100 gives picture 6.
      o->patternOffset = static_cast<uint8_t>(Wrap360(ParentDir(parent)) / 15);
      break;
    case 6:
    case 7: InitDebris(t, parent, kind); break;
    case 8:
      Play(t, 93, 0);
      o->blitMode = BM_ADD;
      Move(t, ParentDir(parent) + Rnd(-45, 45), -8 << 8, 0, 1 << 8);
      if (Rnd(0, 1) == 0) SE_Play(144, 0);
      break;
    case 9: Play(t, 137, 0); Scale(t, 384); break;
    case 10: Play(t, 57, 0); break;
    case 11: Play(t, 58, 0); Children(t, 31, 1); break;
    case 12: Play(t, 59, 0); Children(t, 32, 4); break;
    case 13: Play(t, 60, 0); Children(t, 32, 8); break;
    case 14: Play(t, 107, 0); break;
    case 15: Play(t, 108, 0); break;
    case 16: Play(t, 128, 0); break;
    case 17: Play(t, 61, 0); break;
    case 18: Play(t, 115, 0); break;
    case 19: Play(t, 131, 0); break;
    case 20: Play(t, 132, 0); Children(t, 32, 1); break;
    case 21:
    case 22: InitArc(t, parent, kind); break;
    case 23: InitFlame(t, parent); break;
    case 24: Play(t, 52, 0); Scale(t, 384); Children(t, 28, 32); break;
    case 25: {
      Play(t, 66, 0);
      Scale(t, Rnd(128, 256));
      const int frame = Rnd(0, 23);
      o->patternOffset = static_cast<uint8_t>(frame);
      o->timer = static_cast<int16_t>(Rnd(1, 3));
      const int32_t s = Rnd(16, 39);
      // The heading is the picture's angle plus a quarter turn, so the two match: picture 4 moves
      // at 150 degrees.
      Move(t, frame * 15 + 90, s << 8, 0, Rnd(1, 5) << 8);
      break;
    }
    case 26:
      t->priority = 3;
      SPR_ShowAnimStep(slot, 65, Rnd(0, 2));
      o->blitMode = BM_ADD_HALF;
      Scale(t, 192);
      break;
    case 27: Play(t, 134, 0); break;
    case 28:
      Play(t, 62 + Rnd(0, 2), 1);
      Move(t, Rnd(0, 359), Rnd(16, 47) << 8, 0, 1 << 8);
      break;
    case 29:
      Play(t, 114, 1);
      Scale(t, Rnd(128, 255));
      Move(t, Rnd(0, 359), Rnd(8, 23) << 8, 0, 1 << 8);
      break;
    case 30:
      Play(t, 138, 1);
      Scale(t, Rnd(128, 255));
      Move(t, 90, Rnd(64, 127) << 8, 64 << 8, Rnd(8, 39) << 8);
      break;
    case 31:
    case 32: {
      Play(t, kind == 31 ? 181 : 182, 0);
      Scale(t, Rnd(128, 255));
      const int32_t dir = Rnd(0, 359);
      // The picture follows the random heading in steps of 15 degrees, so the sprite points the
      // way it flies.
      o->patternOffset = static_cast<uint8_t>(dir / 15);
      Move(t, dir, Rnd(12, kind == 31 ? 27 : 35) << 8, 0, 2 << 8);
      break;
    }
    case 34:
      Play(t, 96, 0);
      Move(t, ParentDir(parent) + Rnd(-45, 45), Rnd(4, 7) << 8, 0, 1 << 8);
      break;
    case 35:
      Play(t, 96, 0);
      Scale(t, 384);
      Move(t, ParentDir(parent) + Rnd(-45, 45), Rnd(16, 31) << 8, 0, 1 << 8);
      break;
    case 36:
      Play(t, 53, 0);
      Scale(t, 384);
      for (int i = 0; i < 30; ++i) {
        TASK* c = Child(t, 35);
        if (c == nullptr) break;
        if (c->motion->table[0] != nullptr) {
          MotionComponent& d = c->motion->table[0]->comp[VEC_DIR];
          // Replaces the random heading from the child's own init, so the 30 children form a full
          // ring 12 degrees apart. Their random speeds stay. Start, base and current must agree,
          // or the old heading could return.
          d.start = d.base = d.current = (i * 12) << 8;
          d.offset = d.step = 0;
        }
      }
      break;
    case 37: Play(t, 53, 0); Scale(t, 224); Children(t, 28, 16); break;
    case 38: Play(t, 41, 0); break;
    case 39: Play(t, 174, 0); break;
    case 40: Play(t, 194, 0); break;
    case 41: Play(t, 195, 0); break;
    case 42: Play(t, 196, 0); break;
    default: break;
  }
}

// The update of a kind; a negative result ends the effect.
int UpdateKind(TASK* t, int kind) {
  switch (kind) {
    case 0: return UpdateAfterimage0(t);
    case 1: return UpdateAfterimage1(t);
    case 4:
    case 33: return UpdateSmoke(t, kind);
    case 6:
    case 7: return UpdateDebris(t, kind);
    case 21:
    case 22: return UpdateArc(t, kind);
    case 23: return UpdateFlame(t);
    case 26:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32: return UpdateFlyer(t, kind);
    // Kinds without a handler simply play on until EFT_AnimEnded marks them.
    default: return 0;
  }
}

// Function 0 of slot 1, running only after Move has switched it on. The vectors are advanced
// first, then combined, then applied to the position.
int32_t MotionStep(TASK* t, int) {
  VEC_Update(t, kMotionVectors);
  VEC_Compose(t);
  VEC_Move(t);
  return t->next;
}

}  // namespace

// Null for a task that is not a live effect, so callers need no type check of their own before
// reading the data.
EftData* EFT_Data(TASK* t) {
  return t != nullptr && t->active && t->type == TT_EFFECT && t->data != nullptr ? static_cast<EftData*>(t->data)
                                                                                   : nullptr;
}

void EFT_AnimEnded(TASK* owner) {
  // Only a mark: the task is not deleted here, and EFT_Update acts on it at its next run.
  if (EftData* d = EFT_Data(owner)) d->ended = 1;
}

void EFT_SetLink(TASK* t, int word, const TASK* target) {
  if (t == nullptr || word < 0 || word > 2) return;
  // The index is stored plus one so that 0 can mean no link. The serial goes six words further on
  // (words 6 to 8) and shows later whether the task slot has been reused.
  t->work[word] = target != nullptr ? target->index + 1 : 0;
  t->work[word + 6] = target != nullptr ? static_cast<int32_t>(target->serial) : 0;
}

TASK* EFT_GetLink(const TASK* t, int word) {
  if (t == nullptr || word < 0 || word > 2 || t->work[word] <= 0) return nullptr;
  TASK* l = TASK_Get(t->work[word] - 1);
  // A task that has ended and whose slot now holds another has a different serial, so the link
  // reads as null instead of naming a stranger.
  return l != nullptr && static_cast<int32_t>(l->serial) == t->work[word + 6] ? l : nullptr;
}

void VEC_InitVector1(TASK* t) {
  if (t == nullptr || t->motion == nullptr || t->motion->table[1] == nullptr) return;
  MotionVector* v = t->motion->table[1];
  // Modes are switched off first so that only the third component, set next, acts. The vector has
  // no effect until Move starts MotionStep.
  for (MotionComponent& c : v->comp) c.mode = VEC_MODE_OFF;
  VEC_SetValue(t, 1, VEC_THIRD, -128)->mode = VEC_MODE_ON;
  v->on = 1;
}

TASK* EFT_MakeTask(TASK* parent, int kind, int32_t x, int32_t y, int32_t z) {
  if (kind < 0 || kind >= kEftKinds) {
    SYS_DebugPrint("EFT_Make: effect kind %d is not one of the %d kinds; nothing spawned", kind, kEftKinds);
    return nullptr;
  }
  if (NeedsParent(kind) && parent == nullptr) {
    SYS_DebugPrint("EFT_Make: effect kind %d needs a parent task; nothing spawned", kind);
    return nullptr;
  }
  const SpriteObject* po = Spr(parent);
  // Afterimages are drawn with the parent's own sprite set and pattern, so they need the parent's
  // sprite but not the effect sprite set, which the other kinds cannot do without.
  const bool copyParent = kind == 0 || kind == 1;
  if (copyParent && po == nullptr) return nullptr;
  if (!copyParent && EffectSpriteSetSlot < 0) return nullptr;
  TASK* t = TASK_Make(TT_EFFECT, TASK_GROUP_BATTLE, sizeof(EftData));
  if (t == nullptr) return nullptr;
  t->destructor = EFT_Destroy;
  const int32_t slot = SPR_FindFreeObject();
  if (TASK_Display_Make(t) == nullptr || TASK_Motion_Make(t) == nullptr || slot < 0) {
    TASK_Del(t);
    return nullptr;
  }
  const int32_t set = copyParent ? po->set : EffectSpriteSetSlot;
  const int32_t pattern = copyParent ? po->pattern : 0;
  if (!SPR_CreatePatternObject(slot, t->index, 128, x, y, set, pattern)) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->sprite = slot;
  EftData* d = static_cast<EftData*>(t->data);
  d->kind = kind;
  d->ended = 0;
  // Null makes KindData allocate the struct when the kind first asks for it.
  d->kindData = nullptr;
  t->motion->table[0] = VEC_Alloc(t, 0);
  t->motion->table[1] = VEC_Alloc(t, 1);
  VEC_InitVector1(t);
  TASK_Motion_SetPos(t->motion, x, y, z);
  SPR_GetObject(slot)->z = z;
  // Slot 0 runs the kind's update and slot 1 the motion. Both must exist before the functions are
  // set below.
  if (TASK_Exec_Make(t, 0) == nullptr || TASK_Exec_Make(t, 1) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  TASK_Func_Set(t, 0, 0, EFT_Update, nullptr);
  TASK_Func_Set(t, 0, 1, nullptr, nullptr);
  TASK_Func_Set(t, 1, 0, MotionStep, nullptr);
  TASK_Func_Set(t, 1, 1, TASK_Func_Idle, nullptr);
  TASK_Func_Change(t, 0, 0);
  // Motion starts idle, so this must come before InitKind, where Move may switch it on.
  TASK_Func_Change(t, 1, 1);
  return t;
}

TASK* EFT_Make(TASK* parent, int kind, int32_t x, int32_t y, int32_t z) {
  TASK* t = EFT_MakeTask(parent, kind, x, y, z);
  if (t == nullptr) return nullptr;
  const uint32_t serial = t->serial;
  InitKind(t, parent, kind);
  // A child's spawn never frees its parent, but the init is not trusted with it.
  return t->active && t->serial == serial ? t : nullptr;
}

int32_t EFT_Update(TASK* t, int slot) {
  EftData* d = EFT_Data(t);
  if (d == nullptr) return TASK_KILL;
  // Tested before the kind's handler, so an effect whose animation has ended does no further
  // update and spawns nothing more.
  if (d->ended) return TASK_Func_Change(t, slot, 1);
  if (UpdateKind(t, d->kind) < 0) return TASK_KILL;
  return t->next;
}

int32_t EFT_Destroy(TASK* t) {
  if (t != nullptr && t->data != nullptr) {
    EftData* d = static_cast<EftData*>(t->data);
    // Pairs with the calloc in KindData; freeing null is harmless for kinds that kept no data.
    // Clearing the pointer keeps a repeated call from freeing the block twice.
    std::free(d->kindData);
    d->kindData = nullptr;
  }
  if (t != nullptr && t->disp != nullptr && t->disp->sprite >= 0) SPR_FreeObject(&t->disp->sprite);
  return 1;
}

void EFT_FromRecord(TASK* task, const WazaEftSpec* spec, int32_t x, int32_t y, int32_t z) {
  WAZA_EftSpec_Spawn(task, spec, x, y, z);
}
