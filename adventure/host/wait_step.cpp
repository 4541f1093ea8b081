// AdvWaitStep: once a frame, the skip decision, the test of the current wait
// mode, and the script run while AdvWaitMode is 1.
#include <cstdio>
#include <string>

#include "adventure/adv_debug.h"
#include "adventure/host/host.h"
#include "adventure/host/host_sound.h"
#include "adventure/host/host_texts.h"
#include "adventure/host/screen_factory.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/sound.h"
#include "screens/services.h"

namespace {

constexpr int32_t kMousePresses = mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;
constexpr uint16_t kPadPresses = padbits::Z | padbits::X | padbits::C;

bool MousePress() { return (MouseRecord.buttons & kMousePresses) != 0; }
bool PadPress() { return (GamePad.pressed & kPadPresses) != 0; }
bool Click() { return MousePress() || PadPress(); }

bool Playing(plat::snd::Buffer* buffer) {
  return buffer != nullptr &&
         (plat::snd::GetStatus(buffer) & (plat::snd::kStatusPlaying | plat::snd::kStatusLooping)) != 0;
}

// The current scenario entry has been read up to beyond where the game stands.
bool PositionRead() {
  const GameState* g = g_GameState;
  if (g == nullptr) return false;
  const int32_t s = g->scenarioIndex, e = g->entry;
  if (s < 0 || s >= kReadMarkScenarios || e < 0 || e >= kReadMarkEntries) return false;
  return g_SystemBlock.ReadMarks[s][e] > g->savedCommandCount;
}

void DecideSkip() {
  SkipActive = 0;
  SkipAllowed = 0;
  const bool readOnly = g_SystemBlock.SkipMode == 1 && MenuBar_Kind(ActiveMenuBar) != 2;
  if (readOnly && !PositionRead()) return;
  if (AdvWaitMode == kWaitSelect) return;
  if (AutoSkip != 0 || ActionSkip != 0) SkipActive = 1;
  SkipAllowed = 1;
}

// Mode 12: the one-shot sound of slot A.
bool EffectSoundDone() {
  SoundBuffer* sound = AdvSoundSlots[kSoundSlotEffect];
  if (sound == nullptr) return true;
  if (!MousePress() && !PadPress() && SkipActive == 0) return !Playing(sound->buffer);
  sound->Stop();
  InputConsumed = 1;
  return true;
}

// Mode 13: WaitCount frames, cut short by a click or by skipping.
bool FramesDone() {
  if (WaitCount != 0 && SkipActive == 0 && !Click()) {
    // A negative count runs down through the most negative value, as a
    // 32-bit counter does, until a click or skipping ends it.
    WaitCount = static_cast<int32_t>(static_cast<uint32_t>(WaitCount) - 1u);
    return false;
  }
  InputConsumed = 1;
  return true;
}

// Mode 36: after the save question, "yes" opens the save menu.
bool SaveQuestionDone() {
  if (ActiveConfirmDialog != nullptr) return false;
  if (ConfirmResult != 0) return true;
  ObjectParams p;
  p[8] = 1;
  if (AdvAddHostScreen(HostScreen::kSaveMenu, p, 25) == nullptr) return true;
  AdvWaitMode = kWaitSaveMenu;
  return false;
}

// Mode 43: the completion of a weapon development, on WaitCount 0, 1, 2.
bool DevelopNoticeDone() {
  ScreenObject* notice = ActiveNotice;
  switch (WaitCount) {
    case 0: {
      if (notice == nullptr) return true;
      if (notice->state != 2) return false;
      GameState& g = *g_GameState;
      const int32_t entry = g.pendingLoadout;
      if (entry >= 0 && entry < kSkillRows) {
        char name[64] = {};
        int grade = 0, experience = 0, cost = 0, reduced = 0;
        WAZA_Meka_Load(0);
        WAZA_Info_Get(entry, name, &grade, &experience, &cost, &reduced);
        WAZA_Meka_Free(0);
        char text[160];
        std::snprintf(text, sizeof text, kHostDevelopedFormat, name);
        NoticeWindow_SetText(notice, text);
        PilotSkills[0].progress[entry].state = 5;
      } else if (entry >= 0) {
        AdvDebugReport("development notice: loadout entry %d lies outside 0..%d", entry, kSkillRows - 1);
      }
      g.pendingLoadout = -1;
      if (SoundBuffer* sound = AdvSystemSounds[8]) sound->PlayOnce();
      WaitCount = 1;
      return false;
    }
    case 1:
      if (notice == nullptr) return true;
      if (Click()) {
        notice->BeginClose();
        WaitCount = 2;
      }
      return false;
    default:
      return notice == nullptr;
  }
}

// Mode 45: the voice reaching the message's point hands over to the click
// wait of the message.
void VoicePointStep() {
  plat::snd::Buffer* voice = AdvVoice != nullptr ? AdvVoice->buffer : nullptr;
  if (Playing(voice) && !Click() && SkipActive == 0) {
    uint32_t play = 0, write = 0;
    if (plat::snd::GetPosition(voice, &play, &write) && static_cast<int64_t>(play / 44) <= WaitCount) return;
  }
  if (WaitTarget >= 0 && WaitTarget < kMessageWindowSlots)
    MessageWindow_FinishAndContinue(MessageWindows[WaitTarget]);
  AdvWaitMode = kWaitClick;
}

// A register that went empty ends its wait too: nothing is left to wait for.
bool StateIs(const ScreenObject* object, int32_t state) { return object == nullptr || object->state == state; }

ScreenObject* Window(int32_t n) { return n >= 0 && n < kMessageWindowSlots ? MessageWindows[n] : nullptr; }
ScreenObject* Slot(int32_t n) { return n >= 0 && n < kObjectSlots ? ObjectSlots[n] : nullptr; }

// True when the wait of the current mode is over.
bool WaitOver() {
  switch (AdvWaitMode) {
    case kWaitClick:
      AdvSystemStep();
      return false;
    case kWaitTransition:
    case kWaitTransitionEnd:
      return ActiveTransition == nullptr;
    case kWaitWindowOpen: {
      ScreenObject* w = Window(WaitTarget);
      return w == nullptr || MessageWindow_State(w) == 1;
    }
    case kWaitWindowClose:
      return Window(WaitTarget) == nullptr;
    case kWaitCharacter:
    case kWaitCharacterChange:
      return StateIs(Slot(WaitSlot), 1);
    case kWaitCharacterGone:
      return Slot(WaitSlot) == nullptr;
    case kWaitSelect:
      return ActiveSelectMenu == nullptr;
    case kWaitCaptureFade:
      return StateIs(ActiveTransition, 1);
    case kWaitEffectSound:
      return EffectSoundDone();
    case kWaitFrames:
      return FramesDone();
    case kWaitMusic: {
      int32_t ms = 0;
      return !HostBgmPositionMs(ms) || ms >= WaitCount;
    }
    case kWaitChapterCard:
      return ActiveChapterCard == nullptr;
    case kWaitOpeningMovie:
      return ActiveOpeningMovie == nullptr;
    case kWaitDemo:
      return ActiveDemo == nullptr;
    case kWaitCgMode:
      return ActiveCgMode == nullptr;
    case kWaitCgAlbum:
      return ActiveCgAlbum == nullptr;
    case kWaitSoundMode:
      return ActiveSoundMode == nullptr;
    case kWaitRanking:
      return ActiveRanking == nullptr;
    case kWaitAniEffect: {
      ScreenObject* e = WaitTarget >= 0 && WaitTarget < kAniEffectSlots ? AniEffectSlots[WaitTarget] : nullptr;
      return e == nullptr || !AniEffect_IsFading(e);
    }
    case kWaitDatabaseOpen:
      return StateIs(ActiveDatabase, 1);
    case kWaitDatabaseClose:
      return ActiveDatabase == nullptr;
    case kWaitDatabaseEntry:
      return StateIs(ActiveDatabase, 9);
    case kWaitDatabaseList:
    case kWaitDatabaseSideOpen:
    case kWaitDatabaseSideClose:
    case kWaitDatabaseSideCancel:
      return StateIs(ActiveDatabase, 3);
    case kWaitConfirm:
      if (ActiveConfirmDialog != nullptr) return false;
      if (g_GameState != nullptr) g_GameState->variables[kVarConfirmResult] = ConfirmResult == 0 ? 1 : 0;
      return true;
    case kWaitSaveQuestion:
      return SaveQuestionDone();
    case kWaitSaveMenu:
    case kWaitReplayMenu:
      return ActiveSaveMenu == nullptr;
    case kWaitBox:
      // Nothing else closes the box a script opened: the click (or skipping)
      // does, and the script goes on while it fades.
      if (ActiveBox != nullptr && (Click() || SkipActive != 0)) {
        ActiveBox->BeginClose();
        InputConsumed = 1;
      }
      return ActiveBox == nullptr;
    case kWaitShake:
      return g_GameState == nullptr || g_GameState->shakeAmplitude == 0;
    case kWaitAnyClick:
      return Click();
    case kWaitNoticeOpen:
      return StateIs(ActiveNotice, 2);
    case kWaitNoticeClose:
      return ActiveNotice == nullptr;
    case kWaitDevelopNotice:
      return DevelopNoticeDone();
    case kWaitVoicePoint:
      VoicePointStep();
      return false;
    default:
      // 0, 16 and the screens that end their wait themselves.
      return false;
  }
}

// Runs the script until a command waits, the script ends, or the frame's
// instruction budget is spent (a loop that never waits: reported, and the
// script goes on next frame).
void RunScript() {
  static bool reported = false;
  if (AdvScript == nullptr) {
    AdvWaitMode = kWaitBattle;
    return;
  }
  const uint64_t start = AdvScript->StepsRun();
  while (AdvWaitMode == kWaitRun) {
    const uint64_t used = AdvScript->StepsRun() - start;
    if (used >= kWaitStepInstructionBudget) {
      if (!reported)
        AdvDebugReport("script %s runs %llu instructions in one frame without waiting; it goes on next frame",
                       AdvScript->Name().c_str(), static_cast<unsigned long long>(used));
      reported = true;
      return;
    }
    const int r = AdvScript->RunLimited(kWaitStepInstructionBudget - used);
    if (r == 0) {
      AdvWaitMode = kWaitBattle;
      break;
    }
  }
  reported = false;
}

}  // namespace

void AdvWaitStep() {
  DecideSkip();
  if (AdvWaitMode != kWaitRun && WaitOver()) AdvWaitMode = kWaitRun;
  if (AdvWaitMode == kWaitRun) RunScript();
}
