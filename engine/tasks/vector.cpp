/*
 * Ramps the components of a task's motion vectors toward their targets, merges the vectors into
 * one heading and speed, and adds the result to the task's position and sprite. The steps build on
 * each other: VEC_Update changes the components, VEC_Compose reads them and VEC_Move uses the
 * composed values, so a ramp shows in the same frame only in that order. Setters and ramps find a
 * vector through the motion block's table, while VEC_Compose walks the storage slots; a vector
 * from VEC_Alloc has to be entered in the table before the former can reach it.
 */
#include "engine/tasks/vector.h"

#include <cstdlib>
#include <cstring>

#include "engine/tasks/motion_text_cp932.h"
#include "engine/sprites/sprite_link.h"
#include "engine/tasks/task.h"
#include "engine/shell/utility.h"

namespace {

VecHooks g_hooks;
// Handed out for a task without a motion block (never advanced or combined).
MotionVector g_scratch;

// Gives the setters something to write to when there is no real vector. It is zeroed at each call,
// so values stored through an earlier pointer are lost.
MotionVector* Spare(TASK* t) {
  MotionVector* v = (t && t->motion) ? &t->motion->spare : &g_scratch;
  std::memset(v, 0, sizeof *v);
  return v;
}

MotionVector* TableEntry(TASK* t, int k) {
  if (!t || !t->motion || k < 0 || k >= kMotionVectors) return nullptr;
  return t->motion->table[k];
}

// Corrects by one turn at most, so deg has to lie in -360..719.
int32_t Wrap360(int32_t deg) {
  if (deg < 0) deg += 360;
  if (deg >= 360) deg -= 360;
  return deg;
}

int32_t WrapTurn(int32_t v) {
  // The remainder keeps the sign of v: -256 stays -256 and then becomes 91904, which is 359
  // degrees.
  v %= kMotionTurn;
  return v < 0 ? v + kMotionTurn : v;
}

void AdvanceLinear(MotionComponent& c) {
  const int32_t target = c.base + c.offset;
  if (c.step == 0) {
    c.current = target;
    return;
  }
  if (c.current == target) return;
  // The 64-bit sum cannot overflow near the int32_t limits. A step past the target is cut to it:
  // from 0 to 10 by 4 gives 4, 8, 10.
  const int64_t next = static_cast<int64_t>(c.current) + c.step;
  if ((c.step > 0 && next > target) || (c.step < 0 && next < target)) {
    c.current = target;
  } else {
    c.current = static_cast<int32_t>(next);
  }
}

void AdvanceAngle(MotionComponent& c) {
  const int32_t target = c.base + c.offset;
  if (c.step == 0) {
    c.current = target;
    return;
  }
  if (c.current == target) return;
  if (c.mode == VEC_MODE_SHORTEST) {
    // The shorter way round; exactly 180 degrees away turns negative.
    const int32_t d = (target - c.current) >> 8;
    // From 350 to 10 degrees d is -340, so the step turns positive and the angle goes up through
    // 360.
    const bool negative = (d > -180 && d < 1) || d >= 180;
    c.step = negative ? -std::abs(c.step) : std::abs(c.step);
  }
  const int64_t from = c.current;
  int64_t to = from + c.step;
  // The target is also tested one turn lower and higher, so that a step across 0 still stops on
  // it: from 350 by 20 toward 10 degrees, 370 is hit and wraps to 10. A target of a full turn or
  // more is no stop, and the angle keeps rotating.
  if (target < kMotionTurn) {
    const int64_t stops[3] = {target, static_cast<int64_t>(target) - kMotionTurn,
                              static_cast<int64_t>(target) + kMotionTurn};
    for (int64_t s : stops) {
      if ((c.step > 0 && from < s && to >= s) || (c.step < 0 && from > s && to <= s)) {
        to = s;
        break;
      }
    }
  }
  c.current = WrapTurn(static_cast<int32_t>(to % kMotionTurn));
}

// The running values of the combination; a value whose component is off
// stays unset.
struct Running {
  bool hasS = false, hasA = false, hasA3 = false, hasV = false;
  int32_t S = 0, A = 0, A3 = 0, V = 0;
};

// Scales the totals gathered so far, not the share of vector k alone, so the order of the slots
// affects the result.
void Scale(TASK* t, int k, Running& r) {
  if (r.hasS && g_hooks.scaleSpeed) g_hooks.scaleSpeed(t, k, &r.S);
  if (r.hasV && g_hooks.scaleThird) g_hooks.scaleThird(t, k, &r.V);
}

}  // namespace

void VEC_SetHooks(const VecHooks& hooks) { g_hooks = hooks; }

void TASK_Motion_SetPos(TaskMotion* m, int32_t x, int32_t y, int32_t z) {
  if (!m) return;
  const int32_t v[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    // Shifting as unsigned keeps negative positions well defined. Only the low 16 bits survive, so
    // a coordinate has to fit -32768..32767.
    m->pos[i] = static_cast<int32_t>(static_cast<uint32_t>(v[i]) << 16);
    m->ipos[i] = v[i];
    m->prev[i] = v[i];
  }
}

// Takes the lowest unused slot and writes only its used and kind fields; on, life and the
// components keep what the slot held before.
MotionVector* VEC_Alloc(TASK* t, int kind) {
  if (t && t->motion) {
    TaskMotion* m = t->motion;
    for (int i = 0; i < kMotionVectors; ++i) {
      if (m->vec[i].used) continue;
      m->table[i] = nullptr;
      m->vec[i].used = 1;
      m->vec[i].kind = static_cast<uint8_t>(kind);
      return &m->vec[i];
    }
  }
  SYS_DebugPrint("%s", kTextVectorOverflow);
  return Spare(t);
}

MotionComponent* VEC_SetValue(TASK* t, int k, int c, int32_t value) {
  MotionVector* v = TableEntry(t, k);
  if (!v || c < 0 || c > 3) v = Spare(t), c = (c < 0 || c > 3) ? 0 : c;
  MotionComponent& mc = v->comp[c];
  mc.start = mc.base = mc.current = value;
  // With step 0 an advance sets current to base + offset, which is value again, so the component
  // holds still. The mode is left as it was.
  mc.offset = mc.step = 0;
  return &mc;
}

MotionComponent* VEC_SetRamp(TASK* t, int k, int c, int32_t start, int32_t base, int32_t offset, int32_t step) {
  MotionVector* v = TableEntry(t, k);
  if (!v || c < 0 || c > 3) v = Spare(t), c = (c < 0 || c > 3) ? 0 : c;
  MotionComponent& mc = v->comp[c];
  mc.base = base;
  mc.offset = offset;
  mc.start = mc.current = start;
  mc.step = std::abs(step);
  // The caller's sign of step is ignored: from 0 to a target of 768 a step of -64 becomes 64, and
  // from 1024 it becomes -64.
  if (static_cast<int64_t>(start) >= static_cast<int64_t>(base) + offset) mc.step = -mc.step;
  return &mc;
}

void VEC_Update(TASK* t, int k) {
  if (k == kMotionVectors) {
    for (int i = 0; i < kMotionVectors; ++i) VEC_AnimateOne(t, i);
  } else {
    VEC_AnimateOne(t, k);
  }
}

void VEC_AnimateOne(TASK* t, int k) {
  MotionVector* v = TableEntry(t, k);
  if (!v || !v->used) return;
  for (int c = 0; c < 4; ++c) {
    MotionComponent& mc = v->comp[c];
    if (mc.mode != VEC_MODE_OFF) {
      if (c == VEC_DIR || c == VEC_ANGLE2) {
        AdvanceAngle(mc);
      } else {
        AdvanceLinear(mc);
      }
    }
    if (c == VEC_DIR && t->type == TT_TAMA) VEC_Homing(t);
    // The first component to reach its target in this mode frees the whole vector; the components
    // after it are not advanced, and VEC_Compose skips the slot.
    if (mc.mode == VEC_MODE_FREE_AT_TARGET && mc.current == mc.base + mc.offset) {
      v->used = 0;
      return;
    }
  }
}

// Battle kind 1 switches the levels off. Not every level slows: 1000 becomes 900 at level 1, but
// 2000, 1500 and 1250 at levels 6, 7 and 8.
int32_t VEC_SlowDown(int32_t x, int level) {
  if (g_hooks.battleKind && g_hooks.battleKind() == 1) return x;
  switch (level) {
    case 0: return x;
    case 1: return x - x / 10;
    case 2: return x - (x >> 2);
    case 3: return x >> 1;
    case 4: return x >> 2;
    case 5: return x >> 3;
    case 6: return static_cast<int32_t>(static_cast<int64_t>(x) * 2);
    case 7: return x + (x >> 1);
    case 8: return x + (x >> 2);
    case 9: return 0;
    default: return x;  // an unknown level slows nothing
  }
}

void VEC_Compose(TASK* t) {
  if (!t || !t->motion) return;
  TaskMotion* m = t->motion;
  int levels[kMotionVectors] = {};
  if (t->type == TT_MEKA && g_hooks.phaseSlowDown) {
    int8_t l0 = 0, l2 = 0;
    if (g_hooks.phaseSlowDown(t, &l0, &l2)) {
      levels[0] = l0;
      levels[2] = l2;
    }
  }
  Running r;
  bool first = true;
  for (int k = 0; k < kMotionVectors; ++k) {
    MotionVector& v = m->vec[k];
    if (!v.used || !v.on || v.life < 0) continue;
    // Zero means permanent, so a count that runs out has to become the expired mark instead. The
    // slot stays used, and VEC_Alloc passes over it until that flag is cleared.
    if (v.life > 0 && --v.life == 0) v.life = kVecLifeExpired;  // still counts in this frame
    const MotionComponent& dir = v.comp[VEC_DIR];
    const MotionComponent& spd = v.comp[VEC_SPEED];
    const MotionComponent& third = v.comp[VEC_THIRD];
    const MotionComponent& ang2 = v.comp[VEC_ANGLE2];
    if (first) {
      first = false;
      if (spd.mode) r.hasS = true, r.S = VEC_SlowDown(spd.current, levels[k]);
      if (dir.mode) r.hasA = true, r.A = dir.current >> 8;
      if (ang2.mode) r.hasA3 = true, r.A3 = ang2.current >> 8;
      if (third.mode) r.hasV = true, r.V = third.current;
      Scale(t, k, r);
      continue;
    }
    if (ang2.mode) {
      const int32_t a3 = ang2.current >> 8;
      r.A3 = r.hasA3 ? static_cast<int32_t>((static_cast<int64_t>(a3) + r.A3) >> 1) : a3;
      r.hasA3 = true;
    }
    if (third.mode) {
      // A running average in which later slots weigh more: 100, 200 and 400 give 150, then 275.
      r.V = r.hasV ? static_cast<int32_t>((static_cast<int64_t>(third.current) + r.V) >> 1) : third.current;
      r.hasV = true;
    }
    if (spd.mode) {
      const int32_t s = VEC_SlowDown(spd.current, levels[k]);
      const int32_t a = dir.current >> 8;
      // Without both a nonzero speed and a heading there is nothing to add to, so this vector's
      // speed and direction replace the running ones.
      if (!r.hasS || r.S == 0 || !r.hasA) {
        r.S = s, r.A = a;
        r.hasS = r.hasA = true;
      } else if (s != 0) {
        // Adds the two as vectors: speeds 768 at 0 degrees and 1024 at 90 degrees give 1280, or 5
        // pixels per frame.
        int64_t vx = static_cast<int64_t>(MTH_Cos(r.A)) * r.S + static_cast<int64_t>(MTH_Cos(a)) * s;
        int64_t vy = static_cast<int64_t>(MTH_Sin(r.A)) * r.S + static_cast<int64_t>(MTH_Sin(a)) * s;
        const int64_t qx = vx >> 16, qy = vy >> 16;
        r.S = static_cast<int32_t>(MTH_Sqrt(qx * qx + qy * qy));
        // The heading of (vx, vy); both scaled alike to fit the angle function.
        while (vx > INT32_MAX / 2 || vx < INT32_MIN / 2 || vy > INT32_MAX / 2 || vy < INT32_MIN / 2) {
          vx /= 2;
          vy /= 2;
        }
        r.A = MTH_GetAngle(0, 0, static_cast<int32_t>(vx), static_cast<int32_t>(vy));
      }
      Scale(t, k, r);
    }
  }
  m->prevSpeed = m->speed;
  // Speed drops to 0 when no vector supplies one, while heading, second angle and third value keep
  // their last state, so a halted task still faces the same way.
  m->speed = r.hasS ? (r.S >> 8) : 0;
  if (r.hasA) m->direction = Wrap360(r.A);
  if (r.hasA3) m->angle2 = Wrap360(r.A3);
  if (r.hasV) m->third = r.V;
}

void VEC_Move(TASK* t) {
  if (!t || !t->motion) return;
  TaskMotion* m = t->motion;
  const int32_t dir = m->direction;
  // Unsigned arithmetic lets the position wrap around where signed overflow would be undefined.
  m->pos[0] = static_cast<int32_t>(static_cast<uint32_t>(m->pos[0]) +
                                   static_cast<uint32_t>(MTH_Cos(dir)) * static_cast<uint32_t>(m->speed));
  m->pos[1] = static_cast<int32_t>(static_cast<uint32_t>(m->pos[1]) +
                                   static_cast<uint32_t>(MTH_Sin(dir)) * static_cast<uint32_t>(m->speed));
  m->ipos[0] = m->pos[0] >> 16;
  m->ipos[1] = m->pos[1] >> 16;
  const SpriteLink& link = SpriteLink_Get();
  if (t->disp && t->disp->sprite >= 0 && link.setPosition) {
    link.setPosition(t->disp->sprite, static_cast<int16_t>(m->ipos[0]), static_cast<int16_t>(m->ipos[1]));
  }
}

bool VEC_HomingTurn(int32_t h, int32_t d, int32_t r, bool firstPasses, int32_t* out) {
  int32_t n;
  if (r == 0) {
    if (!firstPasses) return false;
    n = d;
  } else {
    for (int turn = -1; turn <= 1; ++turn) {
      // Trying the range a turn lower and higher catches headings on both sides of 0: with h 359,
      // d 2 and r 5, the range 357..367 matches.
      if (h > d - r + 360 * turn && h < d + r + 360 * turn) return false;  // close enough already
    }
    const int32_t diff = h - d;
    // The new heading lies r degrees from d, on the side h is on: h 350, d 10 and r 5 give 5.
    n = ((diff > 0 && diff < 180) || diff <= -180) ? d + r : d - r;
  }
  *out = ((n % 360) + 360) % 360;
  return true;
}

void VEC_Homing(TASK* bullet) {
  if (!bullet || !g_hooks.homing) return;
  VecHomingInput in;
  if (!g_hooks.homing(bullet, &in)) return;
  if ((in.mode != 1 && in.mode != 2) || !in.haveTarget) return;
  MotionVector* v = TableEntry(bullet, 3);
  if (!v) return;
  MotionComponent& c = v->comp[VEC_DIR];
  int32_t n = 0;
  // Only current changes; base, offset and step stay, so the next advance of this component starts
  // from the new heading.
  if (VEC_HomingTurn(c.current >> 8, in.targetDir, in.turnRate, in.firstPasses, &n)) c.current = n << 8;
}
