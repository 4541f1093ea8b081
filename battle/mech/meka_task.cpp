// The mech task: creation and destruction, the update, control, motion-state
// and facing slots, landing, tumbling, hovering, targets and the parameters a
// mech takes from its type and level.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/mech/meka_internal.h"
#include "battle/mech/meka_text.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

using namespace meka;

namespace {

// The smallest size of the mech data block; MEKA_Create takes the larger of this and the size of
// the structure.
constexpr int kDataSize = 360;
// Scale of the vector components: one degree or one unit of speed is 256, so a heading of 90
// degrees is stored as 23040.
constexpr int kAngle = 256;

// Direction of the held bits up 1, down 2, left 4, right 8; -1 none.
constexpr int16_t kDirTable[16] = {-1, 270, 90, -1, 180, 225, 135, -1, 0, 315, 45, -1, -1, -1, -1, -1};
// Facing sector of the held bits (facing mode 3); -1 unchanged.
constexpr int8_t kPadSector[16] = {-1, 4, 0, -1, 2, 3, 1, -1, 6, 5, 7, -1, -1, -1, -1, -1};

// Can be null, for example when no sprite object was free at creation, so users test the result
// before they touch it.
SpriteObject* Sprite(TASK* t) { return t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr; }

// The C++ remainder keeps the sign, so a negative angle needs the extra turn: -68 becomes 292.
int Wrap360(int a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

int HeldDirs() { return GamePad.held & 0xF; }

void Heat(TASK* t, int amount) { MEKA_AddHeat(t, amount); }

// A missing sprite counts as stopped; otherwise the states that wait for the end of an animation
// would hang without one.
bool AnimStopped(TASK* t) {
  SpriteObject* o = Sprite(t);
  return o == nullptr || !o->animating;
}

void SetAnim(TASK* t, int a, int restart, int loop) { MEKA_SetAnim(0, t, a, restart, loop); }

// Stores an animation request and shows it unless a skill, a down or a
// landing holds the sprite.
void PlayAnim(TASK* t, int a, int restart, int loop) {
  // The request is stored before the test, so an animation that is held back now can be shown
  // later by ShowRequest.
  BattleBlock* b = WAZA_Block(t);
  b->animRequest[0] = static_cast<uint32_t>(a);
  b->animRequest[1] = static_cast<uint32_t>(restart);
  b->animRequest[2] = static_cast<uint32_t>(loop);
  if (MEKA_Block(t)->wazaRunning || b->downFlag != 0 || b->landingStep >= 0) return;
  SetAnim(t, a, restart, loop);
}

// In the air the request is kept for later, and the rising animation 26 or the falling 27 is shown
// in its place, chosen by comparing this height with the previous one.
void PlayAnimAir(TASK* t, int a, int restart, int loop) {
  if (!InAir(t)) {
    PlayAnim(t, a, restart, loop);
    return;
  }
  BattleBlock* b = WAZA_Block(t);
  b->animRequest[0] = static_cast<uint32_t>(a);
  b->animRequest[1] = static_cast<uint32_t>(restart);
  b->animRequest[2] = static_cast<uint32_t>(loop);
  const bool falling = t->motion->ipos[2] < t->motion->prev[2];
  SetAnim(t, falling ? 27 : 26, 1, 1);
}

void ShowRequest(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  PlayAnimAir(t, static_cast<int>(b->animRequest[0]), static_cast<int>(b->animRequest[1]),
              static_cast<int>(b->animRequest[2]));
}

void SetFacingMode(TASK* t, int mode) {
  if (t->exec[kSlotFacing] != nullptr) TASK_Func_Change(t, kSlotFacing, mode);
}

int32_t Speed(TASK* t) {
  MotionVector* v = Vec(t, kVecOwn);
  return v != nullptr ? v->comp[VEC_SPEED].current : 0;
}

// Vector 0's speed ramps to `to` (8.8) by step a frame.
void RampSpeed(TASK* t, int32_t to, int32_t step) {
  MotionVector* v = Vec(t, kVecOwn);
  if (v == nullptr) return;
  MotionComponent& c = v->comp[VEC_SPEED];
  c.mode = VEC_MODE_ON;
  c.base = to;
  c.offset = 0;
  // The step carries the sign of the direction to go: from 4096 down to 0 a step of 2048 is stored
  // as -2048.
  c.step = c.current <= to ? step : -step;
  v->on = 1;
}

void SetSpeedNow(TASK* t, int32_t s) {
  MotionVector* v = Vec(t, kVecOwn);
  if (v == nullptr) return;
  MotionComponent& c = v->comp[VEC_SPEED];
  c.mode = VEC_MODE_ON;
  // Setting the three values alike and clearing the step leaves no ramp from an earlier RampSpeed
  // running.
  c.start = c.base = c.current = s;
  c.offset = c.step = 0;
  v->on = 1;
}

// The heading of vector 0 turns toward its base at `rate` degrees a frame.
void HeadingActive(TASK* t, int rate) {
  MotionVector* v = Vec(t, kVecOwn);
  if (v == nullptr) return;
  MotionComponent& c = v->comp[VEC_DIR];
  c.mode = VEC_MODE_SHORTEST;
  c.step = rate * kAngle;
}

// Turns the facing angle, not the heading of the movement, toward the first target. Without a
// target the old base stays; MEKA_UpdateTargets refreshes the base while the component is switched
// on.
void FacingTurn(TASK* t, int rate) {
  MotionVector* v = Vec(t, kVecOwn);
  if (v == nullptr) return;
  MotionComponent& c = v->comp[VEC_ANGLE2];
  c.mode = VEC_MODE_SHORTEST;
  c.step = rate * kAngle;
  if (TASK* target = MEKA_FirstTarget(t)) {
    c.base = MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1], target->motion->ipos[0],
                          target->motion->ipos[1]) *
             kAngle;
    c.offset = 0;
  }
}

// The base is cleared along with the current speed, so that a ramp still in progress has nothing
// left to move toward.
void Vec0Off(TASK* t) {
  if (MotionVector* v = Vec(t, kVecOwn)) {
    v->comp[VEC_SPEED].current = v->comp[VEC_SPEED].base = 0;
    v->comp[VEC_SPEED].step = 0;
    v->comp[VEC_DIR].mode = VEC_MODE_OFF;
  }
}

// Direction class of the motion heading against the sprite's direction.
int MoveDirClass(TASK* t) {
  SpriteObject* o = Sprite(t);
  if (o == nullptr) return 0;
  // Pattern offset 0 stands for 90 degrees. With that offset a heading of 90 gives class 0, 0
  // gives class 1, 270 gives class 3 and 180 gives class 2. Dash and brake use the class to pick a
  // group of three animations.
  const int spriteAngle = Wrap360((o->patternOffset + 2) * 45);
  const int diff = Wrap360(spriteAngle - t->motion->direction);
  if (diff < 46 || diff >= 316) return 0;
  if (diff < 136) return 1;
  if (diff < 226) return 3;
  return 2;
}

// A negative number in a mech's sound table means no sound.
void PlaySe(int id, int loop) {
  if (id >= 0) SE_Play(id, loop);
}

// Landing ----------------------------------------------------------------------------------

void StartLanding(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  if (MotionVector* v = Vec(t, kVecOwn)) {
    v->comp[VEC_ANGLE2].mode = VEC_MODE_SHORTEST;
    v->comp[VEC_ANGLE2].step = 10 * kAngle;
  }
  // The fall speed sets the length of the landing: 2600 gives an impact of 2 and a step of 2. The
  // impact is capped at 127 to fit its 8 bits, the step at 3. The speed must be read before it is
  // cleared below.
  const int impact = std::abs(b->verticalSpeed) / 1024;
  b->landingImpact = static_cast<int8_t>(std::min(impact, 127));
  b->landingStep = static_cast<int8_t>(std::min(impact, 3));
  b->verticalSpeed = 0;
  SetAnim(t, 28, 1, 0);
  if (SpriteObject* o = Sprite(t)) o->timer = 0;
}

// The landing chain: 28 .. 28 + step, then 34, 33 or 32 up to 34.
void StepLanding(TASK* t) {
  // With step 2 and impact 2 the animations run 28, 29, 30, 32, 33, 34, and the timer is 4 at 30
  // and 2 from 32 on. With step 0 they run 28, 34. Nothing advances until the current animation
  // has stopped.
  BattleBlock* b = WAZA_Block(t);
  if (!AnimStopped(t)) return;
  const int cur = t->disp->anim;
  const int step = b->landingStep;
  const int impact = b->landingImpact;
  int next;
  int time = 0;
  if (cur >= 28 && cur < 28 + step) {
    next = cur + 1;
    time = next == 28 + step ? 2 * impact : 0;
  } else if (cur == 28 + step && cur < 32) {
    next = step == 0 ? 34 : step == 1 ? 33 : 32;
    time = impact;
  } else if (cur >= 32 && cur < 34) {
    next = cur + 1;
    time = impact;
  } else {
    // Must come before ShowRequest, because PlayAnim shows nothing while landingStep is 0 or more.
    b->landingStep = -1;
    ShowRequest(t);
    return;
  }
  SetAnim(t, next, 1, 0);
  if (SpriteObject* o = Sprite(t)) o->timer = static_cast<int16_t>(time);
}

// The tumble of a mech knocked down (down flag set).
void StepTumble(TASK* t) {
  // Works in two parts. While downTimer runs, the mech lies on the ground or tumbles in the air;
  // afterwards tumbleStep is led to an end frame and the stored animation request returns.
  BattleBlock* b = WAZA_Block(t);
  Vec0Off(t);
  if (b->downTimer > 0) {
    --b->downTimer;
    if (!InAir(t)) {
      SetAnim(t, 1, 0, 1);
      Heat(t, -6);
    } else {
      const int fall = t->motion->prev[2] - t->motion->ipos[2];
      // The drop since the previous frame picks the step: 17 or more gives 0, 5 to 16 gives 1, and
      // a slower fall or a rise advances it one a frame up to 4.
      b->tumbleStep = fall >= 17 ? 0 : fall >= 5 ? 1 : static_cast<uint8_t>(std::min(b->tumbleStep + 1, 4));
      if (SpriteObject* o = Sprite(t)) SPR_ShowAnimStep(t->disp->sprite, 2, b->tumbleStep), (void)o;
      Heat(t, 1);
    }
    return;
  }
  // Steps 1 and 2 run back to 0, steps 3 to 7 run forward to 8. At 0 or 8 the next call clears the
  // down and turns the mech to its target through facing mode 4.
  if (b->tumbleStep >= 1 && b->tumbleStep <= 2) {
    --b->tumbleStep;
  } else if (b->tumbleStep >= 3 && b->tumbleStep < 8) {
    ++b->tumbleStep;
  } else {
    HIT_ClearDown(t);
    ShowRequest(t);
    SetFacingMode(t, 4);
    return;
  }
  SPR_ShowAnimStep(t->disp->sprite, 2, b->tumbleStep);
}

// 1 while the tumble or the landing chain holds the mech.
bool CheckBusy(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  // Motion state 6 is left out because a mech lying down is run by DownInit, DownRun and
  // StateRules. A tumble is handled before a landing, so the two do not drive the sprite in the
  // same frame.
  if (b->downFlag != 0 && MEKA_Block(t)->motionState != 6) {
    StepTumble(t);
    return true;
  }
  if (b->landingStep >= 0) {
    StepLanding(t);
    return true;
  }
  return false;
}

// Hover of a set-up battle: the mech floats toward its hover height.
bool Hover(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  if (BattleKind != 1 || m->hoverHeight <= 0 || m->wazaRunning) return false;
  BattleBlock* b = WAZA_Block(t);
  // The speed follows the gap to the hover height: 50 units too low gives 400, and from 128 units
  // on it stays at 1024. It is written anew each frame, so the mech slows as it gets near.
  b->verticalSpeed = std::clamp((m->hoverHeight - t->motion->ipos[2]) * 8, -1024, 1024);
  SetAnim(t, 48, 0, 1);
  return true;
}

// The order matters: hovering is tried only when neither a tumble nor a landing holds the mech.
bool Busy(TASK* t) { return CheckBusy(t) || Hover(t); }

// Airborne animations of standing and walking.
void AirAnim(TASK* t) {
  // Animation 6 gives way to 26, and 26 to 27 once the mech loses height, so each is started once
  // and not on every frame.
  if (t->disp->anim == 6) {
    SetAnim(t, 26, 1, 0);
  } else if (t->disp->anim == 26 && t->motion->ipos[2] < t->motion->prev[2]) {
    SetAnim(t, 27, 1, 1);
  }
}

// Motion states: entry (init) and per-frame (run) --------------------------------------------

int32_t StandInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  m->posture = 0;
  SetSpeedNow(t, 0);
  if (MotionVector* v = Vec(t, kVecOwn)) v->comp[VEC_DIR].mode = VEC_MODE_OFF;
  FacingTurn(t, 30);
  // A rush leaves its own vector switched on, so standing has to switch it off or it would stay
  // active.
  if (MotionVector* r = Vec(t, kVecRush)) r->on = 0;
  PlayAnim(t, 6, 0, 1);
  return 0;
}

// While Busy holds the mech, this state does no cooling of its own. Otherwise standing cools by 8
// a frame on the ground and by 4 in the air.
int32_t StandRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  if (InAir(t)) {
    AirAnim(t);
    Heat(t, -4);
  } else {
    Heat(t, -8);
  }
  return t->next;
}

int32_t WalkInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  m->posture = 0;
  // In battle kind 1 the walk begins at a random one of its four steps; otherwise it begins at
  // step 0.
  b->motionCounter = BattleKind == 1 ? static_cast<uint32_t>(plat::Rand() % 4) : 0;
  HeadingActive(t, 360);
  SetSpeedNow(t, m->speedClass * kAngle);
  PlayAnim(t, 7, 1, 0);
  return 0;
}

int32_t WalkRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (InAir(t)) {
    AirAnim(t);
    Heat(t, -4);
    return t->next;
  }
  if (AnimStopped(t) && !m->wazaRunning) {
    // Body kind 0 walks through animations 7 to 10, and the others repeat 7. The odd steps of body
    // kind 0 are footfalls, while for the others each repeat is one.
    const bool standard = m->bodyKind == 0;
    if (standard) {
      b->motionCounter = (b->motionCounter + 1) & 3;
      PlayAnim(t, 7 + static_cast<int>(b->motionCounter), 1, 0);
    } else {
      PlayAnim(t, 7, 1, 0);
    }
    const bool footfall = !standard || (b->motionCounter & 1) != 0;
    if (footfall) {
      EFT_BodySurface(t, 4);
      Map_QuakeViewsAt(t->motion->ipos[0], t->motion->ipos[1], 0, standard ? 4 : 2);
      PlaySe(m->motionSe[0], 0);
    }
    // Body kind 0 halts on a footfall and moves on the steps between. Going from counter 0 to 1
    // shows animation 8 and stops; going on to 2 shows 9 and restores the walking speed.
    SetSpeedNow(t, footfall && standard ? 0 : m->speedClass * kAngle);
  }
  Heat(t, -6);
  return t->next;
}

int DashAnim(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  // Each direction class owns three numbers: start, loop and brake. On the ground class 2 starts
  // with 17, changes to 18 when motionTimer runs out, and BrakeInit uses 19.
  return (InAir(t) ? 35 : 11) + 3 * MoveDirClass(t) + (b->motionTimer <= 0 ? 1 : 0);
}

int32_t DashInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  // Control modes 5 and 6 run mSCR_Chr_Mov_Main. For them the dash goes straight to the loop
  // animation and leaves out the starting sound.
  const bool scripted = ControlMode(t) >= 5;
  m->posture = 1;
  b->motionTimer = scripted ? 0 : 5;
  HeadingActive(t, 15);
  // An air dash starts at twice the dash speed and sinks back to the normal one. Its third
  // component of 112 works against the gravity vector's -128 for the 20 frames of actionCountdown.
  if (InAir(t)) {
    MotionVector* v = Vec(t, kVecOwn);
    v->comp[VEC_SPEED].current = 2 * m->speedClass * kAngle;
    RampSpeed(t, m->speedClass * kAngle, 2);
    if (!m->wazaRunning) {
      v->comp[VEC_THIRD].mode = VEC_MODE_ON;
      v->comp[VEC_THIRD].current = v->comp[VEC_THIRD].base = 112;
      b->actionCountdown = 20;
    }
  } else {
    SetSpeedNow(t, m->speedClass * kAngle);
  }
  PlayAnim(t, DashAnim(t), 1, 1);
  if (!scripted) PlaySe(m->motionSe[1], 0);
  return 0;
}

int32_t DashRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (b->motionTimer > 0) --b->motionTimer;
  MotionVector* v = Vec(t, kVecOwn);
  if (!InAir(t)) {
    Heat(t, -4);
  } else {
    if (b->actionCountdown > 0) --b->actionCountdown;
    // An air dash does not cool the mech until the countdown of its lift has ended.
    if (b->actionCountdown <= 0) Heat(t, -2);
    // A skill that starts during an air dash ends the lift early.
    if (m->wazaRunning && v != nullptr) v->comp[VEC_THIRD].mode = VEC_MODE_OFF;
  }
  if (b->actionCountdown <= 0 && v != nullptr && v->comp[VEC_THIRD].mode != VEC_MODE_OFF && !m->wazaRunning)
    v->comp[VEC_THIRD].mode = VEC_MODE_OFF;
  const int a = DashAnim(t);
  // Animation is requested only when the number changes, by direction, by height or by the end of
  // the start phase, so the loop is not requested anew each frame.
  if (t->disp->anim != a) PlayAnim(t, a, 0, 1);
  // The loop sound waits until sounds 121 and 122 are silent and its own is not already playing;
  // without these tests it would be started again on each frame.
  if (!SE_IsPlaying(121) && !SE_IsPlaying(122) && m->motionSe[2] >= 0 && !SE_IsPlaying(m->motionSe[2]))
    PlaySe(m->motionSe[2], 1);
  return t->next;
}

int32_t BrakeInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  m->posture = 0;
  // The step works out to 2048, so a dash at 16 * 256 = 4096 needs two steps to stop. StateRules
  // then sees a speed of 0 and returns the mech to standing.
  RampSpeed(t, 0, 8 * kAngle / 8 * 8);
  PlayAnim(t, (InAir(t) ? 37 : 13) + 3 * MoveDirClass(t), 1, 0);
  PlaySe(m->motionSe[3], 0);
  return 0;
}

int32_t BrakeRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  Heat(t, InAir(t) ? -4 : -8);
  return t->next;
}

// The movement is put on the rush vector, and the own vector is stopped at the end. For types
// other than 4 the rush lasts six frames by motionTimer.
int32_t RushInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  m->posture = 2;
  MotionVector* r = Vec(t, kVecRush);
  if (r != nullptr) {
    r->used = 1;
    r->on = 1;
    r->comp[VEC_DIR].mode = VEC_MODE_ON;
    r->comp[VEC_SPEED].mode = VEC_MODE_ON;
  }
  if (m->type == 4) {
    if (r != nullptr) {
      r->comp[VEC_SPEED].base = m->speedClass * kAngle;
      r->comp[VEC_SPEED].step = 64;
    }
    // At -1 the timer is not counted, so RushRun does not reach its timed stop for type 4.
    b->motionTimer = -1;
  } else {
    if (r != nullptr) {
      // On the ground the rush takes its direction once, toward the target or else along the
      // facing angle, and has full speed at once. In the air no new direction is set, and the
      // speed the vector has runs down toward 0.
      if (!InAir(t)) {
        TASK* target = MEKA_FirstTarget(t);
        const int dir = target != nullptr ? MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1],
                                                         target->motion->ipos[0], target->motion->ipos[1])
                                          : t->motion->angle2;
        r->comp[VEC_DIR].current = r->comp[VEC_DIR].base = dir * kAngle;
        r->comp[VEC_SPEED].current = r->comp[VEC_SPEED].base = m->speedClass * kAngle;
        r->comp[VEC_SPEED].step = 0;
      } else {
        r->comp[VEC_SPEED].base = 0;
        r->comp[VEC_SPEED].step = -16;
      }
    }
    if (InAir(t) && !m->wazaRunning) {
      // A rush begun in the air drives the mech downward with -1024 in the vertical component.
      if (MotionVector* v = Vec(t, kVecOwn)) {
        v->comp[VEC_THIRD].mode = VEC_MODE_ON;
        v->comp[VEC_THIRD].current = v->comp[VEC_THIRD].base = -1024;
      }
      b->motionTimer = 6;
    } else {
      PlayAnim(t, 24, 1, 0);
      b->motionTimer = 6;
    }
  }
  SetSpeedNow(t, 0);
  PlaySe(m->motionSe[4], 0);
  return 0;
}

int32_t RushRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (b->motionTimer > 0) --b->motionTimer;
  MotionVector* r = Vec(t, kVecRush);
  if (!InAir(t) && r != nullptr) {
    const WazaPhase* p = WAZA_CurrentPhase(t);
    if (m->wazaRunning && p != nullptr) {
      // While a skill runs its phase supplies the amount of the speed and the rush keeps the sign,
      // so a backward movement stays backward.
      const int32_t sign = r->comp[VEC_SPEED].current < 0 ? -1 : 1;
      r->comp[VEC_SPEED].current = r->comp[VEC_SPEED].base = sign * p->mechRecoil.speed[0];
    } else if (b->motionTimer == 0) {
      PlayAnim(t, 25, 1, 0);
      // The speed of 0 is the signal that StateRules reads to change from the rush to braking.
      r->comp[VEC_SPEED].current = r->comp[VEC_SPEED].base = 0;
    }
  }
  Heat(t, -4);
  EFT_Make(t, 0, t->motion->ipos[0], t->motion->ipos[1], t->motion->ipos[2]);
  return t->next;
}

// StateRules has no case for this state, so it lasts until some other caller sets a new one. The
// ten ground effects are made only when the jump starts from the ground.
int32_t JumpInit(TASK* t, int, int) {
  BattleBlock* b = WAZA_Block(t);
  b->verticalSpeed = 1536;
  FacingTurn(t, 30);
  if (!InAir(t))
    for (int i = 0; i < 10; ++i) EFT_Make(t, 2, t->motion->ipos[0], t->motion->ipos[1], 0);
  PlayAnimAir(t, 26, 1, 0);
  return 0;
}

int32_t JumpRun(TASK* t, int) {
  Busy(t);
  return t->next;
}

int32_t DownInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  // Posture 3 keeps MEKA_ChooseWaza and MEKA_CheckDash from acting while the mech is down or
  // getting up.
  m->posture = 3;
  HIT_ClearDown(t);
  b->downTimer = 0;
  b->motionTimer = 0;
  // StateRules counts the frames of rest in this counter, so it has to start at 0.
  b->motionCounter = 0;
  b->verticalSpeed = 0;
  Vec0Off(t);
  SetFacingMode(t, 0);
  // Four times the step lets the knock-back run out faster once the mech is on the ground.
  if (MotionVector* k = Vec(t, kVecKnock)) k->comp[VEC_SPEED].step *= 4;
  SetAnim(t, 4, 1, 0);
  if (m->barsLeft < 0 && WAZA_Block(t)->team == 1) sECNT_AllDead_Check();
  return 0;
}

int32_t DownRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  Heat(t, -20);
  return t->next;
}

int32_t GetUpInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  m->posture = 3;
  Vec0Off(t);
  SetAnim(t, 5, 1, 0);
  CPU_Pattern_Reset(t);
  if (plat::Rand() % 3 == 0) VOICE_Play(t, 6, -1);
  // The bonus also ends here, since a landing in the down state does not clear it in
  // MEKA_CheckLanding.
  m->comboBonus = 0;
  return 0;
}

int32_t GetUpRun(TASK* t, int) {
  if (Busy(t)) return t->next;
  Heat(t, -20);
  return t->next;
}

// Warp in and out: the phase counter is the motion counter.
int32_t WarpInInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  m->posture = 4;
  SetAnim(t, 2, 1, 0);
  // The sprite starts a quarter as wide and twice as high as normal, 256 being full size, and
  // WarpInRun brings both back. The animation is frozen meanwhile.
  if (SpriteObject* o = Sprite(t)) {
    o->animating = 0;
    o->blitMode |= 0x80;
    o->level = 0;
    o->scaleX = 64;
    o->scaleY = 512;
  }
  // Kinds 5 and 6 begin with the random wait of phase 0; the others begin directly with the
  // appearance.
  b->motionCounter = (BattleKind == 5 || BattleKind == 6) ? 0 : 1;
  b->motionTimer = 0;
  return 0;
}

int32_t WarpInRun(TASK* t, int) {
  BattleBlock* b = WAZA_Block(t);
  SpriteObject* o = Sprite(t);
  if (o == nullptr) return t->next;
  switch (b->motionCounter) {
    case 0:
      // Each frame has a chance of one in four to end the wait, and the thirteenth failed draw
      // ends it in any case.
      if (plat::Rand() % 4 == 0 || ++b->motionTimer >= 13) b->motionCounter = 1;
      break;
    case 1:
      mSCR_Mech_Visible(static_cast<int>(b->mechId), 1);
      SE_Play(77, 0);
      b->motionCounter = 2;
      break;
    case 2:
      // Width goes 64, 112, 160, 208, 256 while height falls from 512 by 64, so both reach full
      // size on the fourth frame.
      o->scaleX = static_cast<uint16_t>(std::min(o->scaleX + 48, 256));
      o->scaleY = static_cast<uint16_t>(std::max(o->scaleY - 64, 256));
      o->level = static_cast<uint16_t>(o->level + 8);
      if (o->scaleX >= 256) {
        o->scaleY = 256;
        SE_Play(85, 0);
        o->blitMode = (o->blitMode & ~0x80u) | 0x200u;
        o->level = 61;
        for (int i = 0; i < 8; ++i) EFT_Make(t, 21, t->motion->ipos[0], t->motion->ipos[1] + 32, t->motion->ipos[2] + 32);
        Map_QuakeViewsAt(t->motion->ipos[0], t->motion->ipos[1] - t->motion->ipos[2], 0, 8);
        b->motionCounter = 3;
      }
      break;
    case 3:
      // The level falls from 61 by 6 a frame and drops below 32 at 31, on the fifth frame.
      o->level = static_cast<uint16_t>(std::max(o->level - 6, 0));
      if (o->level < 32) {
        o->blitMode &= ~0x200u;
        SetAnim(t, 6, 1, 1);
        b->motionCounter = 4;
      }
      break;
    default:
      // The state is left only on the ground; a mech that appeared in the air stays in this phase
      // until it has come down.
      if (!InAir(t)) MEKA_SetMotion(t, 0);
      break;
  }
  return t->next;
}

int32_t WarpOutInit(TASK* t, int, int) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  m->posture = 4;
  Vec0Off(t);
  SetAnim(t, 2, 1, 0);
  if (SpriteObject* o = Sprite(t)) {
    o->animating = 0;
    o->blitMode |= 0x80;
    o->level = 32;
  }
  b->motionCounter = 0;
  return 0;
}

int32_t WarpOutRun(TASK* t, int) {
  BattleBlock* b = WAZA_Block(t);
  SpriteObject* o = Sprite(t);
  if (o == nullptr) return t->next;
  // The first frame only gives the sound and the quake; the shrinking starts on the next.
  if (b->motionCounter == 0) {
    SE_Play(77, 0);
    Map_QuakeOtherViewsAt(ViewOf(t), t->motion->ipos[0], t->motion->ipos[1] - t->motion->ipos[2], 1, 8);
    b->motionCounter = 1;
    return t->next;
  }
  EFT_Make(t, 21, t->motion->ipos[0], t->motion->ipos[1], t->motion->ipos[2]);
  o->scaleX = static_cast<uint16_t>(std::max(o->scaleX - 48, 0));
  o->scaleY = static_cast<uint16_t>(o->scaleY + 64);
  const int level = o->level - 8;
  o->level = static_cast<uint16_t>(std::max(level, 0));
  // Starting at 32, the level reaches 0 on the fourth shrinking frame. The scale and blend flag
  // are put back before the mech is hidden, so the sprite has its normal form when it is shown
  // again.
  if (level < 1) {
    SE_Play(85, 0);
    o->blitMode &= ~0x80u;
    o->scaleX = o->scaleY = 256;
    MEKA_SetMotion(t, 0);
    mSCR_Mech_Visible(static_cast<int>(b->mechId), 0);
  }
  return t->next;
}

// Facing modes (slot 3) -------------------------------------------------------------------

void SetSector(TASK* t, int sector) {
  if (SpriteObject* o = Sprite(t)) o->patternOffset = static_cast<uint8_t>(sector & 7);
}

int32_t FaceIdle(TASK* t, int) { return t->next; }
int32_t FaceAngle(TASK* t, int) {
  // Taking off 68 centres the eight sectors: 68 to 112 degrees give sector 0, and 0 degrees
  // becomes 292 and gives 6. This matches kPadSector, where down is 0 and right is 6. A running
  // skill keeps the sprite's direction.
  if (!MEKA_Block(t)->wazaRunning) SetSector(t, Wrap360(t->motion->angle2 - 68) / 45);
  return t->next;
}
int32_t FaceHeading(TASK* t, int) {
  if (!MEKA_Block(t)->wazaRunning) SetSector(t, Wrap360(t->motion->direction - 68) / 45);
  return t->next;
}
int32_t FacePad(TASK* t, int) {
  const int s = kPadSector[HeldDirs()];
  // Without a direction, or with opposite ones held, the table gives -1 and the last sector stays.
  if (s >= 0) SetSector(t, s);
  return t->next;
}
int32_t FaceTarget(TASK* t, int) {
  if (TASK* target = MEKA_FirstTarget(t))
    SetSector(t, MTH_GetSectorTo(45, t->motion->ipos[0], t->motion->ipos[1], target->motion->ipos[0],
                                 target->motion->ipos[1]));
  return t->next;
}
int32_t FaceSkill(TASK* t, int) {
  MotionVector* v = Vec(t, kVecSkill);
  if (v == nullptr) return t->next;
  int s = (v->comp[VEC_DIR].current / kAngle - 90) / 45;
  if (s < 0) s += 8;
  SetSector(t, s);
  return t->next;
}

// Control modes (slot 1) -------------------------------------------------------------------

// Steps of the player's and the practice control before the attack.
bool ControlCommon(TASK* t, int* direction) {
  // Returns false when the mech was defeated, by its timer or in the down state, and the caller
  // must then end the task with TASK_KILL without touching the mech further.
  if (MEKA_TickDefeatTimer(t)) return false;
  MEKA_AutoTarget(t);
  // Targets are refreshed here only while no skill runs; during a skill WAZA_Main runs instead.
  if (!MEKA_Block(t)->wazaRunning) {
    MEKA_UpdateTargets(t);
  } else {
    WAZA_Main(t);
  }
  *direction = kDirTable[HeldDirs()];
  // With no direction held the old heading stays, so a mech that brakes goes on along its last
  // course.
  if (*direction >= 0)
    if (MotionVector* v = Vec(t, kVecOwn)) v->comp[VEC_DIR].base = *direction * kAngle, v->comp[VEC_DIR].offset = 0;
  // The dash is checked before the state rules, so a state entered here is already judged by them
  // in this frame.
  MEKA_CheckDash(t);
  if (!MEKA_StepMotion(t, *direction)) return false;
  MEKA_TickCombo(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (m->guard > 0) --m->guard;
  return true;
}

int32_t CtrlPlayer(TASK* t, int) {
  int direction = -1;
  if (!ControlCommon(t, &direction)) return TASK_KILL;
  MekaDataBlock* m = MEKA_Block(t);
  // An attack queued during hit stop has priority over new input. Its use was counted when it was
  // queued, so here it is only started, with the same addition of the grade as in SlotWaza.
  if (m->queuedSlot >= 0 && m->queuedSlot < kMekaAttackSlots && m->skillBlock != nullptr) {
    const int slot = m->queuedSlot;
    int waza = WAZA_Base_Get(t, PSB_CurrentList(m->skillBlock)[slot]);
    BattleBlock* b = WAZA_Block(t);
    if (b->rosterRow == 0 && waza >= 0 && waza < kSkillRows)
      waza += m->forcedGrade != 255 ? m->forcedGrade : std::min<int>(m->skillBlock->progress[waza].grade, 2);
    WAZA_Start(t, waza);
    b->equipSlot = static_cast<int8_t>(slot);
    HUD_SkillPanel_DrawRow(slot, 0);
    // Without this the same attack would be started again on the next frame.
    m->queuedSlot = -1;
  } else if (MEKA_ChooseWaza(t, 0) < 0) {
    SE_Play(5, 0);
  }
  return t->next;
}

int32_t CtrlTest(TASK* t, int) {
  int direction = -1;
  if (!ControlCommon(t, &direction)) return TASK_KILL;
  MekaDataBlock* m = MEKA_Block(t);
  // The practice control starts the skill chosen in the menu, and only from heat 0, so it does not
  // build chains.
  if ((GamePad.pressed & padbits::Z) && BMenu.chosenSkill >= 0 && m->heat == 0 && m->posture != 3 && !DownRuns(t))
    WAZA_Start(t, BMenu.chosenSkill);
  return t->next;
}

// Runs the mech without input: the direction is passed as -1, and the defeat countdown is not
// advanced in this mode.
int32_t CtrlNone(TASK* t, int) {
  MEKA_AutoTarget(t);
  if (!MEKA_Block(t)->wazaRunning) {
    MEKA_UpdateTargets(t);
  } else {
    WAZA_Main(t);
  }
  if (!MEKA_StepMotion(t, -1)) return TASK_KILL;
  MEKA_TickCombo(t);
  return t->next;
}

// Declared here because CtrlAuto calls it before its definition; both parts of the unnamed
// namespace are the same one.
int StateRules(TASK* t, int direction);

int32_t CtrlAuto(TASK* t, int) {
  if (MEKA_TickDefeatTimer(t)) return TASK_KILL;
  MEKA_AutoTarget(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (!m->wazaRunning) {
    MEKA_UpdateTargets(t);
  } else {
    WAZA_Main(t);
  }
  // This control does not go through MEKA_StepMotion, so it checks the landing itself. Only the
  // end of braking, lying down and getting up follow the common rules; the remaining changes of
  // state are left to CpuAiStep and the skills.
  MEKA_CheckLanding(t);
  if (m->motionState == 3 && Speed(t) == 0) MEKA_SetMotion(t, 0);
  if (m->motionState == 6 || m->motionState == 7)
    if (!StateRules(t, -1)) return TASK_KILL;
  MEKA_TickCombo(t);
  if (m->guard > 0) --m->guard;
  CpuAiStep(t);
  return t->next;
}

int32_t InitZero(TASK*, int, int) { return 0; }

int32_t Update(TASK* t, int) {
  BattleBlock* b = WAZA_Block(t);
  MekaDataBlock* m = MEKA_Block(t);
  b->lineClear = 255;
  const int state = Map_GetHitStopState();
  if (state != 0) {
    // During hit stop the attack input is read here, with queue 1, for control modes 1 and 3. The
    // chosen slot then waits in queuedSlot.
    const int mode = ControlMode(t);
    if ((mode == 1 || mode == 3) && m->type != 4) {
      MEKA_CheckDash(t);
      if (MEKA_ChooseWaza(t, 1) < 0) SE_Play(5, 0);
    }
    // In hit-stop state 2 a mech in its presentation goes on with its skill, although the task is
    // marked as stopped.
    if (state == 2 && b->presentation) WAZA_Main(t);
    t->stop = 1;
  }
  return t->next;
}

// The vectors' kinds 0..5 and gravity.
void SetupVectors(TASK* t) {
  for (int k = 0; k < 6; ++k) {
    // Only missing vectors are allocated, so MEKA_ResetState can call this again after wiping the
    // components and gets gravity back without new vectors.
    if (t->motion->table[k] == nullptr) t->motion->table[k] = VEC_Alloc(t, k);
  }
  MotionVector* g = Vec(t, kVecGravity);
  g->used = 1;
  g->on = 1;
  g->comp[VEC_THIRD].mode = VEC_MODE_ON;
  g->comp[VEC_THIRD].start = g->comp[VEC_THIRD].base = g->comp[VEC_THIRD].current = -128;
  g->comp[VEC_THIRD].step = 0;
}

}  // namespace

TASK* meka::ViewOf(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return nullptr;
  TASK* v = TASK_Get(b->view);
  // The type is checked because the stored number is -1 at first and could name a task that is not
  // a view.
  return v != nullptr && v->type == TT_MAP ? v : nullptr;
}

TASK* MEKA_FirstTarget(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return nullptr;
  TASK* target = WAZA_LinkTask(b->lock[1].target);
  // A target without a motion block counts as none, so callers may read its position without a
  // further test.
  return target != nullptr && target->motion != nullptr ? target : nullptr;
}

// Creation and destruction -------------------------------------------------------------------

TASK* MEKA_Create(int team, int id, int row, int level, int type, int32_t x, int32_t y, int32_t z,
                  int32_t direction, int controlMode) {
  // Builds the mech in a fixed order: task and blocks, sprite, battle data, parameters, vectors,
  // position, slot and finally the step tables. Null is returned for a bad argument, a taken ID or
  // a failed allocation.
  if (id < 0 || id >= kMekaSlotCount) {
    SYS_DebugPrint("MEKA_Create: mech ID %d outside 0..%d", id, kMekaSlotCount - 1);
    return nullptr;
  }
  if (row < 0 || row >= kMekaRosterRows || type < 0 || type > 4 || controlMode < 0 || controlMode > 6) {
    SYS_DebugPrint("MEKA_Create: kind %d, type %d or control mode %d out of range", row, type, controlMode);
    return nullptr;
  }
  if (MEKA_GetLive(id) != nullptr) {
    SYS_Notice(kTextMekaIdTaken, id);
    return nullptr;
  }
  const int size = std::max<int>(kDataSize, static_cast<int>(sizeof(MekaDataBlock)));
  TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, size);
  if (t == nullptr) {
    SYS_DebugPrint("MEKA_Create: no task for mech ID %d", id);
    return nullptr;
  }
  if (!TASK_Display_Make(t) || !TASK_Motion_Make(t) || !TASK_Battle_Make(t)) {
    SYS_DebugPrint("MEKA_Create: no memory for the blocks of mech ID %d", id);
    TASK_Del(t);
    return nullptr;
  }
  t->destructor = MEKA_Destroy;
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  m->spriteSet = MekaDataRows[row].spriteSet;
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite >= 0)
    SPR_CreatePatternObject(t->disp->sprite, t->index, 128, x, y, static_cast<int32_t>(m->spriteSet), 0);
  MEKA_SetAnim(1, t, 6, 1, 0);
  b->actorKind = 0;
  b->team = static_cast<uint8_t>(team);
  b->mechId = static_cast<uint32_t>(id);
  b->rosterRow = static_cast<uint32_t>(row);
  b->skill = -1;
  b->view = -1;
  for (WazaLockPoint& l : b->lock) l.target = 0;
  b->fireLock.target = 0;
  b->landingStep = -1;
  b->landingImpact = -1;
  b->nearestEnemy = -1;
  for (int16_t& s : b->loopSe) s = -1;
  b->lineClear = 255;
  // Objects, cells and area edges stop an idle mech from the start (a recoil
  // sets the same), so a mech that was never hit does not walk out of the map.
  b->idleContact[4] = b->idleContact[5] = b->idleContact[6] = 1;
  m->type = static_cast<uint8_t>(type);
  // Only type 4 has a computer state. It must exist before MEKA_SetParams, which calls
  // CPU_State_Init for this type.
  if (type == 4 && (m->cpuState = std::calloc(1, std::max<size_t>(84, sizeof(CpuState)))) == nullptr) {
    SYS_DebugPrint("MEKA_Create: no memory for the computer state of mech ID %d", id);
    TASK_Del(t);
    return nullptr;
  }
  // A negative level is relative to the difficulty: with difficulty 2, -1 gives 2 and -3 gives 4.
  if (level < 0) level = std::max(mSCR_Difficulty_Get() - level - 1, 0);
  m->level = static_cast<int8_t>(std::min(level, 127));
  m->forcedGrade = 255;
  m->special = 0;
  m->hoverHeight = MekaRoster[row].hoverHeight;
  m->motionState = 0;
  MEKA_SetParams(t, 1);
  SetupVectors(t);
  TASK_Motion_SetPos(t->motion, x, y, z);
  HIT_Body_Set(t);
  if (SpriteObject* o = Sprite(t)) {
    o->x = x;
    o->y = y;
    o->z = z;
  }
  WAZA_Vec_SetFace(t, kVecOwn, direction);
  SetSector(t, MTH_GetSector(direction, 45));
  WAZA_Vec_SetKnock(t, kVecKnock, 0, 0);
  if (z > 0) MEKA_SetAnim(1, t, 26, 1, 1);
  MekaSlot[id] = t;

  // The index in these tables is the mode or state number used by TASK_Func_Change, MEKA_SetMotion
  // and StateRules, so the entries must keep their order. Motion states 9 and 10 share the same
  // two functions.
  static const TaskRunFn kControl[7] = {TASK_Func_Idle, CtrlPlayer, CtrlNone, CtrlTest, CtrlAuto,
                                        mSCR_Chr_Mov_Main, mSCR_Chr_Mov_Main};
  static const TaskRunFn kMotionRun[11] = {StandRun, WalkRun,   DashRun,  BrakeRun,  RushRun,   JumpRun,
                                           DownRun,  GetUpRun,  WarpInRun, WarpOutRun, WarpOutRun};
  static const TaskInitFn kMotionInit[11] = {StandInit, WalkInit,  DashInit,   BrakeInit,   RushInit,   JumpInit,
                                             DownInit,  GetUpInit, WarpInInit, WarpOutInit, WarpOutInit};
  static const TaskRunFn kFacing[6] = {FaceIdle, FaceAngle, FaceHeading, FacePad, FaceTarget, FaceSkill};
  for (int s = 0; s < 4; ++s) {
    if (TASK_Exec_Make(t, s) == nullptr) {
      SYS_DebugPrint("MEKA_Create: no exec slot for mech ID %d", id);
      TASK_Del(t);
      return nullptr;
    }
  }
  TASK_Func_Set(t, kSlotUpdate, 0, Update, InitZero);
  TASK_Func_Set(t, kSlotUpdate, 1, TASK_Func_Idle, nullptr);
  for (int i = 0; i < 7; ++i) TASK_Func_Set(t, kSlotControl, i, kControl[i], nullptr);
  for (int i = 0; i < 11; ++i) TASK_Func_Set(t, kSlotMotion, i, kMotionRun[i], kMotionInit[i]);
  for (int i = 0; i < 6; ++i) TASK_Func_Set(t, kSlotFacing, i, kFacing[i], nullptr);
  TASK_Func_Change(t, kSlotUpdate, 0);
  TASK_Func_Change(t, kSlotControl, controlMode);
  // Goes to the task function directly, because motionState is already 0 and MEKA_SetMotion would
  // return without running StandInit.
  TASK_Func_Change(t, kSlotMotion, 0);
  TASK_Func_Change(t, kSlotFacing, 1);
  return t;
}

// Releases what the mech holds and clears the table entries that point to it, searching by
// pointer, so that MEKA_GetLive does not return a freed task. cpuState is null for types other
// than 4, which free accepts.
int32_t MEKA_Destroy(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  WAZA_OnFree(t);
  if (m != nullptr) {
    std::free(m->cpuState);
    m->cpuState = nullptr;
    GAUGE_Del(t);
    if (m->lockSight != nullptr) HUD_LockSight_Del(t);
    HUD_Counter_Del(t, 0);
    HUD_Counter_Del(t, 1);
  }
  for (TASK*& s : MekaSlot)
    if (s == t) s = nullptr;
  if (t->disp != nullptr && t->disp->sprite >= 0) SPR_FreeObject(&t->disp->sprite);
  return 1;
}

// Parameters -------------------------------------------------------------------------------

void MEKA_SetParams(TASK* t, int init) {
  // With init 0 the health and bars are left as they are, while heat, combo count, queued slot and
  // defeat countdown are reset in either case.
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (m == nullptr || b == nullptr) return;
  const int row = static_cast<int>(b->rosterRow);
  if (m->type <= 1) {
    if (init) {
      m->health = kFullBar;
      m->barsLeft = 2;
      m->barCount = 2;
    }
    m->pendingRecovery = 0;
    m->defence = 0;
    m->armour = 300;
    m->strikePower = 10;
    m->strikeHeatRate = 100;
    m->shootPower = 10;
    m->shootHeatRate = 100;
    m->bodyKind = 0;
    const int16_t se[6] = {40, 121, 122, 123, 124, 41};
    std::memcpy(m->motionSe, se, sizeof se);
  } else {
    const CpuData* cpu = MekaDataRows[row].cpu;
    // Pairs of a base value and a change per level, used when the kind has no computer data of its
    // own.
    int16_t v[16] = {2, 0, 0, 0, 0, 0, 10, 0, 100, 0, 10, 0, 100, 0, 1000, 0};
    int16_t se[6] = {40, 121, 122, 123, 124, 41};
    uint8_t body = 0;
    if (cpu != nullptr) {
      std::memcpy(v, cpu->values, sizeof v);
      std::memcpy(se, cpu->se, sizeof se);
      body = cpu->bodyKind;
    }
    const int level = m->level;
    if (init) {
      // With a base of 2, 1 per level and level 3 this gives 5 bars, but 3 in battle kinds 5 to 7,
      // where the change is added once. The result is held between 0 and 7, and row 0 gets 2
      // regardless.
      int bars = v[0] + (BattleKind >= 5 && BattleKind <= 7 ? v[1] : v[1] * level);
      bars = std::clamp(bars, 0, 7);
      if (row == 0) bars = 2;
      m->barCount = I16(bars);
      m->health = kFullBar;
      m->barsLeft = m->barCount;
      if (MekaRoster[row].lightBody == 1) m->health = kFullBar / 2;
    }
    // Armour and defence use this adjusted level: 1 in kinds 5 and 6, at most 2 in kind 7. The
    // powers and heat rates below use the full level.
    const int L = (BattleKind == 5 || BattleKind == 6) ? 1 : BattleKind == 7 ? std::min(level, 2) : level;
    m->armour = static_cast<uint16_t>(v[2] + v[3] * L);
    m->defence = static_cast<uint16_t>(v[4] + v[5] * L);
    m->strikePower = I16(std::min(v[6] + v[7] * level, 20));
    // The heat rates fall with the level: a base of 100 and 5 per level give 85 at level 3. The
    // floor of 0 keeps a skill's cost from turning negative.
    m->strikeHeatRate = I16(std::max(v[8] - v[9] * level, 0));
    m->shootPower = I16(std::min(v[10] + v[11] * level, 20));
    m->shootHeatRate = I16(std::max(v[12] - v[13] * level, 0));
    m->bodyKind = body;
    std::memcpy(m->motionSe, se, sizeof se);
    if (m->type == 4) CPU_State_Init(t);
  }
  // Types 0 and 2 share the first pilot's block, 1 and 3 the second; type 4 gets none here.
  if (m->type <= 3) m->skillBlock = &PilotSkills[(m->type == 0 || m->type == 2) ? 0 : 1];
  m->heat = 0;
  m->heatLimit = kHeatLimit;
  m->comboCount = 0;
  m->lastSlot = -1;
  m->queuedSlot = -1;
  m->defeatCountdown = 0;
}

int MEKA_ResetState(TASK* t, int init) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (m == nullptr || b == nullptr) return 1;
  // The previous height is cleared too; otherwise the next MEKA_CheckLanding could take the jump
  // to 0 for a landing.
  t->motion->pos[2] = t->motion->ipos[2] = t->motion->prev[2] = 0;
  if (SpriteObject* o = Sprite(t)) o->timer = 0;
  WAZA_Cancel(t);
  MEKA_SetAnim(1, t, 6, 1, 1);
  b->animRequest[0] = 6;
  b->animRequest[1] = 1;
  b->animRequest[2] = 1;
  b->running = 0;
  b->skill = -1;
  b->hitsLanded = 0;
  b->rehitDelay = 0;
  b->hitStop = 0;
  b->contactFlags = 0;
  for (WazaLockPoint& l : b->lock) l = WazaLockPoint{};
  b->fireLock = WazaLockPoint{};
  HIT_ClearDown(t);
  b->downTimer = 0;
  b->tumbleStep = 0;
  b->airRecoil = 0;
  b->blowAway = 0;
  b->minHeight = 0;
  b->verticalSpeed = 0;
  b->landingStep = -1;
  b->landingImpact = -1;
  b->frozen = 0;
  // Wipes what is left of movement, knock-back and rush. Gravity is wiped with it, so SetupVectors
  // must follow.
  for (int k = 0; k < 6; ++k) {
    if (MotionVector* v = Vec(t, k)) {
      v->on = 0;
      for (MotionComponent& c : v->comp) c = MotionComponent{};
    }
  }
  SetupVectors(t);
  m->wazaRunning = 0;
  m->forcedGrade = 255;
  m->posture = 0;
  m->comboFlag = m->comboTimer = m->chainFlag = 0;
  m->specialUsed = 0;
  m->guard = 0;
  std::memset(m->slotUsed, 0, sizeof m->slotUsed);
  m->comboExtra = 0;
  m->comboHits = 0;
  m->comboDamage = 0;
  m->comboBonus = 0;
  for (int16_t& c : m->comboList) c = -999;
  m->defeatCountdown = 0;
  MEKA_SetParams(t, init);
  m->lastSlot = -1;
  m->queuedSlot = -1;
  // No real state has this number, so MEKA_SetMotion does not take standing for the current state
  // and StandInit does run.
  m->motionState = 255;
  MEKA_SetMotion(t, 0);
  CPU_State_Init(t);
  return 1;
}

void MEKA_SetWazaGrade(TASK* t, int grade) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return;
  if (grade >= 0 && grade <= 2) {
    m->forcedGrade = static_cast<uint8_t>(grade);
  } else {
    // A grade outside 0 to 2 steps through the settings: none (255), 0, 1, 2 and back to none.
    m->forcedGrade = m->forcedGrade == 255 ? 0 : m->forcedGrade >= 2 ? 255 : static_cast<uint8_t>(m->forcedGrade + 1);
  }
}

void MEKA_SetAnim(int force, TASK* t, int animation, int restart, int loop) {
  MekaDataBlock* m = MEKA_Block(t);
  // While a skill runs, only a forced call may change the animation. A refused call leaves
  // disp->anim alone, so that number keeps naming the animation last started here.
  if (m == nullptr || t->disp == nullptr || (force == 0 && m->wazaRunning)) return;
  SPR_StartAnim(t->disp->sprite, animation, loop, restart);
  t->disp->anim = animation;
}

int32_t MEKA_SetMotion(TASK* t, int state) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr || state < 0 || state > 10 || t->exec[kSlotMotion] == nullptr) return 0;
  // Asking for the current state changes nothing, so callers may ask each frame without restarting
  // its entry step.
  if (state == m->motionState) return 0;
  if (SE_IsPlaying(122)) SE_Stop(122, 1);
  // Must be set before the change of function, since the entry steps multiply speedClass by 256:
  // walking gives 2048, dashing 4096 and rushing 8192. Type 4 and battle kind 1 keep the value
  // they have.
  if (BattleKind != 1 && m->type != 4) m->speedClass = I16(state == 1 ? 8 : state == 2 ? 16 : state == 4 ? 32 : 0);
  m->motionState = static_cast<uint8_t>(state);
  return TASK_Func_Change(t, kSlotMotion, state);
}

// Targets and distances ----------------------------------------------------------------------

void MEKA_UpdateDistances() {
  // Works in three passes: mark each mech's own entry with -999, fill each pair once into both
  // mechs' tables, then search for the nearest enemy. MEKA_AutoTarget uses the result.
  for (int i = 0; i < kMekaSlotCount; ++i) {
    BattleBlock* b = WAZA_Block(MEKA_GetLive(i));
    if (b != nullptr) b->dist2[i] = -999;
  }
  for (int i = 0; i < kMekaSlotCount; ++i) {
    TASK* a = MEKA_GetLive(i);
    if (a == nullptr || a->battle == nullptr || a->motion == nullptr) continue;
    for (int j = i + 1; j < kMekaSlotCount; ++j) {
      TASK* c = MEKA_GetLive(j);
      if (c == nullptr || c->battle == nullptr || c->motion == nullptr) continue;
      // The table keeps 32 bits: a distance beyond them reads as the farthest.
      const int32_t d = static_cast<int32_t>(std::min<int64_t>(
          MTH_GetDist2(a->motion->ipos[0], a->motion->ipos[1], c->motion->ipos[0], c->motion->ipos[1]), INT32_MAX));
      WAZA_Block(a)->dist2[j] = d;
      WAZA_Block(c)->dist2[i] = d;
    }
  }
  for (int i = 0; i < kMekaSlotCount; ++i) {
    TASK* a = MEKA_GetLive(i);
    BattleBlock* b = WAZA_Block(a);
    if (b == nullptr) continue;
    int best = -1;
    int32_t bestD = 9999999;
    for (int j = 0; j < kMekaSlotCount; ++j) {
      BattleBlock* o = WAZA_Block(MEKA_GetLive(j));
      if (j == i || o == nullptr || o->team == b->team) continue;
      const int32_t d = b->dist2[j];
      // The strict comparison gives a tie to the lower ID, and the test for 0 or more skips the
      // -999 mark. An enemy at 9999999 or farther is not chosen, which can leave nearestEnemy at
      // -1.
      if (d >= 0 && d < bestD) {
        bestD = d;
        best = j;
      }
    }
    b->nearestEnemy = static_cast<int8_t>(best);
  }
}

void MEKA_AutoTarget(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  // The target is held during a combo, and it also stays when no enemy was found.
  if (m->comboFlag || b->nearestEnemy < 0) return;
  TASK* e = MEKA_GetLive(b->nearestEnemy);
  if (e == nullptr) return;
  const int32_t link = WAZA_Link(e);
  b->lock[1].target = link;
  b->lock[2].target = link;
  b->fireLock.target = link;
  if (BattlePractice == 0)
    if (TASK* view = ViewOf(t)) Map_SetViewTarget(view, 3, t->index, e->index, -999);
}

void MEKA_UpdateTargets(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  TASK* first = MEKA_FirstTarget(t);
  MotionVector* v = Vec(t, kVecOwn);
  if (v != nullptr && v->comp[VEC_ANGLE2].mode != VEC_MODE_OFF && first != nullptr) {
    v->comp[VEC_ANGLE2].base =
        MTH_GetAngle(t->motion->ipos[0], t->motion->ipos[1], first->motion->ipos[0], first->motion->ipos[1]) * kAngle;
    v->comp[VEC_ANGLE2].offset = 0;
  }
  WazaLockPoint* entries[3] = {&b->lock[1], &b->lock[2], &b->fireLock};
  for (WazaLockPoint* l : entries) {
    TASK* e = WAZA_LinkTask(l->target);
    // An entry whose target is gone keeps the last coordinates it had. The differences below run
    // from this mech to the target.
    if (e == nullptr || e->motion == nullptr) continue;
    l->x = e->motion->ipos[0];
    l->y = e->motion->ipos[1];
    l->z = e->motion->ipos[2];
    l->dx = l->x - t->motion->ipos[0];
    l->dy = l->y - t->motion->ipos[1];
    l->dz = l->z - t->motion->ipos[2];
  }
}

void MEKA_ViewBetweenTarget(TASK* t) {
  TASK* view = ViewOf(t);
  TASK* first = MEKA_FirstTarget(t);
  if (view != nullptr && first != nullptr) Map_SetViewTarget(view, 3, t->index, first->index, -999);
}

void MEKA_ReleaseTargetOf(int id) {
  // Has to be called while the mech of this ID is still live: afterwards there is nothing to
  // compare with and no lock is released.
  TASK* gone = MEKA_GetLive(id);
  for (int i = 0; i < kMekaSlotCount; ++i) {
    TASK* t = MEKA_GetLive(i);
    if (t == nullptr || i == id) continue;
    BattleBlock* b = WAZA_Block(t);
    TASK* first = WAZA_LinkTask(b->lock[1].target);
    if (first == nullptr || first != gone) continue;
    b->lock[1].target = b->lock[2].target = b->fireLock.target = 0;
    SetFacingMode(t, 1);
  }
}

// Dash, landing and the motion-state rules -----------------------------------------------------

int MEKA_CheckDash(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr || DownRuns(t) || m->posture == 3) return 0;
  const WazaRecord* r = WAZA_Running(t);
  if (r != nullptr && r->group == 1) return 0;
  // The rush cancels a running skill, but inside a combo it needs the chain flag, and it is not
  // started again while it lasts.
  if ((GamePad.pressed & padbits::Pad5) && (!m->comboFlag || m->chainFlag) && m->motionState != 4) {
    if (m->wazaRunning) WAZA_Cancel(t);
    MEKA_SetMotion(t, 4);
    return 1;
  }
  const int d = HeldDirs();
  // Looks for a double tap: a direction now, neutral one entry ago, and the same direction 2 to 7
  // entries back with only neutral between. Right, neutral, neutral, right starts a dash; a
  // different direction found first ends the search.
  if (d == 0 || (PAD_GetHistory(&GamePad, 1) & 0xF) != 0) return 0;
  for (int n = 2; n <= 7; ++n) {
    const int h = PAD_GetHistory(&GamePad, n) & 0xF;
    if (h == d) {
      MEKA_SetMotion(t, 2);
      return 1;
    }
    if (h != 0) return 0;
  }
  return 0;
}

int MEKA_CheckLanding(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (b == nullptr || m == nullptr) return 0;
  const int32_t z = t->motion->ipos[2], pz = t->motion->prev[2];
  // True only for the frame in which the height passes from 1 or more to below 1 while the mech is
  // not rising, so one landing is handled once.
  if (!(pz >= 1 && z < 1 && b->verticalSpeed < 1)) return 0;
  if (MotionVector* k = Vec(t, kVecKnock)) k->comp[VEC_THIRD].mode = VEC_MODE_OFF;
  const int vs = std::abs(b->verticalSpeed);
  if (DownRuns(t)) {
    PlaySe(m->motionSe[5], 0);
  } else {
    SE_Play(vs < 1500 ? 40 : 41, 0);
  }
  // A fall speed of 2600 gives (2600 / 1024) * 2 + 4 = 8.
  Map_QuakeOtherViewsAt(ViewOf(t), t->motion->ipos[0], t->motion->ipos[1], 0, (vs / 1024) * 2 + 4);
  EFT_BodySurface(t, 4);
  if (DownRuns(t)) {
    MEKA_SetMotion(t, 6);
  } else {
    m->comboBonus = 0;
    if (!m->wazaRunning) {
      // StartLanding still needs verticalSpeed for the impact and clears it itself. During a skill
      // there is no landing chain, so the speed is cleared in the other branch.
      StartLanding(t);
    } else {
      b->verticalSpeed = 0;
    }
  }
  return 1;
}

namespace {

// The state rules of MEKA_StepMotion after its landing check; 0 when the
// mech was defeated.
int StateRules(TASK* t, int direction) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  switch (m->motionState) {
    case 0:
      if (direction >= 0) MEKA_SetMotion(t, 1);
      break;
    case 1:
      if (direction < 0) MEKA_SetMotion(t, 0);
      break;
    case 2:
      if (direction < 0) MEKA_SetMotion(t, 3);
      break;
    case 3:
      if (Speed(t) == 0) MEKA_SetMotion(t, 0);
      break;
    case 4: {
      const MotionVector* r = Vec(t, kVecRush);
      // Letting go of the key ends the rush in standing at once, while a rush that has run out on
      // the ground goes through braking.
      if (!(GamePad.held & padbits::Pad5)) {
        MEKA_SetMotion(t, 0);
      } else if (!InAir(t) && !m->wazaRunning && (r == nullptr || r->comp[VEC_SPEED].current == 0)) {
        MEKA_SetMotion(t, 3);
      }
      break;
    }
    case 6:
      // The mech must keep the same speed for 20 frames in a row, since a change sets the counter
      // back. Then it is defeated if barsLeft is below 0 and neither practice nor the event check
      // prevents it; otherwise it gets up.
      if (t->motion->speed == t->motion->prevSpeed) {
        if (++b->motionCounter >= 20) {
          if (BattlePractice == 0 && m->barsLeft < 0 && !mSCR_Event_Check(3, static_cast<int>(b->mechId), 0)) {
            MEKA_Defeat(t, 0);
            return 0;
          }
          MEKA_SetMotion(t, 7);
        }
      } else {
        b->motionCounter = 0;
      }
      break;
    case 7:
      if (AnimStopped(t)) {
        SetFacingMode(t, 4);
        MEKA_SetMotion(t, 0);
        MEKA_ViewBetweenTarget(t);
        // After getting up the mech has a guard count of 32, which the control modes lower by one
        // a frame.
        m->guard = 32;
      }
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace

int MEKA_StepMotion(TASK* t, int direction) {
  // The landing comes first because it can set state 6 for a mech knocked down in the air, and the
  // rules then already act on it. A result of 0 means the mech was defeated and its task must end.
  MEKA_CheckLanding(t);
  return StateRules(t, direction);
}
