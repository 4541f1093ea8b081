/*
 * Shows a sliding vertical scroll bar whose thumb mirrors a position within a number of rows. The
 * owner sets the position and asks HitTest what the pointer is on; nothing here reads input.
 * SlideTo sets up a movement, and Update carries it out, then derives the thumb from the bar's
 * rectangle, which Draw and HitTest use. A changed position therefore shows after the next Update.
 * The free functions at the end give access through a plain ScreenObject pointer.
 */
#include <algorithm>

#include "screens/menus/menus.h"
#include "screens/services.h"

namespace {

constexpr const char kScrollBarAni[] = "ScrollBar.ani";
constexpr int32_t kBarImageWidth = 28;
// The track leaves the caps free: 10..24 across, 28 rows at either end.
constexpr int32_t kTrackLeft = 10, kTrackRight = 24, kTrackEnd = 28;

}  // namespace

ScrollBar::~ScrollBar() { delete image; }

void ScrollBar::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // The bar begins at its hidden place, p[2] and p[3], and slides to the top left corner of the
  // rectangle in p[8] to p[11].
  x = startX = hiddenX = p[2];
  y = startY = hiddenY = p[3];
  endX = shownX = bar.left = p[8];
  endY = shownY = bar.top = p[9];
  bar.right = p[10];
  bar.bottom = p[11];
  barWidth = bar.right - bar.left;
  barHeight = bar.bottom - bar.top;
  position = p[12];
  page = p[13];
  rows = p[14];
  userWord = p[15];
  // The page is limited first so that rows - page cannot be negative: 5 rows with a page of 8 give
  // page 5 and position 0.
  page = std::min(page, rows);
  position = std::min(std::max(position, 0), rows - page);
  frames = 8;
  total = 36;

  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kScrollBarAni, 0) : nullptr;
  // At least one row high, even for an empty rectangle.
  image = new ImageSurface(kBarImageWidth, std::max(barHeight, 1), 1);
  image->Clear();
  if (ani != nullptr) {
    ani->DrawFrame(image, 0, 0, 0, 0, kDrawCopy, 256);
    ani->DrawFrame(image, 0, barHeight, 0, 1, kDrawCopy, 256);
    // Middle pieces repeat every 40 rows, and a last one at barHeight - 80 closes the remaining
    // gap, overlapping if need be. A height of 290 puts them at 40, 80, 120, 160 and 200, then
    // 210.
    for (int32_t ry = 40; ry < barHeight - 80; ry += 40) ani->DrawFrame(image, 6, ry, 0, 2, kDrawCopy, 256);
    ani->DrawFrame(image, 6, barHeight - 80, 0, 2, kDrawCopy, 256);
  }
  // Over the equipment screen the bar is simply there.
  if (ActiveEquipment != nullptr) state = 4;
  // Places the thumb before the first Draw or HitTest; in state 0 this also takes the first step
  // of the slide.
  Update();
}

void ScrollBar::Term() {
  delete image;
  image = nullptr;
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void ScrollBar::Update() {
  if (state == 0 || state == 2 || state == 3) {
    // The steps shrink to 1 and add up to total, so the bar lands exactly on its target.
    progress += frames;
    --frames;
    if (frames <= 0) {
      if (state == 0) {
        state = 1;
      } else if (state == 2) {
        Kill();
      } else {
        state = 4;
      }
    }
    const int32_t t = total != 0 ? total : 1;
    x = startX + (endX - startX) * progress / t;
    y = startY + (endY - startY) * progress / t;
    // Rebuilt from x and y so that the thumb and the hit test follow the moving bar.
    bar = RECT{x, y, x + barWidth, y + barHeight};
  }
  thumb.left = bar.left + kTrackLeft;
  thumb.right = bar.left + kTrackRight;
  if (rows > 0) {
    // With barHeight 256 the track is 200 long; position 40 and page 20 of 100 rows put the thumb
    // from 108 to 148 below the bar's top. Multiplying before dividing keeps the fraction from
    // being lost.
    const int32_t track = barHeight - 2 * kTrackEnd;
    thumb.top = position * track / rows + kTrackEnd + bar.top;
    thumb.bottom = (position + page) * track / rows + kTrackEnd + bar.top;
  } else {
    // Nothing to scroll: the thumb fills the track.
    thumb.top = bar.top + kTrackEnd;
    thumb.bottom = bar.bottom - kTrackEnd;
  }
}

void ScrollBar::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (state == 4 || s == nullptr || image == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  int32_t level = 256;
  if (state == 0) level = progress * 256 / t;
  // Both ways out fade from full brightness to nothing.
  if (state == 2 || state == 3) level = 256 - progress * 256 / t;
  level = std::clamp(level, 0, 256);
  const uint16_t colour = PackPixel(g_PixelFormat, 56, 179, 133);
  if (ActiveEquipment != nullptr) {
    image->Draw(s, bar.left, bar.top, kDrawCopy, 256);
    s->FillRect(thumb.left, thumb.top, thumb.right, thumb.bottom, colour, kDrawAdditive, 256);
    return;
  }
  image->Draw(s, bar.left, bar.top, kDrawAdditive, level);
  s->FillRect(thumb.left, thumb.top, thumb.right, thumb.bottom, colour, kDrawAdditive, level);
}

// Starts from the present place, so a slide turned round halfway does not jump. newTotal must be
// the sum of step, step - 1 and so on to 1: 36 for 8, 78 for 12.
void ScrollBar::SlideTo(int32_t tx, int32_t ty, int32_t step, int32_t newTotal, int32_t newState) {
  startX = x;
  startY = y;
  endX = tx;
  endY = ty;
  progress = 0;
  frames = step;
  total = newTotal;
  state = newState;
}

void ScrollBar::SlideIn() { SlideTo(shownX, shownY, 8, 36, 0); }
// Ends in state 4 with the object kept, so SlideIn can bring it back; BeginClose ends in Kill
// instead.
void ScrollBar::SlideOut() { SlideTo(hiddenX, hiddenY, 8, 36, 3); }
void ScrollBar::BeginClose() { SlideTo(hiddenX, hiddenY, 12, 78, 2); }

void ScrollBar::SetPosition(int32_t p) { position = std::min(std::max(p, 0), rows - page); }

// The caps and the margins beside the track count as outside. The thumb's bottom row still belongs
// to the thumb.
int32_t ScrollBar::HitTest(int32_t px, int32_t py) const {
  if (px < bar.left + kTrackLeft || px >= bar.left + kTrackRight || py < bar.top + kTrackEnd ||
      py >= bar.bottom - kTrackEnd)
    return -1;
  if (py < thumb.top) return 0;
  if (py <= thumb.bottom) return 2;
  return 1;
}

ScreenObject* NewScrollBar() { return new ScrollBar; }
// In these functions a null pointer or an object of another type fails the cast and is passed
// over.
void ScrollBar_SlideIn(ScreenObject* bar) {
  if (auto* b = dynamic_cast<ScrollBar*>(bar)) b->SlideIn();
}
void ScrollBar_SlideOut(ScreenObject* bar) {
  if (auto* b = dynamic_cast<ScrollBar*>(bar)) b->SlideOut();
}
void ScrollBar_SetPosition(ScreenObject* bar, int32_t position) {
  if (auto* b = dynamic_cast<ScrollBar*>(bar)) b->SetPosition(position);
}
int32_t ScrollBar_Position(const ScreenObject* bar) {
  const auto* b = dynamic_cast<const ScrollBar*>(bar);
  return b != nullptr ? b->position : 0;
}
int32_t ScrollBar_HitTest(const ScreenObject* bar, int32_t px, int32_t py) {
  const auto* b = dynamic_cast<const ScrollBar*>(bar);
  // Without a scroll bar the answer is the same as for a point outside the track.
  return b != nullptr ? b->HitTest(px, py) : -1;
}
