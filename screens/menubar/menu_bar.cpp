/*
 * Runs the button bar at the right edge as a state machine: hidden, peeking, fully open, or
 * waiting for a screen, a question or a hand-over. Update serves the current state, and RunAction
 * carries out the current button and picks the next state. fullMenu remembers whether the full
 * menu was open, so that ReturnFromScreen either slides the buttons in again or resumes the story.
 * progress counts buttons while the menu opens and steps while the equipment screen is handled.
 * The buttons are screen objects of their own that slide, light up and draw themselves.
 */
#include "screens/menubar/menu_bar.h"

#include <algorithm>
#include <cstdio>

#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/files.h"
#include "screens/menubar/menu_texts.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

namespace {

constexpr const char kGameMenuAni[] = "GameMenu.ani";
constexpr uint16_t kPadDecide = padbits::Z, kPadCancel = padbits::X, kPadThird = padbits::C;
constexpr int32_t kEdgeX = 612;     // where the peek rests, and the edge the pointer touches
constexpr int32_t kOpenX = 400;     // where the full menu rests
constexpr int32_t kAwayX = 640;     // off the right edge

// Sound numbers count from 1, so 0 would read before the table. An empty entry stays silent.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

bool LeftPressed() { return (MouseRecord.buttons & mousebits::PrimaryPressed) != 0; }
bool RightPressed() { return (MouseRecord.buttons & mousebits::SecondaryPressed) != 0; }
bool MiddlePressed() { return (MouseRecord.buttons & mousebits::MiddlePressed) != 0; }
bool PadPressed(uint16_t bits) { return (GamePad.pressed & bits) != 0; }
bool CapturePending() { return g_GameState != nullptr && g_GameState->capturePending != 0; }
// The strip covers x 612 to 639, the 28 pixels in which the buttons show during the peek.
bool MouseAtEdge() { return MouseRecord.x >= kEdgeX && MouseRecord.x < 640; }
bool StoryWaits() { return AdvWaitMode == 2 || AdvWaitMode == 9; }
bool HubKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5; }

void HideChoice() {
  if (ActiveSelectMenu != nullptr) SelectMenu_HideItems(ActiveSelectMenu);
}
void ShowChoice() {
  if (ActiveSelectMenu != nullptr) SelectMenu_ShowItems(ActiveSelectMenu);
}

bool Readable(const char* name) { return plat::fs::Exists(name) && !plat::fs::IsDirectory(name); }

ScreenObject* AddConfirm(const char* question) {
  ObjectParams p;
  p.SetText(17, question);
  return AdvAddObject(NewConfirmDialog(), &p);
}

}  // namespace

int MenuBarList(int32_t barKind, int32_t (&kinds)[MenuBar::kMaxButtons], int32_t& firstY) {
  struct List {
    int count;
    int32_t kinds[9];
  };
  static constexpr List kLists[] = {
      {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},      // story, item 20 obtained
      {8, {0, 1, 3, 4, 5, 6, 7, 8}},         // story
      {8, {10, 11, 12, 4, 5, 6, 7, 9}},      // dive-point menu
      {6, {0, 1, 3, 6, 13, 8}},              // replayed scene
      {8, {14, 15, 10, 11, 16, 17, 6, 7}},   // survival hub after command 13
      {4, {18, 19, 4, 7}},                   // game over
      {5, {14, 10, 11, 6, 7}},               // survival hub after command 209
  };
  int row;
  // Kind 0 chooses between two rows, so kinds 1 to 5 use the row after their number: kind 4 gives
  // row 5, the game-over list. Other kinds return 0 and leave kinds and firstY untouched.
  if (barKind == 0)
    row = g_SystemBlock.ItemGot[20] != 0 ? 0 : 1;
  else if (barKind >= 1 && barKind <= 5)
    row = barKind + 1;
  else
    return 0;
  const List& list = kLists[row];
  for (int i = 0; i < list.count; ++i) kinds[i] = list.kinds[i];
  // Buttons are 32 apart and the last one stands at 428 whatever the count: nine buttons start at
  // 172, four at 332.
  firstY = 460 - 32 * list.count;
  return list.count;
}

// ---------------------------------------------------------------------------
// MenuBarButton
// ---------------------------------------------------------------------------

MenuBarButton::~MenuBarButton() { delete image; }

void MenuBarButton::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  id = p[8];
  x = kAwayX;
  y = p[3];
  index = p[1];
  frames = 8;
  total = 36;
  level = 0;
  helpChip = nullptr;
  // Set before the test, because TestEnabled leaves ids without a condition as they are.
  enabled = 1;
  TestEnabled();
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kGameMenuAni, 1) : nullptr;
  // The label drawn darkened, for a disabled button.
  const SpriteCell* label = ani != nullptr ? ani->CellAt(2, id) : nullptr;
  image = new ImageSurface(label != nullptr ? std::max(label->width, 1) : 1,
                           label != nullptr ? std::max(label->height, 1) : 1, 1);
  image->Clear();
  // Drawn at the hot spot here, and Draw takes the hot spot off again, so a disabled label sits
  // where the enabled one would.
  if (label != nullptr) label->Draw(image, label->hotX, label->hotY, kDrawDarken, 128);
}

void MenuBarButton::Term() {
  KillHelpChip();
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  delete image;
  image = nullptr;
}

void MenuBarButton::KillHelpChip() {
  if (helpChip != nullptr) helpChip->Kill();
  helpChip = nullptr;
}

void MenuBarButton::TestEnabled() {
  switch (id) {
    case 1:
      enabled = SkipAllowed != 0 ? 1 : 0;
      break;
    case 3:
      enabled = AdvBackLog != nullptr && AdvBackLog->Count() > 0 ? 1 : 0;
      break;
    case 15: {
      // Only a user slot has a row in the save list (997 and 998 have none).
      const int32_t slot = AdvCurrentSlot;
      char name[32];
      std::snprintf(name, sizeof name, "Save\\Reopen%02d.dat", slot + 1);
      // The range test must come before the table is indexed. File names count from 1: slot 0
      // looks for Reopen01.dat.
      enabled = slot >= 0 && slot < kUserSaveSlots && Readable(name) && SaveSlotTable[slot].resultMarker != 0 ? 1 : 0;
      break;
    }
    case 18:
      enabled = Readable("Save\\Save999.dat") ? 1 : 0;
      break;
    case 19:
      enabled = Readable("Save\\Save998.dat") ? 1 : 0;
      break;
    default:
      break;
  }
}

// Starts from where the button stands now, so a slide can be turned round midway. total is the sum
// n + ... + 1 that Update will add up: 36 for 8 frames, 10 for 4. The help chip goes because it
// was placed for the old position.
void MenuBarButton::SlideTo(int32_t tx, int32_t ty, int32_t n) {
  startX = x;
  startY = y;
  endX = tx;
  endY = ty;
  frames = n;
  progress = 0;
  total = n * (n + 1) / 2;
  state = kSliding;
  KillHelpChip();
}

void MenuBarButton::StartHighlight() {
  highlight = 1;
  level = 256;
}

void MenuBarButton::StopHighlight() {
  highlight = 0;
  KillHelpChip();
}

bool MenuBarButton::Contains(int32_t px, int32_t py) const {
  const SpriteCell* plate = ani != nullptr ? ani->CellAt(0, 0) : nullptr;
  if (plate == nullptr) return false;
  return px >= x && px < x + plate->width && py >= y && py < y + plate->height;
}

void MenuBarButton::Update() {
  const int32_t t = total != 0 ? total : 1;
  if (state == kSliding || state == kClosing) {
    // The steps shrink by one a frame, so the button slows down. From 640 to 400 in 8 frames, the
    // first step makes progress 8 of 36 and x 587; after the last, progress equals total and x is
    // exactly endX.
    progress += frames;
    --frames;
    x = startX + (endX - startX) * progress / t;
    if (state == kSliding) y = startY + (endY - startY) * progress / t;
    if (frames <= 0) {
      if (state == kClosing) {
        Kill();
        return;
      }
      state = kResting;
    }
  } else if (state == kResting && highlight != 0 && helpChip == nullptr && x != kAwayX) {
    const char* help = kMenuHelpLines[std::clamp(id, 0, 19)];
    // Button 8 has two uses told apart by its place: resting at 612 it opens the menu, at 400 it
    // closes it. Draw picks the icon by the same test.
    if (id == 8 && x > 611) help = kMenuHelpOpen;
    if (id == 14 && AdvPlayMode == 5) help = kMenuHelpHellMode;
    ObjectParams p;
    p[2] = x + 19;
    p[3] = y + 9;
    p.SetText(17, help);
    helpChip = AdvAddObject(new HelpChip, &p);
  }
  if (highlight != 0) {
    // A highlight starts at 256 and settles at 128 after 8 frames; once it is off, the level drops
    // by 32 a frame to 0.
    if (level > 128) level -= 16;
  } else {
    level = std::max(level - 32, 0);
  }
  // Whether skipping is allowed and whether the back log has entries can change while the bar
  // lives, so these two are tested every frame. The ids that look for files are tested in Init
  // only.
  if (id == 1 || id == 3) TestEnabled();
}

void MenuBarButton::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (state == kIdle || s == nullptr || ani == nullptr) return;
  ani->DrawFrame(s, x, y, 0, 0, kDrawGlitch, level);
  ani->DrawFrame(s, x, y, 0, 1, kDrawAdditive, level + 256);
  const int32_t icon = id == 8 && x > 611 ? 20 : id;
  if (enabled != 0)
    ani->DrawFrame(s, x + 19, y + 9, 1, icon, kDrawBrighten, level);
  else
    ani->DrawFrame(s, x + 19, y + 9, 1, icon, kDrawDarken, level / 2 + 128);
  if (enabled != 0) {
    ani->DrawFrame(s, x + 144, y + 17, 2, id, kDrawGlitch, level);
  } else if (const SpriteCell* label = ani->CellAt(2, id)) {
    image->Draw(s, x + 144 - label->hotX, y + 17 - label->hotY, kDrawGlitch, level);
  }
}

// A 12-frame slide, whose steps sum to 78, that goes 480 pixels to the left. Update leaves y alone
// and kills the button at the end.
void MenuBarButton::BeginClose() {
  startX = x;
  startY = y;
  endX = x - 480;
  endY = y;
  frames = 12;
  progress = 0;
  total = 78;
  state = kClosing;
  KillHelpChip();
}

// ---------------------------------------------------------------------------
// MenuBar
// ---------------------------------------------------------------------------

void MenuBar::Init(const ObjectParams* params) {
  ActiveMenuBar = this;
  // Cleared first, because SetKind kills whatever the slots still hold.
  for (MenuBarButton*& b : buttons) b = nullptr;
  for (MenuStatusLine*& s : status) s = nullptr;
  current = nullptr;
  fullMenu = 0;
  lastAction = -1;
  barKind = -1;
  buttonCount = 0;
  SetKind(params != nullptr ? (*params)[1] : 0);
}

void MenuBar::Term() {
  if (ActiveMenuBar == this) ActiveMenuBar = nullptr;
  for (MenuBarButton*& b : buttons) {
    if (b != nullptr) b->Kill();
    b = nullptr;
  }
  for (MenuStatusLine*& s : status) {
    if (s != nullptr) s->Kill();
    s = nullptr;
  }
  current = nullptr;
}

// Replaces the buttons with those of another list. It also brings the bar back from kHandedOver, a
// state in which Update does nothing. The new buttons start off-screen at x 640 and wait there for
// a slide; the status column is not touched.
void MenuBar::SetKind(int32_t kind) {
  barKind = kind;
  current = nullptr;
  fullMenu = 0;
  state = kHidden;
  for (MenuBarButton*& b : buttons) {
    if (b != nullptr) b->Kill();
    b = nullptr;
  }
  int32_t kinds[kMaxButtons];
  int32_t firstY = 0;
  buttonCount = MenuBarList(kind, kinds, firstY);
  if (buttonCount == 0) SYS_DebugPrint("menu bar: kind %d has no buttons", kind);
  for (int i = 0; i < buttonCount; ++i) {
    ObjectParams p;
    p[1] = i;
    p[3] = firstY + 32 * i;
    p[8] = kinds[i];
    buttons[i] = static_cast<MenuBarButton*>(AdvAddObject(new MenuBarButton, &p));
  }
}

void MenuBar::MakeCurrent(MenuBarButton* button) {
  // The current button is ignored, so a pointer moving about inside it neither restarts the
  // highlight nor repeats the sound.
  if (button == nullptr || button == current) return;
  if (current != nullptr) current->StopHighlight();
  current = button;
  current->StartHighlight();
  PlaySystem(1);
}

void MenuBar::SlideAllTo(int32_t tx, int32_t n) {
  for (int i = 0; i < buttonCount; ++i)
    if (buttons[i] != nullptr) buttons[i]->SlideTo(tx, buttons[i]->y, n);
}

// Reads state, so it has to be called before the caller changes it: a peek takes 4 frames for its
// 28 pixels, the full menu 8.
void MenuBar::SlideButtonsAway() {
  SlideAllTo(kAwayX, state == kPeek ? 4 : 8);
  CloseStatusColumn();
}

void MenuBar::OpenStatusColumn() {
  if (barKind == 4) {
    if (ActiveGameOver == nullptr) OpenScreen(NewGameOverScreen(), "the game-over screen", nullptr);
    return;
  }
  if (barKind == 2) return;
  int32_t lineY = 48;
  for (int item = 0; item < kStatusItems; ++item) {
    if (status[item] != nullptr) continue;
    if (item == 0 && (barKind == 3 || barKind == 5)) continue;
    ObjectParams p;
    p[1] = item;
    p[3] = lineY;
    p[8] = item;
    status[item] = static_cast<MenuStatusLine*>(AdvAddObject(new MenuStatusLine, &p));
    // lineY moves on only for lines that are added, so where item 0 is left out, item 1 takes its
    // place at 48.
    lineY += 48;
  }
}

void MenuBar::CloseStatusColumn() {
  for (MenuStatusLine*& s : status) {
    // A line sees to its own closing, so forgetting it at once frees the slot for a new column
    // while the old one is still leaving.
    if (s != nullptr) s->BeginClose();
    s = nullptr;
  }
}

bool MenuBar::OpenScreen(ScreenObject* screen, const char* name, const ObjectParams* params) {
  if (screen == nullptr) {
    // Callers that wait for a screen enter their waiting state whatever this returns; a later
    // Update then finds no active screen and goes on to ReturnFromScreen.
    SYS_DebugPrint("menu bar: %s could not be made; the bar goes on as if it had closed", name);
    return false;
  }
  AdvAddObject(screen, params);
  return true;
}

// Opens the full menu, after which kOpening sends in one button a frame. An earlier current button
// is kept; without one the first is lit. The capture fade is left out for hub kinds and when a
// capture is already pending.
void MenuBar::OpenMenu() {
  if (current == nullptr && buttonCount > 0 && buttons[0] != nullptr) {
    current = buttons[0];
    current->StartHighlight();
  }
  progress = 0;
  state = kOpening;
  AdvHideWindows();
  if (!CapturePending() && !HubKind(barKind)) AdvStartCaptureFade(20, 0);
  HideChoice();
  AdvSystemState = 2;
  fullMenu = 1;
  OpenStatusColumn();
}

// With fullMenu 0 the screen was opened from the peek, so the windows and any choice come back and
// the bar hides. Otherwise the buttons and the status column are brought in again and the system
// state is left alone.
void MenuBar::ReturnFromScreen() {
  if (fullMenu == 0) {
    if (!CapturePending() && barKind != 1 && barKind != 3 && barKind != 4) AdvFinishTransition();
    if (ActiveSelectMenu == nullptr) {
      AdvSystemState = 4;
    } else {
      ShowChoice();
      AdvSystemState = 0;
    }
    AdvReappearWindows();
    state = kHidden;
    fullMenu = 0;
  } else {
    progress = 0;
    state = kOpening;
    OpenStatusColumn();
  }
}

void MenuBar::RunAction() {
  if (current == nullptr) return;
  // A refused button plays its sound and leaves state, the status column and the game-over caption
  // as they are.
  if (current->enabled == 0) {
    PlaySystem(5);
    return;
  }
  if (ActiveGameOver != nullptr) ActiveGameOver->BeginClose();
  const int32_t kind = current->Kind();
  lastAction = kind;
  switch (kind) {
    case 0:
      // At the peek the windows and any choice are still on show and must be hidden here; in the
      // full menu the windows were hidden when it opened.
      if (state == kPeek) {
        SlideButtonsAway();
        AdvHideWindows();
        if (CapturePending()) AdvFinishTransition();
        HideChoice();
      } else {
        SlideButtonsAway();
        AdvFinishTransition();
      }
      state = kWindowsHidden;
      AdvSystemState = 5;
      break;
    case 1:
      SlideButtonsAway();
      if (fullMenu != 0) {
        AdvFinishTransition();
        AdvReappearWindows();
        state = kHidden;
        fullMenu = 0;
        AdvSystemState = 4;
      }
      AutoSkip = 1;
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
    case 16:
    case 17: {
      // The peek catches up on what opening the full menu does, but leaves fullMenu at 0, so
      // closing the screen leads back to the story and not to the menu.
      if (state == kPeek) {
        AdvHideWindows();
        if (!CapturePending()) AdvStartCaptureFade(20, 0);
        HideChoice();
        AdvSystemState = 2;
      }
      SlideButtonsAway();
      ObjectParams p;
      switch (kind) {
        case 17:
          // Holds while the replay menu is open; Update sets it to 1 when the bar takes over
          // again.
          AdvPlayMode = 4;
          state = kReplayMenuOpen;
          p[8] = 0;
          OpenScreen(NewReplayMenu(), "the replay menu", &p);
          break;
        case 16:
          state = kRankingOpen;
          p[8] = 0;
          OpenScreen(NewRankingScreen(), "the ranking", &p);
          break;
        case 10:
          // The screen is not opened yet: UpdateEquipment first waits for this fade to end.
          AdvFadeOut(20);
          progress = 0;
          state = kEquipment;
          break;
        case 6:
          state = kOptionsOpen;
          OpenScreen(NewConfigScreen(), "the configuration screen", nullptr);
          break;
        case 2:
          state = kFlowChartOpen;
          OpenScreen(NewFlowChart(), "the scenario map", nullptr);
          break;
        case 3:
          state = kBackLogOpen;
          OpenScreen(NewBackLog(), "the back log", nullptr);
          break;
        default:
          state = kSaveMenuOpen;
          // One screen serves both buttons: kind 4 passes 0, kind 5 passes 1.
          p[8] = kind == 4 ? 0 : 1;
          OpenScreen(NewSaveMenu(), "the save menu", &p);
          break;
      }
      break;
    }
    case 7:
    case 13:
      // Both questions are answered in UpdateQuestion, which does not tell them apart. The buttons
      // stay where they are while the dialog is up.
      AddConfirm(kind == 7 ? kMenuAskTitle : kMenuAskSceneMode);
      state = kQuestion;
      AdvSystemState = 6;
      break;
    case 8:
      if (state == kPeek) {
        progress = 0;
        state = kOpening;
        AdvHideWindows();
        AdvStartCaptureFade(20, 0);
        AdvSystemState = 2;
        fullMenu = 1;
      } else {
        SlideButtonsAway();
        AdvReappearWindows();
        if (!CapturePending()) AdvFinishTransition();
        if (ActiveSelectMenu == nullptr) {
          AdvSystemState = 4;
        } else {
          AdvSystemState = 0;
          ShowChoice();
        }
        state = kHidden;
        fullMenu = 0;
      }
      break;
    case 9:
      SlideButtonsAway();
      AdvBlockWipeOut(20);
      AdvRemoveCg();
      RP_SwitchScenePasses(0);
      AdvSystemState = 16;
      state = kHandedOver;
      break;
    case 11:
      AdvSystemState = 13;
      SlideButtonsAway();
      AdvFadeOut(20);
      state = kHandedOver;
      break;
    case 12:
      SlideButtonsAway();
      BMENU_List_IsClosed();
      AdvSystemState = 15;
      state = kHandedOver;
      break;
    case 14:
    case 15:
      SlideButtonsAway();
      AdvBlockWipeOut(20);
      AdvRemoveCg();
      RP_SwitchScenePasses(0);
      AdvSystemState = 18;
      state = kHandedOver;
      if (g_GameState != nullptr) g_GameState->variables[kVarConfirmResult] = kind == 14 ? 2 : 3;
      break;
    case 18:
    case 19:
      AdvWaitMode = 2;
      AdvSystemState = 7;
      AdvCurrentSlot = kind == 18 ? kBeforeBattleSlot : kDivePointSlot;
      AdvFadeOut(20);
      AdvReleaseSceneSounds();
      AdvFadeOutBgm(1000);
      SlideButtonsAway();
      state = kHandedOver;
      break;
    default:
      break;
  }
  // Needed by the branches that do not slide the buttons away, such as the question. After
  // SlideButtonsAway the slots are already null and this does nothing.
  CloseStatusColumn();
  PlaySystem(2);
}

void MenuBar::Update() {
  switch (state) {
    case kHidden:
      UpdateHidden();
      break;
    case kPeek:
      UpdatePeek();
      break;
    case kOpening:
      PlaySystem(6);
      if (progress < buttonCount && buttons[progress] != nullptr)
        buttons[progress]->SlideTo(kOpenX, buttons[progress]->y, 8);
      ++progress;
      if (progress >= buttonCount) state = kOpen;
      // Input counts while buttons are still coming in. It is read last, so that a state set by an
      // action is not overwritten with kOpen.
      MenuInput();
      break;
    case kOpen:
      MenuInput();
      break;
    case kWindowsHidden:
      UpdateWindowsHidden();
      break;
    case kSaveMenuOpen:
      // Once the system state is 7, the value buttons 18 and 19 also set, the bar stays where it
      // is and brings back neither menu nor story.
      if (ActiveSaveMenu == nullptr && AdvSystemState != 7) ReturnFromScreen();
      break;
    case kQuestion:
      UpdateQuestion();
      break;
    case kBackLogOpen:
      if (ActiveBackLog == nullptr) ReturnFromScreen();
      break;
    case kFlowChartOpen:
      if (ActiveFlowChart == nullptr) ReturnFromScreen();
      break;
    case kOptionsOpen:
      if (ActiveConfigScreen == nullptr) {
        AdvSaveConfig();
        ReturnFromScreen();
      }
      break;
    case kEquipment:
      UpdateEquipment();
      break;
    case kRankingOpen:
      if (ActiveRanking == nullptr) ReturnFromScreen();
      break;
    case kReplayMenuOpen:
      // The replay menu is watched through ActiveSaveMenu too. At system state 18, which buttons
      // 14 and 15 also set, the bar does not return and AdvPlayMode is not reset.
      if (ActiveSaveMenu == nullptr && AdvSystemState != 18) {
        ReturnFromScreen();
        AdvPlayMode = 1;
      }
      break;
    default:
      break;
  }
}

void MenuBar::UpdateHidden() {
  const bool choosing = AdvWaitMode == 9 && ActiveSelectMenu != nullptr && ActiveSelectMenu->state == 1;
  // The bar answers only while the story waits, in wait mode 2 or at a choice in state 1, with no
  // skipping and no database open. A running transition blocks it unless a capture is pending.
  if (AdvSystemState != 0 || mSCR_Chk_MovEnd() != 1 || !(AdvWaitMode == 2 || choosing) || AutoSkip != 0 ||
      !(CapturePending() || ActiveTransition == nullptr) || ActiveDatabase != nullptr)
    return;
  if (ActionA != 0 && (barKind == 0 || barKind == 2)) {
    if (buttonCount == 0 || buttons[0] == nullptr) return;
    // The first button of kinds 0 and 2 has id 0, which hides the windows. It is lent to current
    // so that the shortcut runs through the peek branch of RunAction; the former current button is
    // put back afterwards.
    MenuBarButton* kept = current;
    current = buttons[0];
    state = kPeek;
    RunAction();
    current = kept;
  } else if (ActionC != 0 || PadPressed(kPadCancel)) {
    OpenMenu();
  } else if (g_SystemBlock.MenuShortcut != 0 && MouseAtEdge()) {
    SlideAllTo(kEdgeX, 4);
    state = kPeek;
  }
}

void MenuBar::UpdatePeek() {
  // The order matters: a click acts before the tests that would put the peek away, and hovering is
  // looked at only if the peek stays.
  if (current != nullptr && LeftPressed()) {
    RunAction();
  } else if (AdvSystemState != 0) {
    SlideAllTo(kAwayX, 4);
    state = kHidden;
  } else if (StoryWaits() && (ActionC != 0 || PadPressed(kPadCancel))) {
    OpenMenu();
  } else if (mSCR_Chk_MovEnd() != 1 || !StoryWaits() || !MouseAtEdge()) {
    SlideAllTo(kAwayX, 4);
    state = kHidden;
  } else if (MouseMoved != 0) {
    for (int i = 0; i < buttonCount; ++i)
      if (buttons[i] != nullptr && buttons[i]->Contains(MouseRecord.x, MouseRecord.y)) {
        MakeCurrent(buttons[i]);
        break;
      }
  }
}

void MenuBar::MenuInput() {
  if (current != nullptr && (LeftPressed() || PadPressed(kPadDecide))) {
    RunAction();
  } else if ((RightPressed() || PadPressed(kPadCancel)) && (barKind == 0 || barKind == 2)) {
    // Cancel closes the menu for kinds 0 and 2 only; the other kinds are left through one of their
    // buttons.
    SlideButtonsAway();
    AdvReappearWindows();
    if (!CapturePending()) AdvFinishTransition();
    if (ActiveSelectMenu == nullptr) {
      AdvSystemState = 4;
    } else {
      AdvSystemState = 0;
      ShowChoice();
    }
    state = kHidden;
    fullMenu = 0;
    PlaySystem(4);
  } else if ((GamePad.repeat & (padbits::Up | padbits::Down)) != 0 && buttonCount > 0) {
    // Going up adds the count less 1 instead of subtracting 1, so the remainder cannot turn
    // negative: from 0 of 8, (0 + 7) % 8 is 7.
    const int step = (GamePad.repeat & padbits::Up) != 0 ? buttonCount - 1 : 1;
    const int at = current != nullptr ? current->index : 0;
    MenuBarButton* next = buttons[(at + step) % buttonCount];
    if (next == nullptr) return;
    if (current != nullptr) current->StopHighlight();
    current = next;
    current->StartHighlight();
    PlaySystem(1);
  } else if (MouseMoved != 0) {
    // Looked at only after the mouse has moved, so a resting pointer does not take the highlight
    // back from the pad.
    for (int i = 0; i < buttonCount; ++i)
      if (buttons[i] != nullptr && buttons[i] != current && buttons[i]->Contains(MouseRecord.x, MouseRecord.y))
        MakeCurrent(buttons[i]);
  }
}

void MenuBar::UpdateWindowsHidden() {
  if (ActiveTransition != nullptr) return;
  if (!LeftPressed() && !RightPressed() && !MiddlePressed() && !PadPressed(kPadDecide | kPadCancel | kPadThird))
    return;
  // Goes back to where the windows were hidden from: the full menu slides in again, or the story
  // gets its windows and any choice back.
  if (fullMenu != 0) {
    progress = 0;
    state = kOpening;
    AdvStartCaptureFade(20, 0);
    OpenStatusColumn();
    AdvSystemState = 2;
  } else {
    AdvReappearWindows();
    state = kHidden;
    AdvSystemState = 0;
    if (CapturePending()) AdvStartCaptureFade(20, 0);
    ShowChoice();
  }
}

void MenuBar::UpdateQuestion() {
  if (ActiveConfirmDialog != nullptr) return;
  // Result 0 carries the question out. Any other answer goes back, either to the hidden bar or to
  // the full menu, whose status column RunAction had closed and which is therefore built again.
  if (ConfirmResult == 0) {
    if (AdvPlayMode != 0) AdvRewriteSaveSlot(AdvCurrentSlot);
    if (fullMenu == 0) AdvHideWindows();
    SlideButtonsAway();
    AdvFadeOut(20);
    AdvFadeOutBgm(1000);
    AdvReleaseSceneSounds();
    AdvSystemState = 10;
    AdvWaitMode = 2;
    state = kHandedOver;
  } else if (fullMenu == 0) {
    state = kHidden;
    AdvSystemState = 0;
  } else {
    progress = 0;
    state = kOpening;
    AdvSystemState = 2;
    OpenStatusColumn();
  }
}

// progress is the step. Step 0 waits for the fade-out and swaps the scene for the equipment
// screen, 1 waits for that screen to close, 2 waits for the next fade-out and shows the event
// picture, and 3 waits for the fade-in. The scene passes and the arena started in step 0 are ended
// in step 1, so a change to one needs its match in the other.
void MenuBar::UpdateEquipment() {
  switch (progress) {
    case 0:
      if (ActiveTransition != nullptr) break;
      AdvRemoveCg();
      RP_SwitchScenePasses(1);
      BMENU_Arena_Setup();
      AdvFadeIn(20);
      progress = 1;
      OpenScreen(NewEquipmentScreen(), "the equipment screen", nullptr);
      break;
    case 1:
      if (ActiveEquipment != nullptr) break;
      AdvFadeOut(20);
      RP_SwitchScenePasses(0);
      BMENU_Arena_Stop();
      progress = 2;
      break;
    case 2:
      if (ActiveTransition != nullptr) break;
      AdvShowCg(AdvPlayMode != 0 ? 920 : 912);
      AdvFadeIn(20);
      progress = 3;
      break;
    default:
      if (ActiveTransition == nullptr) ReturnFromScreen();
      break;
  }
}

// ---------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------

ScreenObject* NewMenuBar() { return new MenuBar; }

// The cast gives null for a null pointer or for another type of screen, and the call then does
// nothing.
void MenuBar_SetKind(ScreenObject* bar, int kind) {
  if (auto* b = dynamic_cast<MenuBar*>(bar)) b->SetKind(kind);
}
void MenuBar_OpenMenu(ScreenObject* bar) {
  if (auto* b = dynamic_cast<MenuBar*>(bar)) b->OpenMenu();
}
int MenuBar_Kind(const ScreenObject* bar) {
  const auto* b = dynamic_cast<const MenuBar*>(bar);
  return b != nullptr ? b->barKind : -1;
}
