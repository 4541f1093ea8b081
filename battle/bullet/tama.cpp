// Bullets: tasks of type 6 that run a bullet type of the table with the phase
// engine. Volleys fire them by count, interval and ramps; lasers are chains
// of segments that follow each other; the destructor repairs the links.
#include "battle/bullet/tama.h"

#include <cstdlib>
#include <cstring>

#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// The remainder in C++ keeps the sign of the dividend, so a negative result is lifted by one turn:
// -30 gives 330, 725 gives 5. The result always lies in 0 to 359.
int32_t Wrap360(int32_t d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}

// c - rand() % (2c + 1): a whole number in [-c, c] (0 for c <= 0).
int32_t Spread(int32_t c) { return c > 0 ? c - plat::Rand() % (2 * c + 1) : 0; }

// A link can lead to a record that has since been freed or reused for another kind of task, so the
// state, type and battle block are all tested. After this test the callers here use the task's
// battle block without a further null check.
bool IsBullet(const TASK* t) { return t != nullptr && t->active && t->type == TT_TAMA && t->battle != nullptr; }

TASK* Link(const TASK* t, int word) { return t != nullptr ? WAZA_LinkTask(t->work[word]) : nullptr; }

SpriteObject* Sprite(TASK* t) { return t != nullptr && t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr; }

// The record belongs to the phase the firer is in now, so it must be fetched again after anything
// that may change the phase.
const WazaFire* FireOf(TASK* firer) {
  const WazaPhase* p = WAZA_CurrentPhase(firer);
  return p != nullptr ? &p->fire : nullptr;
}

// The bullet type's record, or null (reported) when the table does not hold it.
const WazaRecord* TypeRecord(int type) {
  // A negative type stands for no bullet, as left by the table check for neutralised records, and
  // is refused without a report.
  if (type < 0) return nullptr;
  if (g_BulletTable.records == nullptr || type >= g_BulletTable.count) {
    SYS_DebugPrint("TAMA: bullet type %d is not in the bullet table (%d types); nothing fired", type,
                   g_BulletTable.count);
    return nullptr;
  }
  return &g_BulletTable.records[type];
}

// The first phase the bullet type enters.
const WazaPhase* FirstPhase(const WazaRecord* r) {
  if (r == nullptr || r->phases == nullptr || r->phaseCount <= 0) return nullptr;
  // An entry outside the phase list falls back to phase 0, so a record with phases always yields
  // one.
  const int p = r->phaseOrder[0];
  return p >= 0 && p < r->phaseCount ? &r->phases[p] : &r->phases[0];
}

// The frame flags byte of the firer's current frame (0 without one).
int FrameFlags(TASK* firer) {
  const WazaPhaseFrame* f = WAZA_CurrentFrame(firer);
  return f != nullptr ? f->flags : 0;
}

// Only a vibration whose "when" is 3 belongs to firing. The height is taken off y, so the quake is
// placed where the raised firer is drawn, not at its spot on the ground.
void VibrateOnFire(TASK* firer) {
  const WazaPhase* p = WAZA_CurrentPhase(firer);
  const BattleBlock* b = WAZA_Block(firer);
  if (p == nullptr || b == nullptr || p->vibration.when != 3 || firer->motion == nullptr) return;
  TASK* view = b->view >= 0 ? TASK_Get(b->view) : nullptr;
  const int32_t* pos = firer->motion->ipos;
  Map_QuakeOtherViewsAt(view, pos[0], pos[1] - pos[2], p->vibration.stopTime, p->vibration.size);
}

// The laser segments of the firer, newest first (from its last bullet back
// through the previous links, while they are its bullets).
template <class F>
void WalkBack(TASK* firer, F f) {
  TASK* s = Link(firer, kTamaLinkLast);
  // The firer must be excluded by name, because the oldest segment's previous link leads to the
  // firer and the firer may be a bullet itself. The guard ends the walk should the links ever form
  // a ring.
  for (int guard = 0; IsBullet(s) && s != firer && Link(s, kTamaLinkParent) == firer && guard < kTaskCount; ++guard) {
    TASK* prev = Link(s, kTamaLinkPrev);
    if (!f(s)) return;
    s = prev;
  }
}

}  // namespace

// The three tables are indexed by shot class, 0 to 2. Classes 1 and 2 share the laser handlers, so
// a new class needs an entry in each table and a wider range check in TAMA_Make.
const TamaHandler TAMA_PhaseSetupTable[3] = {TAMA_Volley_SetupBullet, TAMA_Volley_SetupLaser,
                                             TAMA_Volley_SetupLaser};
const TamaHandler TAMA_UpdateTable[3] = {TAMA_Volley_UpdateBullet, TAMA_Volley_UpdateLaser,
                                         TAMA_Volley_UpdateLaser};
const TamaCreateFn TAMA_CreateTable[3] = {TAMA_Create_Bullet, TAMA_Create_Laser, TAMA_Create_Laser};

TamaData* TAMA_Data(TASK* t) {
  return t != nullptr && t->type == TT_TAMA && t->data != nullptr ? static_cast<TamaData*>(t->data) : nullptr;
}

int TAMA_Chain_Count(TASK* firer) {
  int n = 0;
  WalkBack(firer, [&](TASK*) { return ++n, true; });
  return n;
}

// Volleys -------------------------------------------------------------------------------

namespace {

// Resets the firer's volley words to the start values of its fire record. The angle accumulator
// carries eight fraction bits, so an angle of 45 is held as 11520. The countdown starts at 0,
// which lets the first volley go out without waiting for an interval.
void SetupCommon(BattleBlock* b, const WazaFire& f, bool laser) {
  int32_t* v = b->volley;
  v[TV_SIMULTANEOUS] = f.simultaneous[0];
  v[TV_COUNTDOWN] = 0;
  v[TV_ANGLE] = f.angle[0];
  v[TV_RANDOM] = f.random[0];
  v[TV_POSITION] = f.position[0];
  v[TV_HEIGHT] = f.height[0];
  v[TV_ACC_SIMULTANEOUS] = f.simultaneous[0] * 256;
  v[TV_ACC_INTERVAL] = f.interval[0] * 256;
  v[TV_ACC_ANGLE] = f.angle[0] * 256;
  v[TV_ACC_RANDOM] = f.random[0] * 256;
  v[TV_ACC_POSITION] = laser ? f.position[0] * 256 : f.position[0];
  v[TV_ACC_HEIGHT] = laser ? f.height[0] * 256 : f.height[0];
  v[TV_BOUND_FROM] = f.angle[0];
  v[TV_BOUND_TO] = f.angle[1];
  v[TV_ANGLE_STEP] = f.angleStep;
}

}  // namespace

int TAMA_Volley_SetupBullet(TASK* firer) {
  BattleBlock* b = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (b == nullptr || f == nullptr) return 0;
  // For bullets this counts the volleys still to come; each volley takes one off, whatever number
  // of bullets it holds.
  b->shotsLeft = f->loops;
  SetupCommon(b, *f, false);
  return 0;
}

int TAMA_Volley_SetupLaser(TASK* firer) {
  BattleBlock* b = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (b == nullptr || f == nullptr) return 0;
  // For lasers this is a cap on the segments of one volley. With flag 8 it instead tells whether
  // the first volley has passed, so it has to start at 0.
  b->shotsLeft = (f->flags2 & 8) ? 0 : f->simultaneous[0];
  SetupCommon(b, *f, true);
  return 0;
}

// Each ramp has a bit in flags2 that decides when it moves: clear, once after a volley (perShot
// 0); set, once after each bullet made (perShot 1). With flags2 equal to 1 the angle steps from
// bullet to bullet, while random spread, position and height step from volley to volley.
void TAMA_Volley_Ramps(TASK* firer, int perShot) {
  BattleBlock* b = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (b == nullptr || f == nullptr) return;
  int32_t* v = b->volley;
  const auto flag = [&](int bit) { return ((f->flags2 >> bit) & 1) == (perShot ? 1 : 0); };
  if (flag(0)) {
    const int32_t inc = v[TV_ANGLE_STEP];
    // The sum is made unsigned because signed overflow would be undefined.
    v[TV_ACC_ANGLE] = static_cast<int32_t>(static_cast<uint32_t>(v[TV_ACC_ANGLE]) + static_cast<uint32_t>(inc));
    v[TV_ANGLE] = v[TV_ACC_ANGLE] >> 8;
    const int32_t bound = v[TV_BOUND_TO];
    // An angle that reaches or passes its bound is pinned there, accumulator included. From -30 to
    // 30 with a step of 2560 (ten degrees) the accumulator goes from -7680 to -5120, which gives
    // -20, and the sixth step lands on 30.
    if ((inc > 0 && v[TV_ANGLE] >= bound) || (inc < 0 && v[TV_ANGLE] <= bound)) {
      v[TV_ANGLE] = bound;
      v[TV_ACC_ANGLE] = bound * 256;
      // With flag 4 the two ends change places and the step changes sign, so the angle swings back
      // and forth. Without it, later steps pass the bound again and are pinned again.
      if (f->flags2 & 4) {
        v[TV_BOUND_TO] = v[TV_BOUND_FROM];
        v[TV_BOUND_FROM] = bound;
        v[TV_ANGLE_STEP] = -inc;
      }
    }
  }
  if (flag(1)) MTH_StepClamped(1, &v[TV_RANDOM], &v[TV_ACC_RANDOM], f->random[1], f->randomStep);
  if (flag(5)) MTH_StepClamped(0, &v[TV_POSITION], &v[TV_ACC_POSITION], f->position[1], f->positionStep);
  if (flag(6)) MTH_StepClamped(0, &v[TV_HEIGHT], &v[TV_ACC_HEIGHT], f->height[1], f->heightStep);
}

// Fires one volley when the current frame allows it and the countdown has run out. Returns 1 when
// the last volley is done or the firer ended while firing, otherwise 0.
int TAMA_Volley_UpdateBullet(TASK* firer) {
  BattleBlock* b = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (b == nullptr || f == nullptr || f->bulletType < 0 || b->shotsLeft <= 0 || FrameFlags(firer) < 8) return 0;
  int32_t* v = b->volley;
  // The test uses the value before the decrement: if the interval ramp leaves 3 here, the next
  // three calls wait and the fourth fires. The ramp overwrites the -1 left by the firing call.
  if (v[TV_COUNTDOWN]-- > 0) return 0;
  MTH_StepClamped(1, &v[TV_COUNTDOWN], &v[TV_ACC_INTERVAL], f->interval[1], f->interval[2]);
  // With flag 1 a blocked line suppresses the bullets and the sound, but the volley still counts:
  // vibration, remaining volleys and ramps go on below.
  if (!(f->flags & 1) || BAT_LineClear_Get(firer)) {
    // Making a bullet runs its first phase, which may end the firer. The active flag alone would
    // not show that the record was reused, so the serial is compared too before the firer's data
    // is touched again.
    const uint32_t serial = firer->serial;
    for (int i = 0; i < v[TV_SIMULTANEOUS]; ++i)
      if (TAMA_Fire(firer, i) == nullptr) break;
    if (!firer->active || firer->serial != serial) return 1;
    if (f->se >= 0 && (!(f->flags & 2) || (plat::Rand() & 1))) SE_Play(f->se, 0);
  }
  VibrateOnFire(firer);
  if (--b->shotsLeft <= 0) {
    b->shotsLeft = 0;
    return 1;
  }
  MTH_StepClamped(1, &v[TV_SIMULTANEOUS], &v[TV_ACC_SIMULTANEOUS], f->simultaneous[1], f->simultaneous[2]);
  TAMA_Volley_Ramps(firer, 0);
  return 0;
}

// Keeps a chain supplied with segments, or shortens it. It always returns 0, so a laser volley
// never reports itself finished.
int TAMA_Volley_UpdateLaser(TASK* firer) {
  BattleBlock* b = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (b == nullptr || f == nullptr || f->bulletType < 0 || FrameFlags(firer) < 8) return 0;
  // While one of these contact bits is set the whole volley stands still, the countdown included.
  if (b->contactFlags & 0x70) return 0;
  int32_t* v = b->volley;
  if (v[TV_COUNTDOWN]-- > 0) return 0;
  MTH_StepClamped(1, &v[TV_COUNTDOWN], &v[TV_ACC_INTERVAL], f->interval[1], f->interval[2]);
  if (!(f->flags & 1) || BAT_LineClear_Get(firer)) {
    int n = 0;
    if (!(f->flags2 & 8)) {
      // The new segments are limited by the room left in the chain, the volley size and the cap.
      // With loops 10, 7 live segments, a volley size of 2 and a cap of 5, the smallest of 3, 2
      // and 5 is taken, so 2 are fired. A full chain gives 0 or less and the loop does nothing.
      n = f->loops - TAMA_Chain_Count(firer);
      if (v[TV_SIMULTANEOUS] < n) n = v[TV_SIMULTANEOUS];
      if (b->shotsLeft < n) n = b->shotsLeft;
    } else if (b->shotsLeft != 0 || f->loops < 1) {
      // With flag 8 the first volley fires all segments at once, and each later one gives the
      // newest segments, as many as the volley size, pending slot 99 instead of firing.
      int left = v[TV_SIMULTANEOUS];
      WalkBack(firer, [&](TASK* s) {
        if (left-- <= 0) return false;
        WAZA_Block(s)->pendingSlot = 99;
        return true;
      });
    } else {
      n = f->loops;
    }
    for (int i = 0; i < n; ++i)
      if (TAMA_Fire(firer, i) == nullptr) break;
  }
  VibrateOnFire(firer);
  // Raises the cap by one per volley, so a chain whose cap was set to 0 by a hit can fire again
  // after the next volley. With flag 8 it marks the first volley as passed, even when a blocked
  // line kept it from firing.
  ++b->shotsLeft;
  MTH_StepClamped(1, &v[TV_SIMULTANEOUS], &v[TV_ACC_SIMULTANEOUS], f->simultaneous[1], f->simultaneous[2]);
  TAMA_Volley_Ramps(firer, 0);
  return 0;
}

// Creation ------------------------------------------------------------------------------

void TAMA_Pos_Set(TASK* t, TASK* firer) {
  BattleBlock* bb = WAZA_Block(t);
  BattleBlock* fb = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (bb == nullptr || fb == nullptr || f == nullptr) return;
  // The firer's position is the starting point and stays in force unless the lock yields a target
  // or its first kind is 11 or 14.
  const int32_t* fp = firer->motion->ipos;
  int32_t x = fp[0], y = fp[1], z = fp[2];
  WazaLockPoint& l = bb->lock[0];
  l.sel = fb->fireSel;
  const WazaLockSpec& spec = f->lock;
  if (spec.kind1 != 0 || spec.kind2 != 0 || l.target != 0) {
    WAZA_Lock_Resolve(firer, &spec, &l);
    if (spec.boxMode != 0) WAZA_Lock_AddBox(firer, &spec, &l, -1, &l.sel);
    if (l.target != 0 || spec.kind1 == 11 || spec.kind1 == 14) x = l.x, y = l.y, z = l.z;
  }
  // The sign of the spread does not matter. The two axes are drawn separately, so a value of 8
  // scatters the start over a square from -8 to 8 on each axis.
  const int32_t c = fb->volley[TV_POSITION];
  if (c != 0) {
    x += Spread(c < 0 ? -c : c);
    y += Spread(c < 0 ? -c : c);
  }
  const int32_t h = fb->volley[TV_HEIGHT];
  // The height offset may be negative, but the bullet never starts below 0: z 10 with offset -25
  // gives 0.
  if (h != 0) z = z + h < 0 ? 0 : z + h;
  TASK_Motion_SetPos(t->motion, x, y, z);
  if (SpriteObject* o = Sprite(t)) {
    o->x = x;
    o->y = y;
    o->z = z;
  }
}

void TAMA_Target_Get(TASK* t, TASK* firer, int32_t* x, int32_t* y) {
  const BattleBlock* bb = WAZA_Block(t);
  const WazaFire* f = FireOf(firer);
  const int32_t* p = t->motion->ipos;
  const WazaLockPoint& l = bb->lock[1];
  // Direction 1 lays the lock's offset on the bullet's own position, so bullets scattered at the
  // start still fly parallel. Direction 3 does so with the offset of the previous bullet. The
  // others aim at one fixed point, on which scattered bullets converge.
  switch (f != nullptr ? f->direction : 0) {
    case 1:
      *x = p[0] + l.dx;
      *y = p[1] + l.dy;
      return;
    case 3: {
      TASK* prev = Link(t, kTamaLinkPrev);
      if (IsBullet(prev)) {
        const WazaLockPoint& pl = WAZA_Block(prev)->lock[1];
        *x = p[0] + pl.dx;
        *y = p[1] + pl.dy;
      } else {
        *x = p[0] + l.dx;
        *y = p[1] + l.dy;
      }
      return;
    }
    default:
      *x = l.x;
      *y = l.y;
      return;
  }
}

// Needs the bullet's final start position and its lock, so it runs after TAMA_Pos_Set.
void TAMA_Dir_Set(TASK* t, TASK* firer) {
  BattleBlock* fb = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (fb == nullptr || f == nullptr || t->motion->table[3] == nullptr) return;
  int32_t tx = 0, ty = 0;
  TAMA_Target_Get(t, firer, &tx, &ty);
  const int32_t* p = t->motion->ipos;
  const int32_t* fp = firer->motion->ipos;
  // A bullet that starts beyond its target point aims from the firer.
  const bool beyond = MTH_GetDist2(fp[0], fp[1], p[0], p[1]) >= MTH_GetDist2(fp[0], fp[1], tx, ty);
  int32_t heading = beyond ? MTH_GetAngle(fp[0], fp[1], tx, ty) : MTH_GetAngle(p[0], p[1], tx, ty);
  int32_t correction = fb->volley[TV_ANGLE];
  const SpriteObject* fo = Sprite(firer);
  // For a firer whose sprite has this blit bit set, the correction turns the other way: 20 becomes
  // -20.
  if ((f->flags2 & 16) && fo != nullptr && (fo->blitMode & 1)) correction = -correction;
  heading = Wrap360(heading + correction + Spread(fb->volley[TV_RANDOM]));
  MotionComponent& c = t->motion->table[3]->comp[VEC_DIR];
  // Angles in the motion components carry eight fraction bits: heading 90 is stored as 23040. All
  // three values are set so that no trace of an earlier direction remains.
  c.start = c.current = c.base = heading << 8;
  c.offset = 0;
}

// Sets where the picture points, apart from where the bullet flies: along the flight by default,
// at the target for 1, back at the firer for 2. The default reads the direction, so TAMA_Dir_Set
// must have run.
void TAMA_Chip_Set(TASK* t, TASK* firer) {
  const WazaFire* f = FireOf(firer);
  if (f == nullptr || t->motion->table[3] == nullptr) return;
  int32_t facing = t->motion->table[3]->comp[VEC_DIR].current >> 8;
  const int32_t* p = t->motion->ipos;
  if (f->chipDirection == 1) {
    int32_t tx = 0, ty = 0;
    TAMA_Target_Get(t, firer, &tx, &ty);
    facing = MTH_GetAngle(p[0], p[1], tx, ty);
  } else if (f->chipDirection == 2) {
    facing = MTH_GetAngle(p[0], p[1], firer->motion->ipos[0], firer->motion->ipos[1]);
  }
  MotionComponent& c = t->motion->table[3]->comp[VEC_ANGLE2];
  c.start = c.current = Wrap360(facing) << 8;
  const WazaPhase* first = FirstPhase(WAZA_Running(t));
  const WazaPhaseFrame* fr = first != nullptr && first->frames != nullptr && first->frameCount > 0 ? first->frames : nullptr;
  SpriteObject* o = Sprite(t);
  // The correction is the number of degrees each picture covers: with 45, a facing of 100 selects
  // offset 2. Zero is excluded because it is the divisor.
  if (o != nullptr && fr != nullptr && fr->directionCorrection != 0 && (first->facing.mode != 2))
    o->patternOffset = static_cast<uint8_t>(Wrap360(facing) / fr->directionCorrection);
}

// The ramps come last, so a bullet uses the values before the step and the first one of a phase
// gets the start angle.
void TAMA_Create_Bullet(TASK* t, TASK* firer, int) {
  TAMA_Pos_Set(t, firer);
  TAMA_Dir_Set(t, firer);
  TAMA_Chip_Set(t, firer);
  TAMA_Volley_Ramps(firer, 1);
}

void TAMA_Create_Laser(TASK* t, TASK* firer, int) {
  TAMA_Pos_Set(t, firer);
  TAMA_Dir_Set(t, firer);
  if (MotionVector* v = t->motion->table[3]) {
    MotionComponent& c = v->comp[VEC_ANGLE2];
    c.start = c.current = v->comp[VEC_DIR].current;
  }
  TAMA_Volley_Ramps(firer, 1);
}

// Builds a bullet in a fixed order: task and parts, links, battle block, locks, then the create
// function of the shot class, then the first phase. Null means that no bullet remains and the
// caller has nothing to delete.
TASK* TAMA_Make(TASK* firer, int i) {
  BattleBlock* fb = WAZA_Block(firer);
  const WazaFire* f = FireOf(firer);
  if (fb == nullptr || f == nullptr || firer->motion == nullptr) return nullptr;
  const WazaRecord* record = TypeRecord(f->bulletType);
  if (record == nullptr) return nullptr;
  const TamaData* parentData = TAMA_Data(firer);
  const int generation = parentData != nullptr ? parentData->generation + 1 : 0;
  // Bullets of a firer that is no bullet have generation 0, theirs 1, and so on; with the limit of
  // 32 the deepest one made has 31.
  if (generation >= kTamaMaxGeneration) {
    SYS_DebugPrint("TAMA: bullet type %d fired %d bullets deep; not fired", f->bulletType, generation);
    return nullptr;
  }
  if (EffectSpriteSetSlot < 0) return nullptr;
  TASK* t = TASK_Make(TT_TAMA, TASK_GROUP_BATTLE, sizeof(TamaData));
  if (t == nullptr) return nullptr;
  const int32_t slot = SPR_FindFreeObject();
  const int32_t* fp = firer->motion->ipos;
  if (TASK_Display_Make(t) == nullptr || TASK_Motion_Make(t) == nullptr || TASK_Battle_Make(t) == nullptr ||
      slot < 0 || !SPR_CreatePatternObject(slot, t->index, 128, fp[0], fp[1], EffectSpriteSetSlot, 0)) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->sprite = slot;
  TamaData* d = static_cast<TamaData*>(t->data);
  // The class indexes TAMA_CreateTable, so a value outside 0 to 2 is treated as a plain bullet.
  const uint8_t shotClass = f->shotClass < 3 ? f->shotClass : 0;
  if (shotClass == 1) d->laser = static_cast<uint16_t*>(std::calloc(1, sizeof(uint16_t)));
  if (shotClass == 2) d->wave = static_cast<TamaWave*>(std::calloc(1, sizeof(TamaWave)));
  if ((shotClass == 1 && d->laser == nullptr) || (shotClass == 2 && d->wave == nullptr)) {
    TASK_Del(t);
    return nullptr;
  }
  t->destructor = TAMA_OnFree;
  TASK_Motion_SetPos(t->motion, fp[0], fp[1], fp[2]);

  // Links: after the firer's last live bullet (the firer itself when none).
  t->work[kTamaLinkParent] = WAZA_Link(firer);
  d->parentSerial = firer->serial;
  d->generation = static_cast<uint8_t>(generation);
  // The new bullet joins at the end: with A and B in the chain, C gets B as previous, B gets C as
  // next, the first link stays at A and the last moves to C.
  TASK* last = Link(firer, kTamaLinkLast);
  TASK* prev = IsBullet(last) ? last : firer;
  t->work[kTamaLinkPrev] = WAZA_Link(prev);
  prev->work[kTamaLinkNext] = WAZA_Link(t);
  if (!IsBullet(Link(firer, kTamaLinkFirst))) firer->work[kTamaLinkFirst] = WAZA_Link(t);
  firer->work[kTamaLinkLast] = WAZA_Link(t);

  TASK* owner = MEKA_GetLive(static_cast<int>(fb->mechId));
  const BattleBlock* ob = WAZA_Block(owner);
  // The field is unsigned, so -999 is stored as 64537; a reader must convert it back to a signed
  // 16-bit value before comparing.
  d->ownerSkill = static_cast<uint16_t>(ob != nullptr ? ob->skill : -999);
  d->firerPhase = static_cast<uint8_t>(fb->phase);
  d->firerFrame = fb->frame;

  BattleBlock* b = WAZA_Block(t);
  b->actorKind = 1;
  b->team = fb->team;
  b->mechId = fb->mechId;
  b->rosterRow = fb->rosterRow;
  b->view = fb->view;
  b->shotClass = shotClass;
  b->equipSlot = fb->equipSlot;
  b->group = fb->group;
  b->status = -1;
  b->landingStep = -1;
  b->skill = f->bulletType;
  b->running = 1;
  b->phase = -1;
  b->pendingSlot = kWazaNoSlot;
  b->lineClear = 255;
  b->actionCountdown = record->actionCounter;
  b->specialBonus = ob != nullptr ? ob->specialBonus : 0;
  b->presentation = fb->presentation;
  for (int16_t& s : b->loopSe) s = -1;
  for (WazaLockPoint& l : b->lock) l.sel = WazaBoxState{0, 0, 1};
  b->fireSel = WazaBoxState{0, 0, 1};

  // The vectors must exist before the create function runs, since it writes the direction into the
  // last one; the setters skip that when it is null.
  for (int k = 0; k < 4; ++k) t->motion->table[k] = VEC_Alloc(t, k);
  VEC_InitVector1(t);

  // The aim point must be in place before the create function, because TAMA_Target_Get reads it.
  // Direction 3 copies nothing, as it takes the offset from the previous bullet.
  switch (f->direction) {
    case 0: b->lock[1] = fb->lock[2]; break;
    case 1:
    case 2: b->lock[1] = fb->fireLock; break;
    default: break;
  }
  const WazaPhase* first = FirstPhase(record);
  if (first != nullptr && first->lock[2].depth1 == 0) b->lock[2] = fb->lock[2];
  b->fireLock = fb->fireLock;

  TAMA_CreateTable[shotClass](t, firer, i);
  const uint32_t serial = t->serial;
  WAZA_Phase_Enter(t, 0);
  // Entering the phase may already have ended the bullet and its record may hold another task, so
  // it must be neither used nor deleted here.
  if (!t->active || t->serial != serial) return nullptr;
  HIT_Body_Set(t);
  if (MekaDataBlock* m = MEKA_Block(firer)) {
    const WazaRecord* fr = WAZA_Running(firer);
    if (fr != nullptr && fr->type == 1) m->chainFlag = 1;
  }
  VEC_Compose(t);
  // The sprite is brought into line with the composed motion now, so it does not show the position
  // it was given before the first phase was entered.
  if (SpriteObject* o = Sprite(t)) {
    o->x = t->motion->ipos[0];
    o->y = t->motion->ipos[1];
    o->z = t->motion->ipos[2];
    const WazaPhaseFrame* fr = WAZA_CurrentFrame(t);
    if (fr != nullptr && fr->directionCorrection != 0)
      o->patternOffset = static_cast<uint8_t>(Wrap360(t->motion->angle2) / fr->directionCorrection);
  }
  if (f->effect.kind >= 0) WAZA_EftSpec_Spawn(t, &f->effect, t->motion->ipos[0], t->motion->ipos[1], t->motion->ipos[2]);
  return t;
}

TASK* TAMA_Fire(TASK* firer, int i) {
  TASK* t = TAMA_Make(firer, i);
  if (t == nullptr) return nullptr;
  if (TASK_Exec_Make(t, 0) == nullptr) {
    // The bullet is already linked into the chain at this point, and TAMA_OnFree is set as its
    // destructor to take it out again.
    TASK_Del(t);
    return nullptr;
  }
  TASK_Func_Set(t, 0, 0, TAMA_Main, nullptr);
  TASK_Func_Set(t, 0, 1, nullptr, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

// Running and ending ------------------------------------------------------------------

int32_t TAMA_Main(TASK* t, int) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return TASK_KILL;
  b->lineClear = 255;
  // In hit stop state 0 every bullet runs, in state 2 only those marked as presentation, otherwise
  // none. A bullet held back stays alive and just hands on the next task, which is read after the
  // run so that changes made meanwhile count.
  switch (Map_GetHitStopState()) {
    case 0:
      return WAZA_Main(t) == 1 ? TASK_KILL : t->next;
    case 2:
      if (b->presentation) return WAZA_Main(t) == 1 ? TASK_KILL : t->next;
      return t->next;
    default:
      return t->next;
  }
}

// Marks only the segments fired after this one; the segment itself and the older ones go on.
void TAMA_Chain_End(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  if (!IsBullet(t) || b == nullptr || b->shotClass == 0) return;
  TASK* s = Link(t, kTamaLinkNext);
  for (int guard = 0; IsBullet(s) && s != t && guard < kTaskCount; ++guard) {
    WAZA_Block(s)->pendingSlot = 99;
    s = Link(s, kTamaLinkNext);
  }
}

void TAMA_Laser_Hit(TASK* t, int keep) {
  const BattleBlock* b = WAZA_Block(t);
  if (!IsBullet(t) || b == nullptr || b->shotClass == 0) return;
  TASK* parent = Link(t, kTamaLinkParent);
  const TamaData* d = TAMA_Data(t);
  if (parent != nullptr && d != nullptr && parent->serial != d->parentSerial) parent = nullptr;
  if (parent != nullptr && parent->active) {
    const WazaPhase* p = WAZA_CurrentPhase(t);
    if (p != nullptr && (p->hit.flags & 16)) {
      const int8_t delay = static_cast<int8_t>(p->hit.hitScale);
      // The walk starts at the parent's last bullet, so the delay reaches the whole chain, not
      // just the segment that hit.
      WalkBack(parent, [&](TASK* s) {
        WAZA_Block(s)->rehitDelay = delay;
        return true;
      });
    }
    if (WAZA_Running(parent) != nullptr) {
      if (keep) return;
      const WazaFire* f = FireOf(parent);
      // A cap of 0 keeps the next volley from adding segments. With flag 8 the field marks the
      // first volley as passed, and clearing it would fire the whole chain anew.
      if (f != nullptr && !(f->flags2 & 8)) WAZA_Block(parent)->shotsLeft = 0;
      TAMA_Chain_End(t);
      return;
    }
  }
  // Reached when the parent is gone or runs no record: there is no volley to stop, so only the
  // following segments are ended.
  if (!keep) TAMA_Chain_End(t);
}

int32_t TAMA_OnFree(TASK* t) {
  TamaData* d = TAMA_Data(t);
  const int32_t self = WAZA_Link(t);
  TASK* parent = WAZA_LinkTask(t->work[kTamaLinkParent]);
  // The parent may have been freed and its record made anew: only the same
  // task is written to.
  if (parent != nullptr && (d == nullptr || parent->serial != d->parentSerial)) parent = nullptr;
  TASK* prev = WAZA_LinkTask(t->work[kTamaLinkPrev]);
  TASK* next = WAZA_LinkTask(t->work[kTamaLinkNext]);
  // Each neighbour is changed only if it still points at this bullet. Taking B out of A, B, C
  // makes A point to C and C back to A. For the oldest bullet the previous task is the parent,
  // hence the second test.
  if (prev != nullptr && prev != t && (IsBullet(prev) || prev == parent) && prev->work[kTamaLinkNext] == self)
    prev->work[kTamaLinkNext] = t->work[kTamaLinkNext];
  if (next != nullptr && next != t && IsBullet(next) && next->work[kTamaLinkPrev] == self)
    next->work[kTamaLinkPrev] = t->work[kTamaLinkPrev];
  if (parent != nullptr) {
    if (parent->work[kTamaLinkFirst] == self) parent->work[kTamaLinkFirst] = t->work[kTamaLinkNext];
    // When the only bullet goes, the last link becomes the parent itself. WalkBack stops there at
    // once and TAMA_Make starts a new chain from the parent.
    if (parent->work[kTamaLinkLast] == self) parent->work[kTamaLinkLast] = t->work[kTamaLinkPrev];
  }
  if (d != nullptr) {
    std::free(d->laser);
    std::free(d->wave);
    d->laser = nullptr;
    d->wave = nullptr;
  }
  WAZA_OnFree(t);
  return 1;
}
