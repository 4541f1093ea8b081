// The list-window kit of the battle menu: a window task whose work area holds
// the client rectangle and up to 32 items, each item a rectangle eased toward
// four layout anchors every frame, and the part tasks (edge and line strips,
// pictures, the scroll bar, the highlight) that draw the window clipped to it.
// The mech, skill and command lists are built from it (mech_list.cpp,
// skill_list.cpp, command_list.cpp); the battle menu's states run them.
#pragma once
#include <cstdint>

#include "battle_modes/services.h"
#include "engine/services.h"

constexpr int kListItems = 32;
constexpr int kListParts = 8;
constexpr int kListStack = 8;
constexpr int32_t kAnchorNone = -999;  // param of codes other than 40..43; "no limit" of an ease step

// Anchor codes.
enum AnchorCode : int32_t {
  AC_LEFT = 0, AC_RIGHT = 1, AC_TOP = 2, AC_BOTTOM = 3, AC_CENTRE_X = 4, AC_CENTRE_Y = 5,
  AC_CLIENT_LEFT = 10, AC_CLIENT_RIGHT = 11, AC_CLIENT_TOP = 12, AC_CLIENT_BOTTOM = 13,
  AC_PREV_LEFT = 20, AC_PREV_RIGHT = 21, AC_PREV_TOP = 22, AC_PREV_BOTTOM = 23,
  AC_NEXT_LEFT = 30, AC_NEXT_RIGHT = 31, AC_NEXT_TOP = 32, AC_NEXT_BOTTOM = 33,
  AC_ITEM_LEFT = 40, AC_ITEM_RIGHT = 41, AC_ITEM_TOP = 42, AC_ITEM_BOTTOM = 43,
  AC_ABSOLUTE = -1,
};

struct ListAnchor {
  int32_t code;
  int32_t value;   // the last evaluated coordinate
  int32_t offset;
  int32_t param;   // item index for codes 40..43
  int32_t ease;    // ease mode of an edge moving toward it
};

enum { EDGE_LEFT = 0, EDGE_TOP = 1, EDGE_RIGHT = 2, EDGE_BOTTOM = 3 };

struct ListItem {
  uint8_t inUse;
  int32_t value;     // roster row, skill index or command index
  int32_t clipKind;  // 0 window rect, 1 rows rect, 2 the item clips itself
  int32_t rect[4];   // left, top, right, bottom
  TASK* parts[kListParts];
  int32_t range;     // event range, -1 none
  int32_t prev, next;
  ListAnchor anchors[4];
  ListAnchor saved[4];
};

struct ListWindow;
// How a list redraws one row for a new value, and recomputes its rows from
// the thumb.
using ListRowPaintFn = void (*)(TASK* window, int item);

struct ListWindow {
  uint8_t side;
  int32_t priority;
  int32_t client[4];
  int32_t targetLeft, targetRight;
  int32_t stack[kListStack][2];
  uint8_t depth;
  int32_t visible, total;
  TASK* leftStrip;
  TASK* rightStrip;
  TASK* highlight;
  TASK* scrollBar;
  // Roles; -1 where a list has none (the command list has no frames).
  int32_t topFrame, firstRow, lastRow, spareRow, bottomFrame;
  int32_t windowRect[4];
  int32_t rowsRect[4];
  int32_t itemCount;
  ListItem items[kListItems];

  // The list kind's own: the global pointer the window clears when it ends,
  // the list state its closing end sets and to what, the first-row counter
  // of the scrolling lists, the row painter, and the closing rule (skill
  // list: both edges to the centre) and the item ease limit.
  TASK** self;
  int32_t* listState;
  int32_t closedState;
  int32_t* firstRowCounter;
  ListRowPaintFn paintRow;
  uint8_t closeToCentre;
  int32_t itemMaxStep;
};

// The part tasks' work (TaskDisplay with one callback sprite; the owner
// window in work[0]).
struct ListPart {
  TASK* window;
  int32_t item;  // -1: anchored to the window
  ListAnchor ax, ay;
  int32_t x, y;
  // Strips.
  int32_t speed, period, scroll;
  int32_t tileW, tileH;
  // Pictures: the second bitmap (released with the part) and the drawer.
  int32_t bitmap2;
  SpriteDrawFn draw;
  // Highlight: its target item and margins.
  int32_t target, marginX, marginY;
  int32_t hline, vline;  // the two line bitmaps
  // Scroll bar.
  int32_t trackTop, thumbY, thumbBitmap, range, trackHeight, thumbHeight, clipSelector;
  int32_t dragX, dragY, lastX, lastY, grab;
  uint8_t hover, blink;
  IntervalTimer timer;
};

// Easing and anchors.
int BMENU_Ease(int mode, int32_t* value, int32_t target, int32_t minStep, int32_t maxStep);
void BMENU_Anchor_Set(ListAnchor* a, int32_t code, int32_t offset, int32_t param, int32_t ease);
int32_t BMENU_Anchor_Eval(ListAnchor* a, TASK* window, int item);
void BMENU_Item_Snap(TASK* window, int item);

ListWindow* BMENU_Win(TASK* window);
ListPart* BMENU_Part(TASK* part);

// A new window task (type 20), its slots cleared; null when no task is free.
TASK* BMENU_Window_Make(int32_t centreX, int32_t top, int32_t targetLeft, int32_t targetRight, int32_t priority);
// The next free item slot marked in use with the given anchors (absolute
// values where code is -1), linked after the last one made; -1 when full.
int BMENU_Item_Add(TASK* window, int32_t clipKind, int32_t value);
void BMENU_Item_Anchors(TASK* window, int item, int32_t left, int32_t leftCode, int32_t top, int32_t topCode,
                        int32_t right, int32_t rightCode, int32_t bottom, int32_t bottomCode);
// An event range (kind 1) on the item, owned by the window, entered =
// BMENU_Item_OnEnter.
int BMENU_Item_Range(TASK* window, int item, int layer);
int BMENU_Item_OfRange(TASK* window, int range);
// Stores a part in the item's first free part slot.
void BMENU_Item_AddPart(TASK* window, int item, TASK* part);

void BMENU_List_Layout(TASK* window);
void BMENU_List_RowsDown(TASK* window);
void BMENU_List_RowsUp(TASK* window);
void BMENU_Thumb_FromRow(TASK* window, int32_t first);
void BMENU_Arrow_Set(TASK* window, int which, int enabled);
int BMENU_Cursor_Up(TASK* window, int scrollAtEdge);
int BMENU_Cursor_Down(TASK* window, int scrollAtEdge);
void BMENU_Item_OnEnter(int range, TASK* window);
// Scrolling by one row (down / up) and the rows from the thumb, with the
// list's painter and first-row counter.
void BMENU_List_ScrollDown(TASK* window);
void BMENU_List_ScrollUp(TASK* window);
void BMENU_List_FromThumb(TASK* window);
// The page keys of a list with a scroll bar: the thumb moves by its height
// (dir -1 up, 1 down) and the rows follow; false when it is at that end.
bool BMENU_List_PageThumb(TASK* window, int dir);
// The highlight target (item index), -1 without a highlight.
int BMENU_Highlight_Target(TASK* window);
void BMENU_Highlight_SetTarget(TASK* window, int item);

// Window steps (exec slot 0): opening, resizing and closing; the closing
// step's init.
int32_t BMENU_List_OpenStep(TASK* window, int slot);
int32_t BMENU_List_ResizeStep(TASK* window, int slot);
int32_t BMENU_List_CloseStep(TASK* window, int slot);
int32_t BMENU_List_CloseInit(TASK* window, int slot, int step);
// Exec slot 0 of a window: the opening step 0 and the given steps, then
// started at step 0.
void BMENU_Window_Steps(TASK* window, bool resizing);

// Parts.
TASK* BMENU_EdgeStrip_Make(int side, int32_t speed, const RECT& tile, TASK* window, int32_t priority);
TASK* BMENU_LineStrip_Make(int item, int32_t speed, const RECT& tile, TASK* window, int32_t priority);
TASK* BMENU_Picture_Make(int item, TASK* window, SpriteDrawFn draw, int32_t priority);
TASK* BMENU_Cursor_Make(int item, int32_t marginX, int32_t marginY, TASK* window, int32_t priority);
// A scroll bar's geometry before BMENU_ScrollBar_Make builds it: anchors,
// heights, its start x and the owner rect that hides it; the tile rects of
// its track and thumb (top cap, middle, bottom cap).
struct ScrollBarSpec {
  int32_t xOffset, xCode, yOffset, yCode;
  int32_t startX;
  int32_t trackHeight, thumbHeight;
  int32_t clipSelector;
  RECT track[3], thumb[3];
};
TASK* BMENU_ScrollBar_Build(const ScrollBarSpec& spec, int32_t priority, TASK* window);
// The hovered thumb's brightness level now (32..52, pulsing over a second).
int32_t BMENU_ScrollBar_Pulse(TASK* bar);
// A part's anchors: to the item (or the window for -1) with offsets.
void BMENU_Part_Anchor(TASK* part, int32_t xCode, int32_t xOffset, int32_t yCode, int32_t yOffset);

// The sheets the kit draws from.
DDSurface* BMENU_MenuSheet();
DDSurface* BMENU_PartsSheet();
// Copies a rect of a surface into another at (x, y); keyed or plain.
void BMENU_Copy(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT& r, bool keyed);
// Draw-time clip: the rectangle (left, top, right, bottom) intersected with
// the screen, restored when the scope ends.
class ListClip {
 public:
  explicit ListClip(const int32_t* r);
  ListClip(int32_t l, int32_t t, int32_t r, int32_t b);
  ~ListClip();
  ListClip(const ListClip&) = delete;
  ListClip& operator=(const ListClip&) = delete;
  bool empty() const { return empty_; }

 private:
  RECT saved_;
  bool empty_ = false;
};
// The owner's rect of a clip kind (0 window, 1 rows, else null).
const int32_t* BMENU_ClipRect(TASK* window, int clipKind);

// Deletes every part of the window (strips, items' parts, highlight, bar) and
// frees the items' ranges.
void BMENU_Window_DeleteParts(TASK* window);

// What the lists' handlers share.
constexpr int kSeOpen = 0, kSeCancel = 1, kSeMove = 2, kSeRefused = 30;
inline bool BMENU_PadRepeat(uint16_t bit) { return (GamePad.repeat & bit) != 0; }
int BMENU_Button(int button);  // PAD_TestButton pressed with the game pad and the mouse
