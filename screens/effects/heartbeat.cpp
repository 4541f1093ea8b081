/*
 * Draws a jagged trace point by point and reveals it from the left as sweepX grows. Update alone
 * sets the timing, through sweepX, amplitude and level; Draw rebuilds the whole trace from them
 * and from fresh random numbers, keeping no points between frames.
 */
#include <cstdlib>

#include "engine/services.h"
#include "platform/random.h"
#include "screens/effects/effects.h"
#include "screens/services.h"

namespace {

constexpr const char kBeatAni[] = "CardiacBeat.ani";
constexpr int32_t kBaseY = 240;

// Walks the segment with a Bresenham line along its longer axis and calls
// plot for every point but the first, which the segment before drew.
template <class Plot>
void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool alongX = ax >= ay;
  const int32_t major = alongX ? ax : ay, minor = alongX ? ay : ax;
  // Rounds the side steps to the nearest pixel: a run of 8 with a rise of 3 steps sideways on
  // reaching x 2, 4 and 7.
  const int32_t threshold = (major + 1) / 2;
  int32_t px = x0, py = y0, error = 0;
  for (int32_t i = 0; i <= major; ++i) {
    if (i > 0) plot(px, py);
    error += minor;
    const bool side = error >= threshold;
    if (side) error -= major;
    if (alongX) {
      px += sx;
      if (side) py += sy;
    } else {
      py += sy;
      if (side) px += sx;
    }
  }
}

}  // namespace

ScreenObject* NewHeartbeatEffect() { return new HeartbeatEffect; }

void HeartbeatEffect::Init(const ObjectParams*) {
  sweepX = 0;
  amplitude = 160;
  level = 256;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kBeatAni, 0) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("heartbeat: \"%s\" is missing; it runs unseen", kBeatAni);
}

void HeartbeatEffect::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void HeartbeatEffect::Update() {
  sweepX += 80;
  if (sweepX <= 320) return;
  // The swing takes five frames from 160 to 0, and only then the level falls, 192, 128, 64, 0.
  if (amplitude > 0) {
    amplitude -= 32;
  } else {
    level -= 64;
    if (level <= 0) Kill();
  }
}

void HeartbeatEffect::Draw() {
  ImageSurface* s = AdvRenderTarget;
  // Returning here also leaves the game's random sequence untouched.
  if (ani == nullptr || s == nullptr) return;
  auto plot = [&](int32_t px, int32_t py) {
    if (px < sweepX) ani->DrawFrame(s, px, py, 0, 0, kDrawAdditive, level);
  };
  Segment(0, kBaseY, 200, kBaseY, plot);
  int32_t last = kBaseY;
  for (int32_t k = 0; k < 30; ++k) {
    // The bound grows from 0 at k = 0 to 120 at k = 15 and falls to 8 at k = 29. With r at 120 and
    // amplitude 160 the swing is 75 pixels; the + 1 below keeps the divisor above 0.
    const int32_t bound = 120 - std::abs(120 - 8 * k);
    const int32_t r = plat::Rand() % (bound + 1);
    const int32_t v = r * amplitude / 256;
    const int32_t next = k % 2 == 0 ? kBaseY - v : kBaseY + v;
    Segment(200 + 8 * k, last, 208 + 8 * k, next, plot);
    last = next;
  }
  Segment(440, last, 448, kBaseY, plot);
  Segment(448, kBaseY, 640, kBaseY, plot);
}
