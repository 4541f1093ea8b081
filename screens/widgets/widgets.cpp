/*
 * Implements the menu parts that slide in, rest and slide out: a widget with its own rendered
 * image, a help text with a leader line, and a title bar. They share one scheme: state 0 arrives,
 * 1 rests and 2 leaves, while progress changes by a step in frames that itself changes by one per
 * update. BeginClose only starts the way out; Update calls Kill at its end. HelpChip also hands
 * part of its drawing to two further objects, which it has to close or kill along with itself.
 */
#include "screens/widgets/widgets.h"

#include <algorithm>
#include <cstring>

#include "screens/services.h"

namespace {

constexpr const char kMenuTitleAni[] = "MenuTitle.ani";

ImageSurface* Screen() { return AdvRenderTarget; }

}  // namespace

// ---------------------------------------------------------------------------
// MenuWidget
// ---------------------------------------------------------------------------

MenuWidget::~MenuWidget() {
  delete image;
  delete silhouette;
}

void MenuWidget::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  id = p[1];
  aniSeq = p[10];
  aniStep = p[11];
  x = homeX = p[2];
  y = homeY = p[3];
  targetX = p[4];
  targetY = p[5];
  exitX = p[8];
  exitY = p[9];
  total = 36;
  blink = 0;
  // The first step of the slide is taken here; with the 7, 6 and so on down to 1 that Update adds,
  // a progress of 0 ends at the total of 36.
  progress += 8;
  frames = 7;

  // The frame is rendered once into the widget's own image and silhouette.
  AniFile* frameAni = nullptr;
  if (AdvAniBank != nullptr && p.Text(17) != nullptr) frameAni = AdvAniBank->Acquire(AdvMainGroup(), p.Text(17), 1);
  if (frameAni != nullptr) {
    if (const SpriteCell* cell = frameAni->CellAt(aniSeq, aniStep)) {
      image = new ImageSurface(std::max(cell->width, 1), std::max(cell->height, 1), 1);
      image->Clear();
      frameAni->DrawFrame(image, 0, 0, aniSeq, aniStep, kDrawCopy, 256);
    }
    AdvAniBank->Release(frameAni);
  }
  if (image == nullptr) {
    // A missing member or frame leaves an empty widget of no size.
    image = new ImageSurface(1, 1, 1);
    image->Clear();
  }
  silhouette = new ImageSurface(image->width, image->height, 1);
  silhouette->Clear();
  image->Draw(silhouette, 0, 0, kDrawSilhouette, PackPixel(g_PixelFormat, 255, 255, 255));
  // Comes after the silhouette is made, so what an override draws into the image does not show in
  // the blink band. The params are passed on as they came and may be null.
  DrawRow(params);
}

void MenuWidget::DrawRow(const ObjectParams*) {}

// The pointers are cleared because the destructor deletes the same images again.
void MenuWidget::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  delete image;
  image = nullptr;
  delete silhouette;
  silhouette = nullptr;
}

void MenuWidget::Update() {
  const int32_t t = total != 0 ? total : 1;
  if (state == 0) {
    progress += frames;
    --frames;
    if (frames <= 0) state = 1;
    x = homeX + (targetX - homeX) * progress / t;
    y = homeY + (targetY - homeY) * progress / t;
  } else if (state == 2) {
    progress -= frames;
    --frames;
    if (frames <= 0) Kill();
    // Progress falls while leaving, so total - progress is the way covered from the place where
    // BeginClose found the widget.
    x = homeX + (targetX - homeX) * (total - progress) / t;
    y = homeY + (targetY - homeY) * (total - progress) / t;
  }
  if (blink != 0 && blinkStep > 0) {
    // The counter runs 8, 15, 21 and so on to 36 and stays there; blink remains set until
    // StopBlink, so the widget keeps its dimmer level of 128.
    blinkCounter += blinkStep;
    --blinkStep;
    blinkSum += 8 - blinkStep;
  }
}

void MenuWidget::Draw() {
  ImageSurface* s = Screen();
  if (s == nullptr || image == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  if (blink == 0) {
    image->Draw(s, x, y, kDrawAlpha, std::clamp(progress * 256 / t, 0, 256));
    return;
  }
  const int32_t b = blinkCounter;
  image->Draw(s, x, y, kDrawBrighten, 256 - b * 128 / t);
  // The white band opens from the middle and fades as it grows: a height of 24 at b 21 gives a
  // band of 14 rows, 5 below the top, at level 107.
  const int32_t hh = image->height * b / t;
  const int32_t bandTop = y + (image->height - hh) / 2;
  const RECT band{x, bandTop, x + image->width, bandTop + hh};
  if (hh > 0 && silhouette != nullptr) silhouette->DrawStretch(s, &band, nullptr, kDrawAlpha, 256 - b * 256 / t);
}

void MenuWidget::BeginClose() {
  // A blinking widget is drawn from blinkCounter and would not fade out with progress.
  StopBlink();
  homeX = x;
  homeY = y;
  targetX = exitX;
  targetY = exitY;
  // The steps 12, 11 and so on down to 1 add up to 78, so progress ends at 0 just as the exit
  // place is reached.
  total = 78;
  progress = 78;
  frames = 12;
  state = 2;
}

bool MenuWidget::HitTestRect(int32_t px, int32_t py) {
  const int32_t w = image != nullptr ? image->width : 0, h = image != nullptr ? image->height : 0;
  return px >= x && px < x + w && py >= y && py < y + h;
}

void MenuWidget::StartBlink() {
  blink = 1;
  blinkCounter = 0;
  blinkStep = 8;
  blinkSum = 0;
  total = 36;
}

void MenuWidget::StopBlink() { blink = 0; }

// All four are set, or the next slide step or BeginClose would bring the old row back.
void MenuWidget::MoveToY(int32_t ny) { y = homeY = targetY = exitY = ny; }

// ---------------------------------------------------------------------------
// HelpChip
// ---------------------------------------------------------------------------

void HelpChip::Init(const ObjectParams* params) {
  if (g_SystemBlock.HelpChips == 0) {
    // State 3 is a chip switched off: it makes no trace or text, draws nothing, and BeginClose
    // kills it at once.
    state = 3;
    return;
  }
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  const int32_t px = p[2], py = p[3];
  const char* help = p.Text(17) != nullptr ? p.Text(17) : "";
  textWidth = static_cast<int32_t>(std::strlen(help)) * MessageFontWidth(0);
  textHeight = MessageFontHeight(0);
  // The line runs 16 pixels diagonally toward the middle of the screen, then along the text. From
  // (600, 100) with a text 80 wide it turns at (584, 116) and ends at x 504, which is also where
  // the text starts.
  const int32_t ex = px < 320 ? px + 16 : px - 16;
  const int32_t ey = py < 240 ? py + 16 : py - 16;
  const int32_t fx = px < 320 ? px + 16 + textWidth : px - 16 - textWidth;
  const int32_t bx = px < 320 ? px + 16 : fx;
  const int32_t points[] = {px, py, ex, ey, fx, ey, -1, -1};
  ObjectParams t;
  t[8] = 8;
  t[9] = 8;
  t[10] = 0, t[11] = 240, t[12] = 0;
  // The speed of 8 above gives the trace the same 36 as the chip's own count. The points array
  // lives only during this call, so the trace must have read it before Init returns.
  t.SetPointer(22, points);
  t.SetPointer(24, nullptr);
  trace = AdvAddObject(NewPolylineTrace(), &t);
  const int32_t ty = ey + (6 - textHeight) * 2;
  ObjectParams m;
  m[0] = 0;
  m[1] = 0;
  m[2] = bx;
  m[3] = ty;
  m[8] = PackPixel(g_PixelFormat, 0, 240, 0);
  m[9] = kTextPlain;
  m[10] = 640;
  m[11] = 0;
  m[12] = 3;
  m.SetText(17, help);
  text = AdvAddObject(new MessageText, &m);
  x = bx;
  y = ty;
  frames = 8;
  total = 36;
}

void HelpChip::Update() {
  if (state == 0) {
    progress += frames;
    --frames;
    if (frames <= 0) state = 1;
  } else if (state == 2) {
    // Raised before use, so the steps of the opening are taken back in reverse: closed at progress
    // 21 with frames 5, it loses 6, 7 and 8 and ends at 0.
    ++frames;
    progress -= frames;
    if (progress < 1) Kill();
  }
}

void HelpChip::Draw() {
  ImageSurface* s = Screen();
  if (state == 3 || s == nullptr) return;
  const int32_t ih = textHeight + 2;
  // The band stays empty until half passes the middle: for a height of 18, progress 18 gives top
  // and bottom both y + 9, and 36 gives the full 18 rows. The green meanwhile drops from 255 to
  // 32.
  const int32_t half = progress * ih / total;
  const int32_t g = std::min(672 - progress * 640 / total, 255);
  const int32_t top = y + ih - half, bottom = y + half;
  if (top < bottom)
    s->FillRect(x, top, x + textWidth, bottom, PackPixel(g_PixelFormat, 0, static_cast<uint32_t>(std::max(g, 0)), 0),
                kDrawAlpha, 128);
}

void HelpChip::BeginClose() {
  if (state == 3) {
    Kill();
    return;
  }
  if (trace != nullptr) trace->BeginClose();
  if (text != nullptr) text->BeginClose();
  // Both now finish on their own and may be gone before the chip is, so Kill must not reach them
  // through these pointers.
  trace = text = nullptr;
  state = 2;
}

// Takes the trace and the text along, which would otherwise stay on the screen without their chip.
void HelpChip::Kill() {
  if (trace != nullptr) trace->Kill();
  if (text != nullptr) text->Kill();
  trace = text = nullptr;
  dead = 1;
}

// ---------------------------------------------------------------------------
// MenuTitleBar
// ---------------------------------------------------------------------------

void MenuTitleBar::Init(const ObjectParams* params) {
  aniStep = params != nullptr ? (*params)[1] : 0;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kMenuTitleAni, 0) : nullptr;
  frames = 8;
  total = 36;
  // Here progress is the distance from the resting place: it falls from 36 to 0 on arrival and
  // rises again on leaving.
  progress = 36;
}

void MenuTitleBar::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void MenuTitleBar::Update() {
  if (state == 0) {
    progress -= frames;
    --frames;
    if (frames <= 0) state = 1;
  } else if (state == 2) {
    progress += frames;
    --frames;
    if (frames <= 0) Kill();
  }
}

void MenuTitleBar::Draw() {
  ImageSurface* s = Screen();
  if (s == nullptr || ani == nullptr) return;
  // The bar rises from y 32 to 0 while it brightens, and goes on up to -32 while it fades.
  const int32_t level = 256 - progress * 256 / total;
  switch (state) {
    case 0: ani->DrawFrame(s, 0, progress * 32 / total, 0, aniStep, kDrawAdditive, level); break;
    case 1: ani->DrawFrame(s, 0, 0, 0, aniStep, kDrawAdditive, 256); break;
    case 2: ani->DrawFrame(s, 0, -(progress * 32) / total, 0, aniStep, kDrawAdditive, level); break;
    default: break;
  }
}

void MenuTitleBar::BeginClose() {
  state = 2;
  frames = 8;
  total = 36;
}
