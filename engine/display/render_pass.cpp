/*
 * Draws a frame through one task: RP_CreateWithPasses binds the pass functions to the task's exec
 * slots, and the passes here return the task's next index when done. They draw into whatever
 * surface SPR_GetRenderTarget gives, which lets RP_RenderScene reuse the clear and the stage views
 * for an off-screen bitmap by swapping the target and idling the other slots. The picture slots,
 * the current and capture slot numbers and the remembered steps live in the task's data block,
 * reached through RP_Task. The layer calls therefore do nothing until RP_Create has set that
 * pointer.
 */
#include "engine/display/render_pass.h"

#include "adventure/services.h"
#include "battle/services.h"
#include "engine/display/blit.h"
#include "engine/display/primitive.h"
#include "engine/shell/shell.h"
#include "engine/sprites/sprite.h"
#include "engine/shell/utility.h"

TASK* RP_Task = nullptr;
void (*RP_DebugOverlay)(DDSurface* target) = nullptr;

namespace {

constexpr int32_t kCaptureWidth = 640, kCaptureHeight = 480;

RenderPassData* Data() {
  return (RP_Task && RP_Task->data) ? static_cast<RenderPassData*>(RP_Task->data) : nullptr;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPictureSlots; }

// A slot without an exec record reads as 0, the idle step.
int32_t CurrentStep(TASK* t, int slot) { return t->exec[slot] ? t->exec[slot]->current : 0; }

}  // namespace

TASK* RP_Create() {
  TASK* t = TASK_Make(TT_DRAW, TASK_GROUP_SYSTEM, sizeof(RenderPassData));
  if (!t) return nullptr;
  TASK_Display_Make(t);
  t->priority = 0;
  t->destructor = RP_Destroy;
  auto* d = static_cast<RenderPassData*>(t->data);
  // The tests for a loaded picture are bitmap >= 0, so 0 is a usable id and an empty slot needs
  // -1.
  for (PictureSlot& s : d->slots) s = PictureSlot{-1, 0, 0};
  d->current = 0;
  d->capture = -1;
  d->previous = -1;
  d->rememberedPass1 = d->rememberedPass2 = 0;
  RP_Task = t;
  return t;
}

TASK* RP_CreateWithPasses() {
  TASK* t = RP_Create();
  if (!t) return nullptr;
  static constexpr TaskRunFn kPasses[kRenderPasses] = {RP_PassSkipCheck, RP_PassClear,     Map_RenderViews,
                                                       RP_PassAdventure, RP_PassSprites, RP_PassPresent};
  for (int slot = 0; slot < kRenderPasses; ++slot) {
    TASK_Exec_Make(t, slot);
    TASK_Func_Set(t, slot, 0, TASK_Func_Idle, nullptr);
    TASK_Func_Set(t, slot, 1, kPasses[slot], nullptr);
    // Slot 1 has a second drawing step: the picture in place of the plain clear.
    // RP_SetCurrentLayer only names the picture; this step must also be selected for it to show.
    if (slot == 1) TASK_Func_Set(t, slot, 2, RP_PassPicture, nullptr);
    TASK_Func_Change(t, slot, 1);
  }
  return t;
}

// The pictures are freed first because RP_FreeLayer finds them through RP_Task; with the pointer
// cleared earlier it would return at once and keep the bitmaps. Destroying another task touches
// neither.
int32_t RP_Destroy(TASK* t) {
  if (t == RP_Task)
    for (int32_t s = 0; s < kPictureSlots; ++s) RP_FreeLayer(s);
  if (t == RP_Task) RP_Task = nullptr;
  return 1;
}

// The slot is stored unchecked; RP_PassPicture tests the range when it draws and falls back to the
// clear.
void RP_SetCurrentLayer(int32_t slot) {
  RenderPassData* d = Data();
  if (!d) return;
  d->previous = d->current;
  d->current = slot;
}

// A slot that still holds a picture is refused rather than replaced, so its bitmap id is not lost.
// Call RP_FreeLayer before loading another.
int RP_LoadLayer(int32_t slot, const char* name) {
  RenderPassData* d = Data();
  if (!d || !ValidSlot(slot) || d->slots[slot].bitmap >= 0 || !name) return 0;
  const int32_t id = SPR_LoadBitmap(name, 0);
  if (id < 0) return 0;
  PictureSlot& p = d->slots[slot];
  p.bitmap = id;
  SPR_GetBitmapSize(id, &p.width, &p.height);
  return 1;
}

void RP_FreeLayer(int32_t slot) {
  RenderPassData* d = Data();
  if (!d || !ValidSlot(slot) || d->slots[slot].bitmap < 0) return;
  PictureSlot& p = d->slots[slot];
  SPR_ReleaseBitmap(&p.bitmap);  // always clears the id
  p.width = p.height = 0;
  // Without this, RP_DrawCaptureLayer would later draw whatever picture is loaded into the slot
  // next.
  if (d->capture == slot) d->capture = -1;
}

void RP_CaptureLayer(int32_t slot) {
  RenderPassData* d = Data();
  if (!d || !ValidSlot(slot) || d->slots[slot].bitmap >= 0) return;
  const int32_t id = SPR_CreateBitmap(kCaptureWidth, kCaptureHeight, 0);
  DDSurface* s = SPR_GetBitmapSurface(id);
  if (!s) {
    // No bitmap could be made: the slot stays empty and no capture is noted.
    SYS_DebugPrint("RP_CaptureLayer: no bitmap for slot %d", slot);
    return;
  }
  // The slot is filled and noted as the capture even when RP_RenderScene returns without drawing,
  // as it does with no stage map.
  d->slots[slot] = PictureSlot{id, kCaptureWidth, kCaptureHeight};
  RP_RenderScene(s);
  d->capture = slot;
}

void RP_DrawCaptureLayer(DDSurface* dst) {
  RenderPassData* d = Data();
  if (!d || !ValidSlot(d->capture)) return;
  if (DDSurface* s = SPR_GetBitmapSurface(d->slots[d->capture].bitmap)) DD_Blt(dst, 0, 0, s, nullptr, 1);
}

// Runs the live task one extra time. Slot 0 is idled so that DrawSkip cannot stop the run, and
// slot 5 so that nothing is presented. Slots 1 and 2 run at the step they are on, so passes that
// are switched off add nothing to the surface.
void RP_RenderScene(DDSurface* dst) {
  TASK* t = RP_Task;
  if (!t || !g_StageMap.loaded || !dst) return;
  DDSurface** savedTarget = SPR_GetRenderTargetVar();
  DDSurface* target = dst;
  // The render target becomes the address of a local variable, so the saved one must be put back
  // before this function returns.
  SPR_SetRenderTarget(&target);
  int32_t steps[kExecSlots];
  for (int s = 0; s < kExecSlots; ++s) steps[s] = CurrentStep(t, s);
  for (int s : {0, 3, 4, 5})
    if (t->exec[s]) TASK_Func_Change(t, s, 0);
  TASK_Run(t);
  for (int s = 0; s < kExecSlots; ++s)
    if (t->exec[s]) t->exec[s]->current = steps[s];
  SPR_SetRenderTarget(savedTarget);
}

// Switching on selects step 1, so slot 1 goes to the clear even if it was on its picture step. The
// steps are read back after the change, so the remembered ones are those the task really holds.
void RP_SwitchScenePasses(int32_t on) {
  TASK* t = RP_Task;
  RenderPassData* d = Data();
  if (!d) return;
  const int step = on ? 1 : 0;
  TASK_Func_Change(t, 1, step);
  TASK_Func_Change(t, 2, step);
  d->rememberedPass1 = CurrentStep(t, 1);
  d->rememberedPass2 = CurrentStep(t, 2);
}

// Holding leaves the remembered steps alone, so several holds in a row still resume to the same
// steps.
void RP_HoldScenePasses(int32_t resume) {
  TASK* t = RP_Task;
  RenderPassData* d = Data();
  if (!d || !t->active) return;
  if (!resume) {
    TASK_Func_Change(t, 1, 0);
    TASK_Func_Change(t, 2, 0);
  } else {
    TASK_Func_Change(t, 1, d->rememberedPass1);
    TASK_Func_Change(t, 2, d->rememberedPass2);
  }
}

// Only the differences between the corners count. Left 10, top 100, right 50, bottom 106 draws
// rows 0, 2 and 4 from x 0 to 39 on a wide enough bitmap, as DRAW_HLine leaves out its end pixel.
// Each row locks and unlocks the surface by itself.
void DRAW_Scanlines(int32_t bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DDSurface* s = SPR_GetBitmapSurface(bitmap);
  if (!s) return;
  const uint16_t colour = DD_PackColor(16, 16, 64);
  for (int32_t r = 0; r < bottom - top; r += 2) DRAW_HLine(s, 0, right - left, r, colour);
}

int32_t RP_PassSkipCheck(TASK* t, int) {
  // The stop keeps the later slots from running, so the view zooms are stepped here on a skipped
  // frame.
  if (DrawSkip) {
    Map_StepViewZooms();
    t->stop = 1;
  }
  return t->next;
}

int32_t RP_PassClear(TASK* t, int) {
  if (DDSurface* target = SPR_GetRenderTarget()) DD_FillRect(target, nullptr, 1);
  return t->next;
}

int32_t RP_PassPicture(TASK* t, int slot) {
  RenderPassData* d = Data();
  DDSurface* picture = nullptr;
  if (d && ValidSlot(d->current)) picture = SPR_GetBitmapSurface(d->slots[d->current].bitmap);
  DDSurface* target = SPR_GetRenderTarget();
  // An empty slot draws the clear instead, so no earlier frame shows through.
  if (!picture) return RP_PassClear(t, slot);
  if (target) DD_Blt(target, 0, 0, picture, nullptr, 0);
  return t->next;
}

int32_t RP_PassAdventure(TASK* t, int) {
  AdvDrawCursorMarks();
  return t->next;
}

int32_t RP_TaskSpriteObject(const TASK* task) {
  const TaskDisplay* disp = task ? task->disp : nullptr;
  if (!disp) return -1;
  for (int32_t candidate : {disp->sprite2, disp->sprite}) {
    const SpriteObject* o = candidate >= 0 ? SPR_GetObject(candidate) : nullptr;
    if (o && o->type != SPR_TYPE_NONE) return candidate;
  }
  return -1;
}

int32_t RP_BuildSpriteList(int16_t* list) {
  int32_t n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0 && n < kSpriteListMax;) {
    TASK* task = TASK_DATA.rec[i];
    if (!task) break;
    // Taken before the skips below; otherwise a task without a visible object would be visited
    // forever.
    i = task->next;
    const int32_t object = RP_TaskSpriteObject(task);
    const SpriteObject* o = SPR_GetObject(object);
    if (!o || !o->visible || o->priority >= 128) continue;
    // Insertion from the end: past every listed object of a lower priority.
    int32_t j = n;
    // The strict comparison keeps equal priorities in task order: 5, 9, 5 becomes 9, 5, 5. Lower
    // numbers come later in the list and so are drawn over higher ones.
    while (j > 0 && o->priority > SPR_GetObject(list[j - 1])->priority) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = static_cast<int16_t>(object);
    ++n;
  }
  // The count stops at kSpriteListMax, so the end mark still fits in the list's extra entry.
  list[n] = -1;
  return n;
}

int32_t RP_PassSprites(TASK* t, int) {
  int16_t list[kSpriteListMax + 1];
  RP_BuildSpriteList(list);
  SPR_DrawList(list);
  return t->next;
}

int32_t RP_PassPresent(TASK* t, int) {
  if (RP_DebugOverlay) {
    if (DDSurface* target = SPR_GetRenderTarget()) RP_DebugOverlay(target);
  }
  DD_Present();
  return t->next;
}
