// Sprite drawing: the BlitMode flag word, the two dispatchers that pick a
// blitter for a mode, the drawing of pattern, bitmap and callback objects
// with mirroring, scaling and centring, the geometry queries, and baking a
// task's pattern object into a bitmap object.
#pragma once
#include <cstdint>

#include "engine/display/display.h"
#include "engine/sprites/sprite_object.h"

// BlitMode bits. Bits 0 and 1 mirror; of the others the first one set in the
// dispatchers' order wins: 0x4 (with 0x100: half colour), 0x8, 0x400, 0x800,
// 0x10, 0x1000, 0x2000, 0x20, 0x40, 0x80, 0x100, 0x200, 0x4000, 0x8000,
// 0x10000, 0x20000, 0x40000.
enum : uint32_t {
  BM_MIRROR_X = 0x1,
  BM_MIRROR_Y = 0x2,
  BM_HALF = 0x4,
  BM_ADD = 0x8,
  BM_SUB = 0x10,
  BM_MESH = 0x20,
  BM_ALPHA = 0x40,
  BM_ADD_LEVEL = 0x80,
  BM_SILHOUETTE = 0x100,
  BM_BRIGHT = 0x200,
  BM_ADD_HALF = 0x400,
  BM_ADD_QUARTER = 0x800,
  BM_SUB_HALF = 0x1000,
  BM_SUB_QUARTER = 0x2000,
  BM_OPAQUE = 0x4000,
  BM_MULTIPLY = 0x8000,
  BM_BRIGHT_RGB = 0x10000,
  BM_ALPHA_RGB = 0x20000,
  BM_ADD_RGB = 0x40000,
};

// Blit at a point by the mode table. level's low 16 bits are the level.
int32_t SPR_BlitWithMode(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, uint32_t level,
                         uint16_t level2, BlitMode mode);
// The same into a rectangle; software blitters trim dstRect to the clip in place.
int32_t SPR_BlitScaledWithMode(DDSurface* dst, RECT* dstRect, DDSurface* src, const RECT* srcRect, uint32_t level,
                               uint16_t level2, BlitMode mode);

// 1 when drawn; 0 for an empty slot, another type, an invisible object (or a
// bitmap without surface, or a pattern whose set is not loaded).
int SPR_DrawPatternObject(DDSurface* dst, int32_t object);
int SPR_DrawBitmapObject(DDSurface* dst, int32_t object);
// Draws each object of a list ended by a negative value into the render target.
void SPR_DrawList(const int16_t* list);
// A pattern without an object, the top-left of its bounds at x, y.
void SPR_DrawPattern(DDSurface* dst, int32_t set, int32_t pattern, int32_t x, int32_t y);

// Geometry; all rects relative to the object's position.
void SPR_GetPatternBounds(int32_t set, int32_t pattern, RECT* out);
int SPR_GetPartRect(int32_t object, int32_t part, RECT* out, int scaled);
int SPR_GetBitmapObjectRect(int32_t object, RECT* out, int scaled);
void SPR_GetBounds(int32_t object, RECT* out);
int SPR_GetBox(int32_t object, int32_t box, RECT* out);
// The rectangle that covers, as stored, every non-empty box of the mask (bit
// k for box k) in every pattern of the set; 1, or 0 when there is none. Any
// box an object of the set can show, placed by SPR_PlaceBox, lies inside the
// placed bounds.
int SPR_GetSetBoxBounds(int set, uint32_t boxMask, RECT* out);
// A box as stored, mirrored and scaled as the pattern object shows its boxes
// (as SPR_GetBox places them); 0 when the object holds no pattern.
int SPR_PlaceBox(int32_t object, const RECT& stored, RECT* out);
void SPR_CentrePartRect(int32_t object, int32_t part, RECT* rect);
void SPR_CentreBitmapRect(int32_t object, RECT* rect);

// Baking: a task's main pattern object becomes a bitmap object showing the
// same pattern; every task showing a pattern of the set is baked.
void SPR_BakeTaskSprite(int32_t task);
void SPR_BakeSetUsers(int32_t set);

// Debug outline around every drawn rect; null (off) until the debug monitor
// installs one for its switch 4.
extern void (*SPR_DebugBox)(DDSurface* dst, const RECT& rect);
