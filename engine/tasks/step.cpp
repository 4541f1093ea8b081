/*
 * Builds and runs step programs in a task's exec slots. A frame-counted builder goes through
 * Append, which makes the slot when needed and reserves a parameter block; it then fills the block
 * and calls STEP_Commit, which raises the count and may run the step's init right there, so the
 * block must be complete by then. Init takes the start values from the block and the sprite, and
 * the run function works on from them until it hands over through Next. The timed setters write
 * into the kind words of a given step instead, and STEP_RunTimed reads them back together with a
 * timer.
 */
#include "engine/tasks/step.h"

#include <cstdlib>
#include <cstring>

#include "engine/sound/sound_effect.h"
#include "engine/sprites/sprite_object.h"
#include "engine/shell/text_cp932.h"
#include "engine/shell/utility.h"
#include "engine/tasks/vector.h"
#include "platform/random.h"

namespace {

// Kind words of the timed steps.
constexpr int kFrom = 0, kTo = 1, kThird = 2, kMode = 3, kDuration = 4, kTimer = 5;
// The timer is stored as raw bytes from word 5 to the end of the words, so a larger IntervalTimer
// would overrun the step.
static_assert(kTimer * 4 + sizeof(IntervalTimer) <= sizeof(ExecStep::words));

// Parameter blocks of the frame-counted steps.
struct LoopParams {
  // count is the fixed setting, negative for an endless loop; remaining is the working counter
  // that RunLoop lowers and refills from it.
  int32_t remaining, count, target;
};
struct WaitParams {
  // total keeps the requested frames, so that InitWait can start the wait afresh each time the
  // step is entered.
  int32_t remaining, total;
};
struct WaitUntilParams {
  StepConditionFn condition;
};
// The sprite holds whole coordinates, so the fraction is carried here. A move from 0 to 10 in 3
// frames passes 853, 1706 and 2560, shown as 3, 6 and 10.
struct MoveParams {
  int32_t curX, curY;        // 8.8
  int32_t targetX, targetY;  // 8.8
  int32_t remaining, total;
};
struct ShakeParams {
  int32_t mode;
  // RunShake changes amplitude as it goes; startAmplitude keeps the original, so a shake entered
  // again through a loop starts at full strength.
  int32_t amplitude, startAmplitude, change;  // 8.8
  int32_t baseX, baseY;
  int32_t remaining, total;
};
struct BlendParams {
  uint32_t blitMode;
  int32_t current, from, to;  // 8.8; from and to may be STEP_CURRENT
  // Kept apart from to, which must keep its STEP_CURRENT mark so that each start of the step looks
  // up the sprite's level again.
  int32_t target;             // the resolved end value, 8.8
  int32_t remaining, total;
};
// The axes have their own current and end values because STEP_CURRENT can find different x and y
// scales on the sprite.
struct ScaleParams {
  int32_t curX, curY;        // 8.8 of the 8.8 scale
  int32_t from, to;          // may be STEP_CURRENT
  int32_t targetX, targetY;  // the resolved end values
  int32_t remaining, total;
};
struct SoundParams {
  int32_t id, mode;
};

bool SlotOk(int slot) { return slot >= 0 && slot < kExecSlots; }
bool StepOk(int step) { return step >= 0 && step < kExecSteps; }

Exec* ExistingExec(TASK* t, int slot) { return (t && SlotOk(slot)) ? t->exec[slot] : nullptr; }

// The task's main sprite object, or null when it has none.
SpriteObject* MainSprite(const TASK* t) { return (t && t->disp) ? SPR_GetObject(t->disp->sprite) : nullptr; }

// Checks nothing: the slot must exist and its current step must hold a block of type P, which is
// so when a run function is called for the step Append installed it in.
template <class P>
P* Params(TASK* t, int slot) {
  Exec* e = t->exec[slot];
  return static_cast<P*>(e->steps[e->current].params);
}

// The slot goes on with the step after the current one.
int32_t Next(TASK* t, int slot) { return TASK_Func_Change(t, slot, t->exec[slot]->current + 1); }

// Copied bytewise because the words are plain integers; reading them through an IntervalTimer
// pointer would break the aliasing rules.
IntervalTimer LoadTimer(const ExecStep& s) {
  IntervalTimer timer;
  std::memcpy(&timer, &s.words[kTimer], sizeof timer);
  return timer;
}
void StoreTimer(ExecStep& s, const IntervalTimer& timer) { std::memcpy(&s.words[kTimer], &timer, sizeof timer); }

// Appends a step of the kind with its block; null when it cannot be appended.
template <class P>
P* Append(TASK* t, int slot, int32_t kind, TaskRunFn run, TaskInitFn init) {
  // Makes a missing slot first, since STEP_AllocParam accepts only an existing one. The count is
  // not raised here, so a failed append leaves the program's length as it was.
  Exec* e = STEP_GetExec(t, slot);
  if (!e) return nullptr;
  P* p = static_cast<P*>(STEP_AllocParam(t, slot, sizeof(P)));
  if (!p) return nullptr;
  ExecStep& s = e->steps[e->count];
  s.kind = kind;
  s.run = run;
  s.init = init;
  return p;
}

// The builders' result when an append fails: the unchanged count, or 0 without a slot.
int32_t Count(TASK* t, int slot) {
  const Exec* e = ExistingExec(t, slot);
  return e ? e->count : 0;
}

// A value in 8.8 moved toward target by an equal share of what is left.
int32_t Approach(int32_t current, int32_t target, int32_t remaining) { return current + (target - current) / remaining; }

// --- frame-counted run and init functions ---------------------------------

int32_t RunLoop(TASK* t, int slot) {
  // With count 3, remaining goes 3, 2, 1 with a jump to target at 2 and at 1, and the third
  // arrival goes on, so the body has run three times. Counts 0 and 1 go on at the first arrival.
  LoopParams* p = Params<LoopParams>(t, slot);
  if (p->count >= 0) {
    if (--p->remaining <= 0) {
      // Refilled before leaving, because a loop step has no init to do it; an inner loop would
      // otherwise not repeat on the outer loop's next round.
      p->remaining = p->count;
      return Next(t, slot);
    }
  }
  return TASK_Func_Change(t, slot, p->target);
}

int32_t InitWait(TASK* t, int slot, int step) {
  WaitParams* p = static_cast<WaitParams*>(t->exec[slot]->steps[step].params);
  p->remaining = p->total < 0 ? 0 : p->total;
  return 0;
}

int32_t RunWait(TASK* t, int slot) {
  WaitParams* p = Params<WaitParams>(t, slot);
  // Counts down before testing: 3 frames stay at 2 and 1 and go on at 0. With 0 frames the counter
  // falls to -1 and the step still takes one run.
  if (--p->remaining > 0) return t->next;
  return Next(t, slot);
}

int32_t RunWaitUntil(TASK* t, int slot) {
  WaitUntilParams* p = Params<WaitUntilParams>(t, slot);
  // There is no init, so the condition is first asked when the step runs, not when it is appended.
  if (p->condition && !p->condition(t)) return t->next;
  return Next(t, slot);
}

int32_t InitMove(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  MoveParams* p = static_cast<MoveParams*>(t->exec[slot]->steps[step].params);
  // With no frames to spread the way over, the target is written here, and TASK_NEXT reports the
  // step as finished.
  if (p->total <= 0) {
    o->x = p->targetX >> 8;
    o->y = p->targetY >> 8;
    return TASK_NEXT;
  }
  // The start is read when the step begins, so the move sets out from wherever earlier steps left
  // the sprite.
  p->curX = o->x << 8;
  p->curY = o->y << 8;
  p->remaining = p->total;
  return 0;
}

int32_t RunMove(TASK* t, int slot) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  MoveParams* p = Params<MoveParams>(t, slot);
  // The test also keeps Approach from dividing by zero. At remaining 1 the whole rest is added, so
  // rounding lost on the way is made up and the target is met exactly.
  if (p->remaining > 0) {
    p->curX = Approach(p->curX, p->targetX, p->remaining);
    p->curY = Approach(p->curY, p->targetY, p->remaining);
    o->x = p->curX >> 8;
    o->y = p->curY >> 8;
    --p->remaining;
  }
  return p->remaining > 0 ? t->next : Next(t, slot);
}

int32_t InitShake(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ShakeParams* p = static_cast<ShakeParams*>(t->exec[slot]->steps[step].params);
  // RunShake offsets from this base and not from the last position, so the offsets don't add up.
  p->baseX = o->x;
  p->baseY = o->y;
  p->amplitude = p->startAmplitude;
  p->remaining = p->total;
  return p->total <= 0 ? TASK_NEXT : 0;
}

int32_t RunShake(TASK* t, int slot) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ShakeParams* p = Params<ShakeParams>(t, slot);
  if (p->remaining > 0) {
    // The side alternates with the parity of remaining. Amplitude 1024 with change -256 over 4
    // frames gives -4, +3, -2 and +1, the last replaced by the base in the same run.
    const int32_t offset = (p->remaining & 1) ? (p->amplitude >> 8) : -(p->amplitude >> 8);
    switch (p->mode) {
      case 0:
        o->x = p->baseX + offset;
        break;
      case 1:
        o->y = p->baseY + offset;
        break;
      case 2:
        // Offset is below 1 on even counts and once the amplitude falls under 256; the sprite then
        // sits on its base, and the modulo by zero is avoided.
        if (offset >= 1) {
          o->x = p->baseX + plat::Rand() % offset;
          o->y = p->baseY + plat::Rand() % offset;
        } else {
          o->x = p->baseX;
          o->y = p->baseY;
        }
        break;
      default:
        break;
    }
    p->amplitude += p->change;
    // A falling amplitude stops at 0; below it the offsets would change sign and grow again.
    if (p->amplitude < 0) p->amplitude = 0;
    --p->remaining;
  }
  if (p->remaining > 0) return t->next;
  // Both axes go back in the run that uses up the last frame, so the following step starts from
  // the undisturbed position.
  o->x = p->baseX;
  o->y = p->baseY;
  return Next(t, slot);
}

int32_t InitBlend(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  BlendParams* p = static_cast<BlendParams*>(t->exec[slot]->steps[step].params);
  o->blitMode = p->blitMode;
  // STEP_CURRENT is resolved at the start of the step, not at the append, so it sees the level
  // left by the steps before. From and to are whole levels and get their 8 fraction bits here.
  p->current = (p->from == STEP_CURRENT) ? o->level << 8 : p->from << 8;
  p->target = (p->to == STEP_CURRENT) ? o->level << 8 : p->to << 8;
  p->remaining = p->total;
  if (p->total <= 0) {
    // Nothing to spread over: the level is the end value at once.
    o->level = static_cast<uint16_t>(p->target >> 8);
    return TASK_NEXT;
  }
  return 0;
}

int32_t RunBlend(TASK* t, int slot) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  BlendParams* p = Params<BlendParams>(t, slot);
  if (p->remaining > 0) {
    // The start level itself is not written to the sprite: 0 to 16 over 4 frames shows 4, 8, 12
    // and 16.
    p->current = Approach(p->current, p->target, p->remaining);
    o->level = static_cast<uint16_t>(p->current >> 8);
    --p->remaining;
  }
  return p->remaining > 0 ? t->next : Next(t, slot);
}

int32_t InitScale(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ScaleParams* p = static_cast<ScaleParams*>(t->exec[slot]->steps[step].params);
  // The sprite's scale is already 8.8, and 8 more fraction bits are added for the steps between.
  // Full size 256 is held as 65536.
  p->curX = (p->from == STEP_CURRENT) ? o->scaleX << 8 : p->from << 8;
  p->curY = (p->from == STEP_CURRENT) ? o->scaleY << 8 : p->from << 8;
  p->targetX = (p->to == STEP_CURRENT) ? o->scaleX << 8 : p->to << 8;
  p->targetY = (p->to == STEP_CURRENT) ? o->scaleY << 8 : p->to << 8;
  p->remaining = p->total;
  if (p->total <= 0) {
    o->scaleX = static_cast<uint16_t>(p->targetX >> 8);
    o->scaleY = static_cast<uint16_t>(p->targetY >> 8);
    return TASK_NEXT;
  }
  return 0;
}

int32_t RunScale(TASK* t, int slot) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ScaleParams* p = Params<ScaleParams>(t, slot);
  if (p->remaining > 0) {
    // Each axis takes its own share of its own distance, so unequal start scales still arrive in
    // the same frame.
    p->curX = Approach(p->curX, p->targetX, p->remaining);
    p->curY = Approach(p->curY, p->targetY, p->remaining);
    o->scaleX = static_cast<uint16_t>(p->curX >> 8);
    o->scaleY = static_cast<uint16_t>(p->curY >> 8);
    --p->remaining;
  }
  return p->remaining > 0 ? t->next : Next(t, slot);
}

int32_t InitSound(TASK* t, int slot, int step) {
  const SoundParams* p = static_cast<const SoundParams*>(t->exec[slot]->steps[step].params);
  // An unlisted mode makes no sound, but the step still counts as finished.
  switch (p->mode) {
    case 0:
      SE_Play(p->id, 0);
      break;
    case 1:
      SE_Play(p->id, 1);
      break;
    case 2:
      SE_Stop(p->id, 1);
      break;
    default:
      break;
  }
  return TASK_NEXT;
}

// Checks of the timed setters: the step of an existing slot, or null.
ExecStep* TimedStep(TASK* t, int slot, int step) {
  Exec* e = ExistingExec(t, slot);
  return (e && StepOk(step)) ? &e->steps[step] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slot handling
// ---------------------------------------------------------------------------

Exec* STEP_GetExec(TASK* t, int slot) {
  if (!t || !SlotOk(slot)) return nullptr;
  // A slot made here is empty, so callers that only want to look at a slot use ExistingExec
  // instead.
  return t->exec[slot] ? t->exec[slot] : TASK_Exec_Make(t, slot);
}

// The kind and the kind words of each step stay as they were, so a cleared step can still carry an
// old kind; STEP_FollowedTask checks the run function for that reason.
void STEP_ClearExec(TASK* t, int slot) {
  Exec* e = ExistingExec(t, slot);
  if (!e) return;
  for (ExecStep& s : e->steps) {
    // The slot owns these blocks. The pointer is nulled because STEP_AllocParam frees whatever it
    // finds there.
    std::free(s.params);
    s.params = nullptr;
    s.run = TASK_Func_Idle;
    s.init = nullptr;
  }
  e->count = 0;
  e->current = 0;
}

void STEP_Clear(TASK* t, int slot) {
  if (!t) return;
  if (slot < 0) {
    for (int s = 0; s < kExecSlots; ++s)
      if (t->exec[s]) STEP_ClearExec(t, s);
    return;
  }
  // Unlike the negative case, a valid single slot is made when missing, so it exists afterwards
  // unless making it failed.
  if (STEP_GetExec(t, slot)) STEP_ClearExec(t, slot);
}

void* STEP_AllocParam(TASK* t, int slot, int size) {
  Exec* e = ExistingExec(t, slot);
  if (!e || size < 0) return nullptr;
  if (!StepOk(e->count)) {
    SYS_DebugPrint("STEP_AllocParam: exec slot %d of task %d is full", slot, t->index);
    return nullptr;
  }
  ExecStep& s = e->steps[e->count];
  // The count rises only in STEP_Commit, so a second call before the commit gets the same step and
  // frees the first block; a pointer from the earlier call is then dead.
  std::free(s.params);
  // At least one byte is asked for, so that a null result means memory ran out and not a size of
  // 0.
  s.params = std::calloc(1, size > 0 ? static_cast<size_t>(size) : 1);
  return s.params;
}

// The caller must have filled the parameter block, because init may read it before this returns.
int32_t STEP_Commit(TASK* t, int slot) {
  Exec* e = ExistingExec(t, slot);
  if (!e) return 0;
  if (!StepOk(e->count)) return e->count;
  const int step = e->count++;
  ExecStep& s = e->steps[step];
  // Only the step the slot stands on starts now; a later step starts when the
  // slot reaches it.
  if (e->state != 1 || e->current != step) return e->count;
  // Only an end step is appended without a run function; standing on it means the program is over.
  if (!s.run) {
    e->state = -1;  // an end step reached: the task is freed at its next turn
    return e->count;
  }
  // Init of a sound step would play the effect while the program is still being built. Current
  // stays on the step, so the steps appended after it don't start from here either.
  if (s.kind == STEP_KIND_SOUND || !s.init) return e->count;
  const int32_t r = s.init(t, slot, step);
  if (r < 0) {
    e->state = -1;  // the task is freed at its next turn
  } else if (r == TASK_NEXT) {
    // The step finished at once: the next one appended starts at its commit.
    if (StepOk(step + 1)) {
      // A move over 0 frames as step 0 places the sprite and sets current to 1; the next append
      // then becomes step 1 and starts in its own commit.
      e->current = step + 1;
    } else {
      SYS_DebugPrint(kTextFuncChangeRange, step + 1);
      // The finished step was the slot's last possible one, so there is no step left to stand on.
      e->state = -1;
    }
  }
  return e->count;
}

// ---------------------------------------------------------------------------
// Frame-counted builders
// ---------------------------------------------------------------------------

int32_t STEP_AddEnd(TASK* t, int slot) {
  // The step needs no values, but Append takes a block type and treats a null block as a failure.
  struct None {
    int32_t unused;
  };
  if (!Append<None>(t, slot, STEP_KIND_END, nullptr, nullptr)) return Count(t, slot);
  return STEP_Commit(t, slot);
}

int32_t STEP_AddLoop(TASK* t, int slot, int32_t count, int32_t target) {
  LoopParams* p = Append<LoopParams>(t, slot, STEP_KIND_LOOP, RunLoop, nullptr);
  if (!p) return Count(t, slot);
  // Set here for the first pass, as the step has no init; RunLoop refills it for later ones.
  p->remaining = count;
  p->count = count;
  p->target = target;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddWait(TASK* t, int slot, int32_t frames) {
  WaitParams* p = Append<WaitParams>(t, slot, STEP_KIND_WAIT, RunWait, InitWait);
  if (!p) return Count(t, slot);
  p->total = frames;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddWaitUntil(TASK* t, int slot, StepConditionFn condition) {
  WaitUntilParams* p = Append<WaitUntilParams>(t, slot, STEP_KIND_WAIT_UNTIL, RunWaitUntil, nullptr);
  if (!p) return Count(t, slot);
  p->condition = condition;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddMove(TASK* t, int slot, int32_t x, int32_t y, int32_t frames) {
  MoveParams* p = Append<MoveParams>(t, slot, STEP_KIND_MOVE, RunMove, InitMove);
  if (!p) return Count(t, slot);
  const SpriteObject* o = MainSprite(t);
  // STEP_KEEP is resolved now, not when the step starts. With the sprite at x 100, a 10-frame move
  // to 200 followed by a move that keeps x goes back to 100. Without a sprite the 0 has no effect,
  // since InitMove ends the task.
  if (x == STEP_KEEP) x = o ? o->x : 0;
  if (y == STEP_KEEP) y = o ? o->y : 0;
  p->targetX = x << 8;
  p->targetY = y << 8;
  p->total = frames;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddShake(TASK* t, int slot, int32_t mode, int32_t amplitude, int32_t change, int32_t frames) {
  ShakeParams* p = Append<ShakeParams>(t, slot, STEP_KIND_SHAKE, RunShake, InitShake);
  if (!p) return Count(t, slot);
  p->mode = mode;
  // The amplitude is stored as given, already in 8.8: pass 1024 for 4. Blend and scale values are
  // shifted later by their init.
  p->amplitude = p->startAmplitude = amplitude;
  p->change = change;
  p->total = frames;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddBlend(TASK* t, int slot, uint32_t blitMode, int32_t from, int32_t to, int32_t frames) {
  BlendParams* p = Append<BlendParams>(t, slot, STEP_KIND_BLEND, RunBlend, InitBlend);
  if (!p) return Count(t, slot);
  p->blitMode = blitMode;
  // Stored unresolved; InitBlend turns STEP_CURRENT into a level when the step starts.
  p->from = from;
  p->to = to;
  p->total = frames;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddScale(TASK* t, int slot, int32_t from, int32_t to, int32_t frames) {
  ScaleParams* p = Append<ScaleParams>(t, slot, STEP_KIND_SCALE, RunScale, InitScale);
  if (!p) return Count(t, slot);
  p->from = from;
  p->to = to;
  p->total = frames;
  return STEP_Commit(t, slot);
}

int32_t STEP_AddSound(TASK* t, int slot, int32_t id, int32_t mode) {
  // InitSound does the work and reports the step finished; the idle run function marks the step as
  // not being an end step.
  SoundParams* p = Append<SoundParams>(t, slot, STEP_KIND_SOUND, TASK_Func_Idle, InitSound);
  if (!p) return Count(t, slot);
  p->id = id;
  p->mode = mode;
  return STEP_Commit(t, slot);
}

// ---------------------------------------------------------------------------
// Millisecond-timed setters
// ---------------------------------------------------------------------------

int32_t STEP_SetTimedWait(TASK* t, int slot, int step, int32_t ms) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  s->kind = STEP_KIND_WAIT;
  s->words[kDuration] = ms;
  s->run = STEP_RunTimed;
  s->init = STEP_InitTimer;
  return step + 1;
}

int32_t STEP_SetTimed(TASK* t, int slot, int step, int32_t kind, int32_t mode, int32_t from, int32_t to,
                      int32_t ms) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  s->kind = kind;
  s->words[kMode] = mode;
  // A negative value leaves the word as it was, so a start or end set earlier can be kept while
  // kind, mode and duration change.
  if (from >= 0) s->words[kFrom] = from;
  if (to >= 0) s->words[kTo] = to;
  s->words[kDuration] = ms;
  return 1;
}

int32_t STEP_SetTimedScale(TASK* t, int slot, int step, int32_t from, int32_t to, int32_t ms) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  s->kind = STEP_KIND_SCALE;
  s->words[kFrom] = from;
  s->words[kTo] = to;
  // STEP_RunTimed measures an unsigned distance and multiplies it by this sign: 512 to 256 with
  // progress 128 gives 384.
  s->words[kThird] = from < to ? 1 : -1;
  s->words[kDuration] = ms;
  return 1;
}

int32_t STEP_SetTimedShake(TASK* t, int slot, int step, int32_t amplitude, int32_t ms) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  const SpriteObject* o = MainSprite(t);
  s->kind = STEP_KIND_SHAKE;
  // The base is taken at this call, not when the step starts; moving the sprite in y in between is
  // undone by the shake.
  s->words[kFrom] = o ? o->y : 0;  // base y
  s->words[kTo] = amplitude;
  s->words[kThird] = (plat::Rand() & 1) ? 1 : -1;
  s->words[kDuration] = ms;
  return 1;
}

// No duration is set: STEP_RunTimed doesn't end a step of this kind, so the slot stays on it until
// something else switches it.
int32_t STEP_SetTimedVector(TASK* t, int slot, int step) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  s->kind = STEP_KIND_MOVE;
  s->words[kFrom] = s->words[kTo] = s->words[kThird] = 0;
  return 1;
}

int32_t STEP_SetTimedFollow(TASK* t, int slot, int step, int32_t workIndex, int32_t dx, int32_t dy) {
  ExecStep* s = TimedStep(t, slot, step);
  if (!s) return 0;
  s->kind = STEP_KIND_FOLLOW;
  s->words[kFrom] = workIndex;
  s->words[kTo] = dx;
  s->words[kThird] = dy;
  return 1;
}

// The duration word must be set before this runs. Storing a fresh timer at each start lets the
// same step be used again.
int32_t STEP_InitTimer(TASK* t, int slot, int step) {
  ExecStep& s = t->exec[slot]->steps[step];
  IntervalTimer timer{};
  TIMER_Start(&timer, static_cast<uint32_t>(s.words[kDuration]));
  StoreTimer(s, timer);
  return 0;
}

int32_t STEP_InitTimedLevel(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ExecStep& s = t->exec[slot]->steps[step];
  o->blitMode = static_cast<BlitMode>(s.words[kMode]);
  o->level = static_cast<uint16_t>(s.words[kFrom]);
  // Tested before the timer, where the unsigned cast would turn -1 into 4294967295 ms. The level
  // stays at from, not at to.
  if (s.words[kDuration] < 0) return TASK_NEXT;
  return STEP_InitTimer(t, slot, step);
}

int32_t STEP_InitTimedScale(TASK* t, int slot, int step) {
  SpriteObject* o = MainSprite(t);
  if (!o) return TASK_KILL;
  ExecStep& s = t->exec[slot]->steps[step];
  // One value goes to both axes, so an earlier difference between them is lost.
  o->scaleX = o->scaleY = static_cast<uint16_t>(s.words[kFrom]);
  return STEP_InitTimer(t, slot, step);
}

int32_t STEP_RunTimed(TASK* t, int slot) {
  Exec* e = t->exec[slot];
  ExecStep& s = e->steps[e->current];
  // A copy that is only read: the time passed is worked out from the stored start on each run, and
  // nothing is written back.
  const IntervalTimer timer = LoadTimer(s);
  const int32_t from = s.words[kFrom], to = s.words[kTo];
  SpriteObject* o = MainSprite(t);
  bool ended = false;
  switch (s.kind) {
    case STEP_KIND_LEVEL_UP: {
      if (!o) return TASK_KILL;
      // From 4 to 12, a progress of 4 gives level 8; the step ends in the run that reaches 12.
      const int32_t level = from + TIMER_Progress(&timer, to - from, 1);
      o->level = static_cast<uint16_t>(level);
      ended = level >= to;
      break;
    }
    case STEP_KIND_LEVEL_DOWN: {
      if (!o) return TASK_KILL;
      // The range is turned round to stay positive when falling, and the progress is taken off:
      // from 12 to 4, a progress of 2 gives 10.
      const int32_t level = from - TIMER_Progress(&timer, from - to, 1);
      o->level = static_cast<uint16_t>(level);
      ended = level <= to;
      break;
    }
    case STEP_KIND_FOLLOW: {
      const int32_t word = s.words[kFrom];
      const TASK* f = (word >= 0 && word < 9) ? TASK_Get(t->work[word]) : nullptr;
      const SpriteObject* fo = MainSprite(f);
      // Tested before the task's own sprite: losing the followed sprite ends only this step, while
      // losing its own ends the task. The step has no other end.
      if (!fo) {
        ended = true;
        break;
      }
      if (!o) return TASK_KILL;
      o->x = fo->x + s.words[kTo];
      o->y = fo->y + s.words[kThird];
      break;
    }
    case STEP_KIND_WAIT:
      ended = TIMER_Progress(&timer, 1, 1) == 1;
      break;
    case STEP_KIND_MOVE:
      VEC_Update(t, kMotionVectors);
      VEC_Compose(t);
      VEC_Move(t);
      break;
    case STEP_KIND_SHAKE: {
      if (!o) return TASK_KILL;
      const int32_t amplitude = to, sign = s.words[kThird];
      const int32_t p = TIMER_Progress(&timer, amplitude, 1);
      // The swing shrinks as the progress grows and changes side at each run: base 100 and
      // amplitude 8 give 108 at progress 0, then 95 at progress 3. At full progress y is the base
      // again.
      o->y = sign * (amplitude - p) + from;
      s.words[kThird] = -sign;
      ended = p == amplitude;
      break;
    }
    case STEP_KIND_SCALE: {
      if (!o) return TASK_KILL;
      const int32_t range = to > from ? to - from : from - to;
      const int32_t p = TIMER_Progress(&timer, range, 1);
      const uint16_t scale = static_cast<uint16_t>(from + p * s.words[kThird]);
      o->scaleX = o->scaleY = scale;
      // Both sides are cut to 16 bits, as the sprite's scale is; an end value outside that range
      // would otherwise not match and the step would not finish.
      ended = scale == static_cast<uint16_t>(to);
      break;
    }
    default:
      break;
  }
  return ended ? Next(t, slot) : t->next;
}

int32_t STEP_FollowedTask(const TASK* t, int slot) {
  if (!t || !SlotOk(slot) || !t->exec[slot]) return -1;
  const Exec* e = t->exec[slot];
  if (e->state != 1 || !StepOk(e->current)) return -1;
  const ExecStep& s = e->steps[e->current];
  // The kind alone is not enough: a cleared step keeps its kind, and its words may hold old
  // values. Only with STEP_RunTimed installed is word 0 in use as a work index.
  if (s.kind != STEP_KIND_FOLLOW || s.run != STEP_RunTimed) return -1;
  const int32_t word = s.words[kFrom];
  // The same 0..8 range as in STEP_RunTimed, which keeps the read inside the work words. The index
  // is returned as stored, without asking whether that task still exists.
  return (word >= 0 && word < 9) ? t->work[word] : -1;
}
