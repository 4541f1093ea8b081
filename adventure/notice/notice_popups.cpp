/*
 * Each popup here is a small state machine that Update steps and Draw only reads. Both grow by
 * shrinking steps in count, then reuse progress as a level falling from 256 to 0, once to settle
 * and once to fade out before killing themselves. The notice adds its trace, text and face as
 * separate objects and keeps plain pointers to them, so it must drop a pointer once that object is
 * killed or told to close. The animated box paints its text into its own picture instead.
 * ActiveNotice and ActiveBox are set in Init, so the latest popup of each kind holds them.
 */
#include "adventure/notice/notice_popups.h"

#include <algorithm>
#include <cstring>

#include "adventure/adv_debug.h"
#include "adventure/host/host.h"
#include "adventure/images/image_surface.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/message/message_text.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/settings/system_block.h"
#include "adventure/text/bitmap_font.h"
#include "screens/services.h"

char MiniFaceNames[kMiniFaceCount][32];

namespace {

constexpr const char kDetailAni[] = "Detail.ani";
constexpr int32_t kGridStep = 16;
// Characters of the popups' texts are 9 pixels wide.
constexpr int32_t kCharWidth = 9;
constexpr int32_t kNoticeLineWidth = 456;

// Colours are packed at the call and not kept as constants, because the 16-bit value depends on
// g_PixelFormat.
uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return PackPixel(g_PixelFormat, r, g, b); }
uint16_t OutlineColour() { return Rgb(56, 179, 133); }

// Sounds are numbered from 1, so number must be at least 1; an empty slot plays nothing.
void PlaySystemSound(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// The box scaled about its centre by value / total.
struct Box {
  int32_t l, t, r, b;
};
// Multiplies before dividing to keep integer precision; total must not be 0. The notice at 160,
// 336, 625, 449 has its centre at 392, 392, so 6 of 21 gives 326, 376, 458, 408.
Box Scaled(int32_t l, int32_t t, int32_t r, int32_t b, int32_t value, int32_t total) {
  const int32_t v = std::clamp(value, 0, total);
  const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  return {cx - (cx - l) * v / total, cy - (cy - t) * v / total, cx + (r - cx) * v / total,
          cy + (b - cy) * v / total};
}

// A box still without width or height, as at value 0, is skipped.
void Outline(const Box& box) {
  if (AdvRenderTarget != nullptr && box.r > box.l && box.b > box.t)
    AdvRenderTarget->FrameRect(box.l, box.t, box.r, box.b, OutlineColour(), kDrawAdditive, 256);
}

}  // namespace

// The caller owns the picture and must delete it.
ImageSurface* NewGridPicture(int32_t width, int32_t height) {
  auto* grid = new ImageSurface;
  if (width <= 0 || height <= 0 || grid->Create(width, height, 0) != 1) {
    AdvDebugReport("notice: no %d x %d picture can be had for the box", width, height);
    delete grid;
    return nullptr;
  }
  grid->FillRect(0, 0, width, height, Rgb(0, 64, 0), kDrawCopy, 256);
  const uint16_t line = Rgb(0, 128, 0);
  // Lines start at 0, so a width of 16n + 1 also ends on a line: the notice's 465 columns have
  // their last one at 464, and its 113 rows at 112.
  for (int32_t gx = 0; gx < width; gx += kGridStep) grid->FillRect(gx, 0, gx + 1, height, line, kDrawCopy, 256);
  for (int32_t gy = 0; gy < height; gy += kGridStep) grid->FillRect(0, gy, width, gy + 1, line, kDrawCopy, 256);
  return grid;
}

ScreenObject* NewNoticeWindow() { return new NoticeWindow; }
ScreenObject* NewAnimatedBox() { return new AnimatedBox; }

// ---------------------------------------------------------------------------
// NoticeWindow
// ---------------------------------------------------------------------------

NoticeWindow::~NoticeWindow() { delete image; }

void NoticeWindow::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // Under its text (layer 7) and the small face.
  layer = 6;
  left = 160, top = 336, right = 625, bottom = 449;
  // Without a companion no face stands at the left, so the box moves to 88..553, the middle of a
  // 640-pixel screen.
  if (g_SystemBlock.ExclusiveItem == 0) {
    left -= 72;
    right -= 72;
  }
  AdvCopyFieldText(textCopy, sizeof textCopy, p.Text(17));
  ActiveNotice = this;

  const int32_t points[] = {left, top, right, bottom, -1, -1};
  ObjectParams t;
  t[8] = 6;
  t[9] = 6;
  // The same red, green and blue as OutlineColour, so the trace and the growing outline match.
  t[10] = 56, t[11] = 179, t[12] = 133;
  t.SetPointer(22, points);
  t.SetPointer(24, nullptr);
  // AdvAddObject deletes the object and returns null when there is no object manager, so trace,
  // text and face may each be null later.
  trace = AdvAddObject(NewPolylineTrace(), &t);

  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kDetailAni, 1) : nullptr;
  if (ani == nullptr)
    AdvDebugReport("NoticeWindow: \"%s\" cannot be loaded; the box is drawn without its corner pieces", kDetailAni);
  aniSeq = 0;
  delete image;
  image = NewGridPicture(right - left, bottom - top);

  text = nullptr;
  face = nullptr;
  const int32_t companion = g_SystemBlock.ExclusiveItem;
  // ExclusiveItem counts companions from 1, the face table from 0.
  if (companion > 0) {
    ObjectParams f;
    f[1] = companion - 1;
    face = AdvAddObject(new MiniFacePicture, &f);
  }
  PlaySystemSound(6);
  progress = 0;
  count = 0;
  // The opening steps 6, 5, 4, 3, 2, 1 add up to this total of 21.
  total = kOpenTotal;
  state = kNoticeTracing;
}

void NoticeWindow::Term() {
  // A newer notice may have taken the pointer already; it must not be cleared then.
  if (ActiveNotice == this) ActiveNotice = nullptr;
  if (AdvAniBank != nullptr && ani != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  delete image;
  image = nullptr;
  // What is still held was not closed (the scene was cleared under it): it
  // goes with the notice.
  for (ScreenObject* child : {trace, static_cast<ScreenObject*>(text), face})
    if (child != nullptr) child->Kill();
  trace = nullptr;
  text = nullptr;
  face = nullptr;
}

// The text is created first and placed afterwards, because its line count is known only once its
// glyphs exist.
void NoticeWindow::MakeText(int32_t textX) {
  ObjectParams p;
  p[0] = 0;
  p[1] = -1;
  p[2] = left + 16;
  p[3] = top + 18;
  p[8] = Rgb(240, 240, 240);
  p[9] = kTextPlain;
  p[10] = kNoticeLineWidth;
  p[11] = 1;
  p[12] = 2;
  p.SetText(17, textCopy);
  text = static_cast<MessageText*>(AdvAddObject(new MessageText, &p));
  if (text == nullptr) return;
  // The more lines the text has, the higher its block stands.
  const int32_t glyphs = text->GlyphCount();
  // The last glyph's line number serves as the line count. With top at 336, two lines put the
  // block at 374 and three at 364; a text without glyphs counts as one line.
  const int32_t lines = glyphs > 0 ? text->GlyphAt(glyphs - 1)->lineNumber : 1;
  text->SetPos(textX, top + 58 - 10 * lines);
}

// The old text object closes on its own while the new one is made at once, even if the box is
// still opening.
void NoticeWindow::SetText(const char* newText) {
  if (text != nullptr) text->BeginClose();
  text = nullptr;
  AdvCopyFieldText(textCopy, sizeof textCopy, newText);
  // strlen counts bytes, so each byte is taken as 9 pixels.
  const int32_t textWidth = static_cast<int32_t>(std::strlen(textCopy)) * kCharWidth;
  // Up to 50 bytes (450 pixels) are centred: 20 bytes are 180 wide and start at left + 142. From
  // 51 bytes on, the text starts at the left margin.
  MakeText(textWidth < kNoticeLineWidth + 1 ? left + (right - left - textWidth) / 2 : left + 16);
}

void NoticeWindow::Update() {
  switch (state) {
    case kNoticeTracing:
      // A trace that could not be made counts as drawn.
      if (trace == nullptr || trace->state == 1) {
        progress = 0;
        count = 6;
        total = kOpenTotal;
        state = kNoticeOpening;
      }
      break;
    case kNoticeOpening:
      progress += count;
      --count;
      if (count <= 0) {
        // The trace stays until the box has grown, then goes; the pointer is cleared because the
        // sweep deletes the object.
        if (trace != nullptr) trace->Kill();
        trace = nullptr;
        progress = 256;
        state = kNoticeRevealing;
        // A text set while the box grew stays.
        if (text == nullptr && textCopy[0] != '\0') MakeText(left + 16);
      }
      break;
    case kNoticeRevealing:
      // Eight steps of 32 take the level from 256 to 0.
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        state = kNoticeShown;
      }
      break;
    case kNoticeClosing:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        Kill();
      }
      break;
    default:
      break;
  }
}

// Frame 0 goes to the top left corner, 1 below the bottom right, 2 to the top right and 3 to the
// bottom left. The offsets are fixed, so the pieces move with the box but are not scaled.
void NoticeWindow::DrawPieces(int32_t l, int32_t t, int32_t r, int32_t b, int32_t level) const {
  ImageSurface* s = AdvRenderTarget;
  if (ani == nullptr || s == nullptr) return;
  ani->DrawFrame(s, l, t - 20, 0, 0, kDrawAdditive, level);
  ani->DrawFrame(s, r - 306, b + 2, 0, 1, kDrawAdditive, level);
  ani->DrawFrame(s, r - 45, t - 10, 0, 2, kDrawAdditive, level);
  ani->DrawFrame(s, l - 8, b - 26, 0, 3, kDrawAdditive, level);
}

void NoticeWindow::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  switch (state) {
    case kNoticeOpening: {
      const Box box = Scaled(left, top, right, bottom, progress, total);
      DrawPieces(box.l, box.t, box.r, box.b, std::clamp(progress, 0, total) * 256 / total);
      Outline(box);
      break;
    }
    case kNoticeRevealing:
      // The pieces start at level 512 and settle to 256, the level kNoticeShown keeps, so there is
      // no jump between the states.
      DrawPieces(left, top, right, bottom, progress + 256);
      if (image != nullptr) image->Draw(s, left, top, kDrawBrighten, progress);
      break;
    case kNoticeShown:
      DrawPieces(left, top, right, bottom, 256);
      if (image != nullptr) image->Draw(s, left, top, kDrawCopy, 256);
      break;
    case kNoticeClosing:
      DrawPieces(left, top, right, bottom, progress);
      if (image != nullptr) image->Draw(s, left, top, kDrawAdditive, progress);
      break;
    default:
      break;
  }
}

// May come in any state: the fade starts from the full-size box at 256, even if the box was still
// tracing or growing.
void NoticeWindow::BeginClose() {
  // A second call must not restart the fade or replay the sound.
  if (state == kNoticeClosing) return;
  if (face != nullptr) face->BeginClose();
  face = nullptr;
  if (text != nullptr) text->BeginClose();
  text = nullptr;
  if (trace != nullptr) trace->Kill();
  trace = nullptr;
  progress = 256;
  state = kNoticeClosing;
  PlaySystemSound(2);
}

// A null pointer or an object of another class is ignored.
void NoticeWindow_SetText(ScreenObject* notice, const char* text) {
  if (auto* n = dynamic_cast<NoticeWindow*>(notice)) n->SetText(text);
}

// ---------------------------------------------------------------------------
// MiniFacePicture
// ---------------------------------------------------------------------------

MiniFacePicture::~MiniFacePicture() = default;

// Without a picture the object still runs through its states, so it ends itself after BeginClose
// like one that has a face.
void MiniFacePicture::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  const int32_t index = p[1];
  image = nullptr;
  if (index < 0 || index >= kMiniFaceCount) {
    AdvDebugReport("MiniFacePicture: face %d lies outside 0..%d; no face is shown", index, kMiniFaceCount - 1);
  } else {
    const char* name = MiniFaceNames[index];
    ImageCache* cache = AdvImageCache();
    if (cache != nullptr && name[0] != '\0') image = cache->Acquire(AdvMainGroup(), name, 1);
    if (image == nullptr)
      AdvDebugReport("MiniFacePicture: the picture \"%.31s\" of face %d cannot be loaded; no face is shown", name,
                     index);
  }
  if (image != nullptr) image->BuildEdgeMask();
  x = -16;
  // The picture stands on the bottom edge of a screen 480 high, whatever its height.
  y = 480 - (image != nullptr ? image->height : 0);
  progress = 0;
  // The steps 8 down to 1 add up to kSlideTotal, 36, so a slide takes eight updates.
  count = 8;
  total = kSlideTotal;
  state = 0;
}

// The picture belongs to the image cache, so it is released and not deleted.
void MiniFacePicture::Term() {
  if (image != nullptr && AdvImageCache() != nullptr) AdvImageCache()->Release(image);
  image = nullptr;
}

void MiniFacePicture::Update() {
  if (state != 0 && state != 2) return;
  progress += count;
  --count;
  if (count > 0) return;
  if (state == 0)
    state = 1;
  else
    Kill();
}

void MiniFacePicture::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || image == nullptr) return;
  const int32_t v = std::clamp(progress, 0, total);
  switch (state) {
    case 0:
      // At progress 8 the face is at -16 - 208 + 46 = -178 with level 56; at 36 it would reach x
      // and 256.
      image->Draw(s, x - kSlideWidth + v * kSlideWidth / total, y, kDrawAlpha, v * 256 / total);
      break;
    case 1:
      image->Draw(s, x, y, kDrawCopy, 256);
      break;
    case 2:
      image->Draw(s, x - v * kSlideWidth / total, y, kDrawAlpha, v * 256 / total);
      break;
    default:
      break;
  }
}

// The face kills itself when the slide out ends, which lets the notice forget it right after this
// call.
void MiniFacePicture::BeginClose() {
  if (state == 2) return;
  progress = 0;
  count = 8;
  total = kSlideTotal;
  state = 2;
}

// ---------------------------------------------------------------------------
// AnimatedBox
// ---------------------------------------------------------------------------

AnimatedBox::~AnimatedBox() { delete image; }

void AnimatedBox::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // The text is bounded as the notice's copy is, cut at a whole character.
  char copy[NoticeWindow::kTextSize];
  AdvCopyFieldText(copy, sizeof copy, p.Text(17));
  // The box is the text plus 10 pixels on each side: 10 bytes give half 45, so it spans 265..375,
  // 110 wide. An odd length loses one pixel to the division.
  const int32_t half = static_cast<int32_t>(std::strlen(copy)) * kCharWidth / 2;
  left = 310 - half;
  right = 330 + half;
  top = kTop;
  bottom = kTop + kHeight;
  boxWidth = right - left;
  boxHeight = kHeight;
  total = kOpenTotal;
  ActiveBox = this;
  delete image;
  image = NewGridPicture(boxWidth, boxHeight);
  work.reset(image != nullptr ? new ImageSurface(boxWidth, boxHeight, 0) : nullptr);
  // A constructor cannot return failure, so the new surface is checked here. Without it the
  // settling and fading are not drawn, but the shown box still is.
  if (work != nullptr && work->IsEmpty()) {
    AdvDebugReport("AnimatedBox: no %d x %d work picture can be had", boxWidth, boxHeight);
    work.reset();
  }
  if (image != nullptr) {
    if (const BitmapFont* font = MessageFont(1))
      font->DrawText(image, copy, 10, 8, Rgb(240, 240, 0), Rgb(8, 8, 8), 8);
    else
      AdvDebugReport("AnimatedBox: font 1 is not loaded; the box shows no text");
  }
  progress = 0;
  count = 6;
  state = kNoticeOpening;
}

void AnimatedBox::Term() {
  // BeginClose has usually cleared this already; a box killed without closing clears it here, and
  // a newer box keeps its place.
  if (ActiveBox == this) ActiveBox = nullptr;
  delete image;
  image = nullptr;
  work.reset();
}

void AnimatedBox::Update() {
  switch (state) {
    case kNoticeOpening:
      progress += count;
      --count;
      if (count <= 0) {
        progress = 256;
        state = kNoticeRevealing;
      }
      break;
    case kNoticeRevealing:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        state = kNoticeShown;
      }
      break;
    case kNoticeClosing:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        Kill();
      }
      break;
    default:
      break;
  }
}

void AnimatedBox::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  switch (state) {
    case kNoticeOpening:
      Outline(Scaled(left, top, right, bottom, progress, total));
      break;
    case kNoticeRevealing:
    case kNoticeClosing:
      if (image == nullptr || work == nullptr) break;
      // The glitch is rendered into the work picture, leaving image intact for the next frame and
      // for kNoticeShown. Its strength follows progress, so it calms to 0 while revealing.
      image->Draw(work.get(), 0, 0, kDrawGlitch, progress);
      if (state == kNoticeRevealing)
        work->Draw(s, left, top, kDrawCopy, 256);
      else
        work->Draw(s, left, top, kDrawAdditive, progress);
      break;
    case kNoticeShown:
      if (image != nullptr) image->Draw(s, left, top, kDrawCopy, 256);
      break;
    default:
      break;
  }
}

void AnimatedBox::BeginClose() {
  state = kNoticeClosing;
  progress = 256;
  // The box gives up its place when the fade starts, whereas the notice keeps ActiveNotice until
  // Term.
  if (ActiveBox == this) ActiveBox = nullptr;
}
