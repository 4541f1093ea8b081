// AdvSystemStep: the outer adventure activities that run while a message
// waits for its click (menu, load, return to the title, the dive-point hub).
#include <cstring>

#include "adventure/adv_debug.h"
#include "adventure/host/host.h"
#include "adventure/host/host_texts.h"
#include "adventure/host/screen_factory.h"
#include "adventure/images/image_surface.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_file.h"
#include "adventure/state/save_game.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/input.h"
#include "screens/services.h"

namespace {

bool Idle() { return ActiveTransition == nullptr; }

void ClearRenderTarget() {
  if (AdvRenderTarget != nullptr) AdvRenderTarget->Clear();
}

void AddMenuBar() {
  ObjectParams p;
  p[1] = 0;
  AdvAddHostScreen(HostScreen::kMenuBar, p, LastCommand);
}

// By the arena's own flag: the hub's loads (13, 209) open it without the
// game state's dive flag.
void CloseArenaWhenOpen() {
  if (BMENU_Arena_IsOpen() != 0) BMENU_Arena_Close();
}

ScreenObject* Window(int32_t n) { return n >= 0 && n < kMessageWindowSlots ? MessageWindows[n] : nullptr; }

// State 0: the click (a left click with the menu bar in its first state, the
// pad's Z, or skipping) ends a finished message.
void ClickStep() {
  const bool left = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 && ActiveMenuBar != nullptr &&
                    ActiveMenuBar->state == 0;
  if (!left && SkipActive == 0 && (GamePad.pressed & padbits::Z) == 0) return;
  ScreenObject* w = Window(WaitTarget);
  if (w != nullptr && MessageWindow_Advance(w) != 0 && AdvWaitMode == kWaitClick) AdvWaitMode = kWaitRun;
  if (SkipActive == 0) InputConsumed = 1;
}

// State 7: a load from the save menu (or a special start of the title).
void LoadStep() {
  AdvShowLoadingNotice();
  AdvResetScene();
  CloseArenaWhenOpen();
  BAT_End();
  ClearRenderTarget();
  AddMenuBar();
  AdvWaitMode = kWaitClick;
  if (AdvPlayMode == 1) {
    AdvJumpToScenario(kHostTitleScenario, 3);
  } else if (AdvPlayMode == 5) {
    AdvJumpToScenario(kHostTitleScenario, 9);
  } else if (AdvLoadGame(AdvCurrentSlot) == 0) {
    // The load failed and changed nothing: back to the title rather than
    // trying again every frame.
    AdvDebugReport("Load: slot %d cannot be loaded; back to the title", AdvCurrentSlot);
    SYS_Notice("The saved game cannot be loaded.");
    AdvSystemState = 0;
    AdvWaitMode = kWaitRun;
    AdvJumpToScenario(kHostTitleScenario, 1);
  }
}

// State 9, first part: the windows of the loaded game; the number made.
int RebuildWindows() {
  int made = 0;
  for (int w = 0; w < kMessageWindowSlots; ++w) {
    const MessageWindowRecord& r = AdvLoadedWindows[w];
    if (!r.present) continue;
    ObjectParams p;
    p[0] = r.type;
    p[1] = w;
    p[8] = r.left, p[9] = r.top, p[10] = r.right, p[11] = r.bottom;
    ScreenObject* window = AdvAddHostScreen(HostScreen::kMessageWindow, p, LastCommand);
    if (window == nullptr) continue;
    ++made;
    if (!r.sourceText.empty()) MessageWindow_ShowMessage(window, r.speaker, r.sourceText.c_str(), 1);
  }
  return made;
}

// State 9: the script of the loaded game starts again at its entry; the
// commands up to the saved count are then replayed without effect.
void RestartStep() {
  const int made = RebuildWindows();
  const int32_t r = AdvRestTimeWord;
  if (r != 0 && ActiveRestTime == nullptr && mSCR_TimeLeft_Get(r - 1) != -999) {
    ObjectParams p;
    p[1] = r - 1;
    ActiveRestTime = AdvAddHostScreen(HostScreen::kRestTimeDisplay, p, LastCommand);
  }
  GameState& g = *g_GameState;
  if (AdvScript != nullptr) {
    char name[kStateNameSize + 1] = {};
    std::memcpy(name, g.scenario, kStateNameSize);
    if (AdvScript->StartScript(AdvMainGroup(), name)) AdvScript->JumpToLabel(g.entry);
  }
  CommandCounter = 0;
  AdvWaitMode = made > 0 ? kWaitWindowOpen : kWaitRun;
  if (g.screenFilled == 0 && ActiveEventPicture == nullptr) {
    BAT_Run_Set(1);
    RP_HoldScenePasses(1);
  }
  AdvSystemState = 0;
}

// State 10: back to the title.
void TitleStep() {
  AdvShowLoadingNotice();
  const int kind = MenuBar_Kind(ActiveMenuBar);
  AdvResetScene();
  CloseArenaWhenOpen();
  BAT_End();
  AddMenuBar();
  AdvSystemState = 0;
  AdvWaitMode = kWaitRun;
  AdvJumpToScenario(kHostTitleScenario, kind == 2 ? 2 : 1);
}

}  // namespace

void AdvSystemStep() {
  if (g_GameState == nullptr) return;
  GameState& g = *g_GameState;
  switch (AdvSystemState) {
    case 0:
      ClickStep();
      break;
    case 2:
      if (ActiveMenuBar == nullptr) AdvSystemState = 3;
      break;
    case 3:
      if (!Idle()) break;
      for (ScreenObject* w : MessageWindows)
        if (w != nullptr) MessageWindow_Reappear(w);
      AdvSystemState = 4;
      break;
    case 4: {
      // A window that is gone has nothing left to open.
      ScreenObject* w = Window(WaitTarget);
      if (w == nullptr || MessageWindow_State(w) == 1) AdvSystemState = 0;
      break;
    }
    case 7:
      if (Idle()) LoadStep();
      break;
    case 8:
      if (!Idle()) break;
      if (g.capturePending != 0) AdvStartCaptureFade(20, 0);
      AdvSystemState = 9;
      break;
    case 9:
      if (Idle() || ActiveTransition->state == 1) RestartStep();
      break;
    case 10:
      if (Idle()) TitleStep();
      break;
    case 11:
      if (Idle() && (INP_IsKeyDown(plat::input::dik::Escape) ||
                     (MouseRecord.buttons & mousebits::SecondaryPressed) != 0)) {
        AdvFadeOut(20);
        RP_SwitchScenePasses(0);
        BMENU_Arena_Clear();
        AdvSystemState = 12;
        AdvRewriteSaveSlot(kDivePointSlot);
      }
      break;
    case 12:
      if (!Idle()) break;
      AdvShowCg(AdvPlayMode == 0 ? 912 : 920);
      AdvFadeIn(20);
      AdvSystemState = 14;
      break;
    case 13:
      if (!Idle()) break;
      AdvRemoveCg();
      RP_SwitchScenePasses(1);
      BMENU_Arena_Build();
      AdvFadeIn(20);
      AdvSystemState = 11;
      break;
    case 14:
      if (!Idle()) break;
      MenuBar_OpenMenu(ActiveMenuBar);
      AdvSystemState = 0;
      break;
    case 15:
      if (BMENU_Arena_ListStep() != 0) {
        MenuBar_OpenMenu(ActiveMenuBar);
        AdvSystemState = 0;
      }
      break;
    case 16:
      if (!Idle()) break;
      AdvShowLoadingNotice();
      BMENU_Arena_Close();
      MenuBar_SetKind(ActiveMenuBar, 0);
      AdvSystemState = 0;
      g.diveFlag = 0;
      AdvWaitMode = kWaitRun;
      ClearRenderTarget();
      break;
    case 17:
      if (!Idle()) break;
      AdvShowLoadingNotice();
      AdvSaveGame(kDivePointSlot, 1);
      RP_SwitchScenePasses(0);
      BMENU_Arena_Open();
      MenuBar_SetKind(ActiveMenuBar, 1);
      MenuBar_OpenMenu(ActiveMenuBar);
      AdvSystemState = 0;
      g.diveFlag = 1;
      break;
    case 18:
      if (!Idle()) break;
      AdvShowLoadingNotice();
      AdvRewriteSaveSlot(AdvCurrentSlot);
      AdvResetScene();
      BMENU_Arena_Close();
      AddMenuBar();
      AdvSystemState = 0;
      AdvWaitMode = kWaitRun;
      BAT_Run_Set(1);
      RP_HoldScenePasses(1);
      break;
    default:
      // 5 and 6 are stepped by the menu bar itself.
      break;
  }
}
