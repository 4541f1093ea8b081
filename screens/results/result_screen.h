// The battle result board: laid over the fight's last picture (held darkened
// by the capture fade), a header band, four section bands with labels,
// twelve skill rows whose level panels count experience and cost, four
// labels and a field of hexagon cells; a decide input ends it. In a play
// mode, Escape opens a leave picture from which a decide leaves the run.
//
// Every part draws frames of "SkillUp.ani". A part whose animation has
// finished draws its final look once into the capture fade's picture (it is
// baked) and draws nothing more; the others draw onto the screen each frame.
#pragma once
#include <cstdint>

#include "adventure/services.h"
#include "battle_modes/services.h"

class PolylineTrace;

namespace skillup {

inline constexpr const char* kAniName = "SkillUp.ani";
inline constexpr const char* kTickSound = "SkillUp1.wav";
inline constexpr const char* kJingleSound = "SkillUp2.wav";
constexpr int kPanels = 12;
constexpr int kCells = 62;
constexpr int kPanelDone = 4;
constexpr int32_t kAppearSpan = 78, kFlashSpan = 36;

// What every part shares: the animation, its two clock words and the bake.
class Part : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;

 protected:
  // The k-th frame of a sequence drawn with its hot spot at (x, y); a level
  // outside 0..256 is cut to it. Null destination: the screen.
  void DrawFrame(ImageSurface* dst, int seq, int k, int32_t x, int32_t y, int32_t mode, int32_t level,
                 int32_t xScale = 256, int32_t yScale = 256) const;
  // The capture fade's picture (null when there is none).
  static ImageSurface* Bake();
  // Delay: the progress word counts down first; true once it is 0.
  bool Delayed();
  // The 12-frame appear (progress 0..78); true when it has arrived.
  void StartAppear();
  bool StepAppear();
  // The 8-frame flash (progress 36..0); true when it has run out.
  void StartFlash();
  bool StepFlash();
  // progress / span as a fraction of 256.
  int32_t F() const { return span > 0 ? progress * 256 / span : 256; }

 public:
  int32_t step = 0;
  int32_t span = kAppearSpan;
  int32_t frame = 0;  // creation word 8
  bool baked = false;
};

// The parts (creation words: 2 x, 3 y, 8 frame or glow flag, 9 start delay;
// a small hexagon's clip rectangle in 10..13).
ScreenObject* NewSmallHexagon();
ScreenObject* NewBand();
ScreenObject* NewSectionLabel();
ScreenObject* NewRowFrame();
ScreenObject* NewRightLabel();
ScreenObject* NewHexCell();
ScreenObject* NewLeaveHint();

}  // namespace skillup

// One row of the board: the skill's name, level pips, experience and cost
// gauges, counted after the panel slid in. Creation words: 1 the result row,
// 2 x, 3 y, 8 frame, 9 start delay.
class SkillUpLevelPanel : public skillup::Part {
 public:
  ~SkillUpLevelPanel() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void Kill() override;

  int32_t row = 0;
  int32_t grade = 0;
  int32_t shownExperience = 0;
  int32_t experienceLeft = 0;
  int32_t startExperience = 0;
  int32_t shownCost = 0;
  int32_t reductionLeft = 0;
  ScreenObject* levelMark = nullptr;
  ScreenObject* glow = nullptr;
  ScreenObject* lowestMark = nullptr;
  ScreenObject* number = nullptr;
  ScreenObject* spare = nullptr;  // nothing fills it
  int jingles = 0;                // level-up jingles played

 private:
  const BattleResultRow& Row() const;
  int32_t FullCost() const;
  void DrawCostGauge();
  void DrawPips();
  void DrawExperience();
  void DrawGauges(ImageSurface* dst, int32_t dx, int32_t mode, int32_t level);
  void PlaySound(SoundBuffer* sound);

  SoundBuffer* tick_ = nullptr;
  SoundBuffer* jingle_ = nullptr;
  ImageSurface* name_ = nullptr;
  ImageSurface* cost_ = nullptr;
  ImageSurface* pips_ = nullptr;
  ImageSurface* experience_ = nullptr;
  ImageSurface* scratch_ = nullptr;
};

// The screen itself.
class BattleResultScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override {}
  void BeginClose() override {}

  ScreenObject* bands[4] = {};
  ScreenObject* labels[4] = {};
  ScreenObject* rowFrames[skillup::kPanels] = {};
  SkillUpLevelPanel* panels[skillup::kPanels] = {};
  ScreenObject* rightLabels[4] = {};
  ScreenObject* hint = nullptr;
  ScreenObject* leave = nullptr;
  ScreenObject* cells[skillup::kCells] = {};

 private:
  void Build();
  void KillParts();
  bool partsKilled_ = false;
};

// The leave picture: two traced outlines, then its picture brightened and
// fading to plain; state 2 once it stands.
class SkillUpTraceFrame : public skillup::Part {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  ScreenObject* traceA = nullptr;
  ScreenObject* traceB = nullptr;
  int32_t level = 0;
};

// A decide input of the board: a newly pressed mouse button or pad action.
bool SkillUp_DecidePressed();
