/*
 * Turns a list of corners into single pixels and animates them by age: -1 is unlit, tail is white
 * and 0 is the settled colour. Init lays out the points and the colour ramp, Update moves a head
 * along the points and changes the ages behind it, and Draw looks each age up in the ramp.
 * BeginClose sends the head out again from the first point, this time to put the points out.
 */
#include "screens/widgets/polyline_trace.h"

#include <algorithm>
#include <cstdlib>

#include "screens/services.h"

ScreenObject* NewPolylineTrace() { return new PolylineTrace; }

void PolylineTrace::Append(int32_t px, int32_t py) {
  // Points past the most a trace holds are refused.
  if (static_cast<int32_t>(points.size()) < kMaxPoints) points.push_back({px, py, -1});
}

void PolylineTrace::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  owner = p.Pointer<ScreenObject>(24);
  points.clear();
  if (const int32_t* list = p.Pointer<const int32_t>(22)) {
    // Pairs until the first x of -1; every segment adds its length + 1 points.
    for (int i = 0; list[2 * i] != -1 && list[2 * i + 2] != -1; ++i) {
      if (static_cast<int32_t>(points.size()) >= kMaxPoints) break;
      int32_t px = list[2 * i], py = list[2 * i + 1];
      const int32_t x1 = list[2 * i + 2], y1 = list[2 * i + 3];
      const int64_t dx = std::llabs(int64_t{x1} - px), dy = std::llabs(int64_t{y1} - py);
      const int32_t sx = x1 - px >= 0 ? 1 : -1, sy = y1 - py >= 0 ? 1 : -1;
      int64_t e = 0;
      // Steps along the longer axis and moves the other when the error reaches half: (0,0) to
      // (4,2) gives (0,0), (1,1), (2,1), (3,2), (4,2). Both ends are included, so a corner shared
      // by two segments is stored twice.
      if (dy < dx) {
        for (int64_t k = 0; k <= dx && static_cast<int32_t>(points.size()) < kMaxPoints; ++k) {
          Append(px, py);
          px += sx;
          e += dy;
          if (e >= (dx + 1) / 2) {
            py += sy;
            e -= dx;
          }
        }
      } else {
        for (int64_t k = 0; k <= dy && static_cast<int32_t>(points.size()) < kMaxPoints; ++k) {
          e += dx;
          Append(px, py);
          py += sy;
          if (e >= (dy + 1) / 2) {
            px += sx;
            e -= dy;
          }
        }
      }
    }
  }
  // A speed or tail of 0 would divide by zero: at least 1; the tail at most 15.
  speed = std::max(p[8], 1);
  frames = speed;
  total = speed * (speed + 1) / 2;
  tail = std::clamp(p[9], 1, kMaxTail);
  const int32_t T = tail * (tail + 1) / 2;
  const int32_t c[3] = {std::clamp(p[10], 0, 255), std::clamp(p[11], 0, 255), std::clamp(p[12], 0, 255)};
  int32_t s = T;
  // With tail 8 and T 36, a channel of 0 gets 255 at age 8, then 255 * 28 / 36 = 198, and is back
  // at 0 for age 0.
  for (int32_t i = tail; i >= 0; --i) {
    uint32_t ch[3];
    for (int k = 0; k < 3; ++k) ch[k] = static_cast<uint32_t>(c[k] + (255 - c[k]) * s / T);
    ramp[i] = PackPixel(g_PixelFormat, ch[0], ch[1], ch[2]);
    s -= i;
  }
  progress = 0;
  state = 0;
}

int32_t PolylineTrace::LitCount() const {
  return static_cast<int32_t>(std::count_if(points.begin(), points.end(), [](const Point& q) { return q.age >= 0; }));
}

void PolylineTrace::Update() {
  const int32_t n = PointCount();
  // With speed 8 and 36 points the head stands at 0, 8, 15, 21 and so on, slowing toward the end.
  // In state 1 it stays at n, so the last points go on ageing to 0.
  const int32_t head = std::min<int32_t>(static_cast<int32_t>(int64_t{progress} * n / total), n);
  if (state == 0 || state == 1) {
    for (int32_t i = 0; i < head; ++i) {
      Point& q = points[static_cast<size_t>(i)];
      if (q.age > 0)
        --q.age;
      else if (q.age < 0)
        q.age = tail;
    }
    if (state == 0) {
      progress += frames;
      --frames;
      if (frames <= 0) state = 1;
    }
  } else if (state == 2) {
    for (int32_t i = 0; i < head; ++i) {
      Point& q = points[static_cast<size_t>(i)];
      // A settled point goes out at once; a younger one has to fade first.
      if (q.age >= 0) --q.age;
    }
    progress += frames;
    --frames;
    if (frames <= 0) Kill();
  }
}

void PolylineTrace::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || !s->Lock()) return;
  // Points are relative to the owner, which must therefore outlive the trace.
  const int32_t ox = owner != nullptr ? owner->x : 0, oy = owner != nullptr ? owner->y : 0;
  const int32_t w = std::min(s->width, 640), h = std::min(s->height, 480);
  for (const Point& q : points) {
    if (q.age < 0) continue;
    const int32_t sx = q.x + ox, sy = q.y + oy;
    // Pixels are written straight into the surface, so this test is what bounds them; clipTop must
    // not be negative.
    if (sx >= 0 && sx < w && sy >= clipTop && sy < h)
      s->pixels[static_cast<ptrdiff_t>(sy) * s->pitch + sx] = ramp[std::min(q.age, tail)];
  }
  s->Unlock();
}

void PolylineTrace::BeginClose() {
  frames = speed;
  progress = 0;
  total = speed * (speed + 1) / 2;
  state = 2;
}
