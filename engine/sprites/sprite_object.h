// Sprite objects: 2048 numbered slots of drawable things (a pattern of a
// sprite set, a rectangle of a bitmap, or a draw callback), and the animation
// of pattern objects, stepped once a frame after the scheduler.
#pragma once
#include <cstdint>

#include "engine/shell/rect.h"

struct TASK;

constexpr int kSpriteObjectCount = 2048;

enum SpriteObjectType : uint8_t { SPR_TYPE_NONE = 0, SPR_TYPE_PATTERN = 1, SPR_TYPE_BITMAP = 2, SPR_TYPE_CALLBACK = 3 };

// Step mode of the sequences of the sprite set; any other is a pattern range.
constexpr uint8_t kStepModeSequence = 4;

using BlitMode = uint32_t;
// A callback object's draw function, called with the object's index.
using SpriteDrawFn = void (*)(int32_t object);

struct SpriteObject {
  // Common head.
  int16_t owner = -1;     // owning task index, negative for none
  uint8_t alpha = 255;    // not read by the sprite engine
  uint32_t word = 0;
  uint8_t type = SPR_TYPE_NONE;
  uint8_t visible = 1;    // invisible objects are not drawn
  int16_t priority = 0;   // below 128: the sprite pass, falling; 128 and up: the stage views only
  int32_t x = 0, y = 0, z = 0;  // z is a height, subtracted from y when drawn
  BlitMode blitMode = 0;        // pattern and bitmap objects
  SpriteDrawFn callback = nullptr;  // callback objects
  uint16_t level = 0, level2 = 0;   // effect levels of the blit
  uint16_t scaleX = 256, scaleY = 256;  // 8.8
  uint8_t centre = 0;     // a scaled object is centred on its unscaled size

  // Pattern object.
  uint16_t set = 0, pattern = 0;
  uint8_t patternOffset = 0;  // added to the pattern number wherever it is looked up
  uint8_t animating = 0;
  uint8_t stepMode = 0;       // 4 sequence mode, else pattern-range mode
  uint8_t freeAtEnd = 0;
  // Sequence mode: step index, loop flag, sequence number. Range mode: low
  // bound, high bound, signed delta.
  uint16_t stepWord[3] = {};
  int16_t timer = 0;          // frames left on the current step
  uint8_t ownerByte = 0;      // the stage views' ground-cut flag; the cursor's show flag

  // Bitmap object.
  int32_t offsetX = 0, offsetY = 0;  // added to x and y when drawn
  uint16_t width = 0, height = 0;    // the source rect's size at creation
  uint16_t bitmap = 0;
  RECT src{};

  uint16_t& stepIndex() { return stepWord[0]; }
  uint16_t& loop() { return stepWord[1]; }
  uint16_t& sequence() { return stepWord[2]; }
};

// Null for a free slot.
extern SpriteObject* SPR_Objects[kSpriteObjectCount];
// The object of a slot, or null (out-of-range slots included).
SpriteObject* SPR_GetObject(int32_t slot);

int32_t SPR_FindFreeObject();
int32_t SPR_CountObjects();
// 1, or 0 when the set slot is not loaded (then the slot is not touched).
int SPR_CreatePatternObject(int32_t slot, int32_t owner, int32_t priority, int32_t x, int32_t y, int32_t set,
                            int32_t pattern);
// 1, or 0 when the bitmap entry is free. Null source rect: the whole bitmap.
int SPR_CreateBitmapObject(int32_t slot, int32_t owner, int32_t priority, int32_t x, int32_t y, int32_t bitmap,
                           const RECT* src);
int SPR_CreateCallbackObject(int32_t slot, int32_t owner, int32_t priority, SpriteDrawFn callback);
// 1 after freeing (the caller's index becomes -1); 0 for a negative index or
// an empty slot.
int SPR_FreeObject(int32_t* slot);
void SPR_FreeAllObjects();

// 1, or 0 for an empty slot or another type. A sequence of 0 steps starts
// nothing.
int SPR_StartAnim(int32_t slot, int32_t sequence, int32_t loop, int32_t restart);
int SPR_StopAnim(int32_t slot);
int SPR_IsAnimating(int32_t slot);
int SPR_ShowAnimStep(int32_t slot, int32_t sequence, int32_t step);
// Once a frame, after the scheduler, with the stage views' freeze flags.
void SPR_UpdateAnims(int mechFlag, int effectFlag);
// One step of each mode: 1 while the animation goes on, 0 when it ended.
int SPR_StepAnim(int32_t slot);
int SPR_StepRangeAnim(int32_t slot);

// What the animator needs of the battle world, installed by it.
struct SpriteOwnerHooks {
  // For a bullet owner, or a mech owner whose skill runs: the loop flag the
  // running skill's current frame gives (0 or 1), or -1 when no skill times
  // the steps (the sequence's own durations apply).
  int (*skillLoop)(TASK* owner) = nullptr;
  // An effect owner's animation has ended.
  void (*effectEnded)(TASK* owner) = nullptr;
};
void SPR_SetOwnerHooks(const SpriteOwnerHooks& hooks);

// Offsets in TaskBattle the animator reads and writes.
constexpr int kBattleFrameFinished = 34;   // u8
constexpr int kBattleStepDurations = 36;   // u16[128]
constexpr int kBattlePresentation = 452;   // u8, special-skill presentation flag
