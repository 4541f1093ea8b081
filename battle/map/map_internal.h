// What the stage map's modules share among themselves: the block decoders,
// the chip ring, the door state and the texts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle/services.h"

// Map file layout.
constexpr size_t kMapHeaderSize = 3149;
constexpr size_t kMapFileMax = 8u << 20;  // blocks of the largest grid (about 4 bytes a cell) and the objects
constexpr int32_t kMapCellsMax = 1 << 20;   // 1,048,576 cells (e.g. 2048 x 512)
constexpr int kMapChipSize = 16;

// The block decoders, each over the bytes of its block; they stop at the end
// of the block and at the end of the grid. Return 1.
int Map_DecodeChips(const uint8_t* data, size_t size);
int Map_DecodeAttrA(const uint8_t* data, size_t size);
int Map_DecodeAttrB(const uint8_t* data, size_t size);
// The number of cells the last Map_DecodeChips wrote (for the tests).
int32_t Map_LastChipCells();

// The cell at a cell position, or null outside the grid.
MapCell* Map_CellAt(int32_t cx, int32_t cy);
// The current area in pixels (all zero when none is selected).
RECT Map_CurrentAreaRect();

// Chip layer (the ring buffer of a view).
int Map_ScrollRing(TASK* view, int32_t dx, int32_t dy);
void Map_DrawChip(TASK* view, DDSurface* dst, int32_t cell, int32_t x, int32_t y);
void Map_DrawRing(TASK* view, DDSurface* target, int32_t x, int32_t y, int keyed);
void Map_DrawChipLayer(int32_t object);
void Map_RebakeObjects(TASK* view);
void Map_AddStrip(TASK* view, int orientation, int32_t a, int32_t b, const RECT& rect);
void Map_DrawDebugGrid(DDSurface* target, TASK* view);
// Testing: the scroll steps the last Map_ScrollRing ran and the columns and
// rows of chips it drew.
struct MapScrollTrace {
  int32_t steps = 0;
  int32_t stepX[64] = {}, stepY[64] = {};
  int32_t columnsDrawn = 0, rowsDrawn = 0;
};
const MapScrollTrace& Map_LastScrollTrace();

// View rendering.
int32_t Map_BuildDisplayList(int16_t* list);
// The same list built by inserting each object in turn (quadratic): what
// Map_BuildDisplayList reproduces, kept for the benchmark and the test that
// compare the two.
int32_t Map_BuildDisplayList_Insertion(int16_t* list);
// Makes the views' frames build their list by Map_BuildDisplayList_Insertion
// (true) or Map_BuildDisplayList (false, the default).
void Map_UseInsertionDisplayList(bool insertion);
void Map_DrawListInView(TASK* view, const int16_t* list);
int Map_DrawPatternInView(TASK* view, int32_t object);
int Map_DrawBitmapInView(TASK* view, int32_t object);
void Map_StepHitFlash(TASK* task);
void Map_CollectVisibleObjects(TASK* view);
void Map_RedrawForeground(TASK* view, TASK* owner, int32_t x, int32_t y, int32_t depth, int32_t w, int32_t h);
void Map_DrawPatternShadow(TASK* view, int32_t object, int squashed);
void Map_DrawBitmapShadow(TASK* view, int32_t object, int squashed);
void Map_DrawDebugBoxes(DDSurface* surface, int32_t object, int32_t x, int32_t y);
// The camera left and top of a view from its centre and zoom.
void Map_UpdateCameraCorner(TASK* view);
bool Map_ViewZoomed(const MapViewData* v);
bool Map_Hidden();

// Map objects.
struct MapObjectData {
  int32_t index;
  uint8_t animated;
  int32_t x, y;
  int32_t pattern;  // a static object's pattern in the map's object set, -1 none
  int8_t actions[9];
  int8_t current;  // running door kind; -1 a door with none; -99 no door
  int32_t speed;
  int32_t distance;
  int32_t kind;
};
MapObjectData* DOOR_Data(TASK* object);
// The picture of a static map object (looked up each time, so an object that
// outlives its set draws nothing), or null.
const SpritePattern* DOOR_StaticPattern(const MapObjectData* object);
// Where part p of map object o lies, in map coordinates.
RECT DOOR_PartRect(const MapObjectData& o, const SpritePart& p);
// Part p of map object o, drawn from `set`, cut to the map rectangle `area`.
struct MapObjectPart {
  DDSurface* sheet;
  RECT part;    // the whole part (DOOR_PartRect)
  RECT over;    // what of it lies inside the area
  RECT source;  // the sheet's rectangle drawn at `over`
};
// False when the part lies outside the area or its sheet is not loaded.
bool DOOR_ClipPart(const SpriteSet& set, const MapObjectData& o, const SpritePart& p, const RECT& area,
                   MapObjectPart* out);
TASK* DOOR_MakeObjectTask(int32_t index, int32_t kind, int32_t x, int32_t y);
int32_t DOOR_ObjectDestroy(TASK* object);
void DOOR_Assign(TASK* object, int32_t kind);
void DOOR_Register(int slot, int32_t kind, TASK* object, int action, int doorKind);
int32_t DOOR_Step(TASK* object, int slot);
// Plays action m of special animation object n (the battle director's
// command): 1 started, 0 not registered (reported).
int DOOR_PlayAction(int n, int m);
void DOOR_StopAction(int n);

// Texts (Shift-JIS).
extern const char kTextMapOpenError[];       // format: relative path
extern const char kTextMapVersionNotice[];   // format: relative path, tag read
extern const char kTextMapChipCount[];       // format: bytes, cells
extern const char kTextDoorNotRegistered[];  // format: object
extern const char kTextDoorActionMissing[];  // format: object, action
