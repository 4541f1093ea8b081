#include "engine/display/primitive.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// A locked surface's pixels.
struct Canvas {
  uint8_t* base;
  int32_t pitch;  // bytes
  int32_t width, height;
  uint16_t* Row(int32_t y) const { return reinterpret_cast<uint16_t*>(base + static_cast<ptrdiff_t>(y) * pitch); }
  void Put(int32_t x, int32_t y, uint16_t v) const {
    if (x >= 0 && y >= 0 && x < width && y < height) Row(y)[x] = v;
  }
};

// Locks, runs the worker, unlocks: the lock's error or the unlock's result.
template <typename Fn>
int32_t WithCanvas(DDSurface* surface, Fn&& fn) {
  DDSurfaceDesc d{};
  if (const int32_t r = DD_Lock(surface, &d)) return r;
  fn(Canvas{reinterpret_cast<uint8_t*>(d.pixels), d.pitch, d.width, d.height});
  return DD_Unlock(surface);
}

void HRun(const Canvas& c, int32_t x1, int32_t x2, int32_t y, uint16_t v) {
  if (y < 0 || y >= c.height) return;
  const int32_t start = x1 < 0 ? 0 : x1;
  const int32_t end = std::min(std::max(x1, x2), c.width - 1);
  if (start >= c.width || end < 0) return;
  uint16_t* row = c.Row(y);
  for (int32_t x = start; x < end; ++x) row[x] = v;  // the end pixel is not drawn
}

void VRun(const Canvas& c, int32_t y1, int32_t y2, int32_t x, uint16_t v) {
  if (x < 0 || x >= c.width) return;
  const int32_t start = y1 < 0 ? 0 : y1;
  const int32_t end = std::min(std::max(y1, y2), c.height - 1);
  if (start >= c.height || end < 0) return;
  for (int32_t y = start; y < end; ++y) c.Row(y)[x] = v;  // the end row is not drawn
}

// A computed coordinate: + 0.5, truncated toward zero, kept inside a range
// that no later arithmetic can overflow.
int32_t Round(double v) {
  constexpr double kLimit = 1 << 28;
  if (!(v == v)) return 0;
  v = std::clamp(v + 0.5, -kLimit, kLimit);
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t DRAW_HLine(DDSurface* surface, int32_t x1, int32_t x2, int32_t y, uint16_t pixel) {
  return WithCanvas(surface, [&](const Canvas& c) { HRun(c, x1, x2, y, pixel); });
}

int32_t DRAW_VLine(DDSurface* surface, int32_t y1, int32_t y2, int32_t x, uint16_t pixel) {
  return WithCanvas(surface, [&](const Canvas& c) { VRun(c, y1, y2, x, pixel); });
}

int32_t DRAW_Box(DDSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pixel) {
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  return WithCanvas(surface, [&](const Canvas& c) {
    HRun(c, left, right, top, pixel);
    HRun(c, left, right, bottom, pixel);
    VRun(c, top, bottom, left, pixel);
    VRun(c, top, bottom, right, pixel);
  });
}

int32_t DRAW_Line(DDSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pixel) {
  return WithCanvas(surface, [&](const Canvas& c) {
    const int32_t w = c.width, h = c.height;
    if ((x1 < 0 && x2 < 0) || (x1 >= w && x2 >= w) || (y1 < 0 && y2 < 0) || (y1 >= h && y2 >= h)) return;
    // Each end is moved onto the surface's edges along the line; the crossings
    // are taken from the unclipped ends.
    const double fx1 = x1, fy1 = y1;
    const double m = (static_cast<double>(y2) - fy1) / (static_cast<double>(x2) - fx1);
    auto clip = [&](int32_t& px, int32_t& py) {
      if (px < 0) {
        px = 0;
        py = Round(fy1 - m * fx1);
      } else if (px >= w) {
        px = w - 1;
        py = Round(fy1 + m * (static_cast<double>(w - 1) - fx1));
      }
      if (py < 0) {
        py = 0;
        px = Round(fx1 - fy1 / m);
      } else if (py >= h) {
        py = h - 1;
        px = Round(fx1 + (static_cast<double>(h - 1) - fy1) / m);
      }
    };
    int32_t ax = x1, ay = y1, bx = x2, by = y2;
    clip(ax, ay);
    clip(bx, by);
    // An end still well outside means the line passes outside a corner: none
    // of its pixels would be drawn, so it is not walked.
    auto far = [&](int32_t px, int32_t py) { return px < -2 || py < -2 || px > w + 1 || py > h + 1; };
    if (far(ax, ay) || far(bx, by)) return;
    // Bresenham from end to end, along the major axis (y on a tie) from its
    // lower end.
    const int64_t dx = std::llabs(static_cast<int64_t>(bx) - ax), dy = std::llabs(static_cast<int64_t>(by) - ay);
    if (dx > dy) {
      if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      const int32_t step = by >= ay ? 1 : -1;
      int64_t err = dx >> 1;
      int32_t y = ay;
      for (int32_t x = ax; x <= bx; ++x) {
        c.Put(x, y, pixel);
        err -= dy;
        if (err < 0) {
          y += step;
          err += dx;
        }
      }
    } else {
      if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      const int32_t step = bx >= ax ? 1 : -1;
      int64_t err = dy >> 1;
      int32_t x = ax;
      for (int32_t y = ay; y <= by; ++y) {
        c.Put(x, y, pixel);
        err -= dx;
        if (err < 0) {
          x += step;
          err += dy;
        }
      }
    }
  });
}

int32_t DRAW_Circle(DDSurface* surface, int32_t cx, int32_t cy, int32_t radius, uint16_t pixel) {
  return WithCanvas(surface, [&](const Canvas& c) {
    if (radius < 0) return;
    int64_t x = radius, y = 0, d = radius;
    auto put = [&](int64_t px, int64_t py) {
      if (px >= 0 && py >= 0 && px < c.width && py < c.height)
        c.Row(static_cast<int32_t>(py))[px] = pixel;
    };
    while (x >= y) {
      put(cx + x, cy + y);
      put(cx - x, cy + y);
      put(cx + x, cy - y);
      put(cx - x, cy - y);
      put(cx + y, cy + x);
      put(cx - y, cy + x);
      put(cx + y, cy - x);
      put(cx - y, cy - x);
      d = d + 1 - 2 * y;
      y = y + 1;
      if (d < 0) {
        d = d + 2 * x - 2;
        x = x - 1;
      }
    }
  });
}
