// Step programs: ready-made steps that fill an exec slot of a task and
// animate the task's main sprite object (position, blit mode, blend level,
// scale), play sounds, wait and loop.
//
// Two families. The frame-counted builders (STEP_Add*) append one step after
// another at the slot's count, each with a zero-filled parameter block. The
// millisecond-timed setters (STEP_SetTimed*) fill a given step in place and
// keep their values in the step's kind words, timed by an IntervalTimer:
//   words[0] from, [1] to, [2] third word (sign or direction), [3] mode,
//   [4] duration in ms, [5..7] the timer.
//
// Steps that work on the sprite end their task when it has no display block
// or no main sprite object.
#pragma once
#include <cstdint>

#include "engine/tasks/task.h"

// Step kinds (ExecStep::kind).
enum StepKind : int32_t {
  STEP_KIND_LEVEL_UP = 0,    // timed: blend level from -> to
  STEP_KIND_LEVEL_DOWN = 1,  // timed: blend level from -> to, falling
  STEP_KIND_FOLLOW = 2,      // timed: stay at an offset from another task's sprite
  STEP_KIND_END = 3,
  STEP_KIND_LOOP = 4,
  STEP_KIND_WAIT = 5,        // frames, or timed in ms
  STEP_KIND_WAIT_UNTIL = 6,
  STEP_KIND_MOVE = 7,        // frames; timed: motion vectors
  STEP_KIND_SHAKE = 8,       // frames; timed: vertical shake
  STEP_KIND_BLEND = 9,
  STEP_KIND_SCALE = 10,      // frames or timed
  STEP_KIND_SOUND = 11,
};

// A move coordinate of -999 keeps the sprite's coordinate; a blend or scale
// value of -1000 stands for the sprite's current level or scale.
constexpr int32_t STEP_KEEP = TASK_KILL;
constexpr int32_t STEP_CURRENT = -1000;

// Condition of a wait-until step: non-zero when the wait is over.
using StepConditionFn = int32_t (*)(TASK* t);

// ---------------------------------------------------------------------------
// Slot handling
// ---------------------------------------------------------------------------

// The slot, made when missing; null for a slot outside 0..7.
Exec* STEP_GetExec(TASK* t, int slot);
// Frees the slot's parameter blocks, resets every step to the idle run
// function without init, count and current step 0; the state is kept.
void STEP_ClearExec(TASK* t, int slot);
// STEP_GetExec then STEP_ClearExec; a negative slot clears every existing slot.
void STEP_Clear(TASK* t, int slot);
// The zero-filled parameter block of the step being appended (step number =
// the slot's count); null when the slot is full or memory runs out.
void* STEP_AllocParam(TASK* t, int slot, int size);
// Finishes an append; result the new count. When the new step is the slot's
// current step (the first step of a fresh program, or the one after steps
// whose init finished them at once) and not a sound step, its init runs now:
// TASK_NEXT makes the next step current, a negative result ends the slot (the
// task is freed at its next turn). An end step appended as the current step
// ends the slot. A sound step appended as the current step waits until the
// slot is switched to it (TASK_Func_Change).
int32_t STEP_Commit(TASK* t, int slot);

// ---------------------------------------------------------------------------
// Frame-counted builders; each returns the slot's new count (the old one when
// the step could not be appended).
// ---------------------------------------------------------------------------

// The slot ends when it reaches this step; the task is freed at its next turn.
int32_t STEP_AddEnd(TASK* t, int slot);
// Jumps back to target until the steps from target to here have run count
// times (once for 0 or 1), then goes on; a negative count loops for ever.
int32_t STEP_AddLoop(TASK* t, int slot, int32_t count, int32_t target);
// Occupies max(frames, 1) frames.
int32_t STEP_AddWait(TASK* t, int slot, int32_t frames);
// Goes on once the condition is non-zero (at once for a null condition).
int32_t STEP_AddWaitUntil(TASK* t, int slot, StepConditionFn condition);
// A straight line to (x, y) in equal steps over frames, ending on the target;
// 0 frames puts the sprite there at once.
int32_t STEP_AddMove(TASK* t, int slot, int32_t x, int32_t y, int32_t frames);
// Shake about the position the step starts at; mode 0 in x, 1 in y, 2 random
// in both. amplitude and change in 8.8; the sprite returns to its base.
int32_t STEP_AddShake(TASK* t, int slot, int32_t mode, int32_t amplitude, int32_t change, int32_t frames);
// Sets the blit mode, then moves the blend level from -> to over frames.
int32_t STEP_AddBlend(TASK* t, int slot, uint32_t blitMode, int32_t from, int32_t to, int32_t frames);
// Moves the x and y scale (8.8) from -> to over frames.
int32_t STEP_AddScale(TASK* t, int slot, int32_t from, int32_t to, int32_t frames);
// Mode 0 plays the effect once, 1 looping, 2 ends one looping play; the slot
// goes straight on to the following step.
int32_t STEP_AddSound(TASK* t, int slot, int32_t id, int32_t mode);

// ---------------------------------------------------------------------------
// Millisecond-timed setters: 0 for a slot outside 0..7, a step outside 0..15
// or a slot that does not exist.
// ---------------------------------------------------------------------------

// Kind 5 with run STEP_RunTimed and init STEP_InitTimer; result step + 1.
int32_t STEP_SetTimedWait(TASK* t, int slot, int step, int32_t ms);
// Kind and mode; from and to only when 0 or more; duration. The caller
// installs the run and init functions. Result 1.
int32_t STEP_SetTimed(TASK* t, int slot, int step, int32_t kind, int32_t mode, int32_t from, int32_t to, int32_t ms);
// Kind 10: from, to, direction 1 when from < to else -1, duration. Result 1.
int32_t STEP_SetTimedScale(TASK* t, int slot, int step, int32_t from, int32_t to, int32_t ms);
// Kind 8: base y = the sprite's y now, amplitude, a random start sign,
// duration. Result 1.
int32_t STEP_SetTimedShake(TASK* t, int slot, int step, int32_t amplitude, int32_t ms);
// Kind 7 (the task's motion vectors), its first three words cleared. Result 1.
int32_t STEP_SetTimedVector(TASK* t, int slot, int step);
// Kind 2: the sprite stays at (dx, dy) from the main sprite of the task whose
// index is in work word workIndex (0..8). Result 1.
int32_t STEP_SetTimedFollow(TASK* t, int slot, int step, int32_t workIndex, int32_t dx, int32_t dy);

// Init functions of the timed steps.
int32_t STEP_InitTimer(TASK* t, int slot, int step);
// Blit mode = mode, blend level = from; a negative duration goes on at once.
int32_t STEP_InitTimedLevel(TASK* t, int slot, int step);
// x and y scale = from, then the timer.
int32_t STEP_InitTimedScale(TASK* t, int slot, int step);
// The run function of every timed step.
int32_t STEP_RunTimed(TASK* t, int slot);

// The index of the task a slot's current step follows, or -1 when the slot
// is not running a follow step.
int32_t STEP_FollowedTask(const TASK* t, int slot);
