// The phase sub-records at run time: the set-ups of the skill vector on phase
// entry, the per-frame trackers, scale, vibration and afterimages, effect
// specs, and the lock points with their hit-box selection.
#include <cstdlib>

#include "battle/bullet/tama.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// Angles and speeds sit in the vector components in 1/256 units, so 90 degrees is held as 23040;
// the VEC_THIRD component is the exception and takes its values unscaled.
constexpr int kAngle = 256;  // whole degrees to 8.8

// Tests the lower end of a data range. When it holds the marker, the set-ups leave the run-time
// value alone, so it carries over from the phase before.
bool Keep(int32_t min) { return min == kWazaKeep; }

// Null covers a missing task, missing motion, a vector index out of range and an empty table slot,
// so one test on the result does for callers. The component index c is not checked and must be
// valid.
MotionComponent* Comp(TASK* t, int v, int c) {
  if (t == nullptr || t->motion == nullptr || v < 0 || v >= kMotionVectors) return nullptr;
  MotionVector* vec = t->motion->table[v];
  return vec != nullptr ? &vec->comp[c] : nullptr;
}

// |step| signed toward the target from the current value.
int32_t Toward(int32_t current, int64_t target, int32_t step) {
  // The sign of the input step is dropped: from 100 to 40 with step 5 or -5 the result is -5.
  // Equal values give a positive step.
  const int32_t s = step < 0 ? -step : step;
  return current <= target ? s : -s;
}

// Reads the motion without a test; callers first get a component from Comp, which proves that it
// exists.
int32_t AngleTo(const TASK* t, const WazaLockPoint& l) {
  return MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1], l.x, l.y);
}

SpriteObject* Sprite(TASK* t) { return t && t->disp ? SPR_GetObject(t->disp->sprite) : nullptr; }

// The hit box of a task's current sprite pattern, or null when it has none.
const RECT* HitBox(TASK* t, int box) {
  if (box < 0 || box >= kPatternBoxes) return nullptr;
  SpriteObject* o = Sprite(t);
  if (o == nullptr || o->type != SPR_TYPE_PATTERN) return nullptr;
  const SpritePattern* p = SPR_GetPattern(o->set, o->pattern + o->patternOffset);
  if (p == nullptr) return nullptr;
  const RECT& r = p->boxes[box];
  // An all-zero rectangle marks an unused box slot and counts as no box.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return nullptr;
  return &r;
}

TASK* View(const BattleBlock& b) {
  TASK* v = TASK_Get(b.view);
  return v != nullptr && v->type == TT_MAP ? v : nullptr;
}

}  // namespace

// Both ends are included: 3 to 5 gives a span of 3 and so 3, 4 or 5. A reversed range returns min
// without a draw, while an equal pair still uses one up, so adding or reordering calls shifts the
// random sequence.
int32_t WAZA_Range(int32_t min, int32_t max) {
  if (max < min) return min;
  // Widened to 64 bits because max - min + 1 can exceed 32 bits for far-apart ends.
  const int64_t span = static_cast<int64_t>(max) - min + 1;
  return static_cast<int32_t>(min + plat::Rand() % span);
}

// Vector operations ----------------------------------------------------------------

void WAZA_Vec_SetDir(TASK* t, int v, int32_t degrees) {
  // Only the base changes, so the current heading is left to turn toward it. A mode that is
  // already on is kept; one that is off would leave the new base without effect, so it is switched
  // on.
  if (MotionComponent* c = Comp(t, v, VEC_DIR)) {
    c->base = degrees * kAngle;
    if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
    t->motion->direction = degrees;
  }
}

void WAZA_Vec_SetFace(TASK* t, int v, int32_t degrees) {
  if (MotionComponent* c = Comp(t, v, VEC_ANGLE2)) {
    // Unlike the direction, base and current are set together, so the facing jumps to the angle at
    // once.
    c->base = c->current = degrees * kAngle;
    if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
    t->motion->angle2 = degrees;
  }
}

void WAZA_Vec_SetSpeed(TASK* t, int v, int32_t a, int32_t b, int32_t s) {
  if (MotionComponent* c = Comp(t, v, VEC_SPEED)) {
    c->mode = VEC_MODE_ON;
    c->current = a * kAngle;
    c->base = b * kAngle;
    // The target is base plus offset, and an offset from earlier still counts here. The step stays
    // in 1/256 units: a = 10, b = 4, s = 32 with no offset gives current 2560, base 1024 and step
    // -32.
    c->step = Toward(c->current, static_cast<int64_t>(c->base) + c->offset, s);
    t->motion->speed = a;
  }
}

void WAZA_Vec_SetKnock(TASK* t, int v, int32_t p, int32_t n) {
  if (MotionComponent* c = Comp(t, v, VEC_THIRD)) {
    // The vertical speed lives in the block, not in the vector, and is scaled, while n goes into
    // the component as it is. A task without a block still gets the component.
    if (BattleBlock* b = WAZA_Block(t)) b->verticalSpeed = p * kAngle;
    c->mode = VEC_MODE_ON;
    c->base = c->current = n;
    t->motion->third = n;
  }
}

// Set-ups on phase entry -------------------------------------------------------------

void WAZA_Speed_Setup(TASK* t, int v) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  MotionComponent* c = Comp(t, v, VEC_SPEED);
  if (p == nullptr || c == nullptr) return;
  const WazaSpeedCalc& s = p->speed;
  c->mode = VEC_MODE_ON;
  // The order of the three parts matters: the step takes its sign from the current value and
  // target set just before it.
  if (!Keep(s.initial[0])) c->start = c->current = WAZA_Range(s.initial[0], s.initial[1]) * kAngle;
  if (!Keep(s.final_[0])) {
    // The final speed is absolute, so an offset left over, such as one from WAZA_Speed_TurnBrake,
    // must go or it would shift the target.
    c->offset = 0;
    c->base = WAZA_Range(s.final_[0], s.final_[1]) * kAngle;
  }
  if (!Keep(s.increment[0]))
    c->step = Toward(c->current, static_cast<int64_t>(c->base) + c->offset, WAZA_Range(s.increment[0], s.increment[1]));
}

void WAZA_Dir_Setup(TASK* t, int v) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  MotionComponent* c = Comp(t, v, VEC_DIR);
  if (p == nullptr || c == nullptr) return;
  const WazaDirCalc& d = p->moveDirection;
  // Flag bit 0 selects mode value 1 or 2, so the component is switched on in either case.
  c->mode = static_cast<uint8_t>((d.flags & 1) + 1);
  if (!Keep(d.initial[0])) c->start = c->current = WAZA_Range(d.initial[0], d.initial[1]) * kAngle;
  // Picks what the final angle is measured from. This comes after the initial draw because mode 5
  // takes the current value just set; modes not listed keep the old base.
  switch (d.mode) {
    case 1: c->base = t->motion->direction * kAngle; break;
    case 2: c->base = AngleTo(t, b->lock[1]) * kAngle; break;
    case 5: c->base = c->current; break;
    default: break;
  }
  if (!Keep(d.final_[0])) {
    // The final range is an offset from the base, not a heading of its own. With flag 16 only its
    // two ends are possible: -30 and 30 give one or the other, nothing between.
    const int32_t o = (d.flags & 16) ? ((plat::Rand() & 1) ? d.final_[1] : d.final_[0])
                                     : WAZA_Range(d.final_[0], d.final_[1]);
    c->offset = o * kAngle;
  }
  if (!Keep(d.increment[0]))
    c->step = Toward(c->current, static_cast<int64_t>(c->base) + c->offset, WAZA_Range(d.increment[0], d.increment[1]));
}

void WAZA_Chip_SetupNormal(TASK* t, int v) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  MotionComponent* c = Comp(t, v, VEC_ANGLE2);
  if (p == nullptr || c == nullptr) return;
  const WazaDirCalc& d = p->facing;
  c->mode = static_cast<uint8_t>((d.flags & 1) + 1);
  if (!Keep(d.initial[0])) c->start = c->current = WAZA_Range(d.initial[0], d.initial[1]) * kAngle;
  // Modes 2..4 leave the base to the motion code.
  if (d.mode == 0) c->base = t->motion->angle2 * kAngle;
  if (d.mode == 1) c->base = AngleTo(t, b->lock[1]) * kAngle;
  if (!Keep(d.final_[0])) c->offset = WAZA_Range(d.final_[0], d.final_[1]) * kAngle;
  // Stored as a plain magnitude, without the sign toward the target that speed and direction steps
  // get.
  if (!Keep(d.increment[0])) c->step = std::abs(WAZA_Range(d.increment[0], d.increment[1]));
}

// For this shot class the facing record's initial range is a single value for the laser data; the
// vector is not touched.
void WAZA_Chip_SetupLaser(TASK* t, int) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  TamaData* d = TAMA_Data(t);
  if (p == nullptr || d == nullptr || d->laser == nullptr || Keep(p->facing.initial[0])) return;
  *d->laser = static_cast<uint16_t>(WAZA_Range(p->facing.initial[0], p->facing.initial[1]));
}

// Reads the facing record as a swing: initial is the angle step, final the two limits, increment
// the step range. No keep marker is looked for, so each phase entry rewrites these fields.
void WAZA_Chip_SetupWave(TASK* t, int) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  TamaData* d = TAMA_Data(t);
  if (p == nullptr || d == nullptr || d->wave == nullptr) return;
  const WazaDirCalc& c = p->facing;
  TamaWave& w = *d->wave;
  w.angleStep = static_cast<uint16_t>(WAZA_Range(c.initial[0], c.initial[1]));
  w.low = c.final_[0];
  w.high = c.final_[1];
  w.stepMin = c.increment[0];
  w.stepMax = c.increment[1];
  // With flag 1 the step is one end of the range or the other, otherwise a draw between them. The
  // ends are also stored above, for WAZA_Laser_WaveStep to draw from again.
  w.step = static_cast<uint16_t>((c.flags & 1) ? ((plat::Rand() & 1) ? c.increment[1] : c.increment[0])
                                              : WAZA_Range(c.increment[0], c.increment[1]));
  // The swing starts at its centre and moves toward the high limit first.
  w.offset = 0;
  w.direction = 1;
}

// The shot class decides how the same facing record is read, so its ranges mean different things
// for lasers, waves and everything else.
void WAZA_Chip_Setup(TASK* t, int v) {
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  switch (b->shotClass) {
    case 1: WAZA_Chip_SetupLaser(t, v); break;
    case 2: WAZA_Chip_SetupWave(t, v); break;
    default: WAZA_Chip_SetupNormal(t, v); break;
  }
}

void WAZA_Jump_Setup(TASK* t, int v) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  MotionComponent* c = Comp(t, v, VEC_THIRD);
  if (p == nullptr || c == nullptr) return;
  const WazaJumpCalc& j = p->jump;
  // Flag 4 keeps the vertical speed the task already has on entering the phase.
  if (!(j.flags & 4)) b->verticalSpeed = WAZA_Range(j.speed[0], j.speed[1]) * kAngle;
  c->mode = VEC_MODE_ON;
  // The marker on the initial height governs the final height and step as well. These are whole
  // units, not scaled like the vertical speed.
  if (!Keep(j.initial[0])) {
    c->start = c->current = WAZA_Range(j.initial[0], j.initial[1]);
    c->base = WAZA_Range(j.final_[0], j.final_[1]);
    c->step = Toward(c->current, static_cast<int64_t>(c->base) + c->offset, WAZA_Range(j.step[0], j.step[1]));
  }
  if (!Keep(j.minHeight[0])) {
    // The drawn height counts from where the task is now, unless flag 2 makes it absolute: at
    // height 40 a draw of 20 gives 60, or 20 with the flag. The result is clamped to fit the
    // 16-bit field.
    const int32_t h = WAZA_Range(j.minHeight[0], j.minHeight[1]) + ((j.flags & 2) ? 0 : t->motion->ipos[2]);
    b->minHeight = static_cast<int16_t>(h < -32768 ? -32768 : h > 32767 ? 32767 : h);
  }
}

// Per-frame handlers --------------------------------------------------------------------

void WAZA_Dir_Track(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  MotionComponent* c = Comp(t, 3, VEC_DIR);
  if (p == nullptr || c == nullptr || !(p->moveDirection.flags & 2)) return;
  switch (p->moveDirection.mode) {
    case 1: c->base = t->motion->direction * kAngle; break;
    case 2: c->base = AngleTo(t, b->lock[1]) * kAngle; break;
    case 6: c->base = AngleTo(t, b->lock[2]) * kAngle; break;
    case 3:
    case 4: {
      // With a clear line the task heads straight for the lock point, and the wall search below is
      // skipped.
      if (BAT_LineClear_Get(t)) {
        c->base = AngleTo(t, b->lock[1]) * kAngle;
        break;
      }
      int32_t steps = 0;
      // When the sweep along the present motion succeeds, the heading is kept and the probe length
      // grows by 20 a call, up to 300.
      if (Map_CheckSweep(t, t->motion->table[3], b->searchDistance, 0, &steps)) {
        b->searchDistance = std::min(b->searchDistance + 20, 300);
        break;
      }
      // Around the wall: the nearest clear heading, the left side first.
      const int32_t heading = t->motion->direction;
      const int32_t x = t->motion->ipos[0], y = t->motion->ipos[1];
      // Tries headings in a widening fan: from 90 degrees it probes 75, 105, 60, 120 and so on,
      // each with a line as long as the search distance. If none is clear the base stays.
      for (int k = 15; k <= 180; k += 15) {
        bool found = false;
        for (int sign : {-1, 1}) {
          const int32_t a = heading + sign * k;
          const int32_t px = x + static_cast<int32_t>((static_cast<int64_t>(MTH_Cos(a)) * b->searchDistance) >> 16);
          const int32_t py = y + static_cast<int32_t>((static_cast<int64_t>(MTH_Sin(a)) * b->searchDistance) >> 16);
          if (Map_CheckLine(x, y, px, py, 0)) {
            // Brings the angle into 0 to 359, since the search can leave that range: 10 - 15 = -5
            // becomes 355.
            c->base = ((a % 360 + 360) % 360) * kAngle;
            found = true;
            break;
          }
        }
        if (found) break;
      }
      // Each failed sweep shortens the probe, 300 to 200 to 100 to 0, so later searches accept
      // nearer openings. At 0 the task stops turning gradually and takes the base heading at once.
      b->searchDistance = std::max(b->searchDistance - 100, 0);
      if (b->searchDistance == 0) c->current = c->base;
      break;
    }
    default: break;
  }
}

void WAZA_Laser_WaveStep(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  TamaData* d = TAMA_Data(t);
  MotionComponent* c = Comp(t, 3, VEC_DIR);
  if (p == nullptr || d == nullptr || d->wave == nullptr || c == nullptr) return;
  TamaWave& w = *d->wave;
  // Flag 4 draws a new step on each call, which makes the swing uneven; otherwise the one from
  // phase entry is kept.
  if (p->facing.flags & 4) w.step = static_cast<uint16_t>(WAZA_Range(w.stepMin, w.stepMax));
  TASK* prev = WAZA_LinkTask(t->work[kTamaLinkPrev]);
  const TamaData* pd = TAMA_Data(prev);
  const BattleBlock* pb = WAZA_Block(prev);
  int32_t offset;
  // Behind another wave bullet, the swing is built on that bullet's offset, direction and base,
  // plus this one's own step, so the chain follows its leader. Without one, the bullet swings from
  // its own offset.
  if (pd != nullptr && pd->wave != nullptr && pb != nullptr && pb->shotClass == 2) {
    w.direction = pd->wave->direction;
    offset = pd->wave->offset + w.step * w.direction;
    if (const MotionComponent* pc = Comp(prev, 3, VEC_DIR)) c->base = pc->base;
  } else {
    offset = w.offset + w.step * w.direction;
  }
  // Limits a full turn or more apart mean endless rotation, so the offset wraps: 350 + 20 gives
  // 10. Narrower limits make it bounce: with high 30, 25 + 10 is held at 30 and the direction
  // turns, giving 20 next.
  if (w.high - w.low >= 360) {
    offset = (offset % 360 + 360) % 360;
  } else if (w.direction < 0 && offset <= w.low) {
    offset = w.low;
    w.direction = 1;
  } else if (w.direction > 0 && offset >= w.high) {
    offset = w.high;
    w.direction = -1;
  }
  w.offset = static_cast<int16_t>(offset);
  c->offset = offset * kAngle;
}

// Slows the task while it has far to turn, by lowering the speed's offset rather than its base, so
// the phase's own speed can come back afterwards.
void WAZA_Speed_TurnBrake(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  MotionComponent* dir = Comp(t, 3, VEC_DIR);
  MotionComponent* sp = Comp(t, 3, VEC_SPEED);
  if (p == nullptr || dir == nullptr || sp == nullptr || !(p->moveDirection.flags & 8)) return;
  // Folds the remaining turn into 0 to 180 degrees: from 350 to 10 the raw difference is -340,
  // then 20.
  int32_t diff = ((dir->base + dir->offset - dir->current) / kAngle) % 360;
  if (diff < 0) diff += 360;
  if (diff > 180) diff = 360 - diff;
  const int32_t step = std::abs(sp->step);
  if (diff <= 45) {
    if (sp->offset > 0) sp->offset = std::max(sp->offset - step, 0);
    else if (sp->offset < 0) sp->offset = std::min(sp->offset + step, 0);
  } else {
    // The offset stops at minus the base, where the target speed is exactly 0 and not a reverse
    // movement.
    sp->offset = std::max(sp->offset - step, -sp->base);
  }
  // The target has moved, so the step needs its sign worked out again; its size is unchanged.
  sp->step = Toward(sp->current, static_cast<int64_t>(sp->base) + sp->offset, step);
}

// The running counterpart of WAZA_Chip_SetupNormal for modes 0 and 1, active with flag 2. Only the
// base is renewed, so the offset drawn on entry still applies.
void WAZA_Chip_Track(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  MotionComponent* c = Comp(t, 3, VEC_ANGLE2);
  if (p == nullptr || c == nullptr || !(p->facing.flags & 2)) return;
  if (p->facing.mode == 0) c->base = t->motion->angle2 * kAngle;
  if (p->facing.mode == 1) c->base = AngleTo(t, b->lock[1]) * kAngle;
}

void WAZA_Scale_Setup(TASK* t, int16_t* current, int16_t* target, int16_t* step) {
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  if (f == nullptr) return;
  const WazaZoomCalc& s = f->scale;
  if (!Keep(s.initial[0])) *current = static_cast<int16_t>(WAZA_Range(s.initial[0], s.initial[1]));
  if (!Keep(s.final_[0])) *target = static_cast<int16_t>(WAZA_Range(s.final_[0], s.final_[1]));
  // Must come last, because the sign depends on the current and target values written above.
  if (!Keep(s.step[0])) *step = static_cast<int16_t>(Toward(*current, *target, WAZA_Range(s.step[0], s.step[1])));
}

void WAZA_Scale_Step(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  // The scale array holds current, target and step. Once the target is reached the sprite is no
  // longer written.
  if (b == nullptr || b->scale[2] == 0 || b->scale[0] == b->scale[1]) return;
  int32_t next = b->scale[0] + b->scale[2];
  // Stops an overshoot in either direction: 95 with step 10 and target 100 ends at 100, not 105.
  if ((b->scale[2] > 0 && next > b->scale[1]) || (b->scale[2] < 0 && next < b->scale[1])) next = b->scale[1];
  b->scale[0] = static_cast<int16_t>(next);
  if (SpriteObject* o = Sprite(t)) o->scaleX = o->scaleY = static_cast<uint16_t>(next);
}

void WAZA_Vib_LandStep(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  if (p == nullptr || p->vibration.when != 2 || t->motion == nullptr) return;
  const TaskMotion& m = *t->motion;
  // A landing is the one frame in which the height goes from above 0 to 0 or below, so a task
  // resting on the ground does not set off the quake again.
  if (m.prev[2] > 0 && m.ipos[2] < 1)
    Map_QuakeOtherViewsAt(View(*b), m.ipos[0], m.ipos[1] - m.ipos[2], p->vibration.stopTime, p->vibration.size);
}

// The afterimage effects carry their own data (the effects' part); here they
// are spawned with their sprites' blend values.
void WAZA_Afterimage_Step(TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(t);
  if (p == nullptr || t->motion == nullptr || (p->afterimage.type != 1 && p->afterimage.type != 2)) return;
  const WazaAfterimage& a = p->afterimage;
  const int32_t* pos = t->motion->ipos;
  // Each call makes one effect, so the trail comes from repeated calls. Type 1 uses effect 0 and
  // type 2 effect 1, which alone takes the second blend level.
  TASK* e = EFT_Make(t, a.type == 1 ? 0 : 1, pos[0], pos[1] - 32, pos[2] - 32);
  if (SpriteObject* o = Sprite(e)) {
    o->level = static_cast<uint16_t>(a.initial[0]);
    if (a.type == 2) o->level2 = static_cast<uint16_t>(a.initial[1]);
  }
}

void WAZA_EftSpec_Spawn(TASK* t, const WazaEftSpec* spec, int32_t x, int32_t y, int32_t z) {
  if (spec == nullptr || spec->kind < 0) return;
  // A negative box index or an empty box leaves the given point unshifted.
  if (const RECT* box = HitBox(t, spec->box)) {
    x += box->left;
    // The box becomes ground position and height: bottom goes to y and the box height to z. With
    // top -40 and bottom 10, y gains 10 and z gains 50, so y - z moves by -40, the top edge.
    y += box->bottom;
    z += box->bottom - box->top;
  }
  // The chance call yields how many copies to make; zero or less makes none.
  const int n = BAT_Chance_Get(spec->frequency);
  for (int i = 0; i < n; ++i) EFT_Make(t, spec->kind, x, y, z);
}

// Lock points ---------------------------------------------------------------------------

namespace {

// One step along a link kind from a task; null when it leads nowhere.
TASK* LinkOf(TASK* from, int kind) {
  if (from == nullptr) return nullptr;
  switch (kind) {
    case 2: return WAZA_LinkTask(from->work[kTamaLinkParent]);
    case 3:
    case 4:
    case 5: {
      BattleBlock* b = WAZA_Block(from);
      // Kinds 3, 4 and 5 lead to the targets of the task's own lock points 0, 1 and 2.
      return b != nullptr ? WAZA_LinkTask(b->lock[kind - 3].target) : nullptr;
    }
    case 6: return WAZA_LinkTask(from->work[kTamaLinkPrev]);
    case 7: return WAZA_LinkTask(from->work[kTamaLinkNext]);
    case 8: return WAZA_LinkTask(from->work[kTamaLinkFirst]);
    case 9: return WAZA_LinkTask(from->work[kTamaLinkLast]);
    case 13: return WAZA_LinkTask(from->work[kTamaLinkHit]);
    default: return nullptr;
  }
}

// Must list the same kinds as LinkOf; one missing here would be passed over by WAZA_Lock_Resolve
// as unknown.
bool IsLinkKind(int kind) { return kind == 2 || (kind >= 3 && kind <= 9) || kind == 13; }

// Follows a link kind depth times (depth 0 and 1 once), stopping at the last
// live task.
TASK* Walk(TASK* from, int kind, int32_t depth) {
  TASK* cur = LinkOf(from, kind);
  if (cur == nullptr) return nullptr;
  // The task count bounds the walk, so links that form a ring cannot keep it going for a huge
  // depth.
  for (int32_t d = 1; d < depth && d < kTaskCount; ++d) {
    TASK* next = LinkOf(cur, kind);
    if (next == nullptr) break;
    cur = next;
  }
  return cur;
}

bool Alive(const TASK* t) { return t != nullptr && t->active && t->motion != nullptr; }

}  // namespace

// Finds the target in up to two steps, the second starting from the task the first one found: kind
// 2 then 6 is the parent's previous bullet. It returns 0 for bad input or a first kind of 15,
// leaving the lock untouched. A 1 does not promise a live target, so callers must check
// lock->target.
int WAZA_Lock_Resolve(TASK* t, const WazaLockSpec* spec, WazaLockPoint* lock) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || t->motion == nullptr || spec == nullptr || lock == nullptr) return 0;
  const int kinds[2] = {spec->kind1, spec->kind2};
  const int32_t depths[2] = {spec->depth1, spec->depth2};
  if (kinds[0] == 15) return 0;
  TASK* cur = t;
  for (int step = 0; step < 2; ++step) {
    const int kind = kinds[step];
    if (step == 1 && !Alive(cur)) break;
    if (kind == 15) break;
    // These kinds give a bare point without a target and end the search at once. Kind 11 reapplies
    // the stored offset, so the point moves with the actor: x 100 and dx 20 give 120. Kind 14
    // copies the block's fire lock.
    if (kind == 11 || kind == 14) {
      const int32_t* p = t->motion->ipos;
      if (kind == 11) {
        lock->x = p[0] + lock->dx;
        lock->y = p[1] + lock->dy;
        lock->z = p[2] + lock->dz;
      } else {
        lock->x = b->fireLock.x;
        lock->y = b->fireLock.y;
        lock->z = b->fireLock.z;
      }
      lock->target = 0;
      lock->dx = lock->x - p[0];
      lock->dy = lock->y - p[1];
      lock->dz = lock->z - p[2];
      return 1;
    }
    if (kind == 0) {
      // Keeps the target already held; as a second kind it changes nothing.
      if (step == 0) cur = WAZA_LinkTask(lock->target);
    } else if (kind == 1) {
      if (step == 0) cur = t;
    } else if (kind == 10) {
      // Takes the mech of the task reached so far, or the actor's own when that task has no block.
      cur = MEKA_GetLive(static_cast<int>(WAZA_Block(cur) ? WAZA_Block(cur)->mechId : b->mechId));
    } else if (IsLinkKind(kind)) {
      TASK* from = cur;
      cur = Walk(from, kind, depths[step]);
      // The last bullet of the actor itself: its previous bullet, else the owner.
      if (kind == 9 && cur == t) {
        cur = WAZA_LinkTask(t->work[kTamaLinkPrev]);
        if (cur == nullptr) cur = MEKA_GetLive(static_cast<int>(b->mechId));
      }
    }
    // Kind 12 and unknown kinds leave the result as it is.
  }
  const int32_t* p = t->motion->ipos;
  if (Alive(cur)) {
    lock->target = WAZA_Link(cur);
    lock->x = cur->motion->ipos[0];
    lock->y = cur->motion->ipos[1];
    lock->z = cur->motion->ipos[2];
    lock->dx = lock->x - p[0];
    lock->dy = lock->y - p[1];
    lock->dz = lock->z - p[2];
  } else {
    // With the target lost, only the link is cleared; the last position and offsets stay usable as
    // a point.
    lock->target = 0;
  }
  return 1;
}

// Moves a resolved lock onto one of its target's hit boxes. It adds to the position, so
// WAZA_Lock_Resolve must refresh the lock before each call or the shifts pile up. It returns 0
// only without a live target; a missing box still gives 1 with zero box offsets.
int WAZA_Lock_AddBox(TASK* t, const WazaLockSpec* spec, WazaLockPoint* lock, int box, WazaBoxState* state) {
  TASK* target = WAZA_LinkTask(lock->target);
  if (!Alive(target)) return 0;
  lock->ox = lock->oy = lock->oz = 0;
  if (spec->flags & 2) return 1;
  // A negative box asks the selector for one, which also advances the caller's state.
  if (box < 0) {
    if (state == nullptr) return 1;
    box = WAZA_BoxSel_Next(spec, state);
    if (box < 0) return 1;
  }
  const RECT* r = HitBox(target, box);
  if (r == nullptr) return 1;
  lock->ox = r->left;
  lock->oy = r->bottom;
  lock->oz = r->bottom - r->top;
  lock->x += lock->ox;
  lock->y += lock->oy;
  lock->z += lock->oz;
  lock->dx += lock->ox;
  lock->dy += lock->oy;
  lock->dz += lock->oz;
  (void)t;
  return 1;
}

int WAZA_BoxSel_Next(const WazaLockSpec* spec, WazaBoxState* s) {
  const uint32_t mask = spec->boxMask;
  // The range test guards the shift, which is undefined for counts of 32 or more.
  auto bit = [&](int i) { return i >= 0 && i < 32 && ((mask >> i) & 1u) != 0; };
  switch (spec->boxMode) {
    case 1: return s->box;
    // In this mode the mask is no bit set but a box number counted from 1: 5 means box 4, and 0
    // means none.
    case 3: return spec->boxMask > 0 ? spec->boxMask - 1 : -1;
    case 2: break;
    default: return -1;
  }
  if (mask == 0) return -1;
  int found = -1;
  switch (spec->several) {
    case 0:
      // Searches upward from the cursor and wraps past bit 31: from cursor 30 with only bit 1 set,
      // the fourth try finds box 1.
      for (int k = 0; k < 32 && found < 0; ++k)
        if (bit((s->cursor + k) % 32)) found = (s->cursor + k) % 32;
      break;
    case 1: {
      int cursor = s->cursor;
      // A step of 0 would never move the cursor, so it becomes 1 and is stored back for the
      // advance at the end.
      int step = s->step != 0 ? s->step : 1;
      for (int k = 0; k < 128 && found < 0; ++k) {
        if (bit(cursor)) {
          found = cursor;
          break;
        }
        cursor += step;
        // The search sweeps back and forth, turning round at 1 and 30.
        if (cursor < 1 || cursor > 30) {
          step = -step;
          cursor = cursor < 1 ? 1 : 30;
        }
      }
      s->cursor = static_cast<uint8_t>(cursor);
      s->step = static_cast<int8_t>(step);
      break;
    }
    default:
      // Draws bits 0 to 30 until one is set in the mask; the limit keeps a sparse mask from
      // holding up the frame.
      for (int k = 0; k < 1024 && found < 0; ++k) {
        const int i = plat::Rand() % 31;
        if (bit(i)) found = i;
      }
      break;
  }
  if (found < 0) return -1;
  s->box = static_cast<int8_t>(found);
  // The next search starts one step beyond this box. Adding 32 keeps the remainder from going
  // negative: box 0 with step -1 gives 31.
  s->cursor = static_cast<uint8_t>((found + s->step + 32) % 32);
  return found;
}
