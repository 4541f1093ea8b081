// The battle result screen: waits for the capture fade to hold the fight's
// last picture, builds the board, waits for the twelve panels to finish
// counting, and ends on a decide input (or, in a play mode, leaves the run
// from the leave picture).
#include "screens/results/result_screen.h"

#include "engine/services.h"
#include "screens/services.h"
#include "screens/widgets/polyline_trace.h"

ScreenObject* OpenResultScreen;

ScreenObject* NewBattleResultScreen() { return new BattleResultScreen(); }

namespace {

using namespace skillup;

constexpr int32_t kFadeStep = 20;
constexpr int32_t kBgmFadeMs = 1000;
constexpr int kEscapeKey = 1;
// SkillUp_DecidePressed tests for a nonzero overlap, so one of these three bits is enough.
constexpr uint16_t kPadDecide = 0x10 | 0x20 | 0x40;

enum : int32_t { kWaitCapture = 0, kCounting = 1, kShown = 2, kClosing = 3, kLeaving = 4 };

constexpr int32_t kBandY[4] = {0, 141, 253, 365};
constexpr int32_t kLabelY[4] = {45, 157, 269, 381};
// Each entry lies 2 pixels below the one of the same index in kPanelY; the two tables have to move
// together.
constexpr int32_t kRowFrameY[kPanels] = {40, 76, 112, 152, 188, 224, 264, 300, 336, 376, 412, 448};
constexpr int32_t kPanelY[kPanels] = {38, 74, 110, 150, 186, 222, 262, 298, 334, 374, 410, 446};
// Rows come in groups of three, and the gap after each group makes its first row start at 0, 4, 8
// or 12, the same delays Build gives the bands and labels.
constexpr int32_t kRowDelay[kPanels] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr int32_t kRightLabelY[4] = {55, 167, 280, 385};

struct Cell {
  int32_t x, y, glow, delay;
};
// In the order of Cell's fields. The delays run from 12 to 28, so the field starts to unfold while
// the last rows are still coming in, and glow ends up in word 8, where HexCell takes it as a flag.
constexpr Cell kField[kCells] = {
    {509, 21, 1, 12},  {538, 38, 1, 13},  {538, 4, 1, 13},    {567, 21, 1, 14},  {567, 55, 1, 14},
    {596, 4, 1, 15},   {596, 38, 1, 15},  {596, 72, 1, 15},   {567, 89, 0, 15},  {625, -13, 0, 16},
    {625, 21, 1, 16},  {625, 55, 1, 16},  {625, 89, 1, 16},   {596, 106, 1, 16}, {567, 89, 0, 16},
    {538, 106, 0, 17}, {567, 123, 0, 17}, {509, 123, 0, 18},  {538, 140, 0, 18}, {567, 157, 0, 18},
    {480, 106, 0, 19}, {480, 140, 0, 19}, {509, 157, 0, 19},  {538, 174, 1, 19}, {567, 191, 0, 19},
    {509, 191, 1, 20}, {538, 208, 1, 20}, {567, 225, 0, 20},  {596, 208, 0, 20}, {625, 191, 0, 21},
    {625, 225, 0, 21}, {596, 242, 1, 21}, {567, 259, 1, 21},  {538, 242, 0, 21}, {480, 208, 0, 21},
    {625, 259, 0, 22}, {596, 276, 1, 22}, {567, 293, 0, 22},  {625, 293, 0, 23}, {596, 310, 0, 23},
    {567, 327, 0, 23}, {596, 344, 1, 24}, {567, 361, 0, 24},  {538, 344, 0, 24}, {625, 361, 1, 25},
    {596, 378, 0, 25}, {567, 395, 0, 25}, {538, 378, 1, 25},  {509, 361, 0, 25}, {509, 327, 0, 25},
    {625, 395, 1, 26}, {596, 412, 1, 26}, {567, 429, 0, 26},  {625, 429, 1, 27}, {596, 446, 1, 27},
    {567, 463, 1, 27}, {538, 446, 1, 27}, {625, 463, 1, 28},  {596, 480, 1, 28}, {567, 497, 1, 28},
    {538, 480, 1, 28}, {509, 463, 1, 28},
};

// Packs the creation words the parts read in Init. row matters to the level panels alone; the
// other callers leave it at 0.
ScreenObject* Make(ScreenObject* part, int32_t px, int32_t py, int32_t word8, int32_t delay, int32_t row = 0) {
  ObjectParams p;
  p[1] = row;
  p[2] = px;
  p[3] = py;
  p[8] = word8;
  p[9] = delay;
  return AdvAddObject(part, &p);
}

// Takes the pointer by reference so that the member is cleared too and no later pass reaches a
// killed part.
void KillPart(ScreenObject*& part) {
  if (part != nullptr) part->Kill();
  part = nullptr;
}

}  // namespace

bool SkillUp_DecidePressed() {
  using namespace mousebits;
  return (MouseRecord.buttons & (PrimaryPressed | SecondaryPressed | MiddlePressed)) != 0 ||
         (GamePad.pressed & kPadDecide) != 0;
}

void BattleResultScreen::Init(const ObjectParams*) {
  AdvStartCaptureFade(20, 1);
  hint = nullptr;
  leave = nullptr;
  // Makes KillParts a no-op until Build has run, so a screen ended during the wait has nothing to
  // clean up.
  partsKilled_ = true;  // nothing made yet
  OpenResultScreen = this;
  state = kWaitCapture;
}

void BattleResultScreen::Term() {
  // The pointer may already name a newer screen, which must not be cleared from here.
  if (OpenResultScreen == this) OpenResultScreen = nullptr;
  // Does nothing if Update already killed the parts when the closing fade began.
  KillParts();
  if (AdvPlayMode != 0) {
    AdvShowLoadingNotice();
    BAT_Run_Set(1);
    RP_HoldScenePasses(1);
  }
}

void BattleResultScreen::Build() {
  // Index 0 gets frame 0, the header look with hexagons and flash; the other three bands get frame
  // 1.
  for (int i = 0; i < 4; ++i) bands[i] = Make(NewBand(), 0, kBandY[i], i == 0 ? 0 : 1, 4 * i);
  for (int i = 0; i < 4; ++i) labels[i] = Make(NewSectionLabel(), 12, kLabelY[i], 2 + i, 4 * i);
  // The frames 6, 7 and 8 repeat for each group of three rows, and frame and panel of a row share
  // one delay.
  for (int i = 0; i < kPanels; ++i) rowFrames[i] = Make(NewRowFrame(), 88, kRowFrameY[i], 6 + i % 3, kRowDelay[i]);
  for (int i = 0; i < kPanels; ++i)
    panels[i] = static_cast<SkillUpLevelPanel*>(Make(new SkillUpLevelPanel, 152, kPanelY[i], 9, kRowDelay[i], i));
  for (int i = 0; i < kCells; ++i) cells[i] = Make(NewHexCell(), kField[i].x + 4, kField[i].y, kField[i].glow, kField[i].delay);
  // The delays are 17, 20, 23 and 26, after the last row's 14.
  for (int i = 0; i < 4; ++i) rightLabels[i] = Make(NewRightLabel(), 480, kRightLabelY[i], i, 17 + 3 * i);
  partsKilled_ = false;
}

void BattleResultScreen::KillParts() {
  // Both Update and Term call this, so the flag lets the second call return at once.
  if (partsKilled_) return;
  partsKilled_ = true;
  for (ScreenObject*& p : bands) KillPart(p);
  for (ScreenObject*& p : labels) KillPart(p);
  for (ScreenObject*& p : rowFrames) KillPart(p);
  for (SkillUpLevelPanel*& p : panels) {
    if (p != nullptr) p->Kill();
    p = nullptr;
  }
  for (ScreenObject*& p : rightLabels) KillPart(p);
  KillPart(hint);
  KillPart(leave);
  for (ScreenObject*& p : cells) KillPart(p);
}

void BattleResultScreen::Update() {
  if (dead != 0) return;
  switch (state) {
    case kWaitCapture:
      // Without a capture fade (none could be made) the board is built at
      // once over the screen as it is.
      if (ActiveTransition == nullptr || ActiveTransition->state == 1) {
        Build();
        state = kCounting;
      }
      break;
    case kCounting: {
      bool done = true;
      // A missing panel counts as finished; otherwise the screen would wait for it forever.
      for (const SkillUpLevelPanel* p : panels) done = done && (p == nullptr || p->state == kPanelDone);
      if (!done) break;
      state = kShown;
      // The hint doubles as the permission to leave: kShown accepts Escape only when it exists,
      // that is, in a play mode.
      if (AdvPlayMode != 0) hint = Make(NewLeaveHint(), 0, 0, 0, 0);
      break;
    }
    case kShown:
      // Escape is tested before the decide input, so it wins when both arrive in the same update.
      if (hint != nullptr && INP_IsKeyDown(kEscapeKey)) {
        leave = AdvAddObject(new SkillUpTraceFrame, nullptr);
        state = kLeaving;
      } else if (SkillUp_DecidePressed()) {
        // The fade starts before the parts are killed, and the screen itself lives on in kClosing
        // until no transition is active.
        AdvFadeOut(kFadeStep);
        state = kClosing;
        KillParts();
      }
      break;
    case kClosing:
      if (ActiveTransition == nullptr) Kill();
      break;
    case kLeaving:
      // A decide is ignored until the leave picture has reached state 2, so the press cannot skip
      // the tracing or the brightening.
      if (leave != nullptr && leave->state == 2 && SkillUp_DecidePressed()) {
        AdvFadeOutBgm(kBgmFadeMs);
        AdvStartLogout();
        state = kClosing;
        KillParts();
        AdvSetRunOverWord(1);
        // Counted from 1: stage 0 gives marker 1. The save menu draws a marker only when it is
        // above 0, so the first stage would otherwise not show.
        const int32_t marker = static_cast<int32_t>(ContModeRecord.stage) + 1;
        AdvSetResultMarker(marker);
        // The slot can lie outside the user slots, and then the table has no entry to update.
        if (AdvCurrentSlot >= 0 && AdvCurrentSlot < kUserSaveSlots)
          SaveSlotTable[AdvCurrentSlot].resultMarker = static_cast<uint32_t>(marker);
      }
      break;
    default:
      break;
  }
}

// The leave picture ---------------------------------------------------------------------------

void SkillUpTraceFrame::Init(const ObjectParams* params) {
  Part::Init(params);
  static constexpr int32_t kA[] = {155, 198, 155, 281, 484, 281, 484, 202, 214, 202, 210, 198, 156, 198, -1, -1};
  static constexpr int32_t kB[] = {161, 210, 161, 273, 163, 275, 476, 275, 478, 273,
                                   478, 210, 476, 208, 163, 208, 162, 209, -1,  -1};
  auto trace = [this](const int32_t* points) {
    ObjectParams p;
    p[8] = 12, p[9] = 12, p[10] = 24, p[11] = 100, p[12] = 77;
    p.SetPointer(22, points);
    p.SetPointer(24, this);
    return AdvAddObject(new PolylineTrace, &p);
  };
  traceA = trace(kA);
  traceB = trace(kB);
  level = 0;
  state = 0;
}

void SkillUpTraceFrame::Term() {
  if (traceA != nullptr) traceA->Kill();
  traceA = nullptr;
  Part::Term();
}

void SkillUpTraceFrame::Update() {
  if (state == 0) {
    // Only traceA decides when the picture appears, and without it the picture comes at once.
    // traceB is removed at that moment, while traceA stays until Term.
    if (traceA == nullptr || traceA->state == 1) {
      if (traceB != nullptr) traceB->Kill();
      traceB = nullptr;
      level = 256;
      state = 1;
    }
  } else if (state == 1) {
    // Sixteen updates take the level from 256 to 0; state 2 then tells BattleResultScreen that a
    // decide counts.
    level = std::max(level - 16, 0);
    if (level == 0) state = 2;
  }
}

void SkillUpTraceFrame::Draw() {
  if (state >= 1) DrawFrame(nullptr, 9, 0, 320, 240, kDrawBrighten, level);
}
