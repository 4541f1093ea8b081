// The HUD sheets, the sprite tasks the HUD is made of, and the four timed
// sprite animators (fade, additive fade, scale, shake) that fill steps of a
// sprite task's exec slots.
#include <algorithm>
#include <cstdio>

#include "battle_modes/hud/hud.h"
#include "battle_modes/hud/hud_text.h"
#include "engine/services.h"

// HudSheets is shared state: loading fills it, drawing code reads the ids from it, and freeing
// first removes the tasks that show the sheets. Sprite tasks are built in one pattern, where the
// task, its display and its sprite object must all succeed or the task is deleted again. Tasks
// that own a bitmap get its id in disp->bitmap only after that. The animators write into numbered
// steps of an exec slot and return the next free number, so calls are chained by passing the
// result on, and the slot is started afterwards.
int32_t HudSheets[kHudSheetCount] = {-1, -1, -1, -1};

namespace {

constexpr const char* kSheetFiles[kHudSheetCount] = {
    "Bmp\\BatParts\\Parts.grp", "Bmp\\BatParts\\HitCnt.grp", "Bmp\\BatParts\\Practice.grp",
    "Bmp\\BatParts\\MekaPnl.grp"};

// The digit strips of the skill panel on "Practice.grp": 6 x 9 cells.
constexpr int kPanelStripHits = 1, kPanelStripPercent = 2;

// The level a sprite draws at now: 31 when plain, 15 in the 50% blend, else
// its blend level.
int32_t CurrentLevel(const SpriteObject* o) {
  if (o == nullptr) return 0;
  // Mirror bits do not affect the level, so a mirrored plain sprite still counts as 31.
  const uint32_t effect = o->blitMode & ~(BM_MIRROR_X | BM_MIRROR_Y);
  if (effect == 0) return 31;
  if (effect == BM_HALF) return 15;
  return o->level;
}

// Init of the step after a fade that ends in plain drawing or in the 50%
// blend: the mode is kept in the step's first kind word.
int32_t InitSetMode(TASK* t, int slot, int step) {
  // Reads the mode HUD_Anim_Fade stored in this very step, so the step's words must be filled
  // before the slot gets here.
  if (SpriteObject* o = HUD_Sprite(t)) o->blitMode = static_cast<BlitMode>(t->exec[slot]->steps[step].words[0]);
  return TASK_NEXT;
}

// A timed level step from -> to in a blit mode; false when nothing was set.
bool LevelStep(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms, BlitMode mode) {
  // The direction is fixed when the step is built. Equal levels would count as down, but both
  // callers return before that.
  const int32_t kind = from < to ? STEP_KIND_LEVEL_UP : STEP_KIND_LEVEL_DOWN;
  if (!STEP_SetTimed(t, e, n, kind, static_cast<int32_t>(mode), from, to, ms)) return false;
  return TASK_Func_Set(t, e, n, STEP_RunTimed, STEP_InitTimedLevel) != 0;
}

// An animator puts this after its own step so the slot rests there; a chained call or HUD_SlotEnd
// overwrites it.
void IdleStep(TASK* t, int e, int n) { TASK_Func_Set(t, e, n, TASK_Func_Idle, nullptr); }

TASK* MakeSpriteTask(int group, int32_t x, int32_t y) {
  TASK* t = TASK_Make(TT_PARTS, group, sizeof(HudSpriteData));
  if (t == nullptr) return nullptr;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  auto* d = static_cast<HudSpriteData*>(t->data);
  d->x = x;
  d->y = y;
  return t;
}

}  // namespace

DDSurface* HUD_Sheet(int sheet) {
  // Only the sheet number is checked here; an unloaded sheet passes its -1 on to the bitmap
  // lookup.
  if (sheet < 0 || sheet >= kHudSheetCount) return nullptr;
  return SPR_GetBitmapSurface(HudSheets[sheet]);
}

HudTaskRef HUD_Ref(const TASK* t) {
  if (t == nullptr) return {};
  return {t->index, t->serial};
}

TASK* HUD_Deref(const HudTaskRef& r) {
  TASK* t = TASK_Get(r.index);
  return (t != nullptr && t->serial == r.serial) ? t : nullptr;
}

SpriteObject* HUD_Sprite(TASK* t) {
  if (t == nullptr || t->disp == nullptr) return nullptr;
  return SPR_GetObject(t->disp->sprite);
}

void HUD_SlotReset(TASK* t, int e) {
  STEP_Clear(t, e);
  // The slot can still be missing after STEP_Clear, or the arguments can be out of range, hence
  // the checks before the state is set.
  if (t != nullptr && e >= 0 && e < kExecSlots && t->exec[e] != nullptr) t->exec[e]->state = 1;
}

void HUD_SlotEnd(TASK* t, int e, int n) { TASK_Func_Set(t, e, n, nullptr, nullptr); }

void HUD_SlotStart(TASK* t, int e) { TASK_Func_Change(t, e, 0); }

// Sheets ---------------------------------------------------------------------

void HUD_Bitmaps_Load() {
  for (int s = 0; s < kHudSheetCount; ++s) {
    // Loaded sheets are kept, so a repeated call only tries again those that are missing.
    if (HudSheets[s] >= 0) continue;
    const char* path = SYS_MakePath("%s", kSheetFiles[s]);
    HudSheets[s] = path[0] ? SPR_LoadBitmap(path, 0) : -1;
    if (HudSheets[s] < 0) {
      // The HUD goes on without the sheet: whatever draws from it is left out.
      SYS_DebugPrint("HUD_Bitmaps_Load: %s cannot be loaded", kSheetFiles[s]);
      SYS_Notice("HUD_Bitmaps_Load: %s cannot be loaded", kSheetFiles[s]);
    }
  }
  if (HudSheets[kSheetPractice] >= 0) {
    // The strips get the address of the table's surface pointer, not the surface itself.
    // HUD_Bitmaps_Free compares that same address to find them again.
    DDSurface** source = &SPR_BitmapTable[HudSheets[kSheetPractice]].surface;
    FNT_SetDigitStrip(kPanelStripHits, source, 0, 0, 0, 6, 9, 6);
    // The 60 is ten cells of 6, so this strip follows directly after the first.
    FNT_SetDigitStrip(kPanelStripPercent, source, 0, 60, 0, 6, 9, 6);
  }
}

void HUD_Bitmaps_Free() {
  // Pieces of the sheets (counter digits, gauge chips) go with them, so no
  // sprite is left naming an entry that a later bitmap may take.
  if (TASK_PoolReady()) {
    // TASK_Del returns the index to go on with, so t->next is not read from a deleted record.
    for (int32_t i = TASK_DATA.activeHead; i >= 0;) {
      TASK* t = TASK_DATA.rec[i];
      const bool piece = (t->type == TT_PARTS && t->data != nullptr &&
                          static_cast<const HudSpriteData*>(t->data)->sheetPiece != 0) ||
                         t->type == TT_BATGAGE;
      i = piece ? TASK_Del(t) : t->next;
    }
  }
  for (int32_t& id : HudSheets) {
    if (id < 0) continue;
    // Strips reading from this sheet are detached while id still names its table entry, that is,
    // before the release.
    for (int strip : {kPanelStripHits, kPanelStripPercent})
      if (FNT_State.strips[strip].source == &SPR_BitmapTable[id].surface) FNT_State.strips[strip].source = nullptr;
    SPR_ReleaseBitmap(&id);
  }
}

// Sprite tasks ---------------------------------------------------------------

TASK* HUD_SpriteTask(int group, int32_t bitmap, int priority, int32_t x, int32_t y, const RECT& src, bool centred) {
  // Checked before anything is made, so an unloaded sheet (-1) costs no task and callers simply
  // get null.
  if (SPR_GetBitmapSurface(bitmap) == nullptr) return nullptr;
  TASK* t = MakeSpriteTask(group, x, y);
  if (t == nullptr) return nullptr;
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreateBitmapObject(t->disp->sprite, t->index, priority, x, y, bitmap, &src)) {
    // The object was not created, so the task must not name it when it is deleted.
    t->disp->sprite = -1;
    TASK_Del(t);
    return nullptr;
  }
  if (centred) {
    SpriteObject* o = HUD_Sprite(t);
    // The division rounds toward zero: a 20 x 64 digit gets offsets -10 and -32, and an odd width
    // of 5 gets -2.
    o->offsetX = -(src.right - src.left) / 2;
    o->offsetY = -(src.bottom - src.top) / 2;
  }
  return t;
}

TASK* HUD_BitmapTask_Make(int32_t bitmap, int priority, int32_t x, int32_t y, const RECT* src) {
  // The size stays 0 if the lookup writes nothing; the surface check in HUD_SpriteTask then
  // decides whether a task is made.
  int32_t w = 0, h = 0;
  SPR_GetBitmapSize(bitmap, &w, &h);
  const RECT whole{0, 0, w, h};
  return HUD_SpriteTask(TASK_GROUP_SYSTEM, bitmap, priority, x, y, src != nullptr ? *src : whole, false);
}

TASK* HUD_BitmapTask_Load(const char* name, const RECT* src, int32_t x, int32_t y, int priority) {
  if (name == nullptr) return nullptr;
  const char* path = SYS_MakePath("%s", name);
  int32_t id = path[0] ? SPR_LoadBitmap(path, 0) : -1;
  if (id < 0) {
    SYS_DebugPrint("HUD_BitmapTask_Load: %s cannot be loaded", name);
    return nullptr;
  }
  TASK* t = HUD_BitmapTask_Make(id, priority, x, y, src);
  if (t == nullptr) {
    // The bitmap belongs to the task only once disp->bitmap is set, so until then a failure has to
    // release it here.
    SPR_ReleaseBitmap(&id);
    return nullptr;
  }
  t->disp->bitmap = id;  // released with the task
  return t;
}

TASK* HUD_BlankTask_Make(int32_t width, int32_t height, int32_t x, int32_t y, int priority) {
  int32_t id = SPR_CreateBitmap(width, height, 0);
  if (id < 0) return nullptr;
  TASK* t = HUD_BitmapTask_Make(id, priority, x, y, nullptr);
  if (t == nullptr) {
    SPR_ReleaseBitmap(&id);
    return nullptr;
  }
  // From here the blank bitmap goes with the task, as in HUD_BitmapTask_Load.
  t->disp->bitmap = id;
  return t;
}

TASK* HUD_PatternTask_Make(int32_t set, int32_t animation, int32_t loop, int32_t x, int32_t y, int priority) {
  TASK* t = MakeSpriteTask(TASK_GROUP_SYSTEM, x, y);
  if (t == nullptr) return nullptr;
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreatePatternObject(t->disp->sprite, t->index, priority, x, y, set, 0)) {
    t->disp->sprite = -1;
    TASK_Del(t);
    return nullptr;
  }
  // The object starts without a chosen animation, so this must follow its creation; disp->anim
  // records the number asked for.
  SPR_StartAnim(t->disp->sprite, animation, loop, 1);
  t->disp->anim = animation;
  return t;
}

// Animators ------------------------------------------------------------------

int32_t HUD_Anim_Fade(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms) {
  if (t == nullptr || STEP_GetExec(t, e) == nullptr || n < 0 || n >= kExecSteps) return n;
  const SpriteObject* o = HUD_Sprite(t);
  // A negative level means the present one, read while the program is built. In a later step of a
  // chain it is therefore the level before the earlier steps have run.
  if (from < 0) from = CurrentLevel(o);
  if (to < 0) to = CurrentLevel(o);
  if (from == to) {
    // Nothing is written, and returning n lets the next call in a chain use the same step.
    SYS_Notice("%s", kTextFadeSameLevel);
    return n;
  }
  if (!LevelStep(t, e, n, from, to, ms, BM_ALPHA)) return n;
  // Such a fade takes two steps: 16 to 31 at step 0 puts the mode switch in step 1 and returns 2,
  // while 31 to 8 at step 3 returns 4.
  if (to == 31 || to == 15) {
    // The fade ends in plain drawing (31) or in the 50% blend (15).
    if (n + 1 < kExecSteps) {
      ExecStep& s = t->exec[e]->steps[n + 1];
      s.words[0] = static_cast<int32_t>(to == 31 ? 0u : BM_HALF);
      TASK_Func_Set(t, e, n + 1, TASK_Func_Idle, InitSetMode);
    }
    return n + 2;
  }
  IdleStep(t, e, n + 1);
  return n + 1;
}

// Unlike the plain fade this stays in the additive mode at its final level, so it always takes one
// step. Equal levels return n without a notice.
int32_t HUD_Anim_Additive(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms) {
  if (t == nullptr || STEP_GetExec(t, e) == nullptr || n < 0 || n >= kExecSteps) return n;
  const SpriteObject* o = HUD_Sprite(t);
  if (from < 0) from = CurrentLevel(o);
  if (to < 0) to = CurrentLevel(o);
  if (from == to) return n;
  if (!LevelStep(t, e, n, from, to, ms, BM_ADD_LEVEL)) return n;
  IdleStep(t, e, n + 1);
  return n + 1;
}

int32_t HUD_Anim_Scale(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms) {
  if (t == nullptr || STEP_GetExec(t, e) == nullptr || n < 0 || n >= kExecSteps) return n;
  const SpriteObject* o = HUD_Sprite(t);
  // A negative scale means the present horizontal one, or 256 (normal size) without a sprite.
  // PieceOut uses this to grow from whatever size the piece has reached.
  if (from < 0) from = o != nullptr ? o->scaleX : 256;
  if (to < 0) to = o != nullptr ? o->scaleX : 256;
  if (!STEP_SetTimedScale(t, e, n, from, to, ms)) return n;
  TASK_Func_Set(t, e, n, STEP_RunTimed, STEP_InitTimedScale);
  IdleStep(t, e, n + 1);
  return n + 1;
}

int32_t HUD_Anim_Shake(TASK* t, int e, int n, int32_t amplitude, int32_t ms) {
  if (t == nullptr || STEP_GetExec(t, e) == nullptr || n < 0 || n >= kExecSteps) return n;
  if (!STEP_SetTimedShake(t, e, n, amplitude, ms)) return n;
  // A shake has no start value to prepare, so its init just sets the timer.
  TASK_Func_Set(t, e, n, STEP_RunTimed, STEP_InitTimer);
  IdleStep(t, e, n + 1);
  return n + 1;
}
