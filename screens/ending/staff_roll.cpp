/*
 * Shows the staff captions as two kinds of screen object. One rises, with some types sliding
 * sideways as they appear, and then leaves over the top or stops at a fixed height. The other
 * stands still while a bar of light runs across the screen. A caption that has come to rest waits
 * for BeginClose, which starts the fade that ends in Kill.
 */
#include <algorithm>

#include "platform/random.h"
#include "screens/ending/ending.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

namespace {

constexpr const char kRoll1Ani[] = "Staffroll1.ani";
constexpr const char kRoll2Ani[] = "Staffroll2.ani";
constexpr int32_t kStopY3 = 180, kStopY4 = 260;

}  // namespace

ScreenObject* NewStaffRoll1() { return new StaffRoll1; }
ScreenObject* NewStaffRoll2() { return new StaffRoll2; }

// ---------------------------------------------------------------------------
// Sliding caption
// ---------------------------------------------------------------------------

void StaffRoll1::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 11;
  tick = p[1];
  fx = ending::HeldWord(p[2], "staff roll") * 256;
  y = ending::HeldWord(p[3], "staff roll");
  type = p[8];
  // Speed reaches 0 after 4096 / 128 = 32 frames and 128 * 528 / 256 = 264 pixels, to the right
  // for type 0 and to the left for type 1. It has to be a whole multiple of accel, because Update
  // waits for exactly 0.
  speed = type == 0 ? 4096 : type == 1 ? -4096 : 0;
  accel = type == 0 ? -128 : type == 1 ? 128 : 0;
  level = 256;
  state = 0;
  ani = ending::AcquireAni(kRoll1Ani, 1, "staff roll");
}

void StaffRoll1::Term() {
  ending::ReleaseAni(ani);
  ending::ForgetEffectSlots(this);
}

void StaffRoll1::Update() {
  switch (state) {
    case 0:
      if (level > 0) level = std::max(level - 8, 0);
      if (speed != 0) {
        fx += speed;
        speed += accel;
      }
      // The level also needs 256 / 8 = 32 frames, so it ends together with the slide, and the
      // caption has risen 32 pixels by then.
      if (speed == 0 && level == 0) state = 1;
      --y;
      break;
    case 1:
      // The stops are tested for equality after those 32 pixels of rise, so type 3 has to start at
      // y = 212 or more and type 4 at 292 or more. From a smaller y the caption passes its stop
      // and scrolls off the top.
      if (y < -64) {
        Kill();
      } else if ((type == 3 && y == kStopY3) || (type == 4 && y == kStopY4)) {
        state = 3;
      } else {
        --y;
      }
      break;
    case 4:
      level -= 2;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void StaffRoll1::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  const int32_t px = fx / 256;
  switch (state) {
    case 0:
      if (level > 0) {
        const SpriteCell* cell = ani->CellAt(0, tick);
        if (cell == nullptr) return;
        const RECT source{cell->left, cell->top, cell->right, cell->bottom};
        // This call takes a rectangle of the sheet instead of a frame number, so the cell's hot
        // spot is subtracted here.
        DrawTornRows(cell->sheet, source, dst, px - cell->hotX, y - cell->hotY, kDrawAlpha, level, 256 - level);
      } else {
        ani->DrawFrame(dst, px, y, 0, tick, kDrawCopy, 256);
      }
      break;
    case 1:
    case 3:
      ani->DrawFrame(dst, px, y, 0, tick, kDrawCopy, 256);
      break;
    case 4:
      ani->DrawFrame(dst, px, y, 0, tick, kDrawAlpha, level);
      break;
    default:
      break;
  }
}

void StaffRoll1::BeginClose() {
  // State 4 no longer changes fx or y, so the caption freezes where it is and fades over 256 / 2 =
  // 128 frames.
  state = 4;
  level = 256;
}

// ---------------------------------------------------------------------------
// Caption with a light bar
// ---------------------------------------------------------------------------

void StaffRoll2::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 11;
  tick = p[1];
  x = ending::HeldWord(p[2], "staff roll");
  y = ending::HeldWord(p[3], "staff roll");
  level = 256;
  std::fill(std::begin(bars), std::end(bars), 0);
  lit = 0;
  // Chooses where the bar starts: the left edge, the right edge or, for a caption at exactly 320,
  // the middle.
  side = x < 320 ? 0 : x > 320 ? 1 : 2;
  state = 0;
  ani = ending::AcquireAni(kRoll2Ani, 1, "staff roll");
}

void StaffRoll2::Term() {
  ending::ReleaseAni(ani);
  ending::ForgetEffectSlots(this);
}

void StaffRoll2::Update() {
  switch (state) {
    case 0:
      level -= 16;
      if (level <= 0) level = 0, state = 1;
      break;
    case 2:
      level -= 32;
      if (level <= 0) {
        level = 0;
        Kill();
      }
      break;
    default:
      break;
  }
  for (int32_t& b : bars)
    if (b > 0) b = std::max(b - 16, 0);
  if (lit < kBars) {
    // Sixteen entries light up each frame, so kBars has to be a multiple of 16 or the last group
    // would run past it. A group climbs from 240 to 255, and the one before has just dropped to
    // 224..239, so the tail fades without a step.
    for (int32_t i = 0; i < 16; ++i) bars[lit + i] = 240 + i;
    lit += 16;
  }
}

void StaffRoll2::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (dst == nullptr) return;
  if (ani != nullptr) {
    switch (state) {
      case 0:
        ani->DrawFrame(dst, x - 1 + plat::Rand() % 2, y - 1 + plat::Rand() % 2, 0, tick, kDrawGlitch, level);
        break;
      case 1:
        ani->DrawFrame(dst, x, y, 0, tick, kDrawCopy, 256);
        break;
      default:
        ani->DrawFrame(dst, x, y, 0, tick, kDrawAdditive, level);
        break;
    }
  }
  // The bar takes its height from the caption's own cell, so without the sprite there is no bar.
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(0, tick) : nullptr;
  if (cell == nullptr) return;
  RECT bounds{};
  cell->GetBounds(&bounds, x, y);
  const uint16_t colour = PackPixel(g_PixelFormat, 128, 255, 128);
  auto segment = [&](int32_t left, int32_t value) {
    if (value > 0) dst->FillRect(left, bounds.top - 2, left + 8, bounds.bottom + 2, colour, kDrawAlpha, value);
  };
  if (side == 2) {
    for (int32_t i = 0; i < kBars / 2; ++i) {
      // Each half uses every second entry, so the bar spreads from the middle in the same number
      // of frames as one that crosses from an edge.
      segment(312 - 8 * i, bars[2 * i]);
      segment(320 + 8 * i, bars[2 * i]);
    }
  } else {
    for (int32_t i = 0; i < kBars; ++i) segment(side == 0 ? 8 * i : 632 - 8 * i, bars[i]);
  }
}

void StaffRoll2::BeginClose() {
  // Falling by 32 a frame, 512 gives the close 16 frames. The bar is left alone and runs on
  // meanwhile.
  level = 512;
  state = 2;
}
