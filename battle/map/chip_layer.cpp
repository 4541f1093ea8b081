// The chip layer of a view: the map's chips around the camera held in one
// ring bitmap of (W + 16) x (H + 16) pixels. Scrolling draws only the column
// or row of chips that comes into sight, in the slot of the one that left;
// the ring is shown in up to four pieces. Static map objects are baked into
// the ring. Every chip slot holds the chip of the cell it stands for; a cell
// outside the grid is left transparent.
#include <algorithm>
#include <cstdlib>

#include "battle/map/map_internal.h"

namespace {

MapScrollTrace g_trace;

struct ClipScope {
  RECT saved;
  explicit ClipScope(int32_t w, int32_t h) : saved(g_Display.clip) { DD_SetClip(0, 0, w, h); }
  ~ClipScope() { g_Display.clip = saved; }
};

int32_t Wrap(int32_t v, int32_t size) {
  v %= size;
  return v < 0 ? v + size : v;
}

int32_t FloorDiv16(int32_t v) { return v >> 4; }

// Ring position of a cell's chip slot.
int32_t SlotX(const MapViewData* v, int32_t column) {
  return Wrap((v->ringX & ~15) + (column - FloorDiv16(v->originX)) * 16, v->ringWidth + 16);
}
int32_t SlotY(const MapViewData* v, int32_t row) {
  return Wrap((v->ringY & ~15) + (row - FloorDiv16(v->originY)) * 16, v->ringHeight + 16);
}

void DrawCell(TASK* view, DDSurface* ring, int32_t column, int32_t row, int32_t x, int32_t y) {
  const StageMap& m = g_StageMap;
  if (Map_CellAt(column, row) && SPR_GetBitmapSurface(m.chipSheet)) {
    Map_DrawChip(view, ring, row * m.columns + column, x, y);
  } else {
    RECT r{x, y, x + 16, y + 16};
    DD_FillRect(ring, &r, 0);
  }
}

// Draws each part of each static map object that overlaps the map rectangle
// `area`, at the ring position map -> (x - dx, y - dy).
void BakeInto(DDSurface* ring, const RECT& area, int32_t dx, int32_t dy) {
  const StageMap& m = g_StageMap;
  if (m.objectSet < 0) return;
  const SpriteSet& set = SPR_Sets[m.objectSet];
  for (int32_t i = 0; i < m.objectCount && i < kMapObjectsMax; ++i) {
    TASK* t = TASK_Get(m.objectTasks[i]);
    MapObjectData* o = DOOR_Data(t);
    const SpritePattern* pattern = o && !o->animated ? DOOR_StaticPattern(o) : nullptr;
    if (!pattern) continue;
    for (const SpritePart& p : pattern->parts) {
      MapObjectPart c;
      if (DOOR_ClipPart(set, *o, p, area, &c)) DD_Blt(ring, c.over.left - dx, c.over.top - dy, c.sheet, &c.source, 1);
    }
  }
}

// Draws column `column` (all held rows) and records its strips.
void DrawColumn(TASK* view, MapViewData* v, DDSurface* ring, int32_t column) {
  const int32_t r0 = FloorDiv16(v->originY), rows = v->ringHeight / 16 + 1;
  const int32_t x = SlotX(v, column);
  for (int32_t i = 0; i < rows; ++i) DrawCell(view, ring, column, r0 + i, x, SlotY(v, r0 + i));
  // One strip up to the bottom of the ring, one from its top when it wraps.
  const int32_t y0 = SlotY(v, r0), ringH = v->ringHeight + 16;
  const int32_t first = std::min(rows, (ringH - y0) / 16);
  const int32_t mapLeft = column * 16;
  Map_AddStrip(view, 0, x, r0 * 16 - y0, RECT{mapLeft, r0 * 16, mapLeft + 16, (r0 + first) * 16});
  if (first < rows) Map_AddStrip(view, 0, x, (r0 + first) * 16, RECT{mapLeft, (r0 + first) * 16, mapLeft + 16, (r0 + rows) * 16});
  ++g_trace.columnsDrawn;
}

void DrawRow(TASK* view, MapViewData* v, DDSurface* ring, int32_t row) {
  const int32_t c0 = FloorDiv16(v->originX), columns = v->ringWidth / 16 + 1;
  const int32_t y = SlotY(v, row);
  for (int32_t i = 0; i < columns; ++i) DrawCell(view, ring, c0 + i, row, SlotX(v, c0 + i), y);
  const int32_t x0 = SlotX(v, c0), ringW = v->ringWidth + 16;
  const int32_t first = std::min(columns, (ringW - x0) / 16);
  const int32_t mapTop = row * 16;
  Map_AddStrip(view, 1, c0 * 16 - x0, y, RECT{c0 * 16, mapTop, (c0 + first) * 16, mapTop + 16});
  if (first < columns) Map_AddStrip(view, 1, (c0 + first) * 16, y, RECT{(c0 + first) * 16, mapTop, (c0 + columns) * 16, mapTop + 16});
  ++g_trace.rowsDrawn;
}

// Every chip slot of the ring from (0, 0), starting at the origin's cell,
// then the static objects over the whole held region.
void RedrawRing(TASK* view, MapViewData* v, DDSurface* ring) {
  if (!ring) return;
  ClipScope clip(v->ringWidth + 16, v->ringHeight + 16);
  const int32_t ox = v->originX, oy = v->originY;
  const int32_t c0 = FloorDiv16(ox), r0 = FloorDiv16(oy);
  for (int32_t j = 0; j <= v->ringHeight / 16; ++j)
    for (int32_t i = 0; i <= v->ringWidth / 16; ++i) DrawCell(view, ring, c0 + i, r0 + j, i * 16, j * 16);
  const RECT held{ox & ~15, oy & ~15, (ox & ~15) + v->ringWidth + 16, (oy & ~15) + v->ringHeight + 16};
  BakeInto(ring, held, held.left, held.top);
}

}  // namespace

const MapScrollTrace& Map_LastScrollTrace() { return g_trace; }

void Map_DrawChip(TASK*, DDSurface* dst, int32_t cell, int32_t x, int32_t y) {
  const StageMap& m = g_StageMap;
  if (cell < 0 || static_cast<size_t>(cell) >= m.cells.size()) return;
  DDSurface* sheet = SPR_GetBitmapSurface(m.chipSheet);
  if (!sheet || !dst) return;
  const MapCell& c = m.cells[static_cast<size_t>(cell)];
  const RECT src{c.x, c.y, c.x + 16, c.y + 16};
  DD_Blt(dst, x, y, sheet, &src, 0);
}

void Map_AddStrip(TASK* view, int orientation, int32_t a, int32_t b, const RECT& rect) {
  MapViewData* v = Map_ViewData(view);
  if (!v || v->stripCount >= 4) return;
  MapStrip& s = v->strips[v->stripCount++];
  s.orientation = static_cast<uint8_t>(orientation);
  s.a = a;
  s.b = b;
  s.left = rect.left & ~15;
  s.top = rect.top & ~15;
  s.right = rect.right & ~15;
  s.bottom = rect.bottom & ~15;
}

void Map_RebakeObjects(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  DDSurface* ring = view && view->disp ? SPR_GetBitmapSurface(view->disp->bitmap) : nullptr;
  if (!v || !ring) return;
  for (int32_t i = 0; i < v->stripCount; ++i) {
    const MapStrip& s = v->strips[i];
    const RECT area{s.left, s.top, s.right, s.bottom};
    // Column: ring x = s.a + (map x - strip left), ring y = map y - s.b.
    // Row: ring x = map x - s.a, ring y = s.b + (map y - strip top).
    if (s.orientation == 0) BakeInto(ring, area, s.left - s.a, s.b);
    else BakeInto(ring, area, s.a, s.top - s.b);
  }
}

int Map_PlaceView(TASK* view, int32_t x, int32_t y) {
  MapViewData* v = Map_ViewData(view);
  DDSurface* ring = view && view->disp ? SPR_GetBitmapSurface(view->disp->bitmap) : nullptr;
  if (!v) return 1;
  const RECT area = Map_CurrentAreaRect();
  // The ring is centred on the camera (W = w without a margin): the scroll
  // keeps the origin at the clamped centre less W / 2, so a view with a
  // margin shows its whole zoomed area from the first frame.
  int32_t ox = x - v->ringWidth / 2, oy = y - v->ringHeight / 2;
  ox = std::min(ox, area.right - v->ringWidth);
  oy = std::min(oy, area.bottom - v->ringHeight);
  ox = std::max(ox, area.left);
  oy = std::max(oy, area.top);
  v->originX = ox;
  v->originY = oy;
  Map_SetViewPointA(view, ox + v->ringWidth / 2, oy + v->ringHeight / 2);
  v->ringX = ox & 15;
  v->ringY = oy & 15;
  v->stripCount = 0;
  RedrawRing(view, v, ring);
  return 1;
}

int Map_ScrollRing(TASK* view, int32_t dx, int32_t dy) {
  MapViewData* v = Map_ViewData(view);
  g_trace = MapScrollTrace{};
  if (!v || (dx == 0 && dy == 0)) return 1;
  DDSurface* ring = view->disp ? SPR_GetBitmapSurface(view->disp->bitmap) : nullptr;
  // A jump of more than the ring's size redraws the whole ring at once.
  if (std::abs(dx) > v->ringWidth + 16 || std::abs(dy) > v->ringHeight + 16) {
    v->originX += dx;
    v->originY += dy;
    v->ringX = v->originX & 15;
    v->ringY = v->originY & 15;
    v->stripCount = 0;
    RedrawRing(view, v, ring);
    g_trace.steps = 1;
    return 1;
  }
  ClipScope clip(v->ringWidth + 16, v->ringHeight + 16);
  const int32_t nx = std::abs(dx) / 15, ny = std::abs(dy) / 15;
  const int32_t n = std::max(nx, ny) + 1;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t mx = i < nx ? 15 * sx : (i == nx ? dx - 15 * nx * sx : 0);
    const int32_t my = i < ny ? 15 * sy : (i == ny ? dy - 15 * ny * sy : 0);
    if (g_trace.steps < 64) {
      g_trace.stepX[g_trace.steps] = mx;
      g_trace.stepY[g_trace.steps] = my;
    }
    ++g_trace.steps;
    const int32_t oldColumn = FloorDiv16(v->originX), oldRow = FloorDiv16(v->originY);
    v->originX += mx;
    v->originY += my;
    v->ringX = Wrap(v->ringX + mx, v->ringWidth + 16);
    v->ringY = Wrap(v->ringY + my, v->ringHeight + 16);
    v->stripCount = 0;
    if (!ring) continue;
    const int32_t column = FloorDiv16(v->originX), row = FloorDiv16(v->originY);
    if (column > oldColumn) DrawColumn(view, v, ring, column + v->ringWidth / 16);
    else if (column < oldColumn) DrawColumn(view, v, ring, column);
    if (row > oldRow) DrawRow(view, v, ring, row + v->ringHeight / 16);
    else if (row < oldRow) DrawRow(view, v, ring, row);
    if (v->stripCount) Map_RebakeObjects(view);
  }
  return 1;
}

void Map_DrawRing(TASK* view, DDSurface* target, int32_t x, int32_t y, int keyed) {
  MapViewData* v = Map_ViewData(view);
  DDSurface* ring = view && view->disp ? SPR_GetBitmapSurface(view->disp->bitmap) : nullptr;
  if (!v || !ring || !target) return;
  const int32_t ox = v->ringX, oy = v->ringY, W = v->ringWidth, H = v->ringHeight;
  const int32_t bw = W + 16, bh = H + 16;
  const RECT main{ox, oy, std::min(ox + W, bw), std::min(oy + H, bh)};
  DD_Blt(target, x, y, ring, &main, keyed);
  // The wrapped pieces exist only when the ring offset lies past the spare
  // chip slot (ox > 16): at 1..16 the main piece already covers W pixels, and
  // the corner needs both axes wrapped, so every pixel is drawn once.
  if (ox > 16) {
    const RECT right{0, oy, ox - 16, std::min(oy + H, bh)};
    DD_Blt(target, x + W - ox + 16, y, ring, &right, keyed);
  }
  if (oy > 16) {
    const RECT bottom{ox, 0, std::min(ox + W, bw), oy - 16};
    DD_Blt(target, x, y + H - oy + 16, ring, &bottom, keyed);
    if (ox > 16) {
      const RECT corner{0, 0, ox - 16, oy - 16};
      DD_Blt(target, x + W - ox + 16, y + H - oy + 16, ring, &corner, keyed);
    }
  }
  Map_DrawDebugGrid(target, view);
}

void Map_DrawChipLayer(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  if (!o) return;
  TASK* view = TASK_Get(o->owner);
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  int32_t dx = 0, dy = 0;
  if (Map_ViewZoomed(v)) {
    dx = v->cameraLeft - v->originX;
    dy = v->cameraTop - v->originY;
  }
  Map_DrawRing(view, SPR_GetRenderTarget(), SPR_DrawOffsetX - dx, SPR_DrawOffsetY - dy, 1);
}

void Map_DrawDebugGrid(DDSurface* target, TASK* view) {
  if (!DebugSwitch[7] || !target) return;
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  const uint16_t red = DD_PackColor(255, 0, 0), blue = DD_PackColor(0, 0, 255);
  const uint16_t cyan = DD_PackColor(0, 255, 255), green = DD_PackColor(0, 255, 0);
  const int32_t left = v->cameraLeft, top = v->cameraTop;
  const int32_t sx = SPR_DrawOffsetX - (left & 15), sy = SPR_DrawOffsetY - (top & 15);
  for (int32_t y = sy; y < SPR_DrawOffsetY + v->shownHeight; y += 16) DRAW_HLine(target, SPR_DrawOffsetX, SPR_DrawOffsetX + 640, y, red);
  for (int32_t x = sx; x < SPR_DrawOffsetX + v->shownWidth; x += 16) DRAW_VLine(target, SPR_DrawOffsetY, SPR_DrawOffsetY + 480, x, red);
  for (int32_t cy = top >> 4; cy <= (top + v->shownHeight) >> 4; ++cy)
    for (int32_t cx = left >> 4; cx <= (left + v->shownWidth) >> 4; ++cx) {
      const MapCell* c = Map_CellAt(cx, cy);
      if (!c) continue;
      const int32_t px = SPR_DrawOffsetX + cx * 16 - left, py = SPR_DrawOffsetY + cy * 16 - top;
      if (c->attrA & 1) DRAW_Box(target, px, py, px + 16, py + 16, blue);
      if (c->attrA & 2) DRAW_Box(target, px + 2, py + 2, px + 14, py + 14, cyan);
      if (c->attrA & 4) DRAW_Box(target, px + 4, py + 4, px + 12, py + 12, green);
    }
}
