// The render-pass task: all drawing of a frame happens in its six exec
// slots, run in slot order by the scheduler after every other task (it has
// the lowest priority):
//   0 skip check (a frame with DrawSkip set stops here: nothing is drawn or
//     presented), 1 clear or background picture, 2 the stage views, 3 the
//     adventure layers and cursor marks, 4 the sorted sprite objects, 5 the
//     debug overlays and the present.
// Step 0 of every slot is the idle step. The task also owns 12 picture slots
// (full-screen pictures in the bitmap table: 0..7 the stage views'
// backgrounds, 8 the battle menu's, 10 the scene capture) and offers the
// switches that turn the scene passes (1 and 2) on, off or hold them.
#pragma once
#include <cstdint>

#include "engine/display/display.h"
#include "engine/tasks/task.h"

constexpr int kRenderPasses = 6;
constexpr int kPictureSlots = 12;
constexpr int kSceneCaptureSlot = 10;
constexpr int kSpriteListMax = 2048;

struct PictureSlot {
  int32_t bitmap;  // -1 empty
  int32_t width, height;
};

// The task's data block.
struct RenderPassData {
  PictureSlot slots[kPictureSlots];
  int32_t current;      // the picture pass 1 step 2 draws
  int32_t capture;      // the slot of the last capture, -1 none
  int32_t previous;     // the current slot before the last change
  int32_t rememberedPass1, rememberedPass2;  // steps kept by RP_SwitchScenePasses
};

// The task; null before start-up and after its destruction.
extern TASK* RP_Task;

// The task with its data and display blocks, priority 0, destructor RP_Destroy.
TASK* RP_Create();
// RP_Create, then the six exec slots with their steps, each switched to step 1
// (the start-up of the shell).
TASK* RP_CreateWithPasses();
int32_t RP_Destroy(TASK* t);

void RP_SetCurrentLayer(int32_t slot);
// 1 when the picture was loaded into the empty slot.
int RP_LoadLayer(int32_t slot, const char* name);
void RP_FreeLayer(int32_t slot);
// Into an empty slot only: a blank 640 x 480 bitmap with the scene drawn into
// it, made the capture slot. A slot that holds a picture keeps it.
void RP_CaptureLayer(int32_t slot);
// The capture, colour-keyed at 0, 0.
void RP_DrawCaptureLayer(DDSurface* dst);
// Passes 1 and 2 only, once, into the surface (nothing when no stage map is
// loaded).
void RP_RenderScene(DDSurface* dst);
// Passes 1 and 2 to step 1 (on) or 0, then remembered.
void RP_SwitchScenePasses(int32_t on);
// resume 0: passes 1 and 2 off; otherwise back to the remembered steps.
void RP_HoldScenePasses(int32_t resume);
// Every other row of the bitmap from its top-left corner, bottom - top rows
// high and right - left wide, in a dark blue.
void DRAW_Scanlines(int32_t bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The pass steps.
int32_t RP_PassSkipCheck(TASK* t, int slot);
int32_t RP_PassClear(TASK* t, int slot);
int32_t RP_PassPicture(TASK* t, int slot);
int32_t RP_PassAdventure(TASK* t, int slot);
int32_t RP_PassSprites(TASK* t, int slot);
int32_t RP_PassPresent(TASK* t, int slot);

// The sprite objects of priority below 128 in drawing order (falling
// priority, equal priorities in task-list order), ended by -1; list holds
// kSpriteListMax + 1 entries. Returns the count.
// The sprite object a task shows: its second object when that is in use, else
// its first; -1 when it shows none.
int32_t RP_TaskSpriteObject(const TASK* task);
int32_t RP_BuildSpriteList(int16_t* list);

// The debug overlays drawn over the render target before the present (the
// event-range boxes and task-link lines); null until the debug monitor
// installs one.
extern void (*RP_DebugOverlay)(DDSurface* target);
