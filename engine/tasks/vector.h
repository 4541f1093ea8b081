// Motion vectors: advancing the components of a task's vectors, combining
// them into one heading and speed, and moving the task by them.
#pragma once
#include <cstdint>

#include "engine/tasks/task_motion.h"

struct TASK;

// What a bullet's heading adjustment reads of the battle world.
struct VecHomingInput {
  int mode;             // 0 none; 1 and 2 turn toward the target
  int32_t turnRate;     // degrees (the bullet data's signed 16-bit rate)
  bool haveTarget;      // a target passed the test
  int32_t targetDir;    // that target's combined direction, degrees
  bool firstPasses;     // the first target slot passed the test
};

// Links to the battle side; every entry may be null (then: battle kind 0, no
// skill phase slow-down, no scaling, no homing).
struct VecHooks {
  int (*battleKind)() = nullptr;
  // The two slow-down levels (vectors 0 and 2) of a mech's current skill
  // phase; false when the mech runs no phase.
  bool (*phaseSlowDown)(const TASK* mech, int8_t* level0, int8_t* level2) = nullptr;
  // The extra battle mode's scaling of the running speed S and third value V.
  void (*scaleSpeed)(TASK* t, int vector, int32_t* value) = nullptr;
  void (*scaleThird)(TASK* t, int vector, int32_t* value) = nullptr;
  // The homing inputs of a bullet; false when it has none.
  bool (*homing)(TASK* bullet, VecHomingInput* out) = nullptr;
};
void VEC_SetHooks(const VecHooks& hooks);

// Position (x, y, z) << 16; the integer and previous positions (x, y, z).
void TASK_Motion_SetPos(TaskMotion* m, int32_t x, int32_t y, int32_t z);

// The first unused vector of the task, marked used with the kind; its
// vector-table entry is cleared. When all 12 are used: the overflow message
// and the task's spare vector, which is never advanced nor combined.
MotionVector* VEC_Alloc(TASK* t, int kind);
// start = base = current = value, offset = step = 0 on component c of vector
// k (through the vector table); the component. A missing vector gives the
// spare's component.
MotionComponent* VEC_SetValue(TASK* t, int k, int c, int32_t value);
// A ramp from start toward base + offset by |step|, negated when start is at
// or above the target.
MotionComponent* VEC_SetRamp(TASK* t, int k, int c, int32_t start, int32_t base, int32_t offset, int32_t step);
// Advances vector k, or all 12 for k = 12.
void VEC_Update(TASK* t, int k);
void VEC_AnimateOne(TASK* t, int k);
// Combines the vectors into direction, speed, third value and second angle.
void VEC_Compose(TASK* t);
// Moves the position by direction and speed; the sprite follows.
void VEC_Move(TASK* t);
// x by a slow-down level 0..9; any other level leaves x as it is, as does
// battle kind 1.
int32_t VEC_SlowDown(int32_t x, int level);
// A bullet's heading adjustment toward its target.
void VEC_Homing(TASK* bullet);
// The adjustment itself: heading h toward target direction d by turn rate r
// (degrees). True with the new heading 0..359 in out; false when h stays.
bool VEC_HomingTurn(int32_t h, int32_t d, int32_t r, bool firstPasses, int32_t* out);
