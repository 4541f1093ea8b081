// A level panel of the result board and its marks: it slides in, flashes,
// then counts the experience gained into its gauge (a grade at every 10000,
// up to the top grade) and the cost reduction off its cost gauge (down to a
// third of the full cost), with a tick per step and a jingle per grade.
#include <algorithm>
#include <cstring>

#include "screens/results/result_screen.h"

namespace {

using namespace skillup;

// Grades run from 0 to 2, and the gauge is shown full at the top one.
constexpr int32_t kTopGrade = 2;
constexpr int32_t kGradeSpan = 10000;
constexpr int32_t kExperienceStep = 100;
// The cost gauge uses one column per point. With the 6 pixel slant, 130 columns fit the 137 pixel
// surface made in Init.
constexpr int32_t kMaxCost = 130;
// The gauge's fill is measured as 128 units along its top edge plus 48 down its right edge, two
// units per pixel there; see CutGauge.
constexpr int32_t kGaugeUnits = 176;

enum : int32_t { kDelay = 0, kSlide = 1, kFlash = 2, kCount = 3 };

// Shared by all panels, so a missing sound or font is reported once and not once per row.
bool g_soundReported = false, g_fontReported = false;

uint16_t Rgb(int32_t r, int32_t g, int32_t b) {
  return PackPixel(g_PixelFormat, static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

// The caller owns the surface. Null means it could not be created, and users of these surfaces
// test for that before drawing.
ImageSurface* NewWorkSurface(int32_t w, int32_t h) {
  auto* s = new ImageSurface;
  if (s->Create(w, h, 1) != 1) {
    delete s;
    return nullptr;
  }
  s->Clear();
  return s;
}

// The level mark of a row: 0 a grade gained now, 1 a row at its top.
class LevelMark final : public Part {
 public:
  void Update() override {
    ++count;
    level_ = std::max(level_ - 32, 0);
  }
  void Draw() override {
    // The mark shakes up and down on alternate updates. The shift is 1 pixel while level_ is 128
    // or more and 0 once it drops below, so the shaking ends before the fade does.
    const int32_t shift = (count & 1) != 0 ? level_ / 128 : -(level_ / 128);
    DrawFrame(nullptr, 7, frame, 481, y + 15 + shift, kDrawAlpha, level_ / 4 + 128);
    DrawFrame(nullptr, 7, frame, 480, y + 14 + shift, kDrawAdditive, level_ / 4 + 256);
    // For a newly gained grade, an extra copy fades out while its last argument grows from 256 to
    // 512.
    if (frame == 0) DrawFrame(nullptr, 7, 0, 480, y + 14, kDrawAdditive, level_, 256, 512 - level_);
  }

 private:
  int32_t level_ = 256;
};

class LevelGlow final : public Part {
 public:
  void Update() override {
    if (baked) return;
    level_ = std::min(level_ + 8, 64);
    if (level_ == 64) {
      // Once at full level the glow is drawn a single time into the baked surface and Draw goes
      // quiet. Drawing it in both places would add its light twice.
      DrawFrame(Bake(), 0, 10, x, y, kDrawAdditive, 64);
      baked = true;
    }
  }
  void Draw() override {
    if (!baked) DrawFrame(nullptr, 0, 10, x, y, kDrawAdditive, level_);
  }

 private:
  int32_t level_ = 0;
};

class LowestCostMark final : public Part {
 public:
  void Update() override {
    if (baked) return;
    ++count;
    level_ = std::max(level_ - 32, 0);
    // The mark settles on the eighth update and is baked then, at the level and position its last
    // live frames approach.
    if (level_ == 0) {
      DrawFrame(Bake(), 5, 0, x, y, kDrawAdditive, 256);
      baked = true;
    }
  }
  void Draw() override {
    if (baked) return;
    const int32_t shift = (count & 1) != 0 ? level_ / 128 : -(level_ / 128);
    DrawFrame(nullptr, 5, 0, x + shift, y, kDrawAdditive, level_ / 4 + 256);
  }

 private:
  int32_t level_ = 256;
};

// The cost reduction gained, as a sign and digits on a picture of its own.
class ReductionNumber final : public Part {
 public:
  ~ReductionNumber() override { delete picture_; }
  void Init(const ObjectParams* params) override {
    Part::Init(params);
    int32_t digits[12];
    const int32_t n = AdvSplitDigits(std::max(frame, 0), digits, 1);
    // The clamp keeps the digit indexes inside the array and leaves at least one digit to draw.
    digits_ = std::clamp(n, 1, 12);
    delete picture_;
    picture_ = NewWorkSurface(8 * digits_ + 8, 9);
    if (picture_ != nullptr) {
      DrawFrame(picture_, 6, 10, 4, 4, kDrawCopy, 256);
      // The digits are read from the end of the array towards its start. For 25 the surface is 24
      // pixels wide, with cell 10 at 4 and the two digits at 12 and 20.
      for (int i = 0; i < digits_; ++i) DrawFrame(picture_, 6, digits[digits_ - 1 - i], 12 + 8 * i, 4, kDrawCopy, 256);
    }
    progress = 0;
    step = 8;
    span = kFlashSpan;
  }
  void Term() override {
    delete picture_;
    picture_ = nullptr;
    Part::Term();
  }
  void Update() override {
    if (baked) return;
    // The steps 8, 7, down to 1 advance progress by 36 over eight updates, fast at first and then
    // slower.
    if (step > 0) progress += step--;
    if (step <= 0) {
      Show(Bake(), 256, 256);
      baked = true;
    }
  }
  void Draw() override {
    if (baked) return;
    const int32_t f = F();
    Show(nullptr, 256, 256);
    // A second copy is drawn over the steady one, its scale and level both set by f: at f = 128 it
    // has twice the size and half the level.
    Show(nullptr, 256 + 2 * f, 256 - f);
  }

 private:
  // The picture centred on (x, y) at a scale (8.8).
  void Show(ImageSurface* dst, int32_t scale, int32_t level) {
    if (dst == nullptr) dst = AdvRenderTarget;
    if (picture_ == nullptr || dst == nullptr) return;
    const int32_t w = 8 * digits_ + 8, h = 9;
    // The last two values are the cell's centre, half the width across, so scaling keeps the
    // number in place.
    const int32_t cell[6] = {0, 0, w, h, 4 * digits_ + 4, 4};
    const SpriteCell c(picture_, cell);
    level = std::clamp(level, 0, 256);
    if (scale == 256)
      c.Draw(dst, x, y, kDrawAdditive, level);
    else
      c.DrawScaled(dst, x, y, scale, scale, kDrawAdditive, level);
  }
  ImageSurface* picture_ = nullptr;
  int digits_ = 1;
};

ScreenObject* Make(ScreenObject* part, int32_t px, int32_t py, int32_t word8) {
  ObjectParams p;
  p[2] = px;
  p[3] = py;
  p[8] = word8;
  return AdvAddObject(part, &p);
}

}  // namespace

// Term clears the pointers it deletes, so this frees only what is left when Term has not run.
SkillUpLevelPanel::~SkillUpLevelPanel() {
  for (ImageSurface* s : {name_, cost_, pips_, experience_, scratch_}) delete s;
}

const BattleResultRow& SkillUpLevelPanel::Row() const {
  return BattleResultSlots[std::clamp(row, 0, kBattleResultSlots - 1)];
}

int32_t SkillUpLevelPanel::FullCost() const { return std::clamp<int32_t>(Row().cost, 0, kMaxCost); }

// Loads the row's result into the counters and draws the gauges in their starting state. Values
// from the row are clamped here, because the later drawing and counting rely on their ranges.
void SkillUpLevelPanel::Init(const ObjectParams* params) {
  Part::Init(params);
  row = params != nullptr ? (*params)[1] : 0;
  const BattleResultRow& r = Row();
  grade = std::clamp<int32_t>(r.grade, 0, kTopGrade);
  // The limit is applied while the value is still unsigned, so a huge one cannot turn negative in
  // the cast.
  shownExperience = startExperience = static_cast<int32_t>(std::min<uint32_t>(r.startExperience, kGradeSpan));
  experienceLeft = static_cast<int32_t>(std::min<uint32_t>(r.gainedExperience, 3 * kGradeSpan));
  shownCost = std::clamp<int32_t>(r.costBefore, 0, kMaxCost);
  reductionLeft = std::max<int32_t>(r.costGained, 0);
  jingles = 0;
  if (AdvSoundCache != nullptr) {
    tick_ = AdvSoundCache->Acquire(AdvMainGroup(), kTickSound);
    jingle_ = AdvSoundCache->Acquire(AdvMainGroup(), kJingleSound);
  }
  if ((tick_ == nullptr || jingle_ == nullptr) && !g_soundReported) {
    g_soundReported = true;
    SYS_DebugPrint("SkillUpLevelPanel: \"%s\" or \"%s\" cannot be loaded; the panels count in silence", kTickSound,
                   kJingleSound);
  }
  name_ = NewWorkSurface(112, 16);
  cost_ = NewWorkSurface(137, 7);
  pips_ = NewWorkSurface(36, 13);
  experience_ = NewWorkSurface(129, 24);
  scratch_ = NewWorkSurface(129, 24);
  BitmapFont* font = AdvFonts[0];
  if (font != nullptr && font->Loaded()) {
    if (name_ != nullptr) font->DrawText(name_, r.name, 0, 0, Rgb(255, 255, 255), Rgb(8, 8, 8), 8);
  } else if (!g_fontReported) {
    g_fontReported = true;
    SYS_DebugPrint("SkillUpLevelPanel: the font \"g0612.fnt\" is not loaded; the rows show no names");
  }
  // These three draw from the counters set above, so they must come after them.
  DrawCostGauge();
  DrawPips();
  DrawExperience();
  state = kDelay;
}

void SkillUpLevelPanel::Term() {
  if (AdvSoundCache != nullptr) {
    for (SoundBuffer* s : {tick_, jingle_})
      if (s != nullptr) AdvSoundCache->Release(s);
  }
  tick_ = jingle_ = nullptr;
  for (ImageSurface** s : {&name_, &cost_, &pips_, &experience_, &scratch_}) {
    delete *s;
    *s = nullptr;
  }
  Part::Term();
}

// The marks are objects of their own and would outlive the panel, so they are killed here and
// their pointers dropped. The dead flag stops Update from making new ones.
void SkillUpLevelPanel::Kill() {
  for (ScreenObject** c : {&levelMark, &glow, &lowestMark, &number}) {
    if (*c != nullptr) (*c)->Kill();
    *c = nullptr;
  }
  if (spare != nullptr) spare->BeginClose();
  spare = nullptr;
  dead = 1;
}

void SkillUpLevelPanel::PlaySound(SoundBuffer* sound) {
  if (sound != nullptr) sound->PlayOnce();
}

void SkillUpLevelPanel::DrawCostGauge() {
  if (cost_ == nullptr) return;
  cost_->Clear();
  const int32_t full = FullCost(), before = std::clamp<int32_t>(Row().costBefore, 0, full);
  const int32_t shown = std::clamp(shownCost, 0, full);
  // Each point falls in one of three zones. With a full cost of 90, 60 before and 50 shown, points
  // 0 to 49 run from yellow towards red, 50 to 59 are the magenta part counted off now, and 60 to
  // 89 are the green part saved earlier.
  for (int32_t i = 0; i < full; ++i) {
    uint16_t bright, half;
    if (i < shown) {
      bright = Rgb(255, 255 - 255 * i / kMaxCost, 0);
      half = Rgb(128, 128 - 128 * i / kMaxCost, 0);
    } else if (i < before) {
      bright = Rgb(255, 64, 255);
      half = Rgb(128, 32, 128);
    } else {
      bright = Rgb(64, 255, 64);
      half = Rgb(32, 128, 32);
    }
    // Each row sits one pixel further left than the one above, which slants the gauge, and odd
    // rows get the half-bright colour.
    for (int32_t yy = 0; yy < 7; ++yy) cost_->SetPixel(i + 6 - yy, yy, (yy & 1) == 0 ? bright : half);
  }
}

void SkillUpLevelPanel::DrawPips() {
  if (pips_ == nullptr) return;
  pips_->Clear();
  // Grade 0 already shows one block of three slanted columns, and each further grade adds another.
  // Blue rises with j from 0 to 226.
  for (int32_t k = 0; k <= std::clamp(grade, 0, kTopGrade); ++k) {
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t j = 3 * k + c, px = 11 + 6 * k + c;
      for (int32_t yy = 0; yy < 13; ++yy)
        pips_->SetPixel(px + 1 - yy, yy, (yy & 1) == 0 ? Rgb(255, 0, 255 * j / 9) : Rgb(128, 0, 128 * j / 9));
    }
  }
}

namespace {
// Clears the gauge beyond fill value v.
void CutGauge(ImageSurface* s, int32_t v) {
  // A value of 5000 gives 88 units, which cuts from (88, 0) along the top. A value of 9000 gives
  // 158, past the corner, so only the triangle below (128, 15) is cleared.
  const int32_t u = std::clamp(v, 0, kGradeSpan) * kGaugeUnits / kGradeSpan;
  if (u >= kGaugeUnits) return;
  if (u <= 128) {
    const POINT q[4] = {{u, 0}, {128, 0}, {128, 23}, {0, 23}};
    s->FillPolygon(q, 4, 0);
  } else {
    const POINT q[3] = {{128, (u - 128) / 2}, {128, 23}, {0, 23}};
    s->FillPolygon(q, 3, 0);
  }
}
}  // namespace

// Builds the gauge from two layers of the same picture: a brightened one cut at shownExperience,
// and a plain one cut at startExperience that goes on top. This sets the experience gained now
// apart from what was there before.
void SkillUpLevelPanel::DrawExperience() {
  if (experience_ == nullptr || scratch_ == nullptr) return;
  experience_->Clear();
  scratch_->Clear();
  if (ani != nullptr) {
    if (const SpriteCell* c = ani->Seq(4) != nullptr && !ani->Seq(4)->keyStart.empty()
                                  ? ani->CellAt(4, static_cast<int32_t>(ani->Seq(4)->keyStart[0]))
                                  : nullptr) {
      c->Draw(experience_, c->hotX, c->hotY, kDrawBrighten, 160);
      c->Draw(scratch_, c->hotX, c->hotY, kDrawCopy, 256);
    }
  }
  CutGauge(experience_, shownExperience);
  CutGauge(scratch_, startExperience);
  scratch_->Draw(experience_, 0, 0, kDrawCopy, 256);
}

// A null target means the screen. The offset dx lets the gauges slide along with the panel.
void SkillUpLevelPanel::DrawGauges(ImageSurface* dst, int32_t dx, int32_t mode, int32_t level) {
  if (dst == nullptr) dst = AdvRenderTarget;
  if (dst == nullptr) return;
  level = std::clamp(level, 0, 256);
  if (cost_ != nullptr) cost_->Draw(dst, x + dx + 24, y + 21, mode, level);
  if (pips_ != nullptr) pips_->Draw(dst, x + dx + 216, y + 14, mode, level);
  if (experience_ != nullptr) experience_->Draw(dst, x + dx + 194, y + 3, mode, level);
}

// Moves the panel through delay, slide, flash and count. Each part is baked once it stops
// changing, and Draw paints only what still moves.
void SkillUpLevelPanel::Update() {
  if (dead != 0) return;
  switch (state) {
    case kDelay:
      if (Delayed()) {
        progress = kAppearSpan;
        step = 12;
        span = kAppearSpan;
        state = kSlide;
      }
      break;
    case kSlide:
      // The steps 12, 11, down to 1 take twelve updates and 78 off progress, so the panel slows as
      // it arrives.
      if (step > 0) progress -= step--;
      if (step <= 0) {
        progress = 0;
        // The backdrop and name are final now and can be baked. The gauges still have counting to
        // do, so they are drawn live until the end.
        DrawFrame(Bake(), 0, 9, x, y, kDrawAdditive, 256);
        if (ImageSurface* b = Bake(); b != nullptr && name_ != nullptr) name_->Draw(b, x + 30, y + 2, kDrawCopy, 256);
        StartFlash();
        state = kFlash;
      }
      break;
    case kFlash:
      if (StepFlash()) {
        DrawFrame(Bake(), 2, 4, x, y + 8, kDrawAlpha, 128);
        DrawFrame(Bake(), 0, 20, x - 1, y + 7, kDrawAdditive, 128);
        const BattleResultRow& r = Row();
        const bool playMode = AdvPlayMode != 0;
        // A row that can gain nothing more gets its mark at once and skips the count. Clearing
        // startExperience removes the plain layer, so the whole fill shows brightened.
        if (grade >= kTopGrade || (playMode && r.experienceCapped != 0)) {
          experienceLeft = 0;
          startExperience = 0;
          levelMark = Make(new LevelMark, x, y, 1);
          if (grade >= kTopGrade) shownExperience = kGradeSpan;
          DrawExperience();
        }
        // The floor is a third of the full cost, rounded down: 33 for a cost of 100. A row already
        // there has nothing to count off.
        if (shownCost <= FullCost() / 3 || (playMode && r.costCapped != 0)) {
          reductionLeft = 0;
          if (lowestMark == nullptr) lowestMark = Make(new LowestCostMark, x + 155, y + 18, 0);
        }
        state = kCount;
      }
      break;
    case kCount: {
      if (reductionLeft > 0) {
        --shownCost;
        --reductionLeft;
        // Reaching the floor drops the rest of the reduction, so the count can end early.
        if (shownCost <= FullCost() / 3) reductionLeft = 0;
        DrawCostGauge();
        // The number is created when the count ends and shows the row's whole gain, not the points
        // counted.
        if (reductionLeft == 0) number = Make(new ReductionNumber, x + 178, y + 24, Row().costGained);
        PlaySound(tick_);
      }
      if (experienceLeft > 0) {
        // A full grade takes 100 updates; the last step may be smaller, so the gain is used up
        // exactly.
        const int32_t add = std::min(experienceLeft, kExperienceStep);
        shownExperience += add;
        experienceLeft -= add;
        // The excess carries over: 9950 plus 100 becomes 50 in the next grade. At the top grade
        // the gauge stays full and the remaining gain is dropped.
        if (shownExperience >= kGradeSpan) {
          ++grade;
          if (grade >= kTopGrade) {
            shownExperience = kGradeSpan;
            experienceLeft = 0;
          } else {
            shownExperience -= kGradeSpan;
          }
          DrawPips();
          // Only the first grade gained creates the mark and glow. The old starting amount belongs
          // to the finished grade, so it is zeroed before DrawExperience runs.
          if (levelMark == nullptr) {
            startExperience = 0;
            levelMark = Make(new LevelMark, x, y, 0);
            glow = Make(new LevelGlow, x + 160, y, 0);
          }
          PlaySound(jingle_);
          ++jingles;
        }
        DrawExperience();
        PlaySound(tick_);
      }
      // Both counts run side by side, and the panel waits for the longer. Baking the gauges and
      // leaving kCount in the same update keeps them from being added twice.
      if (reductionLeft <= 0 && experienceLeft <= 0) {
        DrawGauges(Bake(), 0, kDrawAdditive, 256);
        state = kPanelDone;
      }
      break;
    }
    default:
      break;
  }
}

void SkillUpLevelPanel::Draw() {
  switch (state) {
    case kSlide: {
      // As f falls, the panel moves in from the right and brightens: f = 128 gives an offset of 80
      // and a level of 128.
      const int32_t f = F(), dx = 160 * f / 256, level = 256 - 256 * f / 256;
      DrawFrame(nullptr, 0, 9, x + dx, y, kDrawAdditive, level);
      if (name_ != nullptr && AdvRenderTarget != nullptr) name_->Draw(AdvRenderTarget, x + dx + 30, y + 2, kDrawAlpha, level);
      DrawGauges(nullptr, dx, kDrawAdditive, level);
      break;
    }
    case kFlash: {
      const int32_t f = F();
      // The flash frames start up and to the right and settle into place as f falls; f = 128 puts
      // them 16 pixels right and 8 up, the first at level 64.
      DrawFrame(nullptr, 2, 4, x + 32 * f / 256, y + 8 - 16 * f / 256, kDrawAlpha, 128 - 128 * f / 256);
      DrawFrame(nullptr, 0, 20, x - 1 + 32 * f / 256, y + 7 - 16 * f / 256, kDrawAdditive, 160 - 128 * f / 256);
      DrawGauges(nullptr, 0, kDrawAdditive, 256);
      break;
    }
    case kCount:
      DrawGauges(nullptr, 0, kDrawAdditive, 256);
      break;
    default:
      break;
  }
}
