// The list-window kit: easing, layout anchors, the window's steps, row
// rotation and scrolling, the cursor navigation, and the part tasks (edge
// and line strips, pictures, the highlight, the scroll bar).
#include "battle_modes/menu/list_kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Animates a scrolling list window built from tasks: a window task holds the items, and part tasks
// draw what belongs to them. A window step eases the client edges, lays out the items from their
// anchors and then sets two clip rects, which the draw callbacks read. Rows form a linked chain
// with one spare row out of sight; scrolling brings it in and repaints it. The pointer, the cursor
// moves and the scroll bar share the row values, the highlight target and the thumb position.
// Drawing depends on the global g_Display.clip, so code that changes it has to restore it.
ListEasingOptions ListEasing;

namespace {

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kEdgePeriod = 12;

// Accepts a null window and an index of -1, so links and roles such as prev or topFrame can be
// passed in without a test of their own.
bool ValidItem(const ListWindow* w, int i) { return w != nullptr && i >= 0 && i < kListItems && w->items[i].inUse; }

// Goes from the sprite object to its owner task and from there to the part. The result is null
// when the object is gone or the owner is not an active part.
ListPart* PartOfObject(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  if (o == nullptr) return nullptr;
  return BMENU_Part(TASK_Get(o->owner));
}

DDSurface* Target() { return SPR_GetRenderTarget(); }

// Fills a w x h bitmap by repeating a tile of the menu sheet.
int32_t TiledBitmap(int32_t w, int32_t h, const RECT& tile) {
  // The id is returned even when nothing could be painted into the bitmap; the caller stores it
  // and has to release it.
  const int32_t id = SPR_CreateBitmap(w, h, 0);
  DDSurface* dst = SPR_GetBitmapSurface(id);
  DDSurface* sheet = BMENU_MenuSheet();
  const int32_t tw = tile.right - tile.left, th = tile.bottom - tile.top;
  if (dst == nullptr || sheet == nullptr || tw <= 0 || th <= 0) return id;
  const RECT saved = g_Display.clip;
  // The clip is global, so it is set to the bitmap while tiling. Tiles that overrun the right or
  // bottom edge are cut there, and the sizes need not be multiples of the tile.
  g_Display.clip = RECT{0, 0, w, h};
  for (int32_t y = 0; y < h; y += th)
    for (int32_t x = 0; x < w; x += tw) DD_Blt(dst, x, y, sheet, &tile, 0);
  g_Display.clip = saved;
  return id;
}

// A bar picture: top cap, middle tiles every 8 px, bottom cap (16 x 8 each).
int32_t BarBitmap(int32_t h, const RECT* tiles) {
  const int32_t id = SPR_CreateBitmap(16, std::max(h, 1), 0);
  DDSurface* dst = SPR_GetBitmapSurface(id);
  DDSurface* sheet = BMENU_MenuSheet();
  if (dst == nullptr || sheet == nullptr) return id;
  const RECT saved = g_Display.clip;
  g_Display.clip = RECT{0, 0, 16, std::max(h, 1)};
  // The bottom cap is drawn after the middle tiles because the last of them may overrun. With h =
  // 60 the tiles start at 8 to 48, the last one reaches 56, and the cap then covers 52 to 60.
  for (int32_t y = 8; y < h - 8; y += 8) DD_Blt(dst, 0, y, sheet, &tiles[1], 0);
  DD_Blt(dst, 0, 0, sheet, &tiles[0], 0);
  DD_Blt(dst, 0, h - 8, sheet, &tiles[2], 0);
  g_Display.clip = saved;
  return id;
}

// Follows the anchors without easing, so a part sits exactly where its item or window was laid
// out. A period of 0 means the part does not scroll.
int32_t PartRun(TASK* t, int) {
  ListPart* p = BMENU_Part(t);
  if (p == nullptr) return t->next;
  p->x = BMENU_Anchor_Eval(&p->ax, p->window, p->item);
  p->y = BMENU_Anchor_Eval(&p->ay, p->window, p->item);
  if (p->period > 0) {
    p->scroll += p->speed;
    // Keeps scroll within one period. One correction is enough because the makers clamp speed to
    // the period: with period 12 and speed 5, scroll runs 5, 10, then 15 becomes 3.
    if (std::abs(p->scroll) >= p->period) p->scroll += p->speed > 0 ? -p->period : p->period;
  }
  return t->next;
}

// Destructors run once the task is out of use: they read its block as it is.
ListWindow* RawWin(TASK* t) {
  // Same as BMENU_Win but without the test of active, which would fail inside a destructor.
  return t != nullptr && t->type == TT_MENU_BRAIN ? static_cast<ListWindow*>(t->data) : nullptr;
}

// Relies on MakePart having set these ids to -1 before attaching the destructor, so a part that
// failed halfway holds nothing that looks like an allocated range.
int32_t PartDestructor(TASK* t) {
  if (auto* p = static_cast<ListPart*>(t->data)) {
    SPR_ReleaseBitmap(&p->bitmap2);
    SPR_ReleaseBitmap(&p->hline);
    SPR_ReleaseBitmap(&p->vline);
    SPR_ReleaseBitmap(&p->thumbBitmap);
    if (p->range >= 0) EVT_Free(p->range);
    p->range = -1;
  }
  return 0;
}

// Builds what the part types have in common: data, display, callback sprite and run function. It
// returns null on failure after deleting the half-built task, so callers only have to test the
// result. An item of -1 means the part belongs to the window itself.
TASK* MakePart(int type, TASK* window, int item, int32_t priority, SpriteDrawFn draw, TaskRunFn run) {
  if (window == nullptr) return nullptr;
  TASK* t = TASK_Make(type, TASK_GROUP_SYSTEM, sizeof(ListPart));
  if (t == nullptr) return nullptr;
  ListPart* p = BMENU_Part(t);
  p->window = window;
  p->item = item;
  // These ids must be -1 before the destructor is attached, since 0 would count as a real range
  // there.
  p->bitmap2 = p->hline = p->vline = p->thumbBitmap = -1;
  p->range = -1;
  p->target = -1;
  p->clipSelector = -1;
  t->work[0] = window->index;
  t->destructor = PartDestructor;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreateCallbackObject(t->disp->sprite, t->index, priority, draw)) {
    // The id is cleared first, so the task is not deleted while its display names an object that
    // was never set up.
    t->disp->sprite = -1;
    TASK_Del(t);
    return nullptr;
  }
  // Default position: the corner of the item, or of the client area for a part without an item.
  // BMENU_Part_Anchor can replace it afterwards.
  BMENU_Anchor_Set(&p->ax, item < 0 ? AC_CLIENT_LEFT : AC_LEFT, 0, kAnchorNone, kAnchorNone);
  BMENU_Anchor_Set(&p->ay, item < 0 ? AC_CLIENT_TOP : AC_TOP, 0, kAnchorNone, kAnchorNone);
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, run, nullptr);
  TASK_Func_Set(t, 0, 1, TASK_Func_Idle, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

// Drawing of the parts ----------------------------------------------------------------

void DrawEdgeStrip(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  const ListWindow* w = BMENU_Win(p->window);
  TASK* t = TASK_Get(SPR_GetObject(object)->owner);
  if (w == nullptr || t == nullptr) return;
  // The strips lie beside the window, so the clip is one tile wider on both sides, while top and
  // bottom still follow the window.
  ListClip clip(w->windowRect[0] - p->tileW, w->windowRect[1], w->windowRect[2] + p->tileW, w->windowRect[3]);
  if (clip.empty()) return;
  DD_Blt(Target(), p->x, p->y + p->scroll, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
}

void DrawLineStrip(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  TASK* t = TASK_Get(SPR_GetObject(object)->owner);
  const ListWindow* w = BMENU_Win(p->window);
  if (t == nullptr || !ValidItem(w, p->item)) return;
  // The clip kind belongs to the item, so a strip on a row is cut to the rows area and one on a
  // frame can use the whole window.
  const int32_t* r = BMENU_ClipRect(p->window, w->items[p->item].clipKind);
  if (r == nullptr) return;
  ListClip clip(r);
  if (clip.empty()) return;
  DD_Blt(Target(), p->x + p->scroll, p->y, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
}

void DrawPictureDefault(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  TASK* t = TASK_Get(SPR_GetObject(object)->owner);
  const ListWindow* w = BMENU_Win(p->window);
  if (t == nullptr || !ValidItem(w, p->item)) return;
  const int32_t* r = BMENU_ClipRect(p->window, w->items[p->item].clipKind);
  if (r == nullptr) return;
  ListClip clip(r);
  if (clip.empty()) return;
  // Plain: no effect, the colour key as in every blit.
  DD_Blt(Target(), p->x, p->y, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
}

void DrawPicture(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  if (p->draw != nullptr)
    p->draw(object);
  else
    DrawPictureDefault(object);
}

// Highlight ------------------------------------------------------------------------------

int32_t HighlightRun(TASK* t, int) {
  ListPart* p = BMENU_Part(t);
  const ListWindow* w = BMENU_Win(p->window);
  if (ValidItem(w, p->target)) {
    const ListItem& it = w->items[p->target];
    // The left edge is taken over at once; only the vertical move glides, at least 8 pixels per
    // run. With no valid target the highlight stays where it was.
    p->x = it.rect[EDGE_LEFT];
    BMENU_Ease(ListEasing.cursor, &p->y, it.rect[EDGE_TOP], 8, kAnchorNone);
  }
  return t->next;
}

void DrawHighlight(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  const ListWindow* w = BMENU_Win(p->window);
  if (!ValidItem(w, p->target)) return;
  // The size comes from the target's event rect and the position from the eased p->x and p->y, so
  // the frame takes the new size at once while it still glides. An item without an enabled range
  // gets no highlight.
  const int range = w->items[p->target].range;
  if (range < 0 || EVT_IsDisabled(range)) return;
  int32_t rc[4];
  EVT_GetRect(range, rc);
  const int32_t rw = rc[2] - rc[0], rh = rc[3] - rc[1];
  const int32_t x0 = p->x - p->marginX, y0 = p->y - p->marginY;
  // The corners are 12 pixels wide, hence the subtraction. With x = 100, width 200 and marginX 4
  // the right corner starts at 292 and ends at 304, which is the item's right edge plus the
  // margin.
  const int32_t x1 = p->x + rw + p->marginX - 12, y1 = p->y + rh + p->marginY - 12;
  DDSurface* dst = Target();
  DDSurface* sheet = BMENU_MenuSheet();
  if (dst == nullptr || sheet == nullptr) return;
  const RECT corners[4] = {{232, 60, 244, 72}, {252, 60, 264, 72}, {232, 80, 244, 92}, {252, 80, 264, 92}};
  DD_BltAdd(dst, x0, y0, sheet, &corners[0], 0, 1);
  DD_BltAdd(dst, x1, y0, sheet, &corners[1], 0, 1);
  DD_BltAdd(dst, x0, y1, sheet, &corners[2], 0, 1);
  DD_BltAdd(dst, x1, y1, sheet, &corners[3], 0, 1);
  DDSurface* h = SPR_GetBitmapSurface(p->hline);
  DDSurface* v = SPR_GetBitmapSurface(p->vline);
  {
    // The edge bitmaps are as long as the screen and are cut here to the gap between the corners.
    // The inner block ends this clip before the vertical one is made; ListClip intersects with the
    // current clip, so otherwise the second would be narrowed by the first.
    ListClip clip(x0 + 12, 0, x1, kScreenH);
    if (!clip.empty() && h != nullptr) {
      DD_BltAdd(dst, x0 + 12, y0, h, nullptr, 0, 1);
      DD_BltAdd(dst, x0 + 12, y1, h, nullptr, 0, 1);
    }
  }
  ListClip clip(0, y0 + 12, kScreenW, y1);
  if (!clip.empty() && v != nullptr) {
    DD_BltAdd(dst, x0, y0 + 12, v, nullptr, 0, 1);
    DD_BltAdd(dst, x1, y0 + 12, v, nullptr, 0, 1);
  }
}

// Scroll bar -------------------------------------------------------------------------------

void ClampThumb(ListPart* p) {
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. A thumb taller than its track is held at the top.
  p->thumbY = std::clamp(p->thumbY, p->trackTop, std::max(p->trackTop, p->trackTop + p->trackHeight - p->thumbHeight));
}

bool OnThumb(const ListPart* p, int32_t y) { return y >= p->thumbY && y <= p->thumbY + p->thumbHeight; }

// The range handlers get the bar's own task as owner. The comparison drops calls for a range that
// this bar does not hold.
ListPart* BarOfRange(int range, TASK* owner) {
  ListPart* p = BMENU_Part(owner);
  return (p != nullptr && p->range == range) ? p : nullptr;
}

// Restarts the pulse in its rising phase, so the thumb begins at its base brightness each time the
// pointer comes in.
void BarEntered(int range, TASK* owner) {
  ListPart* p = BarOfRange(range, owner);
  if (p == nullptr) return;
  p->hover = OnThumb(p, MouseRecord.y) ? 1 : 0;
  p->blink = 0;
  TIMER_Start(&p->timer, 1000);
}

void BarInside(int range, TASK* owner) {
  if (ListPart* p = BarOfRange(range, owner)) p->hover = OnThumb(p, MouseRecord.y) ? 1 : 0;
}

void BarLeft(int range, TASK* owner) {
  if (ListPart* p = BarOfRange(range, owner)) p->hover = 0;
}

void BarPressed(int range, TASK* owner) {
  ListPart* p = BarOfRange(range, owner);
  if (p == nullptr) return;
  const int32_t py = MouseRecord.y;
  if (!OnThumb(p, py)) {
    // A press beside the thumb centres it on the pointer. With a height of 40 and a press at 200
    // the thumb moves to 180, unless the track's end stops it.
    p->thumbY = py - p->thumbHeight / 2;
    ClampThumb(p);
  }
  // Taken after the clamp, so it is the real distance from the thumb's top to the pointer. BarHeld
  // uses it to put the pointer back on the same spot.
  p->grab = py - p->thumbY;
  p->dragX = p->lastX = MouseRecord.x;
  p->dragY = p->lastY = py;
  BMENU_List_FromThumb(p->window);
}

void BarHeld(int range, TASK* owner) {
  ListPart* p = BarOfRange(range, owner);
  if (p == nullptr) return;
  const int32_t px = MouseRecord.x, py = MouseRecord.y;
  // Ignores the pointer when it has jumped far sideways or left the track vertically. lastY is not
  // touched, so the next accepted position brings the missed distance with it.
  if (std::abs(px - p->lastX) > 64 || py < p->trackTop || py > p->trackTop + p->trackHeight) return;
  p->thumbY += py - p->lastY;
  ClampThumb(p);
  // The pointer stays on the bar where it holds the thumb.
  const int32_t wx = p->ax.value + 8, wy = p->thumbY + p->grab;
  INP_SetMousePos(wx, wy);
  // The record and lastX, lastY take the corrected position too; otherwise the jump would count as
  // a movement next time. With the thumb stopped at 260 and a grab of 20, a pointer at 290 is put
  // back to 280.
  MouseRecord.x = wx;
  MouseRecord.y = wy;
  p->lastX = wx;
  p->lastY = wy;
  BMENU_List_FromThumb(p->window);
}

int32_t ScrollBarRun(TASK* t, int) {
  ListPart* p = BMENU_Part(t);
  const int32_t ax = BMENU_Anchor_Eval(&p->ax, p->window, -1);
  // The bar slides in from its start position towards the anchor, halving the distance with a
  // minimum of 8 pixels per run.
  BMENU_Ease(0, &p->x, ax, 8, kAnchorNone);
  const int32_t top = BMENU_Anchor_Eval(&p->ay, p->window, -1);
  // The thumb moves by the same amount as the track, so its offset within the track, and with it
  // the row it stands for, does not change.
  p->thumbY += top - p->trackTop;
  p->trackTop = top;
  // The hit area is 4 pixels wider on each side than the 16 pixel picture and follows the bar
  // while it slides.
  if (p->range >= 0) EVT_SetRect(p->range, p->x - 4, p->trackTop, p->x + 20, p->trackTop + p->trackHeight);
  return t->next;
}

void DrawScrollBar(int32_t object) {
  ListPart* p = PartOfObject(object);
  if (p == nullptr) return;
  TASK* t = TASK_Get(SPR_GetObject(object)->owner);
  const ListWindow* w = BMENU_Win(p->window);
  if (t == nullptr || w == nullptr) return;
  const int32_t* r = p->clipSelector >= 0 ? BMENU_ClipRect(p->window, p->clipSelector) : nullptr;
  // With a clip selector the bar shows only to the right of that rect, so it seems to come out
  // from behind the window. A rect of 100, 60, 400, 300 gives the clip 408, 60, 640, 300. Without
  // one the whole screen is open.
  const int32_t hidden[4] = {r ? r[2] + 8 : 0, r ? r[1] : 0, kScreenW, r ? r[3] : kScreenH};
  ListClip clip(hidden);
  if (clip.empty()) return;
  DD_Blt(Target(), p->x, p->trackTop, SPR_GetBitmapSurface(t->disp->bitmap), nullptr, 1);
  DDSurface* thumb = SPR_GetBitmapSurface(p->thumbBitmap);
  if (!p->hover) {
    DD_Blt(Target(), p->x, p->thumbY, thumb, nullptr, 1);
    return;
  }
  const int32_t level = BMENU_ScrollBar_Pulse(t);
  DD_BltBrightRGB(Target(), p->x, p->thumbY, thumb, nullptr, level, level, level, 0, 1);
}

// Window -------------------------------------------------------------------------------------

int32_t WindowDestructor(TASK* t) {
  ListWindow* w = RawWin(t);
  if (w == nullptr) return 0;
  BMENU_Window_DeleteParts(t);
  // The owner's pointer is cleared only while it still names this task, so a newer window stored
  // there is kept.
  if (w->self != nullptr && *w->self == t) *w->self = nullptr;
  return 0;
}

// The edges move before the layout, so items anchored to the client area see the positions of this
// same step.
void EdgesStep(TASK* t, int mode) {
  ListWindow* w = BMENU_Win(t);
  BMENU_Ease(mode, &w->client[0], w->targetLeft, 8, kAnchorNone);
  BMENU_Ease(mode, &w->client[2], w->targetRight, 8, kAnchorNone);
  BMENU_List_Layout(t);
}

// Takes the slot by reference and empties it, which makes a second call on the same slot do
// nothing.
void DeletePart(TASK*& part) {
  if (part != nullptr && part->active) TASK_Del(part);
  part = nullptr;
}

// One row rotation's relinking and gliding (dir 1: content up, -1: down).
void Rotate(TASK* window, int dir) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr || !ValidItem(w, w->spareRow) || !ValidItem(w, w->firstRow) || !ValidItem(w, w->lastRow)) return;
  // Ends a glide that is still running. The new targets are computed from the current rects, so
  // starting from a half-finished glide would leave the rows off their grid. The walk includes the
  // spare row, which sits between lastRow and bottomFrame.
  for (int i = w->firstRow; ValidItem(w, i) && i != w->bottomFrame; i = w->items[i].next) BMENU_Item_Snap(window, i);
  ListItem& spare = w->items[w->spareRow];
  const int32_t h = spare.rect[EDGE_BOTTOM] - spare.rect[EDGE_TOP];
  // Puts the spare row just outside the visible rows, on the side from which it will glide in, and
  // keeps its height.
  if (dir > 0) {
    spare.rect[EDGE_TOP] = w->items[w->lastRow].rect[EDGE_BOTTOM];
    spare.rect[EDGE_BOTTOM] = spare.rect[EDGE_TOP] + h;
  } else {
    spare.rect[EDGE_BOTTOM] = w->items[w->firstRow].rect[EDGE_TOP];
    spare.rect[EDGE_TOP] = spare.rect[EDGE_BOTTOM] - h;
  }
  for (int i = w->firstRow; ValidItem(w, i) && i != w->bottomFrame; i = w->items[i].next) {
    ListItem& it = w->items[i];
    // Top and bottom become absolute targets one row height away, and BMENU_List_Layout does the
    // gliding. With h = 24 and dir = 1 a row at 100 heads for 76. Left and right keep their
    // anchors and still follow the window.
    BMENU_Anchor_Set(&it.anchors[EDGE_TOP], AC_ABSOLUTE, it.rect[EDGE_TOP] - dir * h, kAnchorNone, ListEasing.scroll);
    BMENU_Anchor_Set(&it.anchors[EDGE_BOTTOM], AC_ABSOLUTE, it.rect[EDGE_BOTTOM] - dir * h, kAnchorNone,
                     ListEasing.scroll);
  }
  const int oldFirst = w->firstRow, oldLast = w->lastRow, oldSpare = w->spareRow;
  auto link = [w](int a, int b) {
    if (a >= 0) w->items[a].next = b;
    if (b >= 0) w->items[b].prev = a;
  };
  int newFirst, newLast, newSpare;
  // Take the chain T, 1, 2, 3, 4, B with 4 as the spare. Down gives T, 2, 3, 4, 1, B with 1 as the
  // new spare; up gives T, 4, 1, 2, 3, B with 3 as the new spare. In both cases the spare ends up
  // behind the last row again.
  if (dir > 0) {
    newFirst = w->items[oldFirst].next;
    newLast = oldSpare;
    newSpare = oldFirst;
    link(w->topFrame, newFirst);
    link(oldLast, newLast);
  } else {
    newFirst = oldSpare;
    newLast = w->items[oldLast].prev;
    newSpare = oldLast;
    link(w->topFrame, newFirst);
    link(newFirst, oldFirst);
  }
  link(newLast, newSpare);
  link(newSpare, w->bottomFrame);
  // link skips a missing frame and so leaves the outer end untouched. Without these two lines the
  // chain would keep a stale link there.
  if (w->topFrame < 0) w->items[newFirst].prev = -1;
  if (w->bottomFrame < 0) w->items[newSpare].next = -1;
  w->firstRow = newFirst;
  w->lastRow = newLast;
  w->spareRow = newSpare;
  // The flag goes with the role: it is set on the row that becomes the spare and cleared on the
  // row that comes into view.
  if (w->items[newSpare].range >= 0) EVT_SetFlag(w->items[newSpare].range, 1);
  const int shown = dir > 0 ? newLast : newFirst;
  if (w->items[shown].range >= 0) EVT_SetFlag(w->items[shown].range, 0);
}

// The value is stored before the callback runs, so paintRow can read the new one from the item.
// The callers have already checked the window and the item.
void Repaint(TASK* window, int item, int32_t value) {
  ListWindow* w = BMENU_Win(window);
  w->items[item].value = value;
  if (w->paintRow != nullptr) w->paintRow(window, item);
}

}  // namespace

// Easing and anchors -----------------------------------------------------------------------

int BMENU_Ease(int mode, int32_t* value, int32_t target, int32_t minStep, int32_t maxStep) {
  // Moves the value one step and returns 0 if it was already there, 1 if it is still on its way
  // and 2 if it arrived in this call.
  const int32_t d = std::abs(target - *value);
  if (d == 0) return 0;
  int32_t step;
  switch (mode) {
    case 0: step = d >> 1; break;
    case 1: step = (d / 3) * 2; break;
    case 2: step = d < 512 ? 1 : d >> 8; break;
    case 3: step = 1; break;
    // An unlisted mode, such as the kAnchorNone that Rotate's callers never pass, jumps straight
    // to the target.
    default: *value = target; return 2;
  }
  // Halving alone gives a step of 0 at distance 1 and would never arrive, hence the minimum. In
  // mode 0 with a minimum of 8, a distance of 100 shrinks to 50, 25, 13, 5 and 0. The maximum is
  // applied last and wins over the minimum.
  if (minStep != kAnchorNone) step = std::max(step, minStep);
  if (maxStep != kAnchorNone) step = std::min(step, maxStep);
  if (step >= d) {
    *value = target;
    return 2;
  }
  *value += target > *value ? step : -step;
  return 1;
}

void BMENU_Anchor_Set(ListAnchor* a, int32_t code, int32_t offset, int32_t param, int32_t ease) {
  a->code = code;
  a->offset = offset;
  a->param = param;
  a->ease = ease;
}

// The result is the offset plus the edge that the code refers to. It is also kept in a->value,
// which BarHeld reads later. Without an active window the offset alone is returned.
int32_t BMENU_Anchor_Eval(ListAnchor* a, TASK* window, int item) {
  const ListWindow* w = BMENU_Win(window);
  int32_t v = a->offset;
  if (w != nullptr) {
    // Codes 0 to 5 refer to the item's own rect, or to the client area when no valid item is
    // given; 4 and 5 are its horizontal and vertical centre.
    const int32_t* base = ValidItem(w, item) ? w->items[item].rect : w->client;
    const int32_t* ref = nullptr;
    int32_t edge = 0;
    const int32_t code = a->code;
    if (code >= 0 && code <= 3) {
      ref = base, edge = code;
    } else if (code == 4) {
      v += base[0] + ((base[2] - base[0]) >> 1);
    } else if (code == 5) {
      v += base[1] + ((base[3] - base[1]) >> 1);
    } else if (code >= 10 && code <= 13) {
      ref = w->client, edge = code - 10;
    } else if ((code >= 20 && code <= 23) || (code >= 30 && code <= 33) || (code >= 40 && code <= 43)) {
      // The tens digit picks the item: 20 the previous one, 30 the next one, 40 the one whose
      // index is in param. The last digit is the edge. Code 23 with offset 4 and a previous item
      // ending at 120 gives 124.
      int other = -1;
      if (code < 30) other = ValidItem(w, item) ? w->items[item].prev : -1;
      else if (code < 40) other = ValidItem(w, item) ? w->items[item].next : -1;
      else other = a->param;
      // An item that is not there refers to nothing: the offset alone.
      if (ValidItem(w, other)) ref = w->items[other].rect, edge = code % 10;
    }
    // Rects are left, top, right, bottom; codes 0..3 are left, right, top, bottom.
    if (ref != nullptr) {
      static constexpr int kRectIndex[4] = {EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM};
      v += ref[kRectIndex[edge]];
    }
  }
  a->value = v;
  return v;
}

void BMENU_Item_Snap(TASK* window, int item) {
  ListWindow* w = BMENU_Win(window);
  if (!ValidItem(w, item)) return;
  ListItem& it = w->items[item];
  // The four edges are evaluated into a buffer first, so an edge anchored to the item's own rect
  // reads the old values and not a half-updated one.
  int32_t v[4];
  for (int e = 0; e < 4; ++e) v[e] = BMENU_Anchor_Eval(&it.anchors[e], window, item);
  std::memcpy(it.rect, v, sizeof v);
}

// Returns null for a missing or inactive task and for one of another type. Most callers rely on
// this as their only check of the window.
ListWindow* BMENU_Win(TASK* window) {
  if (window == nullptr || !window->active || window->type != TT_MENU_BRAIN) return nullptr;
  return static_cast<ListWindow*>(window->data);
}

// The test is a span of type numbers, so the part types have to stay next to each other between
// TT_MENU_CURSOR and TT_MENU_LINE2. A new type outside it would get no data from here.
ListPart* BMENU_Part(TASK* part) {
  if (part == nullptr || !part->active || part->type < TT_MENU_CURSOR || part->type > TT_MENU_LINE2) return nullptr;
  return static_cast<ListPart*>(part->data);
}

// Windows and items ---------------------------------------------------------------------------

TASK* BMENU_Window_Make(int32_t centreX, int32_t top, int32_t targetLeft, int32_t targetRight, int32_t priority) {
  TASK* t = TASK_Make(TT_MENU_BRAIN, TASK_GROUP_SYSTEM, sizeof(ListWindow));
  if (t == nullptr) return nullptr;
  ListWindow* w = static_cast<ListWindow*>(t->data);
  w->priority = priority;
  // The window starts with no width at centreX, and the open step widens it to the targets. The
  // steps move only left and right, so client[3] stays at top until the caller sets the height.
  w->client[0] = w->client[2] = centreX;
  w->client[1] = w->client[3] = top;
  w->targetLeft = targetLeft;
  w->targetRight = targetRight;
  w->topFrame = w->firstRow = w->lastRow = w->spareRow = w->bottomFrame = -1;
  w->itemMaxStep = 48;
  // Ranges and links must start at -1, because 0 is a valid index and the cleanup frees each range
  // that is not negative.
  for (ListItem& it : w->items) {
    it.inUse = 0;
    it.range = it.prev = it.next = -1;
  }
  t->destructor = WindowDestructor;
  return t;
}

// Hands out indices in order and links each item behind the one before it. Items therefore have to
// be added from top to bottom, with the spare row after the last row and before the bottom frame,
// as Rotate expects. Returns -1 when the window is gone or full.
int BMENU_Item_Add(TASK* window, int32_t clipKind, int32_t value) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr || w->itemCount >= kListItems) return -1;
  const int i = w->itemCount++;
  ListItem& it = w->items[i];
  it.inUse = 1;
  it.value = value;
  it.clipKind = clipKind;
  it.range = -1;
  it.prev = i > 0 ? i - 1 : -1;
  it.next = -1;
  if (i > 0) w->items[i - 1].next = i;
  for (ListAnchor& a : it.anchors) BMENU_Anchor_Set(&a, AC_ABSOLUTE, 0, kAnchorNone, 0);
  return i;
}

// Each edge is given as offset first, then code. The item is placed at once from the rects as they
// are now, so items it refers to should have been placed before it.
void BMENU_Item_Anchors(TASK* window, int item, int32_t left, int32_t leftCode, int32_t top, int32_t topCode,
                        int32_t right, int32_t rightCode, int32_t bottom, int32_t bottomCode) {
  ListWindow* w = BMENU_Win(window);
  if (!ValidItem(w, item)) return;
  ListAnchor* a = w->items[item].anchors;
  BMENU_Anchor_Set(&a[EDGE_LEFT], leftCode, left, kAnchorNone, ListEasing.open);
  BMENU_Anchor_Set(&a[EDGE_TOP], topCode, top, kAnchorNone, ListEasing.open);
  BMENU_Anchor_Set(&a[EDGE_RIGHT], rightCode, right, kAnchorNone, ListEasing.open);
  BMENU_Anchor_Set(&a[EDGE_BOTTOM], bottomCode, bottom, kAnchorNone, ListEasing.open);
  BMENU_Item_Snap(window, item);
}

int BMENU_Item_Range(TASK* window, int item, int layer) {
  ListWindow* w = BMENU_Win(window);
  if (!ValidItem(w, item)) return -1;
  const int r = EVT_Alloc(EVT_RECT, window->index, layer, w->items[item].rect);
  if (r < 0) return -1;
  // Entering the range with the pointer moves the highlight to this item. BMENU_List_Layout keeps
  // the range's rect in step with the item from here on.
  EVT_SetStateHandlers(r, BMENU_Item_OnEnter, nullptr, nullptr, nullptr);
  w->items[item].range = r;
  return r;
}

int BMENU_Item_OfRange(TASK* window, int range) {
  ListWindow* w = BMENU_Win(window);
  // A negative range has to be refused, since items without a range hold -1 and would match it.
  if (w == nullptr || range < 0) return -1;
  for (int i = 0; i < kListItems; ++i)
    if (w->items[i].inUse && w->items[i].range == range) return i;
  return -1;
}

void BMENU_Item_AddPart(TASK* window, int item, TASK* part) {
  ListWindow* w = BMENU_Win(window);
  if (!ValidItem(w, item) || part == nullptr) return;
  // The first free slot is taken, so the order of the calls matters: BMENU_Arrow_Set expects the
  // arrow picture in slot 1 of a frame. From here on the window deletes the part.
  for (TASK*& slot : w->items[item].parts) {
    if (slot == nullptr) {
      slot = part;
      return;
    }
  }
  TASK_Del(part);  // no room: a part nobody would delete is not kept
}

// Runs at the end of closing and again from the destructor. Emptied slots and ranges set to -1
// make the second run do nothing.
void BMENU_Window_DeleteParts(TASK* window) {
  ListWindow* w = RawWin(window);
  if (w == nullptr) return;
  DeletePart(w->leftStrip);
  DeletePart(w->rightStrip);
  DeletePart(w->highlight);
  DeletePart(w->scrollBar);
  for (ListItem& it : w->items) {
    for (TASK*& p : it.parts) DeletePart(p);
    if (it.range >= 0) EVT_Free(it.range);
    it.range = -1;
  }
}

// Kind 0 is the whole window and kind 1 the area between the frames. For other kinds the strips
// and pictures draw nothing, while the scroll bar falls back to the whole screen.
const int32_t* BMENU_ClipRect(TASK* window, int clipKind) {
  const ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return nullptr;
  if (clipKind == 0) return w->windowRect;
  if (clipKind == 1) return w->rowsRect;
  return nullptr;
}

// Layout and the window's steps ----------------------------------------------------------------

void BMENU_List_Layout(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return;
  // Items are handled by index, and their rects change as the loop goes. An anchor to a lower
  // index sees the new position, one to a higher index still sees that of the last pass.
  for (int i = 0; i < kListItems; ++i) {
    ListItem& it = w->items[i];
    if (!it.inUse) continue;
    for (int e = 0; e < 4; ++e) {
      const int32_t v = BMENU_Anchor_Eval(&it.anchors[e], window, i);
      // The minimum of 1 lets each glide finish, and itemMaxStep limits how far an edge travels in
      // one pass.
      BMENU_Ease(it.anchors[e].ease, &it.rect[e], v, 1, w->itemMaxStep);
    }
    if (it.range >= 0 && !EVT_IsDisabled(it.range))
      EVT_SetRect(it.range, it.rect[0], it.rect[1], it.rect[2], it.rect[3]);
  }
  std::memcpy(w->windowRect, w->client, sizeof w->windowRect);
  // Done after the items have moved, so the rows are cut exactly at the frames as they now stand.
  // A missing frame leaves that side open to the screen edge.
  w->rowsRect[0] = w->client[0];
  w->rowsRect[1] = ValidItem(w, w->topFrame) ? w->items[w->topFrame].rect[EDGE_BOTTOM] : 0;
  w->rowsRect[2] = w->client[2];
  w->rowsRect[3] = ValidItem(w, w->bottomFrame) ? w->items[w->bottomFrame].rect[EDGE_TOP] : kScreenH;
}

// Stays the current step after the window is open. Its layout call is what carries out the row
// glides that scrolling starts.
int32_t BMENU_List_OpenStep(TASK* window, int) {
  EdgesStep(window, ListEasing.open);
  return window->next;
}

int32_t BMENU_List_ResizeStep(TASK* window, int) {
  EdgesStep(window, ListEasing.resize);
  return window->next;
}

// The highlight, the scroll bar and the ranges go before the closing animation, so the window no
// longer reacts to the pointer. The strips and item pictures stay and close with it.
int32_t BMENU_List_CloseInit(TASK* window, int, int) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return 0;
  DeletePart(w->highlight);
  DeletePart(w->scrollBar);
  for (ListItem& it : w->items) {
    if (it.range >= 0) EVT_Free(it.range);
    it.range = -1;
  }
  return 0;
}

int32_t BMENU_List_CloseStep(TASK* window, int) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return window->next;
  const int32_t c = w->client[0] + ((w->client[2] - w->client[0]) >> 1);
  // Unless closeToCentre is set, the edges pass each other by 16 pixels. A window from 100 to 500
  // has its centre at 300, so left heads for 308 and right for 292, and the window rect ends up
  // empty.
  const int32_t d = w->closeToCentre ? 0 : 8;
  BMENU_Ease(ListEasing.close, &w->client[0], c + d, 8, kAnchorNone);
  const int r = BMENU_Ease(ListEasing.close, &w->client[2], c - d, 8, kAnchorNone);
  BMENU_List_Layout(window);
  // Only 1 means still moving; 0 and 2 both mean the edge has arrived. The parts are deleted
  // before the closed state is reported through listState.
  if (r == 1) return window->next;
  BMENU_Window_DeleteParts(window);
  if (w->listState != nullptr) *w->listState = w->closedState;
  return TASK_KILL;
}

void BMENU_Window_Steps(TASK* window, bool resizing) {
  TASK_Exec_Make(window, 0);
  TASK_Func_Set(window, 0, 0, BMENU_List_OpenStep, nullptr);
  // The number of the closing step depends on resizing: 2 with it, 1 without. Whoever closes the
  // window has to switch to the matching one.
  int close = 1;
  if (resizing) {
    TASK_Func_Set(window, 0, 1, BMENU_List_ResizeStep, nullptr);
    close = 2;
  }
  TASK_Func_Set(window, 0, close, BMENU_List_CloseStep, BMENU_List_CloseInit);
  TASK_Func_Change(window, 0, 0);
}

// Rows ----------------------------------------------------------------------------------------

void BMENU_List_RowsDown(TASK* window) { Rotate(window, 1); }
// Moves and relinks the rows only. Values, painting, arrows and thumb are left to
// BMENU_List_ScrollUp.
void BMENU_List_RowsUp(TASK* window) { Rotate(window, -1); }

void BMENU_Thumb_FromRow(TASK* window, int32_t first) {
  ListWindow* w = BMENU_Win(window);
  ListPart* p = w != nullptr ? BMENU_Part(w->scrollBar) : nullptr;
  // A list that fits into the window has nothing to scroll, and equal counts would divide by zero
  // below. With track 200, thumb 40, 30 entries, 10 visible and first = 5, the thumb sits 160 * 5
  // / 20 = 40 pixels below the track's top.
  if (p == nullptr || w->total <= w->visible) return;
  p->thumbY = p->trackTop + (p->trackHeight - p->thumbHeight) * first / (w->total - w->visible);
}

void BMENU_Arrow_Set(TASK* window, int which, int enabled) {
  ListWindow* w = BMENU_Win(window);
  const int frame = w == nullptr ? -1 : (which == 0 ? w->topFrame : w->bottomFrame);
  if (!ValidItem(w, frame)) return;
  TASK* icon = w->items[frame].parts[1];
  if (icon == nullptr || icon->disp == nullptr) return;
  DDSurface* s = SPR_GetBitmapSurface(icon->disp->bitmap);
  if (s == nullptr) return;
  // The picture is emptied first because the arrow is copied with the colour key, so old pixels
  // would show through. For a disabled arrow the empty picture is the result.
  DD_FillRect(s, nullptr, 0);
  if (!enabled) return;
  static constexpr RECT kIcons[2] = {{232, 12, 264, 36}, {232, 36, 264, 60}};
  BMENU_Copy(s, 0, 0, BMENU_MenuSheet(), kIcons[which ? 1 : 0], true);
}

int BMENU_Highlight_Target(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  ListPart* p = w != nullptr ? BMENU_Part(w->highlight) : nullptr;
  return p != nullptr ? p->target : -1;
}

void BMENU_Highlight_SetTarget(TASK* window, int item) {
  ListWindow* w = BMENU_Win(window);
  if (ListPart* p = w != nullptr ? BMENU_Part(w->highlight) : nullptr) p->target = item;
}

// Returns 0 after a move, 1 on the top frame and 2 when there is nowhere to go. With scrollAtEdge
// set, the first row also returns 2, so the caller can scroll instead of stepping onto the frame.
int BMENU_Cursor_Up(TASK* window, int scrollAtEdge) {
  ListWindow* w = BMENU_Win(window);
  const int h = BMENU_Highlight_Target(window);
  if (!ValidItem(w, h)) return 2;
  if (w->topFrame >= 0 && h == w->topFrame) return 1;
  if (h == w->firstRow && (scrollAtEdge || w->topFrame < 0)) return 2;
  int to = w->items[h].prev;
  // The spare row is out of sight and must not get the highlight. It is met here when moving up
  // from the bottom frame, and the cursor goes on to the last row.
  if (to >= 0 && to == w->spareRow) to = w->items[to].prev;
  if (!ValidItem(w, to)) return 2;
  BMENU_Highlight_SetTarget(window, to);
  SE_Play(kSeMove, 0);
  return 0;
}

int BMENU_Cursor_Down(TASK* window, int scrollAtEdge) {
  ListWindow* w = BMENU_Win(window);
  const int h = BMENU_Highlight_Target(window);
  if (!ValidItem(w, h)) return 2;
  if (w->bottomFrame >= 0 && h == w->bottomFrame) return 1;
  if (h == w->lastRow && (scrollAtEdge || w->bottomFrame < 0)) return 2;
  int to = w->items[h].next;
  // The last row's next link is the spare row, so stepping down from it has to pass over that row
  // to reach the bottom frame.
  if (to >= 0 && to == w->spareRow) to = w->items[to].next;
  if (!ValidItem(w, to)) return 2;
  BMENU_Highlight_SetTarget(window, to);
  SE_Play(kSeMove, 0);
  return 0;
}

// Sets the same target as the cursor moves, so keys pressed afterwards continue from the item
// under the pointer.
void BMENU_Item_OnEnter(int range, TASK* window) {
  const int item = BMENU_Item_OfRange(window, range);
  if (item < 0) return;
  BMENU_Highlight_SetTarget(window, item);
  SE_Play(kSeMove, 0);
}

void BMENU_List_ScrollDown(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr || !ValidItem(w, w->lastRow) || !ValidItem(w, w->spareRow)) return;
  if (w->items[w->lastRow].value >= w->total - 1) return;
  // Must be read before the rotation, since firstRow names another item afterwards.
  const bool wasTop = w->items[w->firstRow].value == 0;
  if (w->firstRowCounter != nullptr) ++*w->firstRowCounter;
  BMENU_List_RowsDown(window);
  // After the rotation lastRow is the former spare with an old value. Its new value follows from
  // its neighbour: if that row shows 9, this one gets 10.
  Repaint(window, w->lastRow, w->items[w->items[w->lastRow].prev].value + 1);
  // The highlight follows to the new last row, except when it rests on the bottom frame, where it
  // stays.
  if (BMENU_Highlight_Target(window) != w->bottomFrame) BMENU_Highlight_SetTarget(window, w->lastRow);
  BMENU_Thumb_FromRow(window, w->items[w->firstRow].value);
  if (w->items[w->lastRow].value == w->total - 1) BMENU_Arrow_Set(window, 1, 0);
  if (wasTop) BMENU_Arrow_Set(window, 0, 1);
  SE_Play(kSeMove, 0);
}

// Mirror of BMENU_List_ScrollDown: the spare row arrives at the top, takes the value of the row
// below it minus 1, and the highlight stays only on the top frame.
void BMENU_List_ScrollUp(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr || !ValidItem(w, w->firstRow) || !ValidItem(w, w->spareRow)) return;
  if (w->items[w->firstRow].value <= 0) return;
  const bool wasEnd = w->items[w->lastRow].value == w->total - 1;
  if (w->firstRowCounter != nullptr) --*w->firstRowCounter;
  BMENU_List_RowsUp(window);
  Repaint(window, w->firstRow, w->items[w->items[w->firstRow].next].value - 1);
  if (BMENU_Highlight_Target(window) != w->topFrame) BMENU_Highlight_SetTarget(window, w->firstRow);
  BMENU_Thumb_FromRow(window, w->items[w->firstRow].value);
  if (w->items[w->firstRow].value == 0) BMENU_Arrow_Set(window, 0, 0);
  if (wasEnd) BMENU_Arrow_Set(window, 1, 1);
  SE_Play(kSeMove, 0);
}

void BMENU_List_FromThumb(TASK* window) {
  ListWindow* w = BMENU_Win(window);
  ListPart* p = w != nullptr ? BMENU_Part(w->scrollBar) : nullptr;
  if (p == nullptr || !ValidItem(w, w->firstRow)) return;
  const int32_t span = p->trackHeight - p->thumbHeight;
  // The thumb's share of its free travel gives the first row, rounded down. With 30 entries, 10
  // visible and 160 pixels of travel, an offset of 85 gives 20 * 85 / 160 = 10, and the full 160
  // gives 20, the last page. A thumb as tall as its track has no travel and means row 0.
  const int32_t first = span == 0 ? 0 : (w->total - w->visible) * (p->thumbY - p->trackTop) / span;
  const bool wasTop = w->items[w->firstRow].value == 0;
  const bool wasEnd = w->items[w->lastRow].value == w->total - 1;
  if (w->firstRowCounter != nullptr) *w->firstRowCounter = first;
  int32_t v = first;
  for (int i = w->firstRow; ValidItem(w, i); i = w->items[i].next, ++v) {
    // The rows keep their places and only get new values, without a glide. Rows whose value is
    // unchanged are not painted again, which matters while the thumb is dragged.
    if (w->items[i].value != v) Repaint(window, i, v);
    // Stops before the spare row, which gets its value when it scrolls in.
    if (i == w->lastRow) break;
  }
  const bool top = w->items[w->firstRow].value == 0;
  const bool end = w->items[w->lastRow].value == w->total - 1;
  if (top && !wasTop) BMENU_Arrow_Set(window, 0, 0);
  if (!top && wasTop) BMENU_Arrow_Set(window, 0, 1);
  if (end && !wasEnd) BMENU_Arrow_Set(window, 1, 0);
  if (!end && wasEnd) BMENU_Arrow_Set(window, 1, 1);
}

// Moves the thumb by its own height, stopping at the track's end, and lets BMENU_List_FromThumb
// derive the rows. With a thumb of 40, 160 pixels of travel and 20 hidden rows that is 5 rows.
// Returns false when the thumb is already at that end.
bool BMENU_List_PageThumb(TASK* window, int dir) {
  ListWindow* w = BMENU_Win(window);
  ListPart* p = w != nullptr ? BMENU_Part(w->scrollBar) : nullptr;
  if (p == nullptr) return false;
  const int32_t bottom = p->trackTop + p->trackHeight;
  if (dir < 0) {
    if (p->thumbY <= p->trackTop) return false;
    p->thumbY = std::max(p->trackTop, p->thumbY - p->thumbHeight);
  } else {
    if (p->thumbY + p->thumbHeight >= bottom) return false;
    p->thumbY = std::min(bottom - p->thumbHeight, p->thumbY + p->thumbHeight);
  }
  BMENU_List_FromThumb(window);
  return true;
}

// Parts ------------------------------------------------------------------------------------------

void BMENU_Part_Anchor(TASK* part, int32_t xCode, int32_t xOffset, int32_t yCode, int32_t yOffset) {
  ListPart* p = BMENU_Part(part);
  if (p == nullptr) return;
  BMENU_Anchor_Set(&p->ax, xCode, xOffset, kAnchorNone, kAnchorNone);
  BMENU_Anchor_Set(&p->ay, yCode, yOffset, kAnchorNone, kAnchorNone);
  // Evaluated at once, so the part is in place before its run function is first called.
  p->x = BMENU_Anchor_Eval(&p->ax, p->window, p->item);
  p->y = BMENU_Anchor_Eval(&p->ay, p->window, p->item);
}

TASK* BMENU_EdgeStrip_Make(int side, int32_t speed, const RECT& tile, TASK* window, int32_t priority) {
  ListWindow* w = BMENU_Win(window);
  if (w == nullptr) return nullptr;
  TASK* t = MakePart(TT_MENU_LINE1, window, -1, priority, DrawEdgeStrip, PartRun);
  if (t == nullptr) return nullptr;
  ListPart* p = BMENU_Part(t);
  p->tileW = tile.right - tile.left;
  p->tileH = tile.bottom - tile.top;
  // PartRun wraps scroll with a single correction, which needs a speed no greater than the period.
  p->speed = std::clamp(speed, -kEdgePeriod, kEdgePeriod);
  p->period = kEdgePeriod;
  // The height is fixed here from the client area, so client[3] has to be set before this call.
  // One extra tile leaves room for the scroll.
  t->disp->bitmap = TiledBitmap(p->tileW, w->client[3] - w->client[1] + p->tileH, tile);
  t->work[1] = side;
  return t;
}

TASK* BMENU_LineStrip_Make(int item, int32_t speed, const RECT& tile, TASK* window, int32_t priority) {
  TASK* t = MakePart(TT_MENU_LINE2, window, item, priority, DrawLineStrip, PartRun);
  if (t == nullptr) return nullptr;
  ListPart* p = BMENU_Part(t);
  p->tileW = tile.right - tile.left;
  p->tileH = tile.bottom - tile.top;
  p->speed = std::clamp(speed, -p->tileW, p->tileW);
  p->period = p->tileW;
  // One tile wider than the screen, because the strip is shifted by less than one tile in either
  // direction.
  t->disp->bitmap = TiledBitmap(p->tileW + kScreenW, p->tileH, tile);
  return t;
}

// A null draw selects DrawPictureDefault. No bitmap is made here; the caller puts one into the
// display.
TASK* BMENU_Picture_Make(int item, TASK* window, SpriteDrawFn draw, int32_t priority) {
  TASK* t = MakePart(TT_MENU_PARTS, window, item, priority, DrawPicture, PartRun);
  if (t == nullptr) return nullptr;
  BMENU_Part(t)->draw = draw;
  return t;
}

TASK* BMENU_Cursor_Make(int item, int32_t marginX, int32_t marginY, TASK* window, int32_t priority) {
  ListWindow* w = BMENU_Win(window);
  if (!ValidItem(w, item)) return nullptr;
  TASK* t = MakePart(TT_MENU_CURSOR, window, item, priority, DrawHighlight, HighlightRun);
  if (t == nullptr) return nullptr;
  ListPart* p = BMENU_Part(t);
  p->target = item;
  p->marginX = marginX;
  p->marginY = marginY;
  // Starts right on its item, so the highlight does not glide in when it appears.
  p->x = w->items[item].rect[EDGE_LEFT];
  p->y = w->items[item].rect[EDGE_TOP];
  // Both edges are made as long as the screen, so one pair serves items of different sizes;
  // DrawHighlight cuts them to length.
  p->hline = TiledBitmap(kScreenW, 12, RECT{244, 60, 252, 72});
  p->vline = TiledBitmap(12, kScreenH, RECT{232, 72, 244, 80});
  return t;
}

TASK* BMENU_ScrollBar_Build(const ScrollBarSpec& spec, int32_t priority, TASK* window) {
  TASK* t = MakePart(TT_MENU_SCRBAR, window, -1, priority, DrawScrollBar, ScrollBarRun);
  if (t == nullptr) return nullptr;
  ListPart* p = BMENU_Part(t);
  BMENU_Anchor_Set(&p->ax, spec.xCode, spec.xOffset, kAnchorNone, 0);
  BMENU_Anchor_Set(&p->ay, spec.yCode, spec.yOffset, kAnchorNone, kAnchorNone);
  // Called for a->value alone, which BarHeld needs. The visible x begins at startX, and
  // ScrollBarRun eases it to the anchor.
  BMENU_Anchor_Eval(&p->ax, window, -1);
  p->x = spec.startX;
  p->trackTop = p->thumbY = BMENU_Anchor_Eval(&p->ay, window, -1);
  p->trackHeight = spec.trackHeight;
  p->thumbHeight = spec.thumbHeight;
  p->clipSelector = spec.clipSelector;
  t->disp->bitmap = BarBitmap(spec.trackHeight, spec.track);
  p->thumbBitmap = BarBitmap(spec.thumbHeight, spec.thumb);
  const int32_t rc[4] = {p->x, p->trackTop, p->x + 12, p->trackTop + p->trackHeight};
  // The owner is the bar's own task and not the window, because the handlers look up the part
  // through it. The rect is provisional: ScrollBarRun sets the wider one.
  p->range = EVT_Alloc(EVT_RECT, t->index, 4, rc);
  if (p->range < 0) {
    p->range = -1;
  } else {
    EVT_SetStateHandlers(p->range, BarEntered, BarInside, BarLeft, nullptr);
    EVT_SetButtonHandlers(p->range, EVT_MOUSE_LEFT, BarPressed, nullptr, BarHeld, nullptr);
  }
  return t;
}

// Brightness swings between 32 and 52: blink 0 rises, blink 1 falls, and the timer restarts at
// each turn. A progress of 12 gives 44 on the way up and 40 on the way down.
int32_t BMENU_ScrollBar_Pulse(TASK* bar) {
  ListPart* p = BMENU_Part(bar);
  if (p == nullptr) return 32;
  const int32_t progress = TIMER_Progress(&p->timer, 30, 0);
  if (p->blink == 0) {
    const int32_t level = 32 + progress;
    if (level >= 52) {
      p->blink = 1;
      TIMER_Start(&p->timer, 1000);
      return 52;
    }
    return level;
  }
  const int32_t level = 52 - progress;
  if (level < 33) {
    p->blink = 0;
    TIMER_Start(&p->timer, 1000);
    return 32;
  }
  return level;
}

// Sheets and drawing helpers ---------------------------------------------------------------------

DDSurface* BMENU_MenuSheet() { return SPR_GetBitmapSurface(BMenu.menuGraphics > 0 ? BMenu.menuSheet : -1); }
DDSurface* BMENU_PartsSheet() { return SPR_GetBitmapSurface(BMenu.menuGraphics > 0 ? BMenu.partsSheet : -1); }

void BMENU_Copy(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT& r, bool keyed) {
  if (dst == nullptr || src == nullptr) return;
  DDSurfaceDesc d{};
  if (DD_GetDesc(dst, &d) != 0) return;
  // The current clip belongs to whatever is being drawn at the moment, so it is replaced by the
  // full size of the destination and put back afterwards.
  const RECT saved = g_Display.clip;
  g_Display.clip = RECT{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
  DD_Blt(dst, x, y, src, &r, keyed ? 1 : 0);
  g_Display.clip = saved;
}

ListClip::ListClip(const int32_t* r) : ListClip(r[0], r[1], r[2], r[3]) {}

// Intersects with the clip in force, so a nested clip can only get smaller. If nothing remains,
// the global clip is left as it was, and the caller has to test empty() and not draw.
ListClip::ListClip(int32_t l, int32_t t, int32_t r, int32_t b) : saved_(g_Display.clip) {
  RECT c{std::max(l, saved_.left), std::max(t, saved_.top), std::min(r, saved_.right), std::min(b, saved_.bottom)};
  empty_ = c.right <= c.left || c.bottom <= c.top;
  if (!empty_) g_Display.clip = c;
}

// Restores the clip even when it was not changed. The object therefore has to live until the last
// draw call that needs it.
ListClip::~ListClip() { g_Display.clip = saved_; }

// One query covers the pad and the mouse buttons, so menu code need not ask for them separately.
int BMENU_Button(int button) { return PAD_TestButton(GamePad, MouseRecord.buttons, button, 0); }
