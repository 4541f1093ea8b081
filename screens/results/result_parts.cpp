// The pieces of the result board: bands, section labels, row frames, their
// small hexagons and flashes, the right-hand labels, the hexagon field and its
// glows, and the leave hint.
#include <algorithm>

#include "screens/results/result_screen.h"

namespace skillup {

namespace {

// Set by the first part that fails to get the animation, so the many parts created after it do not
// repeat the message.
bool g_aniReported = false;

ImageSurface* Screen() { return AdvRenderTarget; }

}  // namespace

// Word 9, the start delay, goes into progress, which Delayed() counts down before the motion
// reuses the same field as its clock. A negative delay counts as 0, and null params read from a
// default-constructed block.
void Part::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  x = p[2];
  y = p[3];
  frame = p[8];
  progress = std::max(p[9], 0);
  step = 0;
  span = kAppearSpan;
  baked = false;
  state = 0;
  // A failed load is not fatal: DrawFrame returns at once while ani is null, and the parts still
  // run through their states.
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kAniName, 1) : nullptr;
  if (ani == nullptr && !g_aniReported) {
    g_aniReported = true;
    SYS_DebugPrint("BattleResultScreen: \"%s\" cannot be loaded; the board counts without its pictures", kAniName);
  }
}

// Gives back what Init acquired; clearing ani keeps a second call from releasing it twice.
void Part::Term() {
  if (AdvAniBank != nullptr && ani != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void Part::DrawFrame(ImageSurface* dst, int seq, int k, int32_t px, int32_t py, int32_t mode, int32_t level,
                     int32_t xScale, int32_t yScale) const {
  if (ani == nullptr) return;
  if (dst == nullptr) dst = Screen();
  const AniFile::Sequence* s = ani->Seq(seq);
  if (dst == nullptr || s == nullptr || k < 0 || static_cast<uint32_t>(k) >= s->keyStart.size()) return;
  // keyStart turns the frame number k into the position CellAt expects, which is why k is checked
  // against its size first.
  const SpriteCell* cell = ani->CellAt(seq, static_cast<int32_t>(s->keyStart[static_cast<size_t>(k)]));
  if (cell == nullptr) return;
  level = std::clamp(level, 0, 256);
  // Scales are in 256ths, so 256 by 256 is full size and takes the plain draw; a negative scale is
  // cut to 0.
  if (xScale == 256 && yScale == 256)
    cell->Draw(dst, px, py, mode, level);
  else
    cell->DrawScaled(dst, px, py, std::max(xScale, 0), std::max(yScale, 0), mode, level);
}

ImageSurface* Part::Bake() { return AdvCaptureBackdrop(); }

// Meant to be called once per update: a delay of 3 gives false three times and true on the fourth
// call.
bool Part::Delayed() {
  if (progress > 0) {
    --progress;
    return false;
  }
  return true;
}

// The steps 12, 11, ... 1 add up to 78, which is kAppearSpan, so the first step and the span must
// change together or F() no longer ends at 256.
void Part::StartAppear() {
  progress = 0;
  step = 12;
  span = kAppearSpan;
}

bool Part::StepAppear() {
  // The step shrinks after it is added, so the motion slows down: progress goes 12, 23, 33 and F()
  // 39, 75, 108. The twelfth call reaches 78 and returns true.
  if (step > 0) progress += step--;
  return step <= 0;
}

// The reverse of the appear: progress starts full and loses 8, 7, ... 1, which is 36 in all, so
// F() falls from 256 to 0.
void Part::StartFlash() {
  span = kFlashSpan;
  progress = kFlashSpan;
  step = 8;
}

bool Part::StepFlash() {
  if (step > 0) progress -= step--;
  progress = std::max(progress, 0);
  return step <= 0;
}

namespace {

// States of the parts that appear and flash.
enum : int32_t { kDelay = 0, kAppear = 1, kFlash = 2, kDone = 3 };

// A small hexagon of a band or label: it unfolds inside its clip rectangle.
class SmallHexagon final : public Part {
 public:
  void Init(const ObjectParams* params) override {
    Part::Init(params);
    clip_ = params != nullptr ? RECT{(*params)[10], (*params)[11], (*params)[12], (*params)[13]} : RECT{0, 0, 640, 480};
  }
  void Update() override {
    if (state == kDelay && Delayed()) {
      state = kAppear;
      progress = 0;
      step = 8;
      span = kFlashSpan;
    } else if (state == kAppear) {
      if (step > 0) progress += step--;
      if (step <= 0) {
        state = kDone;
        // The picture needs the same clip as the screen gets in Draw. It is widened again
        // afterwards because other parts bake into the same surface.
        if (ImageSurface* b = Bake()) {
          b->SetClipRc(&clip_);
          Look(b, 256);
          b->SetClip(0, 0, 640, 480);
        }
        baked = true;
      }
    }
  }
  void Draw() override {
    if (state != kAppear || Screen() == nullptr) return;
    Screen()->SetClipRc(&clip_);
    Look(nullptr, F());
    Screen()->SetClip(0, 0, 640, 480);
  }

 private:
  // Two layers, the alpha one a pixel lower and to the right beneath the additive one. f drives
  // both strength and height: after the first step progress is 8, f is 56, the level 28 and the
  // height 56/256.
  void Look(ImageSurface* dst, int32_t f) {
    DrawFrame(dst, 1, 1, x + 1, y + 1, kDrawAlpha, 128 * f / 256, 256, f);
    DrawFrame(dst, 1, 0, x, y, kDrawAdditive, 128 * f / 256, 256, f);
  }
  RECT clip_{0, 0, 640, 480};
};

// The clip is in screen coordinates, not relative to the hexagon, and travels in words 10 to 13,
// where SmallHexagon::Init reads it.
ScreenObject* MakeHexagon(int32_t px, int32_t py, int32_t delay, const RECT& clip) {
  ObjectParams p;
  p[2] = px;
  p[3] = py;
  p[9] = delay;
  p[10] = clip.left, p[11] = clip.top, p[12] = clip.right, p[13] = clip.bottom;
  return AdvAddObject(new SmallHexagon, &p);
}

// A flash piece: a frame drawn at its place plus an offset that closes to 0
// while the flash runs out.
struct FlashPiece {
  int seq, k, mode;
  int32_t dx, dy;      // baked place relative to the part
  int32_t fromX, fromY;  // where it starts, relative to the baked place
};

// The band, section label and row frame: delay, appear, flash, baked.
class BoardPiece : public Part {
 public:
  // Subclasses fill in the three hooks: DrawMoving for the frames of the appear, BakeLook once on
  // arrival, and Arrived to set up children, piece_ and pieces_.
  void Update() override {
    switch (state) {
      case kDelay:
        if (Delayed()) {
          StartAppear();
          state = kAppear;
        }
        break;
      case kAppear:
        if (StepAppear()) {
          // The main look must enter the picture before the flash pieces, which are baked over it
          // when the flash ends. Arrived has to run before pieces_ is tested, since it sets that
          // count.
          BakeLook();
          Arrived();
          if (pieces_ == 0) {
            state = kDone;
          } else {
            StartFlash();
            state = kFlash;
          }
        }
        break;
      case kFlash:
        if (StepFlash()) {
          // Offset 0 and level 128 are the values Draw's formulas reach at f = 0, so the pieces do
          // not jump when they are baked.
          for (int i = 0; i < pieces_; ++i) DrawPiece(Bake(), piece_[i], 0, 128);
          state = kDone;
          baked = true;
        }
        break;
      default:
        break;
    }
  }
  void Draw() override {
    if (state == kAppear) {
      DrawMoving();
    } else if (state == kFlash) {
      // The pieces fade in while their offset closes. At progress 15, f is 106: a start offset of
      // 16 has shrunk to 6 and the level has risen from 0 to 75.
      const int32_t f = F();
      for (int i = 0; i < pieces_; ++i) DrawPiece(nullptr, piece_[i], f, 128 - 128 * f / 256);
    }
  }
  // The hexagons are objects of their own, so they have to be killed along with the piece that
  // made them.
  void Kill() override {
    for (ScreenObject*& c : children_)
      if (c != nullptr) {
        c->Kill();
        c = nullptr;
      }
    dead = 1;
  }

 protected:
  virtual void DrawMoving() = 0;
  virtual void BakeLook() = 0;
  // After the appear: children and flash pieces.
  virtual void Arrived() = 0;
  void DrawPiece(ImageSurface* dst, const FlashPiece& p, int32_t f, int32_t level) const {
    DrawFrame(dst, p.seq, p.k, x + p.dx + p.fromX * f / 256, y + p.dy + p.fromY * f / 256, p.mode, level);
  }
  FlashPiece piece_[4] = {};
  int pieces_ = 0;
  ScreenObject* children_[7] = {};
};

class Band final : public BoardPiece {
 protected:
  // Slides in from the right edge: at F() = 39 the band stands at x = 543, at 256 it reaches 0.
  void DrawMoving() override { DrawFrame(nullptr, 0, frame, 640 - 640 * F() / 256, y, kDrawAdditive, 256); }
  void BakeLook() override { DrawFrame(Bake(), 0, frame, 0, y, kDrawAdditive, 256); }
  void Arrived() override {
    // DrawPiece measures from x, and the band was baked at 0 whatever x it was created with.
    x = 0;
    // Frame 0 is the header band; other bands leave pieces_ at 0 and finish without a flash.
    if (frame != 0) return;
    static constexpr int32_t kHex[7][3] = {{219, 20, 0}, {237, 30, 1}, {255, 20, 2}, {255, 40, 2},
                                           {273, 30, 3}, {291, 20, 4}, {291, 40, 4}};
    // These are screen positions, which fit a band at the top left corner. The third number is the
    // delay, so hexagons sharing an x unfold together.
    for (int i = 0; i < 7; ++i) children_[i] = MakeHexagon(kHex[i][0], kHex[i][1], kHex[i][2], RECT{0, 0, 296, 34});
    // Opened from the band's middle line over 16 pixels.
    piece_[0] = {2, 5, kDrawAlpha, 51, 3, 0, 16};
    // Piece 0 starts at 3 + 16 = 19 and this one at 35 - 16 = 19, so the two edges part from a
    // common line; the additive pair does the same from 18.
    piece_[1] = {2, 6, kDrawAlpha, 51, 35, 0, -16};
    piece_[2] = {0, 21, kDrawAdditive, 51, 2, 0, 16};
    piece_[3] = {0, 22, kDrawAdditive, 51, 34, 0, -16};
    pieces_ = 4;
  }
};

class SectionLabel : public BoardPiece {
 protected:
  // Comes in from 64 pixels to the left, with f as both position and strength: at f = 39 it is at
  // x - 55 with level 39.
  void DrawMoving() override {
    const int32_t f = F();
    DrawFrame(nullptr, 0, frame, x - 64 + 64 * f / 256, y, kDrawAdditive, f);
  }
  void BakeLook() override { DrawFrame(Bake(), 0, frame, x, y, kDrawAdditive, 256); }
  void Arrived() override {
    const RECT clip{x - 7, y - 7, x + 72, y + 94};
    children_[0] = MakeHexagon(x + 33, y + 7, 0, clip);
    children_[1] = MakeHexagon(x + 51, y + 17, 1, clip);
    children_[2] = MakeHexagon(x + 69, y + 7, 2, clip);
    // The corner pieces close in from 40 pixels across and 50 up or down.
    piece_[0] = {2, 0, kDrawAlpha, -6, -6, -40, -50};
    piece_[1] = {2, 1, kDrawAlpha, -6, 19, -40, 50};
    piece_[2] = {0, 18, kDrawAdditive, -7, -7, -40, -50};
    piece_[3] = {0, 19, kDrawAdditive, -7, 18, -40, 50};
    pieces_ = 4;
  }
};

class RowFrame final : public SectionLabel {
 protected:
  // Replaces the label's version without calling it, so a row frame gets corner pieces but no
  // hexagons, and children_ stays empty.
  void Arrived() override {
    piece_[0] = {2, 2, kDrawAlpha, 1, -4, -32, -16};
    piece_[1] = {2, 3, kDrawAlpha, 1, 22, -32, 16};
    piece_[2] = {0, 16, kDrawAdditive, 0, -5, -32, -16};
    piece_[3] = {0, 17, kDrawAdditive, 0, 21, -32, 16};
    pieces_ = 4;
  }
};

// A right-hand label: comes in bright and trembling, then stays at 160.
class RightLabel final : public Part {
 public:
  void Update() override {
    // Counts during the delay too; Draw uses just its lowest bit, to swap the direction of the
    // shake each update.
    ++count;
    if (state == 0 && Delayed()) {
      state = 1;
      level_ = 256;
    } else if (state == 1) {
      level_ = std::max(level_ - 16, 160);
      if (level_ == 160) state = 2;
    }
  }
  void Draw() override {
    if (state == 0) return;
    // Shrinks with the brightness: level 256 gives -3, 240 gives -2, 208 gives -1, and from 176
    // down the division yields 0, so the label is still before it settles at 160.
    const int32_t shake = (160 - level_) / 32;
    DrawFrame(nullptr, 3, frame, x, (count & 1) != 0 ? y + shake : y - shake, kDrawAdditive, level_);
  }

 private:
  int32_t level_ = 256;
};

// The hexagon field's cell and its glow share one clock: delay, unfold over 8
// frames, idle for 256, pulse over 8, idle again.
enum : int32_t { kCellDelay = 0, kCellUnfold = 1, kCellIdle = 2, kCellPulse = 3 };

class CellClock : public Part {
 public:
  // Cell and glow run this same code from the same delay, so they stay in step without talking to
  // each other.
  void Update() override {
    switch (state) {
      case kCellDelay:
        if (Delayed()) {
          state = kCellUnfold;
          progress = 0;
          step = 8;
          span = kFlashSpan;
        }
        break;
      case kCellUnfold:
        if (step > 0) progress += step--;
        if (step <= 0) {
          state = kCellIdle;
          progress = 0;
        }
        break;
      case kCellIdle:
        // While idle, progress is a plain frame counter that runs far past span, so F() means
        // nothing here and the idle branches of Draw do not use it.
        if (++progress >= 256) {
          state = kCellPulse;
          progress = kFlashSpan;
          step = 8;
        }
        break;
      case kCellPulse:
        if (step > 0) progress -= step--;
        if (step <= 0) {
          state = kCellIdle;
          progress = 0;
        }
        break;
      default:
        break;
    }
  }
};

class CellGlow final : public CellClock {
 public:
  void Draw() override {
    // The pulse starts at level 256 and sinks towards 160; after it the glow rests at 128.
    const int32_t f = F();
    if (state == kCellUnfold)
      DrawFrame(nullptr, 1, 2, x, y, kDrawAdditive, 160 * f / 256, 256, f);
    else if (state == kCellIdle)
      DrawFrame(nullptr, 1, 2, x, y, kDrawAdditive, 128);
    else if (state == kCellPulse)
      DrawFrame(nullptr, 1, 2, x, y, kDrawAdditive, 160 + 96 * f / 256);
  }
};

class HexCell final : public CellClock {
 public:
  void Init(const ObjectParams* params) override {
    CellClock::Init(params);
    layer = 7;
    glow_ = nullptr;
    // Word 8 is a flag here, not a frame number. The glow gets the original delay from the params,
    // which keeps its clock equal to the cell's.
    if (params != nullptr && frame != 0) {
      ObjectParams p;
      p[2] = x;
      p[3] = y;
      p[9] = (*params)[9];
      glow_ = AdvAddObject(new CellGlow, &p);
    }
  }
  void Draw() override {
    // In a pulse both scales are 256 - f / 4, so the cell jumps to 192, three quarters of its
    // size, and grows back.
    const int32_t f = F(), px = x + 11, py = y + 7;
    if (state == kCellUnfold)
      DrawFrame(nullptr, 1, 3, px, py, kDrawAlpha, 128 * f / 256, 256, f);
    else if (state == kCellIdle)
      DrawFrame(nullptr, 1, 3, px, py, kDrawAlpha, 128);
    else if (state == kCellPulse)
      DrawFrame(nullptr, 1, 3, px, py, kDrawAlpha, 128, 256 - f / 4, 256 - f / 4);
  }
  // The glow is a separate object that would otherwise go on pulsing without its cell.
  void Kill() override {
    if (glow_ != nullptr) glow_->Kill();
    glow_ = nullptr;
    dead = 1;
  }

 private:
  ScreenObject* glow_ = nullptr;
};

// The leave hint: fades in and stays.
class LeaveHint final : public Part {
 public:
  // Reaches full strength after 16 updates and is held there.
  void Update() override { level_ = std::min(level_ + 16, 256); }
  void Draw() override { DrawFrame(nullptr, 8, 0, 386, 2, kDrawAlpha, level_); }

 private:
  int32_t level_ = 0;
};

}  // namespace

ScreenObject* NewSmallHexagon() { return new SmallHexagon; }

ScreenObject* NewBand() { return new Band; }
ScreenObject* NewSectionLabel() { return new SectionLabel; }
ScreenObject* NewRowFrame() { return new RowFrame; }
ScreenObject* NewRightLabel() { return new RightLabel; }
ScreenObject* NewHexCell() { return new HexCell; }
ScreenObject* NewLeaveHint() { return new LeaveHint; }

}  // namespace skillup
