// Drawing of the views (pass 2 of the render-pass task): one display list of
// the sprite objects of priority 128 and above, sorted once a frame, drawn
// relative to each view's camera with shadows, ground cut and the redraw of
// static map objects that stand in front; backdrop windows with parallax.
//
// What a frame changes besides pixels (the camera corner, the zoom step, the
// hit flash) runs once a frame whether the frame is drawn or skipped.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "adventure/services.h"
#include "battle/map/map_internal.h"
#include "battle_modes/services.h"

namespace {

constexpr int kMotionStateSlot = 2;  // the mech task's motion-state exec slot

// Indices into g_StageMap.objectTasks of the static objects that overlap the view being drawn. The
// list is rebuilt for each view by Map_CollectVisibleObjects and read by RedrawParts, so it is
// only meaningful until the next view starts.
int32_t g_visible[kMapObjectsMax];
int32_t g_visibleCount = 0;

TASK* OwnerOf(const SpriteObject* o) { return o ? TASK_Get(o->owner) : nullptr; }

// Gives -1 when the task or its exec slot is missing; StepFrame then treats the mech as being in
// neither of its two excluded states.
int32_t MotionState(TASK* mech) {
  return (mech && mech->exec[kMotionStateSlot]) ? mech->exec[kMotionStateSlot]->current : -1;
}

// Null when the set index is out of range, the set is not loaded or the part names a sheet beyond
// the set's count. Callers skip just that part and go on with the rest of the pattern.
DDSurface* PartSurface(const SpriteObject* o, const SpritePart& p) {
  if (o->set >= kSpriteSetCount) return nullptr;
  const SpriteSet& s = SPR_Sets[o->set];
  if (!s.loaded || p.bitmap >= s.header.bitmapCount) return nullptr;
  return SPR_GetBitmapSurface(s.header.bitmaps[p.bitmap]);
}

// The per-frame logic of the views and the listed actors.
void StepFrame(const int16_t* list, bool drawn) {
  // The list ends at its first negative entry, so an empty list is a lone -1.
  for (const int16_t* e = list; *e >= 0; ++e) {
    TASK* owner = OwnerOf(SPR_GetObject(*e));
    if (!owner) continue;
    if (owner->type == TT_MEKA) {
      // In motion states 8 and 9 the flash counter and status are left untouched, so the flash
      // resumes from where it stood once the state changes.
      const int32_t state = MotionState(owner);
      if (state != 8 && state != 9) Map_StepHitFlash(owner);
    } else if (owner->type == TT_TAMA) {
      Map_StepHitFlash(owner);
    }
  }
  // On a drawn frame Map_RenderViews does both steps itself inside its view loop; doing them here
  // as well would advance the zoom twice.
  if (!drawn)
    for (TASK* view : g_StageMap.views) {
      if (!Map_ViewData(view)) continue;
      Map_UpdateCameraCorner(view);
      if (RunMask & TASK_GROUP_BATTLE) Map_StepViewZoom(view);
    }
}

// Fills the backdrop windows, which are given in map coordinates, from picture slot 0. The picture
// scrolls by its own spare size while the camera crosses the area, so it moves at a different rate
// than the map.
void DrawBackdrop(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v || !RP_Task || !RP_Task->data) return;
  const auto* rp = static_cast<const RenderPassData*>(RP_Task->data);
  if (rp->current < 0 || rp->current >= kPictureSlots) return;
  const PictureSlot& slot = rp->slots[0];
  DDSurface* picture = SPR_GetBitmapSurface(slot.bitmap);
  DDSurface* target = SPR_GetRenderTarget();
  const RECT area = Map_CurrentAreaRect();
  // The two area tests also protect the divisions below from a zero width or height.
  if (!picture || !target || area.right == area.left || area.bottom == area.top) return;
  const RECT shown{v->cameraLeft, v->cameraTop, v->cameraLeft + v->shownWidth, v->cameraTop + v->shownHeight};
  // Spare picture width times the camera's share of the area. With a picture 800 wide, a view 640
  // wide and the camera at 300 in an area 1200 wide, ox = 160 * 300 / 1200 = 40. The product is
  // formed in 64 bits so it cannot overflow before the division.
  const int64_t ox = static_cast<int64_t>(slot.width - v->width) * v->cameraLeft / (area.right - area.left);
  const int64_t oy = static_cast<int64_t>(slot.height - v->height) * v->cameraTop / (area.bottom - area.top);
  for (const RECT& w : g_StageMap.backdrops) {
    // An all-zero rectangle marks an unused window entry.
    if (w.left == 0 && w.top == 0 && w.right == 0 && w.bottom == 0) continue;
    RECT r{};
    if (!RECT_Intersect(&r, &w, &shown)) continue;
    // From map to view coordinates. The source below is this same rectangle shifted by ox and oy,
    // so neighbouring windows show matching pieces of one picture.
    r = RECT{r.left - v->cameraLeft, r.top - v->cameraTop, r.right - v->cameraLeft, r.bottom - v->cameraTop};
    const RECT src{static_cast<int32_t>(r.left + ox), static_cast<int32_t>(r.top + oy),
                   static_cast<int32_t>(r.right + ox), static_cast<int32_t>(r.bottom + oy)};
    DD_Blt(target, SPR_DrawOffsetX + r.left, SPR_DrawOffsetY + r.top, picture, &src, 1);
  }
}

void DrawOwnerBox(TASK* view) {
  if (!DebugSwitch[7]) return;
  TASK* owner = TASK_Get(view->work[0]);
  MapViewData* v = Map_ViewData(view);
  DDSurface* target = SPR_GetRenderTarget();
  if (!owner || !owner->disp || !v || !target) return;
  const SpriteObject* o = SPR_GetObject(owner->disp->sprite);
  if (!o) return;
  const int32_t* b = owner->disp->boxes[kBodyBoxTerrain];
  // The box array holds left, top, width and height relative to the object. Subtracting z lifts
  // the box along with the body.
  const int32_t x = o->x - v->cameraLeft + SPR_DrawOffsetX + b[0], y = o->y - o->z - v->cameraTop + SPR_DrawOffsetY + b[1];
  DRAW_Box(target, x, y, x + b[2], y + b[3], DD_PackColor(0, 255, 255));
}

// Draws the listed static objects' parts that overlap the screen rectangle.
void RedrawParts(TASK* view, TASK* owner, const RECT& screen, int32_t depth) {
  MapViewData* v = Map_ViewData(view);
  DDSurface* target = SPR_GetRenderTarget();
  const StageMap& m = g_StageMap;
  if (!v || !target || m.objectSet < 0) return;
  const SpriteSet& set = SPR_Sets[m.objectSet];
  // Adding these turns a position on the render target into a map position; subtracting them turns
  // it back. Clipping is done in map coordinates, blitting in target coordinates.
  const int32_t toMapX = v->cameraLeft - SPR_DrawOffsetX, toMapY = v->cameraTop - SPR_DrawOffsetY;
  const RECT rect{screen.left + toMapX, screen.top + toMapY, screen.right + toMapX, screen.bottom + toMapY};
  // Decides between an opaque redraw and a mesh redraw that leaves the covered sprite partly
  // visible. Animated map objects are covered opaquely whatever the transparency setting.
  const bool plain = BattleKind == 1 || (owner && owner->type == TT_MAP_ANIOBJ) || g_SystemBlock.MapTransparency == 0;
  for (int32_t i = 0; i < g_visibleCount; ++i) {
    MapObjectData* o = DOOR_Data(TASK_Get(m.objectTasks[g_visible[i]]));
    // Only a static object whose y is greater than depth counts as standing in front; one with
    // equal y does not cover.
    const SpritePattern* pattern = o && !o->animated && o->y > depth ? DOOR_StaticPattern(o) : nullptr;
    if (!pattern) continue;
    for (const SpritePart& p : pattern->parts) {
      MapObjectPart c;
      // Restricts the part to the rectangle just drawn, so map pixels outside it are not painted
      // over sprites drawn earlier. A part that misses the rectangle is skipped.
      if (!DOOR_ClipPart(set, *o, p, rect, &c)) continue;
      const RECT& s = c.source;
      const int32_t x = c.over.left - toMapX, y = c.over.top - toMapY;
      if (plain) DD_Blt(target, x, y, c.sheet, &s, 1);
      else SPR_BlitWithMode(target, x, y, c.sheet, &s, 8, 0, BM_MESH);
      if (DebugSwitch[9]) DRAW_Box(target, x, y, x + (s.right - s.left), y + (s.bottom - s.top), DD_PackColor(255, 255, 0));
      if (DebugSwitch[10])
        DRAW_Box(target, c.part.left - toMapX, c.part.top - toMapY, c.part.right - toMapX, c.part.bottom - toMapY,
                 DD_PackColor(255, 0, 255));
    }
  }
}

// Shadow of one part (or a bitmap): a half blend of black at the ground
// position, scaled by sx horizontally and sy vertically.
void DrawShadowPart(TASK* view, TASK* owner, DDSurface* src, const RECT& srcRect, int32_t gx, int32_t gy,
                    int32_t offX, int32_t offY, int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t mirror) {
  DDSurface* target = SPR_GetRenderTarget();
  if (!target || sx <= 0 || sy <= 0) return;
  // Scales are 8.8 fixed point, 256 being full size: offX = -20 with sx = 128 gives -2560 >> 8 =
  // -10. The offset is scaled as well as the size, so the parts of a shrunken shadow stay joined
  // around the ground point.
  RECT dst{gx + ((offX * sx) >> 8), gy + ((offY * sy) >> 8), 0, 0};
  dst.right = dst.left + ((w * sx) >> 8);
  dst.bottom = dst.top + ((h * sy) >> 8);
  if (dst.right <= dst.left || dst.bottom <= dst.top) return;
  // The blit takes a pointer it may write through, so it gets a copy and dst stays intact for the
  // redraw below.
  RECT d = dst;
  DD_BltStretchHalfColor(target, &d, src, &srcRect, 0, mirror);
  Map_RedrawForeground(view, owner, dst.left, dst.top, gy + 0, dst.right - dst.left, dst.bottom - dst.top);
}

}  // namespace

// Here x and y are the object's ground point on the surface, without its height. Boxes that follow
// the body are lifted by z separately below.
void Map_DrawDebugBoxes(DDSurface* surface, int32_t object, int32_t x, int32_t y) {
  const SpriteObject* o = SPR_GetObject(object);
  if (!surface || !o) return;
  // Its own generator: drawing never draws from the game's random numbers,
  // so what the battle does next does not depend on a debug switch.
  static uint32_t seed = 1;
  seed = seed * 214013u + 2531011u;
  // The lowest bit is forced on so the marker colour is never 0. The first call turns seed 1 into
  // 2745024, whose upper half is 41.
  const uint16_t mark = static_cast<uint16_t>((seed >> 16) | 1);
  DRAW_Box(surface, x - 2, y - 2, x + 3, y + 3, mark);
  TASK* owner = OwnerOf(o);
  if (owner && owner->type == TT_MEKA && owner->disp) {
    const int32_t* b = owner->disp->boxes[kBodyBoxTerrain];
    DRAW_Box(surface, x + b[0], y + b[1], x + b[0] + b[2], y + b[1] + b[3], DD_PackColor(255, 255, 255));
  }
  for (int32_t box = 1; box < kPatternBoxes; ++box) {
    if (box == 13) continue;
    RECT r{};
    if (!SPR_GetBox(object, box, &r) || r.right <= r.left || r.bottom <= r.top) continue;
    // These boxes move up with the object's height; the others stay at the ground point.
    const bool raised = (box >= 5 && box <= 8) || box == 14 || box == 15;
    const int32_t dy = raised ? -o->z : 0;
    // Gives each box number its own colour by letting the products wrap to a byte: box 3 gets red
    // 291 - 256 = 35, green 235 and blue 162.
    const uint16_t colour = DD_PackColor(static_cast<uint8_t>(box * 97), static_cast<uint8_t>(box * 57 + 64),
                                         static_cast<uint8_t>(255 - box * 31));
    DRAW_Box(surface, x + r.left, y + dy + r.top, x + r.right, y + dy + r.bottom, colour);
  }
}

// Drives the flash from two neighbouring bytes, the status and a call counter. With a negative
// status outside hit-stop states 1 and 2, each call toggles at once. A non-negative status is
// first set to -1 and counted, so its toggle normally comes on a later call.
void Map_StepHitFlash(TASK* task) {
  if (!task || !task->battle) return;
  uint8_t* raw = task->battle->raw;
  const int8_t status = static_cast<int8_t>(raw[kBattleStatus]);
  const int state = Map_GetHitStopState();
  if (status >= 0 || state == 1 || state == 2) {
    raw[kBattleStatus] = 0xFF;
    // During hit-stop states 1 and 2 the counter slows the flash: starting from 0, three calls
    // return here and the fourth goes on to toggle and clears the counter.
    if (++raw[kBattleStatus + 1] < 4) return;
  }
  BAT_Status_Toggle(task, -1);
  raw[kBattleStatus + 1] = 0;
}

namespace {

// One listed object of the display list build, in task-list order.
struct ListedObject {
  int16_t object;
  int16_t priority;
  int32_t y;
};

// The candidates in task-list order. The tables below refer to them by index, and that index also
// settles ties between equal y.
ListedObject g_listed[kSpriteListMax];
// Objects above priority 128 in list order (indices into g_listed), and the
// runs of priority-128 objects before, between and after them: run g_runAt[k]
// stands before g_above[k] (the last run after the last of them).
int16_t g_above[kSpriteListMax];
uint16_t g_runAt[kSpriteListMax + 1];
// Indexed by run number, which is the order of creation and not the position in the list; g_runAt
// translates a position to a run. g_runLowest means something only while the run's count is above
// 0.
int32_t g_runCount[kSpriteListMax + 1], g_runLowest[kSpriteListMax + 1], g_runStart[kSpriteListMax + 1];
// The run each priority-128 entry joined, by index into g_listed; entries above 128 leave their
// element unset.
uint16_t g_runOf[kSpriteListMax];
uint64_t g_sortKeys[kSpriteListMax];

}  // namespace

// The list the one-by-one insertion builds (Map_BuildDisplayList_Insertion),
// without its quadratic moves. An object above 128 goes right after the last
// listed one of at least its priority, so those keep their insertion order
// and each of their runs of 128-objects stays whole behind a new one. A
// 128-object goes after the last entry whose y is not above its own: that is
// in the last run whose lowest y is not above its own, or right behind an
// object above 128 whose y is not; inside its run it goes after every y not
// above its own. So each run is its members stably sorted by y, and only the
// run each object joins has to be found on the way.
int32_t Map_BuildDisplayList(int16_t* list) {
  // The caller's array needs kSpriteListMax + 1 elements, the last for the closing -1.
  int32_t n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0 && n < kSpriteListMax;) {
    TASK* task = TASK_DATA.rec[i];
    if (!task) break;
    i = task->next;
    const int32_t object = RP_TaskSpriteObject(task);
    const SpriteObject* o = SPR_GetObject(object);
    if (!o || !o->visible || o->priority < 128) continue;
    g_listed[n++] = ListedObject{static_cast<int16_t>(object), o->priority, o->y};
  }
  int32_t above = 0, runs = 1;
  g_runAt[0] = 0;
  g_runCount[0] = 0;
  for (int32_t k = 0; k < n; ++k) {
    const ListedObject& e = g_listed[k];
    if (e.priority == 128) {
      // Searches from the back. Take A (128, y 50), B (200, y 10), C (128, y 30) and D (128, y 5):
      // B goes in front of A, C passes A but stops behind B, and D passes everything. The result
      // is D, B, C, A.
      int32_t at = above;
      for (; at > 0; --at) {
        const uint16_t r = g_runAt[at];
        if (g_runCount[r] > 0 && g_runLowest[r] <= e.y) break;
        if (g_listed[g_above[at - 1]].y <= e.y) break;
      }
      // If nothing stopped the search, at is 0 and the object joins the run in front of every
      // object above 128.
      const uint16_t r = g_runAt[at];
      g_runLowest[r] = g_runCount[r] == 0 ? e.y : std::min(g_runLowest[r], e.y);
      ++g_runCount[r];
      g_runOf[k] = r;
      continue;
    }
    int32_t at = above;
    while (at > 0 && g_listed[g_above[at - 1]].priority < e.priority) --at;
    // Both tables shift so that the run formerly at this position ends up behind the new object,
    // and a new empty run opens in front of it. One more run than object is moved because a run
    // also follows the last object.
    std::memmove(&g_above[at + 1], &g_above[at], sizeof g_above[0] * static_cast<size_t>(above - at));
    std::memmove(&g_runAt[at + 1], &g_runAt[at], sizeof g_runAt[0] * static_cast<size_t>(above + 1 - at));
    g_above[at] = static_cast<int16_t>(k);
    g_runAt[at] = static_cast<uint16_t>(runs);
    g_runCount[runs] = 0;
    ++runs;
    ++above;
  }
  // Places: each run, then the object above 128 after it.
  int32_t place = 0;
  for (int32_t at = 0; at <= above; ++at) {
    const uint16_t r = g_runAt[at];
    // Runs are laid out by position, so each gets a contiguous stretch of list, and g_sortKeys
    // uses the same offsets.
    g_runStart[r] = place;
    place += g_runCount[r];
    if (at < above) list[place++] = g_listed[g_above[at]].object;
  }
  // Sort keys: y (made unsigned) above the task-list index, so a plain sort
  // keeps equal y in list order.
  for (int32_t r = 0; r < runs; ++r) g_runCount[r] = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (g_listed[k].priority != 128) continue;
    const uint16_t r = g_runOf[k];
    // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000, so a negative y sorts first.
    const uint64_t y = static_cast<uint32_t>(g_listed[k].y) ^ 0x80000000u;
    // The counts were cleared to serve as write positions here and are back at their full values
    // when the loop ends, ready for the sort.
    g_sortKeys[g_runStart[r] + g_runCount[r]++] = (y << 32) | static_cast<uint32_t>(k);
  }
  for (int32_t at = 0; at <= above; ++at) {
    const uint16_t r = g_runAt[at];
    uint64_t* begin = g_sortKeys + g_runStart[r];
    std::sort(begin, begin + g_runCount[r]);
    // The low 32 bits of a key are the index into g_listed, which the cast recovers.
    for (int32_t k = 0; k < g_runCount[r]; ++k)
      list[g_runStart[r] + k] = g_listed[static_cast<uint32_t>(begin[k])].object;
  }
  list[n] = -1;
  return n;
}

// Gives the same order as Map_BuildDisplayList by shifting entries directly in list, at quadratic
// cost. Map_UseInsertionDisplayList selects it; a change to the ordering rule has to be made in
// both.
int32_t Map_BuildDisplayList_Insertion(int16_t* list) {
  int32_t n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0 && n < kSpriteListMax;) {
    TASK* task = TASK_DATA.rec[i];
    if (!task) break;
    i = task->next;
    const int32_t object = RP_TaskSpriteObject(task);
    const SpriteObject* o = SPR_GetObject(object);
    if (!o || !o->visible || o->priority < 128) continue;
    int32_t j = n;
    if (o->priority == 128) {
      // Compares y only, so a priority-128 object can also move in front of objects of higher
      // priority.
      while (j > 0 && SPR_GetObject(list[j - 1])->y > o->y) {
        list[j] = list[j - 1];
        --j;
      }
    } else {
      // Stops at equal priority, which keeps objects of the same priority in task-list order.
      while (j > 0 && SPR_GetObject(list[j - 1])->priority < o->priority) {
        list[j] = list[j - 1];
        --j;
      }
    }
    list[j] = static_cast<int16_t>(object);
    ++n;
  }
  list[n] = -1;
  return n;
}

void Map_CollectVisibleObjects(TASK* view) {
  // Cleared before the view is checked, so a view without data leaves an empty list and not the
  // previous view's.
  g_visibleCount = 0;
  MapViewData* v = Map_ViewData(view);
  const StageMap& m = g_StageMap;
  if (!v) return;
  const RECT shown{v->cameraLeft, v->cameraTop, v->cameraLeft + v->shownWidth, v->cameraTop + v->shownHeight};
  for (int32_t i = 0; i < m.objectCount && i < kMapObjectsMax; ++i) {
    MapObjectData* o = DOOR_Data(TASK_Get(m.objectTasks[i]));
    const SpritePattern* pattern = o && !o->animated ? DOOR_StaticPattern(o) : nullptr;
    if (!pattern) continue;
    for (const SpritePart& p : pattern->parts) {
      const RECT part = DOOR_PartRect(*o, p);
      RECT over{};
      if (RECT_Intersect(&over, &part, &shown)) {
        // One overlapping part is enough. Leaving the loop here enters each object at most once,
        // which keeps g_visible within kMapObjectsMax.
        g_visible[g_visibleCount++] = i;
        break;
      }
    }
  }
}

// Takes a rectangle on the render target that was just painted and puts the map objects in front
// back over it. It relies on Map_CollectVisibleObjects having run for the same view.
void Map_RedrawForeground(TASK* view, TASK* owner, int32_t x, int32_t y, int32_t depth, int32_t w, int32_t h) {
  if (Map_Hidden() || w <= 0 || h <= 0) return;
  RedrawParts(view, owner, RECT{x, y, x + w, y + h}, depth);
}

void Map_DrawPatternShadow(TASK* view, int32_t object, int squashed) {
  MapViewData* v = Map_ViewData(view);
  const SpriteObject* o = SPR_GetObject(object);
  if (!v || !o || o->type != SPR_TYPE_PATTERN) return;
  const SpritePattern* pat = SPR_GetPattern(o->set, o->pattern + o->patternOffset);
  if (!pat) return;
  // A squashed shadow gets half the height, capped just below half size: scaleY 256 gives 127, 200
  // gives 100.
  const int32_t sy = squashed ? std::min(o->scaleY / 2, 127) : o->scaleY;
  // The height z is left out on purpose of position: the shadow stays on the ground while the body
  // rises.
  const int32_t gx = o->x - v->cameraLeft + SPR_DrawOffsetX, gy = o->y - v->cameraTop + SPR_DrawOffsetY;
  const uint32_t flip = (pat->mirror ^ o->blitMode) & 3;
  for (const SpritePart& p : pat->parts) {
    DDSurface* src = PartSurface(o, p);
    if (!src) continue;
    // Mirroring about the object's origin swaps the edges: a part spanning -10 to 30 then spans
    // -30 to 10, so its left offset is -30.
    const int32_t offX = (flip & 1) ? -p.dst.right : p.dst.left;
    const int32_t offY = (flip & 2) ? -p.dst.bottom : p.dst.top;
    DrawShadowPart(view, OwnerOf(o), src, p.src, gx, gy, offX, offY, p.dst.right - p.dst.left,
                   p.dst.bottom - p.dst.top, o->scaleX, sy, ((pat->mirror ^ p.mode) & 3) ^ (o->blitMode & 3));
  }
}

void Map_DrawBitmapShadow(TASK* view, int32_t object, int squashed) {
  MapViewData* v = Map_ViewData(view);
  const SpriteObject* o = SPR_GetObject(object);
  if (!v || !o || o->type != SPR_TYPE_BITMAP) return;
  DDSurface* src = SPR_GetBitmapSurface(o->bitmap);
  if (!src) return;
  const int32_t w = o->src.right - o->src.left, h = o->src.bottom - o->src.top;
  const int32_t gx = o->x - v->cameraLeft + SPR_DrawOffsetX, gy = o->y - v->cameraTop + SPR_DrawOffsetY;
  const int32_t sy = squashed ? std::min(o->scaleY / 2, 127) : o->scaleY;
  // The squashed shadow starts half the bitmap height down, before scaling. With h = 40 and sy =
  // 127 it begins 9 pixels below the ground point and is 19 high.
  DrawShadowPart(view, OwnerOf(o), src, o->src, gx, gy, 0, squashed ? h / 2 : 0, w, h, o->scaleX, sy,
                 o->blitMode & 3);
}

int Map_DrawPatternInView(TASK* view, int32_t object) {
  MapViewData* v = Map_ViewData(view);
  const SpriteObject* o = SPR_GetObject(object);
  DDSurface* target = SPR_GetRenderTarget();
  if (!v || !o || o->type != SPR_TYPE_PATTERN || !o->visible || !target) return 0;
  const SpritePattern* pat = SPR_GetPattern(o->set, o->pattern + o->patternOffset);
  if (!pat) return 0;
  TASK* owner = OwnerOf(o);
  const int32_t shadow = owner && owner->disp ? owner->disp->word : 0;
  // Drawn before the body so the body covers it. A shadow value of 1 selects the squashed form, 2
  // the full one, and other values draw none.
  if (shadow == 1 || shadow == 2) Map_DrawPatternShadow(view, object, shadow == 1);
  const uint32_t flips = pat->mirror & 3;
  const int32_t baseX = o->x - v->cameraLeft + SPR_DrawOffsetX, baseY = o->y - o->z - v->cameraTop + SPR_DrawOffsetY;
  for (const SpritePart& p : pat->parts) {
    DDSurface* src = PartSurface(o, p);
    if (!src) continue;
    const bool flipX = ((flips ^ o->blitMode) & 1) != 0, flipY = ((flips ^ o->blitMode) & 2) != 0;
    const int32_t offX = flipX ? -p.dst.right : p.dst.left;
    const int32_t offY = flipY ? -p.dst.bottom : p.dst.top;
    // If the object's mode holds nothing beyond the two flip bits, the part keeps its own drawing
    // mode. Otherwise the object's mode replaces it and the part contributes only flips. Flips
    // combine by exclusive or, so two cancel out.
    const uint32_t mode = (o->blitMode & ~3u) == 0 ? (flips ^ p.mode ^ (o->blitMode & 3))
                                                   : (((p.mode ^ flips) & 3) ^ o->blitMode);
    RECT srcRect = p.src;
    int32_t dstH = p.dst.bottom - p.dst.top;
    if (o->ownerByte) {
      // Heights of the part's top and bottom edges above the ground, after scaling; a negative b
      // means the part reaches below it.
      const int32_t t = o->z - ((p.dst.top * o->scaleY) >> 8);
      const int32_t b = o->z - ((p.dst.bottom * o->scaleY) >> 8);
      if (t < 1) continue;
      if (b < 0 && o->scaleY > 0) {
        // Converts the sunken height back to unscaled rows, since source and destination are cut
        // before scaling. With z = 0, scaleY = 128 and bottom 20, b is -10 and 20 rows are
        // removed.
        const int32_t cut = std::abs(b * 256 / o->scaleY);
        srcRect.bottom -= cut;
        dstH -= cut;
        if (srcRect.bottom <= srcRect.top || dstH <= 0) continue;
      }
    }
    const int32_t dstW = p.dst.right - p.dst.left;
    // The plain blit takes no destination size, so it is used only if the part, after any ground
    // cut, needs no stretching at all.
    const bool unscaled = o->scaleX == 256 && o->scaleY == 256 && dstW == srcRect.right - srcRect.left &&
                          dstH == srcRect.bottom - srcRect.top;
    RECT drawn{};
    if (unscaled) {
      const int32_t x = baseX + offX, y = baseY + offY;
      SPR_BlitWithMode(target, x, y, src, &srcRect, o->level, o->level2, mode);
      drawn = RECT{x, y, x + dstW, y + dstH};
    } else {
      RECT d{baseX + ((offX * o->scaleX) >> 8), baseY + ((offY * o->scaleY) >> 8), 0, 0};
      d.right = d.left + ((dstW * o->scaleX) >> 8);
      d.bottom = d.top + ((dstH * o->scaleY) >> 8);
      drawn = d;
      if (d.right > d.left && d.bottom > d.top) SPR_BlitScaledWithMode(target, &d, src, &srcRect, o->level, o->level2, mode);
    }
    // Done after each part with the ground y as depth, so a jumping object is still covered by
    // whatever stands in front of its ground position.
    Map_RedrawForeground(view, owner, drawn.left, drawn.top, o->y, drawn.right - drawn.left, drawn.bottom - drawn.top);
    if (DebugSwitch[4]) DRAW_Box(target, drawn.left, drawn.top, drawn.right, drawn.bottom, DD_PackColor(255, 255, 255));
  }
  // baseY already has z subtracted; adding it back gives the ground point.
  if (DebugSwitch[6]) DRAW_Box(target, baseX - 2, baseY + o->z - 2, baseX + 3, baseY + o->z + 3, DD_PackColor(255, 0, 0));
  if (DebugSwitch[5]) DRAW_VLine(target, baseY, baseY + o->z, baseX, DD_PackColor(255, 255, 0));
  if (DebugSwitch[8]) Map_DrawDebugBoxes(target, object, baseX, baseY + o->z);
  return 1;
}

int Map_DrawBitmapInView(TASK* view, int32_t object) {
  MapViewData* v = Map_ViewData(view);
  const SpriteObject* o = SPR_GetObject(object);
  DDSurface* target = SPR_GetRenderTarget();
  if (!v || !o || o->type != SPR_TYPE_BITMAP || !o->visible || !target) return 0;
  DDSurface* src = SPR_GetBitmapSurface(o->bitmap);
  if (!src) return 0;
  TASK* owner = OwnerOf(o);
  const int32_t shadow = owner && owner->disp ? owner->disp->word : 0;
  if (shadow == 1 || shadow == 2) Map_DrawBitmapShadow(view, object, shadow == 1);
  const int32_t x = o->x - v->cameraLeft + SPR_DrawOffsetX, y = o->y - o->z - v->cameraTop + SPR_DrawOffsetY;
  const int32_t w = o->src.right - o->src.left, h = o->src.bottom - o->src.top;
  RECT drawn{x, y, x + w, y + h};
  // Full scale alone is not enough: the object's own width and height may differ from the source
  // rectangle, and then the bitmap is stretched. A width of 64 at scaleX 384 draws 96 pixels.
  if (o->scaleX == 256 && o->scaleY == 256 && o->width == w && o->height == h) {
    SPR_BlitWithMode(target, x, y, src, &o->src, o->level, o->level2, o->blitMode);
  } else {
    drawn.right = x + ((o->width * o->scaleX) >> 8);
    drawn.bottom = y + ((o->height * o->scaleY) >> 8);
    RECT d = drawn;
    if (d.right > d.left && d.bottom > d.top) SPR_BlitScaledWithMode(target, &d, src, &o->src, o->level, o->level2, o->blitMode);
  }
  Map_RedrawForeground(view, owner, drawn.left, drawn.top, o->y, drawn.right - drawn.left, drawn.bottom - drawn.top);
  if (DebugSwitch[4]) DRAW_Box(target, drawn.left, drawn.top, drawn.right, drawn.bottom, DD_PackColor(255, 255, 255));
  if (DebugSwitch[5]) DRAW_VLine(target, y, y + o->z, x, DD_PackColor(255, 255, 0));
  return 1;
}

void Map_DrawListInView(TASK* view, const int16_t* list) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  const bool hidden = Map_Hidden();
  for (const int16_t* e = list; *e >= 0; ++e) {
    SpriteObject* o = SPR_GetObject(*e);
    TASK* owner = OwnerOf(o);
    if (!o || !owner) continue;
    if (owner->type == TT_MAP) {
      // A map sprite belongs to one view's task and is drawn in that view only.
      if (owner != view) continue;
      if (hidden) {
        // Only this view's rectangle: the views drawn before it stay.
        if (DDSurface* target = SPR_GetRenderTarget()) {
          const RECT r{SPR_DrawOffsetX, SPR_DrawOffsetY, SPR_DrawOffsetX + v->shownWidth, SPR_DrawOffsetY + v->shownHeight};
          DD_FillRect(target, &r, 1);
        }
        continue;
      }
    } else if (owner->type == TT_MAP_ANIOBJ && hidden) {
      continue;
    }
    switch (o->type) {
      case SPR_TYPE_PATTERN:
        Map_DrawPatternInView(view, *e);
        break;
      case SPR_TYPE_BITMAP:
        Map_DrawBitmapInView(view, *e);
        break;
      case SPR_TYPE_CALLBACK:
        // The callback receives just the object index, not the view, so it runs under the draw
        // offset, clip and render target set up by Map_RenderViews.
        if (o->callback) o->callback(*e);
        break;
      default:
        break;
    }
  }
}

namespace {
bool g_insertionList = false;

void BuildList(int16_t* list) {
  if (g_insertionList) {
    Map_BuildDisplayList_Insertion(list);
  } else {
    Map_BuildDisplayList(list);
  }
}
}  // namespace

// Takes effect the next time a list is built; both builders fill the same format.
void Map_UseInsertionDisplayList(bool insertion) { g_insertionList = insertion; }

// Draws all views from one shared list. Per view the order matters: camera corner, then offset and
// clip, then the visible objects, then backdrop and sprites, because each step uses what the one
// before it set.
int32_t Map_RenderViews(TASK* t, int) {
  const RECT savedClip = g_Display.clip;
  int16_t list[kSpriteListMax + 1];
  BuildList(list);
  // A scene capture runs this pass again within the frame: it draws only.
  const bool frame = SPR_GetRenderTargetVar() == &g_Display.renderTarget;
  if (frame) StepFrame(list, true);
  // Kept so that the zoomed branch can put the caller's target back, which during a capture is not
  // the display's own.
  DDSurface** targetVar = SPR_GetRenderTargetVar();
  DDSurface* target = SPR_GetRenderTarget();
  for (TASK* view : g_StageMap.views) {
    MapViewData* v = Map_ViewData(view);
    if (!v) continue;
    Map_UpdateCameraCorner(view);
    if (!Map_ViewZoomed(v)) {
      SPR_SetDrawOffset(v->screenX, v->screenY);
      DD_SetClip(v->screenX, v->screenY, v->width, v->height);
      Map_CollectVisibleObjects(view);
      DrawBackdrop(view);
      Map_DrawListInView(view, list);
      DrawOwnerBox(view);
    } else if (DDSurface* zoom = SPR_GetBitmapSurface(v->zoomBitmap); zoom && target) {
      // A zoomed view is drawn at full size into its own bitmap from the origin and then stretched
      // to its place on the screen.
      DDSurface* zoomTarget = zoom;
      SPR_SetRenderTarget(&zoomTarget);
      SPR_SetDrawOffset(0, 0);
      DD_SetClip(0, 0, v->shownWidth, v->shownHeight);
      // Transparent where nothing is drawn, so the picture of pass 1 shows
      // through as in an unzoomed view.
      const RECT all{0, 0, v->ringWidth, v->ringHeight};
      DD_FillRect(zoom, &all, 0);
      // Without this a hidden map would leave the previous view's objects in the list.
      g_visibleCount = 0;
      if (!Map_Hidden()) {
        Map_CollectVisibleObjects(view);
        DrawBackdrop(view);
      }
      Map_DrawListInView(view, list);
      // Has to happen before the block ends, because the render target pointer refers to the local
      // zoomTarget.
      SPR_SetRenderTarget(targetVar);
      DD_SetClip(v->screenX, v->screenY, v->width, v->height);
      const RECT src{0, 0, v->shownWidth, v->shownHeight};
      const RECT dst{v->screenX, v->screenY, v->screenX + v->width, v->screenY + v->height};
      DD_BltStretch(target, &dst, zoom, &src, 0, 1);
    }
    // Stepped after drawing, so the view's size stays the same from collecting to the final
    // stretch and the new zoom shows on the next frame.
    if (frame && (RunMask & TASK_GROUP_BATTLE)) Map_StepViewZoom(view);
  }
  SPR_SetDrawOffset(0, 0);
  g_Display.clip = savedClip;
  return t->next;
}

// The counterpart of Map_RenderViews for a frame that is not drawn. The list is still built
// because the hit flash is stepped only for actors on it.
void Map_StepViewZooms() {
  int16_t list[kSpriteListMax + 1];
  BuildList(list);
  StepFrame(list, false);
}
