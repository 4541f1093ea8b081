/*
 * Keeps the sprite objects in a fixed table of slots and advances their pattern animations. The
 * create functions check their arguments and then replace whatever the slot held. SPR_UpdateAnims
 * counts the timers down and, when one runs out, steps the object through a sequence of its set or
 * through a range of pattern numbers; the three stepWord values mean different things in these two
 * modes. An animation that ends may free its own object and clear the owner's reference, so a
 * record pointer must not be used after a step.
 */
#include "engine/sprites/sprite_object.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/sprites/bitmap_table.h"
#include "engine/sprites/sprite_set.h"
#include "engine/tasks/task.h"

SpriteObject* SPR_Objects[kSpriteObjectCount];

namespace {

SpriteOwnerHooks g_hooks;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSpriteObjectCount; }

SpriteObject* Pattern(int32_t slot) {
  SpriteObject* o = SPR_GetObject(slot);
  return o && o->type == SPR_TYPE_PATTERN ? o : nullptr;
}

// Every slot below this one holds an object: the search for a free slot
// starts here (slots are only filled by Make and emptied by Release).
int32_t g_firstFree = 0;

// Also works on an empty slot, since deleting null does nothing. The slot number is not checked
// here, so callers must pass a valid one.
void Release(int32_t slot) {
  delete SPR_Objects[slot];
  SPR_Objects[slot] = nullptr;
  g_firstFree = std::min(g_firstFree, slot);
}

// A fresh record in the slot (the old one freed), or null.
SpriteObject* Make(int32_t slot, int32_t owner, int32_t priority, uint8_t type) {
  if (!ValidSlot(slot)) return nullptr;
  // The old object is gone even if the allocation below fails. This may leave g_firstFree pointing
  // at the slot about to be filled, which the search simply passes over.
  Release(slot);
  auto* o = new (std::nothrow) SpriteObject;
  if (!o) return nullptr;
  o->owner = static_cast<int16_t>(owner);
  o->priority = static_cast<int16_t>(priority);
  o->type = type;
  SPR_Objects[slot] = o;
  return o;
}

// The live owner task of an object, or null.
TASK* Owner(const SpriteObject& o) { return o.owner < 0 ? nullptr : TASK_Get(o.owner); }

uint8_t* Battle(TASK* t) { return t && t->battle ? t->battle->raw : nullptr; }

// Whether the object may move this frame, by its owner's type and the
// stage views' freeze flags.
bool MayMove(const SpriteObject& o, int mechFlag, int effectFlag) {
  TASK* t = Owner(o);
  // Objects without a live, active owner are never frozen.
  if (!t || !t->active) return true;
  switch (t->type) {
    case TT_MEKA:
    case TT_TAMA: {
      if (mechFlag) return true;
      const uint8_t* b = Battle(t);
      return b && b[kBattlePresentation] != 0;
    }
    case TT_EFFECT:
      if (effectFlag) return true;
      // While effects are frozen, sequences 52 and 53 still run through steps 0 to 6 and then hold
      // at step 7.
      return (o.stepWord[2] == 52 || o.stepWord[2] == 53) && o.stepWord[0] < 7;
    default:
      return true;
  }
}

// Ends a sequence: the object stops on its last step, may be freed, and its
// owner is told.
void EndSequence(int32_t slot, SpriteObject* o, size_t count) {
  // The owner is read before the record can be freed.
  TASK* owner = Owner(*o);
  const bool freeIt = o->freeAtEnd != 0;
  SPR_StopAnim(slot);
  // Written after SPR_StopAnim, which clears the step: a sequence of 5 steps ends with 4 here. The
  // pattern itself is left showing.
  o->stepWord[0] = static_cast<uint16_t>(count - 1);
  if (freeIt) {
    Release(slot);
    // The owner no longer refers to a slot that is gone (or reused later).
    if (owner && owner->disp) {
      if (owner->disp->sprite == slot) owner->disp->sprite = -1;
      if (owner->disp->sprite2 == slot) owner->disp->sprite2 = -1;
    }
  }
  if (!owner) return;
  if (owner->type == TT_MEKA || owner->type == TT_TAMA) {
    if (uint8_t* b = Battle(owner)) b[kBattleFrameFinished] = 1;
  } else if (owner->type == TT_EFFECT) {
    if (g_hooks.effectEnded) g_hooks.effectEnded(owner);
  }
}

}  // namespace

SpriteObject* SPR_GetObject(int32_t slot) { return ValidSlot(slot) ? SPR_Objects[slot] : nullptr; }

// Finding a slot does not reserve it: a second call returns the same number until an object is
// made there. When the table is full the start moves past the end, so further searches fail at
// once until a slot is released.
int32_t SPR_FindFreeObject() {
  for (int32_t i = g_firstFree; i < kSpriteObjectCount; ++i)
    if (!SPR_Objects[i]) return g_firstFree = i;
  g_firstFree = kSpriteObjectCount;
  return -1;
}

int32_t SPR_CountObjects() {
  int32_t n = 0;
  for (const SpriteObject* o : SPR_Objects) n += o ? 1 : 0;
  return n;
}

int SPR_CreatePatternObject(int32_t slot, int32_t owner, int32_t priority, int32_t x, int32_t y, int32_t set,
                            int32_t pattern) {
  // Checked before Make, so a refused call leaves the slot's old object alone. The pattern number
  // is not checked; drawing looks it up and shows nothing if it does not exist.
  if (set < 0 || set >= kSpriteSetCount || !SPR_Sets[set].loaded) return 0;
  SpriteObject* o = Make(slot, owner, priority, SPR_TYPE_PATTERN);
  if (!o) return 0;
  o->x = x;
  o->y = y;
  o->set = static_cast<uint16_t>(set);
  o->pattern = static_cast<uint16_t>(pattern);
  return 1;
}

int SPR_CreateBitmapObject(int32_t slot, int32_t owner, int32_t priority, int32_t x, int32_t y, int32_t bitmap,
                           const RECT* src) {
  // The bitmap must be in use already. No reference is added here, so its holder has to keep it
  // for as long as the object shows it.
  if (bitmap < 0 || bitmap >= kBitmapCount || SPR_BitmapTable[bitmap].refs == 0) return 0;
  RECT r{};
  if (src) {
    r = *src;
  } else {
    SPR_GetBitmapSize(bitmap, &r.right, &r.bottom);
  }
  SpriteObject* o = Make(slot, owner, priority, SPR_TYPE_BITMAP);
  if (!o) return 0;
  o->x = x;
  o->y = y;
  o->bitmap = static_cast<uint16_t>(bitmap);
  o->src = r;
  o->width = static_cast<uint16_t>(r.right - r.left);
  o->height = static_cast<uint16_t>(r.bottom - r.top);
  return 1;
}

int SPR_CreateCallbackObject(int32_t slot, int32_t owner, int32_t priority, SpriteDrawFn callback) {
  SpriteObject* o = Make(slot, owner, priority, SPR_TYPE_CALLBACK);
  if (!o) return 0;
  o->callback = callback;
  return 1;
}

// Takes the caller's variable so that it can be set to -1, which makes a second call harmless.
int SPR_FreeObject(int32_t* slot) {
  if (!slot || *slot < 0) return 0;
  if (!SPR_GetObject(*slot)) return 0;
  Release(*slot);
  *slot = -1;
  return 1;
}

void SPR_FreeAllObjects() {
  for (int32_t i = 0; i < kSpriteObjectCount; ++i) Release(i);
}

int SPR_StartAnim(int32_t slot, int32_t sequence, int32_t loop, int32_t restart) {
  SpriteObject* o = Pattern(slot);
  if (!o) return 0;
  const AnimSequence* seq = SPR_GetSequence(o->set, sequence);
  // A sequence of no steps (they occur in files) has nothing to play.
  if (!seq || seq->count() == 0) return 0;
  o->animating = 1;
  // In this mode stepWord holds the current step, the loop flag and the sequence number, in that
  // order.
  o->stepMode = kStepModeSequence;
  o->stepWord[2] = static_cast<uint16_t>(sequence);
  o->stepWord[1] = static_cast<uint16_t>(loop);
  // Without restart the step, pattern and timer carry on, so the loop flag can be changed in
  // mid-play.
  if (restart) {
    o->stepWord[0] = 0;
    o->pattern = seq->steps[0].pattern;
    // An object steps when its timer falls below zero. A first duration of 3 sets 4 and lasts five
    // updates; later steps set 3 and last four.
    o->timer = static_cast<int16_t>(seq->steps[0].duration + 1);
  }
  return 1;
}

int SPR_StopAnim(int32_t slot) {
  SpriteObject* o = Pattern(slot);
  if (!o) return 0;
  o->animating = 0;
  o->stepMode = 0;
  o->stepWord[0] = o->stepWord[1] = o->stepWord[2] = 0;
  o->timer = 0;
  return 1;
}

int SPR_IsAnimating(int32_t slot) {
  const SpriteObject* o = Pattern(slot);
  return o && o->animating ? 1 : 0;
}

int SPR_ShowAnimStep(int32_t slot, int32_t sequence, int32_t step) {
  SpriteObject* o = Pattern(slot);
  if (!o) return 0;
  const AnimSequence* seq = SPR_GetSequence(o->set, sequence);
  if (!seq || step < 0 || static_cast<size_t>(step) >= seq->count()) return 0;
  o->pattern = seq->steps[static_cast<size_t>(step)].pattern;
  o->animating = 0;
  return 1;
}

void SPR_UpdateAnims(int mechFlag, int effectFlag) {
  for (int32_t i = 0; i < kSpriteObjectCount; ++i) {
    SpriteObject* o = SPR_Objects[i];
    if (!o || o->type != SPR_TYPE_PATTERN || !o->animating) continue;
    if (!MayMove(*o, mechFlag, effectFlag)) continue;
    if (--o->timer >= 0) continue;
    // Keeps the timer from running ever lower when the step below sets no new one; the object then
    // steps again on the next update.
    o->timer = -1;
    if (o->stepMode == kStepModeSequence)
      SPR_StepAnim(i);
    else
      SPR_StepRangeAnim(i);
  }
}

int SPR_StepAnim(int32_t slot) {
  SpriteObject* o = Pattern(slot);
  if (!o) return 0;
  const AnimSequence* seq = SPR_GetSequence(o->set, o->stepWord[2]);
  // The set is gone or the sequence is empty: nothing left to play.
  if (!seq || seq->count() == 0) {
    SPR_StopAnim(slot);
    return 0;
  }
  const size_t count = seq->count();
  size_t step = static_cast<size_t>(o->stepWord[0]) + 1;
  if (step >= count) {
    if (!o->stepWord[1]) {
      EndSequence(slot, o, count);
      return 0;
    }
    step = 0;
  }
  o->stepWord[0] = static_cast<uint16_t>(step);
  o->pattern = seq->steps[step].pattern;
  o->timer = static_cast<int16_t>(seq->steps[step].duration);
  TASK* owner = Owner(*o);
  // The hook can override looping for these owners. A negative answer keeps the sequence's own
  // loop flag and duration; otherwise the duration comes from the battle record, where entry 5
  // lies 10 bytes into the table.
  if (owner && (owner->type == TT_TAMA || owner->type == TT_MEKA) && g_hooks.skillLoop) {
    const int loop = g_hooks.skillLoop(owner);
    const uint8_t* b = Battle(owner);
    if (loop >= 0 && b) {
      o->stepWord[1] = loop ? 1 : 0;
      if (step < 128) {
        uint16_t d;
        std::memcpy(&d, b + kBattleStepDurations + 2 * step, 2);
        o->timer = static_cast<int16_t>(d);
      }
    }
  }
  return 1;
}

int SPR_StepRangeAnim(int32_t slot) {
  SpriteObject* o = Pattern(slot);
  if (!o) return 0;
  const uint16_t old = o->pattern;
  // In range mode stepWord holds the low bound, the high bound and the signed step added each
  // time.
  const uint16_t low = o->stepWord[0];
  const uint16_t high = o->stepWord[1];
  int16_t delta = static_cast<int16_t>(o->stepWord[2]);
  o->pattern = static_cast<uint16_t>(o->pattern + delta);
  const uint16_t p = o->pattern;
  switch (o->stepMode) {
    // Turns round once, then falls to mode 0, which ends at the next bound. With bounds 2 and 5
    // and a step of 1 it shows 5, 4, 3, and stops on 3 when it would reach 2.
    case 1:
      if (p <= low || p >= high) {
        delta = static_cast<int16_t>(-delta);
        o->stepMode = 0;
      }
      break;
    case 2:
      // Wraps to the opposite bound. Stepping down from 0 gives 65535 in 16 bits, which counts as
      // above high and so also lands on high.
      if (p < low || p > high) o->pattern = delta > 0 ? low : high;
      break;
    case 3:
      if (p <= low || p >= high) delta = static_cast<int16_t>(-delta);
      break;
    default:
      if (p <= low || p >= high) {
        const bool freeIt = o->freeAtEnd != 0;
        SPR_StopAnim(slot);
        o->pattern = old;
        if (freeIt) {
          // The owner is looked up from the record, so this has to precede the release.
          TASK* owner = Owner(*o);
          Release(slot);
          if (owner && owner->disp) {
            if (owner->disp->sprite == slot) owner->disp->sprite = -1;
            if (owner->disp->sprite2 == slot) owner->disp->sprite2 = -1;
          }
        }
        return 0;
      }
      break;
  }
  o->stepWord[2] = static_cast<uint16_t>(delta);
  int timed = o->pattern;
  // Going down, the time comes from the pattern below: arriving at 4 uses the duration of 3.
  // Pattern 0 uses its own.
  if (delta <= 0) timed = o->pattern == 0 ? 0 : o->pattern - 1;
  if (const SpritePattern* pat = SPR_GetPattern(o->set, timed)) o->timer = static_cast<int16_t>(pat->duration);
  return 1;
}

void SPR_SetOwnerHooks(const SpriteOwnerHooks& hooks) { g_hooks = hooks; }
