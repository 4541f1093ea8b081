// Terrain queries over the stage map's cells: attributes at a pixel, the
// current area, and line, sweep and box tests against one attribute bit.
// Cells outside the grid count as set: a query never reads past the grid,
// and nothing passes through where there is no map.
#include <algorithm>
#include <cstdlib>

#include "battle/map/map_internal.h"

namespace {

// Reads cell attributes and answers whether terrain blocks a line, a moving body or a box,
// shifting pixel positions right by 4 to reach 16-pixel cells. Map_CheckLine needs an area chosen
// by Map_SelectArea and refuses without one; the sweep and the box work on the whole grid. Mind
// the opposite results: the line and the sweep return 1 for a free path, the box returns 1 for an
// obstacle.
int GetAttr(int32_t x, int32_t y, bool a) {
  const StageMap& m = g_StageMap;
  // -1 has every bit set, so a caller that masks bits must test for it first.
  if (x < 0 || x >= m.width || y < 0 || y >= m.height) return -1;
  const MapCell* c = Map_CellAt(x >> 4, y >> 4);
  if (!c) return -1;
  return a ? c->attrA : c->attrB;
}

// Bit n of attribute A of a cell; true outside the grid.
bool CellHas(int32_t cx, int32_t cy, int n) {
  const MapCell* c = Map_CellAt(cx, cy);
  if (!c) return true;
  return ((c->attrA >> n) & 1) != 0;
}

// Any cell of the w x h block at (cx, cy) with bit n (or outside the grid).
bool BlockHas(int32_t cx, int32_t cy, int32_t w, int32_t h, int n) {
  for (int32_t y = cy; y < cy + h; ++y)
    for (int32_t x = cx; x < cx + w; ++x)
      if (CellHas(x, y, n)) return true;
  return false;
}

}  // namespace

int Map_GetAttrA(int32_t x, int32_t y) { return GetAttr(x, y, true); }
int Map_GetAttrB(int32_t x, int32_t y) { return GetAttr(x, y, false); }

RECT Map_CurrentAreaRect() { return g_StageMap.area ? *g_StageMap.area : RECT{0, 0, 0, 0}; }

int Map_SelectArea(int n) {
  StageMap& m = g_StageMap;
  if (n < 0 || n >= kMapAreas) return 0;
  const RECT& a = m.areas[n];
  if (a.left == a.right || a.top == a.bottom) return 0;
  // Points into the record itself, so the selection ends when the record is cleared. A refused
  // number leaves the earlier selection in place.
  m.area = &a;
  m.areaIndex = n;
  m.areaLeft = a.left >> 4;
  m.areaTop = a.top >> 4;
  m.areaRight = a.right >> 4;
  m.areaBottom = a.bottom >> 4;
  return 1;
}

int Map_CheckLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int n) {
  const StageMap& m = g_StageMap;
  if (!m.area) return 0;
  const RECT& a = *m.area;
  auto inside = [&](int32_t x, int32_t y) { return a.left <= x && x < a.right && a.top <= y && y < a.bottom; };
  if (!inside(x0, y0) || !inside(x1, y1)) return 0;
  int32_t cx0 = x0 >> 4, cy0 = y0 >> 4, cx1 = x1 >> 4, cy1 = y1 >> 4;
  const int32_t dx = std::abs(cx1 - cx0), dy = std::abs(cy1 - cy0);
  if (dx <= dy) {
    // Walking from the upper end makes the answer the same for both directions of the line.
    if (cy0 > cy1) {
      std::swap(cx0, cx1);
      std::swap(cy0, cy1);
    }
    const int32_t xs = cx1 > cx0 ? 1 : (cx1 < cx0 ? -1 : 0);
    int32_t x = cx0, err = dy >> 1;
    // One cell is tested per row, and err decides when the column moves. From (0, 0) to (2, 4),
    // err starts at 2 and the cells are (0, 0), (1, 1), (1, 2), (2, 3), (2, 4).
    for (int32_t y = cy0; y <= cy1; ++y) {
      err -= dx;
      if (err < 0) {
        err += dy;
        x += xs;
        if (x < m.areaLeft || x >= m.areaRight) return 0;
      }
      if (CellHas(x, y, n)) return 0;
    }
    return 1;
  }
  if (cx0 > cx1) {
    std::swap(cx0, cx1);
    std::swap(cy0, cy1);
  }
  const int32_t ys = cy1 > cy0 ? 1 : (cy1 < cy0 ? -1 : 0);
  int32_t y = cy0, err = dx >> 1;
  for (int32_t x = cx0; x <= cx1; ++x) {
    err -= dy;
    if (err < 0) {
      err += dx;
      y += ys;
      if (y < m.areaTop || y >= m.areaBottom) return 0;
    }
    if (CellHas(x, y, n)) return 0;
  }
  return 1;
}

int Map_CheckSweep(TASK* task, const MotionVector* v, int32_t distance, int n, int32_t* steps) {
  if (steps) *steps = 0;
  if (!task || !task->motion || !task->disp || !v) return 0;
  const StageMap& m = g_StageMap;
  const TaskMotion& mo = *task->motion;
  const int32_t* box = task->disp->boxes[kBodyBoxTerrain];
  const int32_t sx = (mo.ipos[0] + box[0]) >> 4, sy = (mo.ipos[1] + box[1]) >> 4;
  const int32_t angle = v->comp[VEC_DIR].current >> 8;
  // The shift by 20 below drops 16 fraction bits and divides by the 16-pixel cell. 64 bits keep a
  // long distance from overflowing the product.
  const int64_t endX = static_cast<int64_t>(mo.pos[0]) + static_cast<int64_t>(MTH_Cos(angle)) * distance;
  const int64_t endY = static_cast<int64_t>(mo.pos[1]) + static_cast<int64_t>(MTH_Sin(angle)) * distance;
  const int32_t ex = static_cast<int32_t>(endX >> 20), ey = static_cast<int32_t>(endY >> 20);
  const int32_t dx = std::abs(ex - sx), dy = std::abs(ey - sy);
  // In cells and at least 1, because the walk advances by these sizes and would not end with 0.
  const int32_t w = std::max(box[2] >> 4, 1), h = std::max(box[3] >> 4, 1);
  // Every block between the two ends must lie in the grid, whichever way the
  // sweep runs.
  if (std::min(sx, ex) < 0 || std::max(sx, ex) + w >= m.columns || std::min(sy, ey) < 0 ||
      std::max(sy, ey) + h >= m.rows)
    return 0;
  int32_t count = 0;
  if (dx <= dy) {
    int32_t col, y, endRow, colStep;
    if (sy <= ey) {
      col = sx;
      y = sy;
      endRow = ey;
      colStep = sx >= ex ? -w : w;
    } else {
      col = ex;
      y = ey;
      endRow = sy;
      colStep = sx > ex ? w : -w;
    }
    // The block at the first row is not tested. With h = 2, rows 3 to 8 give blocks at 5 and 7,
    // and steps ends at 2; on a hit it holds the number of blocks passed before.
    y += h;
    if (y > endRow) return 1;
    int32_t err = dy >> 1;
    do {
      err -= dx;
      if (err < 0) {
        col += colStep;
        err += dy;
      }
      if (BlockHas(col, y, w, h, n)) return 0;
      y += h;
      if (steps) *steps = ++count;
    } while (y <= endRow);
    return 1;
  }
  int32_t row, x, endCol, rowStep;
  if (sx > ex) {
    row = ey;
    x = ex;
    endCol = sx;
    rowStep = sy > ey ? h : -h;
  } else {
    row = sy;
    x = sx;
    endCol = ex;
    rowStep = sy < ey ? h : -h;
  }
  x += w;
  if (x > endCol) return 1;
  int32_t err = dx >> 1;
  while (x <= endCol) {
    err -= dy;
    if (err < 0) {
      err += dx;
      row += rowStep;
    }
    if (BlockHas(x, row, w, h, n)) return 0;
    x += w;
    if (steps) *steps = ++count;
  }
  return 1;
}

int Map_CheckBox(const RECT* rect, int n) {
  if (!rect) return 1;
  const StageMap& m = g_StageMap;
  const RECT map{0, 0, m.width, m.height};
  RECT o{};
  if (!RECT_Intersect(&o, rect, &map)) return 1;
  // Right and bottom are exclusive, hence the - 1: top 16, bottom 32 touches row 1 alone. A box
  // partly off the map is judged by the part on it.
  for (int32_t cy = o.top >> 4; cy <= (o.bottom - 1) >> 4; ++cy)
    for (int32_t cx = o.left >> 4; cx <= (o.right - 1) >> 4; ++cx)
      if (CellHas(cx, cy, n)) return 1;
  return 0;
}
