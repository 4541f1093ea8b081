// The adventure frame (input flags, play clock, shake, wait step, objects)
// and the cursor marks drawn after the screen objects.
#include <algorithm>
#include <cstdint>

#include "adventure/files/pac_archive.h"
#include "adventure/media/ani_file.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/frame.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/runtime/startup.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace {

// Press edges only, so holding a button does not count as a new click in ClickThisFrame.
constexpr int32_t kMousePresses = mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;
constexpr uint16_t kPadPresses = padbits::Z | padbits::X | padbits::C;

// -1 lies outside the screen, so after a reset the first position inside it counts as a move.
int32_t g_lastMouseX = -1, g_lastMouseY = -1;

// Opacity levels run 0..256. voiceStep carries the direction of the voice pulse from frame to
// frame, and tick selects the animation frame shared by all three marks.
struct CursorMarks {
  int32_t skip = 0, click = 0, voice = 0;
  int32_t voiceStep = 16;
  int32_t tick = 0;
};
CursorMarks g_marks;

bool ClickThisFrame() {
  return (MouseRecord.buttons & kMousePresses) != 0 || (GamePad.pressed & kPadPresses) != 0;
}

// Rebuilds the three flags from nothing each frame. A secondary press wins over the middle button,
// and while the secondary button is held the middle one is ignored. Pad and keyboard are then
// added on top, whatever the mouse did.
void SetActionFlags() {
  ActionA = ActionSkip = ActionC = 0;
  const int32_t b = MouseRecord.buttons;
  if (b & mousebits::SecondaryPressed) {
    ActionC = 1;
  } else if (!(b & mousebits::SecondaryHeld)) {
    if (b & mousebits::MiddlePressed) {
      switch (g_SystemBlock.MiddleButtonAction) {
        case 0:
          ActionSkip = 1;
          break;
        case 1:
          ActionC = 1;
          break;
        case 2:
          ActionA = 1;
          break;
        default:
          break;
      }
    } else if ((b & mousebits::MiddleHeld) && g_SystemBlock.MiddleButtonAction == 0) {
      // Action 0 lasts as long as the middle button is held; actions 1 and 2 fire on the press
      // alone.
      ActionSkip = 1;
    }
  }
  if (GamePad.pressed & padbits::C) ActionA = 1;
  if (GamePad.held & padbits::Pad5) ActionSkip = 1;
  if (INP_IsKeyDown(plat::input::dik::LControl) || INP_IsKeyDown(plat::input::dik::RControl)) ActionSkip = 1;
  // Must stay last, because it overrides every source of skipping above.
  if (AdvSystemState == 11) ActionSkip = 0;
}

// A position outside 640x480 is not reported as a move but is still remembered, so coming back to
// the screen is one.
void NoteMouseMove() {
  const int32_t x = MouseRecord.x, y = MouseRecord.y;
  MouseMoved = (x != g_lastMouseX || y != g_lastMouseY) && x >= 0 && x < 640 && y >= 0 && y < 480 ? 1 : 0;
  g_lastMouseX = x;
  g_lastMouseY = y;
}

// Example: amplitude 160 with decay 16 becomes 144, so range is 9 and a non-negative random value
// gives offsets -4..5. Below amplitude 16 the range is 0 and the picture stands still while the
// amplitude runs out.
void StepShake() {
  GameState& s = *g_GameState;
  // A negative decay makes the shake grow: it stops growing at the largest
  // amplitude instead of overflowing.
  const int64_t next = int64_t{s.shakeAmplitude} - s.shakeDecay;
  s.shakeAmplitude = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
  if (s.shakeAmplitude > 0) {
    const int32_t range = s.shakeAmplitude / 16;
    ShakeX = plat::Rand() % (range + 1) - range / 2;
    ShakeY = plat::Rand() % (range + 1) - range / 2;
  } else {
    s.shakeAmplitude = 0;
    ShakeX = ShakeY = 0;
  }
}

bool AnyFlowWord2(std::initializer_list<int> nodes) {
  for (int node : nodes)
    if (g_SystemBlock.FlowFlags[node][2] != 0) return true;
  return false;
}

// Runs after the sweep in AdvUpdateInput and before the objects update. It acts on a click in
// entry 5 or 6 of the title scenario, and only if one of the listed flow nodes has its word 2 set;
// the scene is then rebuilt at entry 7.
void TitleSkip() {
  const GameState& s = *g_GameState;
  if (!PacNameEquals(s.scenario, kTitleScenario) || !ClickThisFrame()) return;
  const bool skippable = (s.entry == 5 && AnyFlowWord2({136, 137, 181, 182, 183})) ||
                         (s.entry == 6 && AnyFlowWord2({323, 324, 325}));
  if (!skippable) return;
  // The reset kills every object, so the menu bar has to be made anew after it.
  AdvResetScene();
  ObjectParams params;
  params[1] = 0;
  if (ScreenObject* bar = AdvMakeMenuBar()) AdvAddObject(bar, &params);
  AdvFadeOutBgm(1000);
  AdvSetEntry(7);
  AdvWaitMode = 13;
  WaitCount = 20;
}

// Adds the signed step and stops at the ends: 240 + 32 gives 256, and 10 - 16 gives 0.
int32_t Toward(int32_t level, int32_t step) { return std::clamp(level + step, 0, 256); }

bool VoicePlaying() {
  return AdvVoice != nullptr && AdvVoice->buffer != nullptr &&
         (plat::snd::GetStatus(AdvVoice->buffer) & (plat::snd::kStatusPlaying | plat::snd::kStatusLooping)) != 0;
}

}  // namespace

// Each counter returns to 0 before the next one rises. With 29 frames, 59 seconds and 59 minutes,
// one call clears all three and adds an hour. Hours stop at INT32_MAX.
void AdvStepPlayClock(GameState& s) {
  if (++ClockFrames < 30) return;
  ClockFrames = 0;
  if (++s.playSeconds < 60) return;
  s.playSeconds = 0;
  if (++s.playMinutes < 60) return;
  s.playMinutes = 0;
  if (s.playHours < INT32_MAX) ++s.playHours;
}

void AdvResetFrameInput() {
  g_lastMouseX = g_lastMouseY = -1;
  g_marks = CursorMarks{};
}

// The order matters: the action flags, mouse move and AutoSkip are settled before AdvWaitStep
// runs. SkipActive is read after it, so a change made there reaches AdvSkipping in the same frame.
void AdvUpdateInput() {
  SetActionFlags();
  NoteMouseMove();
  if (AutoSkip && ClickThisFrame()) AutoSkip = 0;
  InputConsumed = 0;
  if (g_GameState != nullptr) {
    AdvStepPlayClock(*g_GameState);
    StepShake();
  }
  AdvWaitStep();
  AdvSkipping = SkipActive != 0 ? 1 : 0;
  AdvFlushObjects();
  AdvSweepObjects();
  if (g_GameState != nullptr) TitleSkip();
  AdvUpdateObjects();
}

void AdvDrawCursorMarks() {
  AdvDrawObjects();
  CursorMarks& m = g_marks;
  const bool skipping = SkipActive != 0 || AutoSkip != 0;

  // Skip mark: while messages are skipped at a wait of the story.
  const bool menuBarIdle = ActiveMenuBar != nullptr && ActiveMenuBar->state == 0;
  const uint32_t w = AdvWaitMode;
  // Mode 9 is left out. A loaded stage map counts as a story wait in any mode.
  const bool storyWait = (w >= 2 && w <= 8) || (w >= 10 && w <= 13) || g_StageMap.loaded != 0;
  if (AdvSystemState == 0 && skipping && menuBarIdle && storyWait) {
    m.skip = Toward(m.skip, 32);
    m.voice = Toward(m.voice, -16);
    m.click = Toward(m.click, -32);
  } else {
    m.skip = Toward(m.skip, -32);
  }

  // Click mark: at the message window the script waits on, once its text is out.
  MessageWindowRecord window;
  // The slot range is tested before Window is called, and the record may be read only when
  // hasWindow is true.
  const bool hasWindow = AdvMessageWindowSource != nullptr && WaitTarget >= 0 && WaitTarget < kMessageWindowSlots &&
                         AdvMessageWindowSource->Window(WaitTarget, window);
  // The level rises for window types 0 and 1, while the drawing below shows the mark for type 0
  // only.
  if (w == 2 && AdvSystemState == 0 && !skipping && hasWindow && (window.type == 0 || window.type == 1) &&
      window.textFinished)
    m.click = Toward(m.click, 32);
  else
    m.click = Toward(m.click, -32);

  // Voice mark: pulses between 129 and 256 while a voice plays.
  if (VoicePlaying()) {
    // From 256 the level falls by 16 a frame to 128, turns there and is at 144 on the next frame.
    m.voice += m.voiceStep;
    if (m.voice >= 256) {
      m.voice = 256;
      m.voiceStep = -16;
    } else if (m.voice < 129 && m.voiceStep < 0) {
      m.voiceStep = 16;
    }
    // A voice may start at level 0 with the step still at -16 from the last pulse. The sum is then
    // -16, the step turns positive, and this clamp brings the level back to 0.
    m.voice = std::clamp(m.voice, 0, 256);
  } else {
    m.voice = Toward(m.voice, -16);
  }

  // Twenty calls make one cycle: five animation frames, each shown for four calls.
  m.tick = (m.tick + 1) % 20;
  // Tested only now, so the levels keep moving even when nothing can be drawn.
  if (AdvCursorAni == nullptr || AdvRenderTarget == nullptr) return;
  const int32_t frame = m.tick / 4;
  if (m.skip > 0) AdvCursorAni->DrawFrame(AdvRenderTarget, 2, 2, 2, frame, 8, m.skip);
  if (m.click > 0 && hasWindow && window.type == 0)
    AdvCursorAni->DrawFrame(AdvRenderTarget, window.left - 17, window.top - 17, 1, frame, 8, m.click);
  if (m.voice > 0) {
    AdvCursorAni->DrawFrame(AdvRenderTarget, MouseRecord.x + 34, MouseRecord.y + 34, 0, frame, 8, m.voice);
    AdvCursorAni->DrawFrame(AdvRenderTarget, MouseRecord.x + 36, MouseRecord.y + 36, 0, frame, 9, m.voice / 2);
  }
}

int32_t AdvCursorMarkLevel(int mark) {
  switch (mark) {
    case 0:
      return g_marks.skip;
    case 1:
      return g_marks.click;
    default:
      return g_marks.voice;
  }
}
