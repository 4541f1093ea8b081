// What the HUD's files share: the four HUD sheets, task references that
// notice a freed record, and the sprite tasks the counters and banners are
// made of.
#pragma once
#include <cstdint>

#include "battle/services.h"
#include "battle_modes/services.h"

// Bitmap ids of the HUD sheets, -1 while not loaded.
enum HudSheet : int { kSheetParts = 0, kSheetHitCnt = 1, kSheetPractice = 2, kSheetMekaPnl = 3, kHudSheetCount = 4 };
extern int32_t HudSheets[kHudSheetCount];
// The sheet's surface, or null while it is not loaded.
DDSurface* HUD_Sheet(int sheet);

// A task kept across frames: its index and the serial of the record's life,
// so a record freed (and maybe reused) in between is not taken for it.
struct HudTaskRef {
  int32_t index = -1;
  uint32_t serial = 0;
};
HudTaskRef HUD_Ref(const TASK* t);
// The live task the reference names, or null.
TASK* HUD_Deref(const HudTaskRef& r);

// Private data of a sprite task (type 11): its point, and whether it shows a
// piece of a HUD sheet (such tasks end when the sheets are freed).
struct HudSpriteData {
  int32_t x, y;
  int32_t sheetPiece;
  int32_t reserved;
};
static_assert(sizeof(HudSpriteData) == 16);

// A sprite task of a bitmap's source rect in a group; the bitmap is not
// owned. The object's offsets centre it on (x, y) when centred is set.
TASK* HUD_SpriteTask(int group, int32_t bitmap, int priority, int32_t x, int32_t y, const RECT& src, bool centred);
// The main sprite object of a task, or null.
SpriteObject* HUD_Sprite(TASK* t);
// Stops exec slot e of a task and empties it (made when missing).
void HUD_SlotReset(TASK* t, int e);
// Marks step n of slot e as the end of its program: the task ends there.
void HUD_SlotEnd(TASK* t, int e, int n);
// Starts slot e at step 0.
void HUD_SlotStart(TASK* t, int e);
