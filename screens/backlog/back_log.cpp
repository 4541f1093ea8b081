/*
 * Shows past messages as a scrollable list over a tinted picture of the scene. BackLog runs as a
 * state machine from Update: it builds the screen once, waits for the close button to arrive,
 * handles input or a scroll-bar drag, then counts down to its own end. Each BackLogLine slides,
 * blinks, draws and closes by itself, but borrows the background picture that BackLog owns. Slot 0
 * holds the last log entry at the bottom of the list, and higher slots lie further up. Scrolling
 * goes through the bar first, and the lines follow the distance it really moved.
 */
#include "screens/backlog/back_log.h"

#include <algorithm>
#include <vector>

#include "engine/services.h"
#include "screens/services.h"

namespace {

constexpr const char kBackLogAni[] = "BackLog.ani";
constexpr const char kMenuTitleAni[] = "MenuTitle.ani";
constexpr int32_t kFrameR = 56, kFrameG = 179, kFrameB = 133;
// The sum 8 + 7 + ... + 1: animations here step by a count that shrinks by one each update, which
// makes them slow down towards the end.
constexpr int32_t kBlinkFull = 36;

// Numbers start at 1; an empty sound slot stays silent.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// Clamps while the values are still signed, since a negative one would turn into a huge unsigned
// number.
uint16_t Rgb(int32_t r, int32_t g, int32_t b) {
  return PackPixel(g_PixelFormat, static_cast<uint32_t>(std::clamp(r, 0, 255)),
                   static_cast<uint32_t>(std::clamp(g, 0, 255)), static_cast<uint32_t>(std::clamp(b, 0, 255)));
}

}  // namespace

// ---------------------------------------------------------------------------
// BackLogLine
// ---------------------------------------------------------------------------

BackLogLine::~BackLogLine() {
  // Only a placeholder face is deleted here; one from the image cache goes back to it in Term.
  // Term clears what it frees, so nothing is freed twice.
  delete faceCell;
  if (placeholder != 0) delete face;
}

// Reads the line's index from parameter 1, colour from 8, text from 17 and the borrowed background
// from 22.
void BackLogLine::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  id = p[1];
  face = nullptr;
  blink = 0;
  phase = 0;
  background = p.Pointer<ImageSurface>(22);
  total = 36;

  ObjectParams m;
  m[0] = p[8];
  m[1] = -1;
  m[2] = 0;
  m[3] = 0;
  m[8] = AdvGetTextColour(p[8]);
  m[9] = kTextBackLog;
  m[10] = 560;
  m[11] = 1;
  m[12] = 4;
  m.SetText(17, p.Text(17) != nullptr ? p.Text(17) : "");
  // The text object must exist before the steps below, which read its height, face name and voice
  // flag.
  text = static_cast<MessageText*>(AdvAddObject(new MessageText, &m));
  lineWidth = 640;
  lineHeight = text->GetHeight() + 8;

  if (text->faceName[0] != '\0') {
    ImageCache* cache = AdvImageCache();
    face = cache != nullptr ? cache->Acquire(AdvGroups[kGroupFace], text->faceName, 0) : nullptr;
    if (face == nullptr) {
      // Without a cache or a loaded picture, the line makes its own blank face and has to delete
      // it itself.
      face = new ImageSurface(48, 48, 0);
      placeholder = 1;
    }
    const int32_t cell[6] = {0, 0, 48, 48, 24, 24};
    faceCell = new SpriteCell(face, cell);
    // Leaves room for the 48-pixel face: a text height of 30 gives 38 above, raised here to 56.
    lineHeight = std::max(lineHeight, 56);
  }
  height = lineHeight;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kBackLogAni, 0) : nullptr;
  voice = text->HasVoice();
}

void BackLogLine::Term() {
  // The cell goes before the face it was built on.
  delete faceCell;
  faceCell = nullptr;
  if (placeholder != 0) {
    delete face;
  } else if (face != nullptr && AdvImageCache() != nullptr) {
    AdvImageCache()->Release(face);
  }
  face = nullptr;
  placeholder = 0;
  if (text != nullptr) text->Kill();
  text = nullptr;
  background = nullptr;
  MenuWidget::Term();
}

// The text follows y only and keeps its own left margin.
void BackLogLine::SetPos(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
  if (text != nullptr) text->SetPos(text->leftMargin, ny + MessageFontHeight(0) + 5);
}

// Starts an eight-update slide from the current position, so SetPos must come first. Update adds
// 8, 7, ... 1 to progress: over a distance of 360 the line has moved 80, then 150, and finally
// 360.
void BackLogLine::MoveTo(int32_t nx, int32_t ny) {
  homeX = x;
  homeY = y;
  targetX = nx;
  targetY = ny;
  progress = 0;
  frames = 8;
  total = 36;
  state = 1;
}

// Shifts both ends of the slide too; otherwise the next Update of a line still moving would undo
// the scroll.
void BackLogLine::Scroll(int32_t dy) {
  homeY += dy;
  targetY += dy;
  SetPos(x, y + dy);
}

bool BackLogLine::HitTestAni(int32_t px, int32_t py) {
  return px >= 32 && px < 592 && py >= y && py < y + lineHeight;
}

void BackLogLine::Update() {
  const int32_t t = total != 0 ? total : 1;
  if (state == 1) {
    progress += frames;
    if (--frames <= 0) state = 0;
    SetPos(x, homeY + (targetY - homeY) * progress / t);
  } else if (state == 2) {
    // Closing runs backwards from 36 through 28, 21, 15, 10, 6, 3 and 1 to 0, where the line ends
    // itself.
    progress -= frames;
    if (--frames <= 0) {
      Kill();
      return;
    }
  }
  if (blink != 0 && blinkStep > 0) {
    blinkCounter += blinkStep;
    --blinkStep;
  }
  phase = (phase + 1) % 24;
}

// Draws the line between top and bottom; level (0 to 256) fades it while closing and is 256
// otherwise.
void BackLogLine::DrawParts(ImageSurface* s, int32_t top, int32_t bottom, int32_t level, bool closing) {
  const int32_t p = std::clamp(blinkCounter, 0, kBlinkFull);
  const bool lit = blink != 0 && !closing;
  if (background != nullptr && bottom > top) {
    // Source and destination are the same screen area, so the scene stands still while the lines
    // scroll over it.
    const RECT strip{32, top, 592, bottom};
    if (closing)
      background->DrawRect(s, 32, top, &strip, kDrawBrighten, level);
    else if (lit)
      background->DrawRect(s, 32, top, &strip, kDrawBrighten, (256 - p * 256 / kBlinkFull) / 2 + 64);
    else
      background->DrawRect(s, 32, top, &strip, kDrawCopy, 256);
  }
  uint16_t frame = Rgb(kFrameR, kFrameG, kFrameB);
  // The highlight fades from white to the frame colour: red is 255 at p = 0, 156 at 18 and 56 at
  // 36. The strip's brightness falls from 192 to 64 alongside.
  if (lit)
    frame = Rgb(255 - p * (255 - kFrameR) / kBlinkFull, 255 - p * (255 - kFrameG) / kBlinkFull,
                255 - p * (255 - kFrameB) / kBlinkFull);
  // The frame lies one pixel outside the strip. Half of the starting level 256 is 128, so closing
  // begins without a jump.
  s->FrameRect(31, top - 1, 593, bottom + 1, frame, kDrawAlpha, closing ? level / 2 : 128);
  const int32_t middle = (top + bottom) / 2;
  if (faceCell != nullptr) {
    if (closing)
      faceCell->DrawScaled(s, 72, middle, 256, level, kDrawAdditive, 256);
    else
      faceCell->Draw(s, 72, middle, kDrawCopy, 256);
  }
  const int32_t pieces = closing ? level : 256;
  if (ani != nullptr) {
    ani->DrawFrame(s, 32, top, 1, 0, kDrawAdditive, pieces);
    ani->DrawFrame(s, 592, bottom, 1, 1, kDrawAdditive, pieces);
  }
  s->FillRect(25, top + 40, 30, bottom - 1, frame, kDrawAdditive, pieces);
  s->FillRect(594, top + 1, 599, bottom - 40, frame, kDrawAdditive, pieces);
  if (voice != 0 && ani != nullptr) {
    // A pulse that rises from 256 to 352 at phase 12 and falls to 264 at phase 23, meeting 256
    // again on the wrap. The animation frame changes every four updates.
    const int32_t mark = phase < 12 ? phase * 8 + 256 : (56 - phase) * 8;
    ani->DrawFrame(s, 32, top, 0, (phase / 4) % 3, kDrawAdditive, closing ? mark * level / 256 : mark);
  }
}

void BackLogLine::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || y > 640 || y + lineHeight < 0) return;
  if (placeholder != 0 && face != nullptr) face->FillRect(0, 0, 48, 48, 0, kDrawGlitch, 256);
  // Keeps scrolled lines inside the view; the full clip is restored afterwards for whatever draws
  // next.
  s->SetClip(0, BackLog::kViewTop, 640, BackLog::kViewBottom);
  if (state == 2) {
    const int32_t value = std::max(progress, 0);
    // The line folds towards its middle: at height 56 and value 28, half is 21 and the level 199.
    const int32_t half = value * lineHeight / kBlinkFull / 2;
    const int32_t middle = y + lineHeight / 2;
    DrawParts(s, middle - half, middle + half, value * 256 / kBlinkFull, true);
  } else {
    DrawParts(s, y, y + lineHeight, 256, false);
  }
  s->SetClip(0, 0, 640, 480);
}

void BackLogLine::BeginClose() {
  StopBlink();
  state = 2;
  frames = 8;
  total = 36;
  progress = 36;
  if (text != nullptr) text->BeginClose();
  // The text now closes by itself; dropping the pointer keeps Term from killing it early.
  text = nullptr;
}

// ---------------------------------------------------------------------------
// BackLog
// ---------------------------------------------------------------------------

BackLog::~BackLog() { delete image; }

// Building waits for Update, because a running transition may not hold its picture yet.
void BackLog::Init(const ObjectParams*) {
  ActiveBackLog = this;
  selection = nullptr;
  scrollBar = nullptr;
  titleBar = nullptr;
  y = 0;
  for (MenuWidget*& s : slots) s = nullptr;
  totalHeight = 0;
  lineCount = 0;
}

void BackLog::Term() {
  // Another log may have become the active one, so only its own entry is cleared.
  if (ActiveBackLog == this) ActiveBackLog = nullptr;
  delete image;
  image = nullptr;
}

void BackLog::Build() {
  image = new ImageSurface(640, 480, 0);
  image->Clear();
  // The scene under the menus: the picture the transition holds when it has
  // one (so the menu sliding away over it stays out), else the screen as it is.
  if (ActiveTransition != nullptr && ActiveTransition->state == 1) {
    // Draws the transition into the picture by swapping the render target, which must be put back
    // afterwards.
    ImageSurface* screen = AdvRenderTarget;
    AdvRenderTarget = image;
    ActiveTransition->Draw();
    AdvRenderTarget = screen;
  } else if (AdvRenderTarget != nullptr) {
    AdvRenderTarget->Draw(image, 0, 0, kDrawCopy, 256);
  }
  image->FillRect(0, 0, 640, 480, Rgb(16, 48, 16), kDrawAdditive, 256);

  std::vector<const BackLogEntry*> entries;
  if (AdvBackLog != nullptr)
    for (void* e = AdvBackLog->Last(); e != nullptr && entries.size() < kLineSlots; e = AdvBackLog->Prev())
      entries.push_back(static_cast<const BackLogEntry*>(e));
  // Stacks the lines upwards from 0: heights 56 and 38 give bases -56 and -94. They start above
  // the screen, and adding kViewBottom rests the first line on the view's lower edge.
  int32_t base = 0;
  for (const BackLogEntry* entry : entries) {
    ObjectParams p;
    // The id equals the slot index, which the Up and Down handling relies on.
    p[1] = lineCount;
    p[8] = static_cast<int32_t>(entry->colour);
    p.SetText(17, entry->text);
    p.SetPointer(22, image);
    auto* line = static_cast<BackLogLine*>(AdvAddObject(new BackLogLine, &p));
    slots[lineCount++] = line;
    totalHeight += line->lineHeight;
    base -= line->lineHeight;
    line->baseY = line->exitY = base;
    line->SetPos(0, base);
    line->MoveTo(0, base + kViewBottom);
  }

  ObjectParams t;
  t[1] = 2;
  titleBar = AdvAddObject(new MenuTitleBar, &t);
  ObjectParams c;
  c[1] = kCloseSlot;
  c[2] = 589, c[3] = 36;
  c[4] = 589, c[5] = 4;
  c[8] = 589, c[9] = -28;
  c[10] = 1, c[11] = 0;
  c.SetText(17, kMenuTitleAni);
  slots[kCloseSlot] = static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &c));
  // Without a bar the list fits the view, and ScrollTo does nothing.
  if (totalHeight > kView) {
    ObjectParams b;
    b[2] = 640, b[3] = kViewTop;
    b[8] = 612, b[9] = kViewTop, b[10] = 640, b[11] = kViewBottom;
    b[12] = totalHeight + kView;
    b[13] = kView;
    b[14] = totalHeight;
    scrollBar = AdvAddObject(NewScrollBar(), &b);
  }
  // With no line to show the close button is chosen.
  selection = lineCount > 0 ? slots[0] : slots[kCloseSlot];
  selection->StartBlink();
  state = kArriving;
}

// Reads the position back because the bar has the last word on it. Going from 100 to 130 moves the
// lines by -30, that is, upwards.
void BackLog::ScrollTo(int32_t position) {
  if (scrollBar == nullptr) return;
  const int32_t old = ScrollBar_Position(scrollBar);
  ScrollBar_SetPosition(scrollBar, position);
  const int32_t dy = old - ScrollBar_Position(scrollBar);
  if (dy == 0) return;
  for (int i = 0; i < lineCount; ++i) Line(i)->Scroll(dy);
}

void BackLog::Select(MenuWidget* next) {
  if (next == nullptr || next == selection) return;
  if (selection != nullptr) selection->StopBlink();
  selection = next;
  selection->StartBlink();
  PlaySystem(1);
}

void BackLog::Activate() {
  if (selection == nullptr) return;
  // Compared before the cast below, as the close button is not a BackLogLine.
  if (selection == slots[kCloseSlot]) {
    BeginClose();
    PlaySystem(2);
    return;
  }
  auto* line = static_cast<BackLogLine*>(selection);
  const bool played = line->text != nullptr && line->text->ReplayVoice() != 0;
  PlaySystem(played ? 2 : 5);
}

// Handles one action per update, in order of priority. A click acts only on the widget already
// selected; moving the mouse is what selects.
void BackLog::Interact() {
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  if ((MouseRecord.buttons & mousebits::PrimaryPressed) != 0) {
    // A miss is -1; 0 and 1 page back and forward, and higher values start a drag.
    const int32_t hit = scrollBar != nullptr ? ScrollBar_HitTest(scrollBar, mx, my) : -1;
    if (hit >= 0) {
      const int32_t position = ScrollBar_Position(scrollBar);
      if (hit == 0) {
        ScrollTo(position - kView);
      } else if (hit == 1) {
        ScrollTo(position + kView);
      } else {
        state = kDragging;
        dragStartY = my;
        dragStartPosition = position;
      }
      return;
    }
    if (selection != nullptr && selection->HitTestAni(mx, my)) {
      Activate();
      return;
    }
  }
  if ((GamePad.pressed & padbits::Z) != 0) {
    Activate();
    return;
  }
  const uint16_t repeat = GamePad.repeat;
  if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & padbits::X) != 0) {
    BeginClose();
    PlaySystem(4);
  } else if ((repeat & (padbits::Up | padbits::Down)) != 0) {
    // Also keeps the index below from becoming -1.
    if (lineCount == 0) return;
    const bool older = (repeat & padbits::Up) != 0;
    const bool onLine = selection != nullptr && selection != slots[kCloseSlot];
    int next;
    // Up means a higher slot, and both directions wrap. With three lines, Up from 2 gives 0 and
    // Down from 0 gives 2; from the close button they give 0 and 2.
    if (older)
      next = onLine && selection->id + 1 < lineCount ? selection->id + 1 : 0;
    else
      next = onLine && selection->id > 0 ? selection->id - 1 : lineCount - 1;
    if (selection != nullptr) selection->StopBlink();
    selection = slots[next];
    selection->StartBlink();
    if (scrollBar != nullptr) {
      const BackLogLine* line = Line(next);
      // totalHeight + baseY is the line's top within the whole list. With 1000 and -300 that is
      // 700; half of a height of 56 makes 728, and taking off half the view aims to centre it.
      ScrollTo(totalHeight + line->baseY + line->lineHeight / 2 - kView / 2);
    }
    PlaySystem(1);
  } else if (MouseMoved != 0) {
    for (MenuWidget* s : slots)
      if (s != nullptr && s != selection && s->HitTestAni(mx, my)) {
        Select(s);
        break;
      }
  }
}

void BackLog::Update() {
  switch (state) {
    case kBuilding:
      // Built once the transition has its picture, or at once without one.
      if (ActiveTransition == nullptr || ActiveTransition->state == 1) Build();
      break;
    case kArriving:
      if (slots[kCloseSlot] != nullptr && slots[kCloseSlot]->state == 1) state = kInteractive;
      break;
    case kInteractive:
      Interact();
      break;
    case kDragging:
      if ((MouseRecord.buttons & mousebits::PrimaryHeld) == 0) {
        state = kInteractive;
      } else {
        // Measured from the drag's start, so rounding does not build up. 376 pixels cover the full
        // height: 94 pixels of a 1000-high list scroll 250. The 64-bit product cannot overflow.
        const int64_t moved = int64_t{MouseRecord.y - dragStartY} * totalHeight / 376;
        ScrollTo(static_cast<int32_t>(std::clamp<int64_t>(dragStartPosition + moved, INT32_MIN, INT32_MAX)));
      }
      break;
    case kClosing:
      if (--progress <= 0) Kill();
      break;
    default:
      break;
  }
}

// Each child closes by itself and its pointer is dropped, so a repeated call must stop at the
// state check.
void BackLog::BeginClose() {
  if (state == kClosing) return;
  if (AdvVoice != nullptr) AdvVoice->Stop();
  if (titleBar != nullptr) titleBar->BeginClose();
  titleBar = nullptr;
  for (MenuWidget*& s : slots) {
    if (s != nullptr) s->BeginClose();
    s = nullptr;
  }
  selection = nullptr;
  lineCount = 0;
  if (scrollBar != nullptr) scrollBar->BeginClose();
  scrollBar = nullptr;
  if (ActiveBackLog == this) ActiveBackLog = nullptr;
  state = kClosing;
  // The lines need only 8 updates to close, so the picture they borrow, freed in Term, outlasts
  // them.
  progress = 256;
}

ScreenObject* NewBackLog() { return new BackLog; }
