// The menu bar: its button lists, the slides of the full menu and the edge
// peek, closing and the questions, the enable tests, the status column's
// pictures, and the game-over menu and the dive-point hub ending by their
// buttons in a running script.
#include "screens/menubar/menu_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "screens/menubar/menu_texts.h"
#include "screens/menus/menus.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"
#include "tests/support/message_world.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"

namespace {

// A system sound that counts its plays.
class CountingSound : public SoundBuffer {
 public:
  void PlayOnce() override { ++plays; }
  // Not reset during a test. Each test builds a new fixture, so counts start at 0, and a test that
  // needs one action's sounds takes the count beforehand and compares.
  int plays = 0;
};

// The menu works through globals (input records, system state, wait mode, sound table), so SetUp
// puts them into a known state before each test. Tests set input, run a frame and then read the
// bar's state, its buttons and the system state.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, though TearDown still runs.
    ASSERT_TRUE(world_.ok);
    for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = &sounds_[i];
    AdvSystemState = 0;
    AdvWaitMode = kWaitClick;
    AdvPlayMode = 0;
    AdvCurrentSlot = 0;
    AutoSkip = SkipAllowed = 0;
    ConfirmResult = 0;
    g_SystemBlock.MenuShortcut = 1;
    g_SystemBlock.ItemGot[20] = 0;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    // The table points into sounds_, which is destroyed right after TearDown and before world_, so
    // the pointers must go first.
    for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
    // Null in the tests that start no script, where delete does nothing.
    delete AdvScript;
    AdvScript = nullptr;
    ClearInput();
  }

  // Clears presses, repeats and the moved flag but leaves the pointer's position, so the mouse
  // stays where MouseAt put it.
  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    ActionA = ActionC = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  void Frame() {
    world_.Frame();
    // Input set before a frame lasts for that one frame, so a loop that repeats a key must set it
    // again on each pass.
    ClearInput();
  }
  // A frame of the adventure: the wait step (and with it the state machine)
  // first.
  void StepFrame() {
    AdvWaitStep();
    Frame();
  }
  static void MouseAt(int32_t mx, int32_t my) {
    MouseRecord.x = mx;
    MouseRecord.y = my;
    MouseMoved = 1;
  }
  // Frames until no transition runs (the capture fade of the menu, its end).
  void Settle() {
    // The limit turns a transition that never ends into a failure instead of a hang.
    for (int i = 0; i < 100 && ActiveTransition != nullptr; ++i) Frame();
    ASSERT_EQ(ActiveTransition, nullptr);
  }
  // Sounds are numbered from 1 and the table from 0: sound 6 is sounds_[5].
  int Plays(int n) const { return sounds_[n - 1].plays; }

  MenuBar* Bar(int32_t kind) {
    ObjectParams p;
    p[1] = kind;
    auto* bar = static_cast<MenuBar*>(AdvAddObject(NewMenuBar(), &p));
    // Runs the world's frame directly, so input already set is not cleared. A test that needs
    // another bar kills this one and runs a frame first.
    world_.Frame();
    return bar;
  }
  // Opens the full menu with the pad's cancel and waits until every button
  // has flown out.
  void OpenFully(MenuBar* bar) {
    GamePad.pressed = padbits::X;
    Frame();
    for (int i = 0; i < 30 && bar->state != MenuBar::kOpen; ++i) Frame();
    ASSERT_EQ(bar->state, MenuBar::kOpen);
    // With eight buttons, kOpen comes on the frame that starts the last one, which needs seven
    // more frames to reach its place; ten cover that.
    for (int i = 0; i < 10; ++i) Frame();
  }
  // The index of a button kind in the bar's list.
  static int IndexOf(const MenuBar* bar, int32_t kind) {
    for (int i = 0; i < bar->buttonCount; ++i)
      if (bar->buttons[i]->Kind() == kind) return i;
    // Choose turns this -1 into a failure.
    return -1;
  }
  // Moves the highlight with the pad to a button kind, then decides.
  void Choose(MenuBar* bar, int32_t kind) {
    const int target = IndexOf(bar, kind);
    ASSERT_GE(target, 0);
    // The longest list has nine buttons, so 16 steps go past every entry once, wherever the
    // highlight starts.
    for (int i = 0; i < 16 && bar->current != bar->buttons[target]; ++i) {
      GamePad.repeat = padbits::Down;
      Frame();
    }
    ASSERT_EQ(bar->current, bar->buttons[target]);
    GamePad.pressed = padbits::Z;
    Frame();
  }

  // Runs a script of the main group from label 0.
  void RunScript(const std::string& name, const std::string& source) {
    testsupport::PacWriter pac;
    pac.Add(name, testsupport::AssembleScriptBytes(source));
    ASSERT_TRUE(pac.WriteTo(name + ".pac"));
    ASSERT_TRUE(AdvMainGroup()->AddPac(name + ".pac"));
    AdvScript = new AdvScriptHost;
    ASSERT_TRUE(AdvScript->StartScript(AdvMainGroup(), name.c_str()));
    ASSERT_TRUE(AdvScript->JumpToLabel(0));
    AdvWaitMode = kWaitRun;
    // This first step already executes the host command at label 0, so callers can check the menu
    // or the system state as soon as this returns. TearDown deletes the script host.
    AdvWaitStep();
  }

  testsupport::MessageWorld world_;
  CountingSound sounds_[kSystemSounds];
};

TEST_F(MenuBarTest, EachKindHasItsButtonList) {
  struct Case {
    int32_t kind, item20;
    std::vector<int32_t> kinds;
    int32_t firstY;
  };
  // Columns are aligned at the bottom: the last button stands at y 428 and the first at 428 - 32 *
  // (count - 1), so nine buttons start at 172 and four at 332. Item 20 adds button 2 to menu 0.
  const Case cases[] = {
      {0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 172}, {0, 0, {0, 1, 3, 4, 5, 6, 7, 8}, 204},
      {1, 0, {10, 11, 12, 4, 5, 6, 7, 9}, 204}, {2, 0, {0, 1, 3, 6, 13, 8}, 268},
      {3, 0, {14, 15, 10, 11, 16, 17, 6, 7}, 204}, {4, 0, {18, 19, 4, 7}, 332},
      {5, 0, {14, 10, 11, 6, 7}, 300},
  };
  for (const Case& c : cases) {
    g_SystemBlock.ItemGot[20] = c.item20;
    MenuBar* bar = Bar(c.kind);
    // Stops here on a wrong count, because the loop below indexes the expected list by the bar's
    // own count.
    ASSERT_EQ(bar->buttonCount, static_cast<int32_t>(c.kinds.size())) << c.kind;
    for (int i = 0; i < bar->buttonCount; ++i) {
      EXPECT_EQ(bar->buttons[i]->Kind(), c.kinds[static_cast<size_t>(i)]) << c.kind << " " << i;
      EXPECT_EQ(bar->buttons[i]->y, c.firstY + 32 * i) << c.kind << " " << i;
    }
    EXPECT_EQ(bar->buttons[bar->buttonCount - 1]->y, 428);
    bar->Kill();
    world_.Frame();
  }
  // A new kind replaces the column.
  MenuBar* bar = Bar(0);
  MenuBarButton* old = bar->buttons[0];
  MenuBar_SetKind(bar, 4);
  // No frame runs between the change and this check, so the old button can still be read.
  EXPECT_NE(old->dead, 0);
  EXPECT_EQ(MenuBar_Kind(bar), 4);
  EXPECT_EQ(bar->buttonCount, 4);
}

TEST_F(MenuBarTest, FullMenuFliesOutAButtonAFrameAndThePeekSlidesIn) {
  MenuBar* bar = Bar(0);
  GamePad.pressed = padbits::X;
  Frame();
  ASSERT_EQ(bar->state, MenuBar::kOpening);
  EXPECT_EQ(AdvSystemState, 2);
  // The 240 pixels from 640 to 400 are covered in eight steps weighted 8, 7, ... 1, which add up
  // to 36. The first step moves 240 * 8 / 36 = 53 pixels, giving 587; after two it is 240 * 15 /
  // 36 = 100, giving 540.
  const int32_t expected[] = {587, 540, 500, 467, 440, 420, 407, 400};
  for (int f = 0; f < 8; ++f) {
    Frame();
    EXPECT_EQ(bar->buttons[0]->x, expected[f]) << f;
    // Each next button starts a frame later.
    if (f > 0) {

      EXPECT_EQ(bar->buttons[1]->x, expected[f - 1]) << f;

    }
    // Item 20 is not held, so the menu has eight buttons and f + 1 would pass the end on the last
    // frame.
    if (f < 7) {
      EXPECT_EQ(bar->buttons[f + 1]->x, 640) << f;
    }
    EXPECT_EQ(Plays(6), f + 1);
  }
  EXPECT_EQ(bar->state, MenuBar::kOpen);
  EXPECT_EQ(Plays(6), bar->buttonCount);
  for (int i = 0; i < 5; ++i) EXPECT_NE(bar->status[i], nullptr) << i;

  // A button closing slides 480 pixels left in 12 eased steps.
  bar->buttons[0]->BeginClose();
  // The sum of the step weights 12 + 11 + ... + 1.
  EXPECT_EQ(bar->buttons[0]->total, 78);

  GamePad.pressed = padbits::X;  // closes the menu and its capture fade
  Frame();
  bar->Kill();
  Settle();
  MenuBar* peek = Bar(2);
  // Closing the story menu leaves the system state at 4, and Frame does not run the wait step that
  // would move it on, so it is put back by hand.
  AdvSystemState = 0;
  MouseAt(620, 100);
  // The same easing over 28 pixels in four steps, weights 4, 3, 2, 1 out of 10: 28 * 4 / 10 = 11
  // gives 629, 28 * 7 / 10 = 19 gives 621.
  for (int32_t x : {629, 621, 615, 612}) {
    Frame();
    ASSERT_EQ(peek->state, MenuBar::kPeek);
    EXPECT_EQ(peek->buttons[0]->x, x);
    // Holds the pointer at the edge without reporting a new move.
    MouseRecord.x = 620;
  }
}

TEST_F(MenuBarTest, CloseButtonShowsTheOpenIconAndHelpOnThePeek) {
  MenuBar* bar = Bar(0);
  MouseAt(620, 100);
  Frame();
  for (int i = 0; i < 6; ++i) {
    MouseRecord.x = 620;
    Frame();
  }
  MenuBarButton* close = bar->buttons[IndexOf(bar, 8)];
  ASSERT_EQ(close->x, 612);
  world_.Draw();
  int32_t r = 0, g = 0, b = 0;
  // Icon 20 lies at sheet x 160 (red 128), icon 8 at sheet x 64 (red 0).
  testsupport::MessageWorld::Channels(world_.Pixel(close->x + 19, close->y + 9), r, g, b);
  // The bound only has to tell red 128 from red 0, so it leaves some room below 128.
  EXPECT_GE(r, 120);
  MouseAt(620, close->y + 10);
  Frame();
  ASSERT_EQ(bar->current, close);
  ASSERT_NE(close->helpChip, nullptr);
  const auto* chip = static_cast<HelpChip*>(close->helpChip);
  ASSERT_NE(chip->text, nullptr);
  EXPECT_EQ(static_cast<MessageText*>(chip->text)->Source(), kMenuHelpOpen);
  // Moving off the edge slides the peek back and forgets the help.
  MouseAt(300, 100);
  Frame();
  EXPECT_EQ(bar->state, MenuBar::kHidden);
  EXPECT_EQ(close->helpChip, nullptr);

  // In the full menu the close button shows its own icon.
  OpenFully(bar);
  ASSERT_EQ(close->x, 400);
  GamePad.repeat = padbits::Up;  // the highlight moves on and fades from the button
  for (int i = 0; i < 10; ++i) Frame();
  world_.Draw();
  testsupport::MessageWorld::Channels(world_.Pixel(close->x + 19, close->y + 9), r, g, b);
  EXPECT_LT(r, 100);
}

TEST_F(MenuBarTest, CancelClosesOnlyTheStoryMenus) {
  for (int32_t kind = 0; kind <= 5; ++kind) {
    MenuBar* bar = Bar(kind);
    OpenFully(bar);
    // Taken after opening, since the sounds keep counting across all six kinds.
    const int closes = Plays(4);
    GamePad.pressed = padbits::X;
    Frame();
    // Kinds 0 and 2 close on cancel; the other four ignore it and stay open.
    const bool closes_ = kind == 0 || kind == 2;
    EXPECT_EQ(bar->state, closes_ ? MenuBar::kHidden : MenuBar::kOpen) << kind;
    EXPECT_EQ(Plays(4), closes + (closes_ ? 1 : 0)) << kind;
    if (closes_) {

      EXPECT_EQ(AdvSystemState, 4) << kind;

    }
    bar->Kill();
    AdvSystemState = 0;
    // The next kind must not start under a transition left by this one.
    Settle();
  }
}

TEST_F(MenuBarTest, LoadFromThePeekComesBackToTheStory) {
  for (const bool choice : {false, true}) {
    SCOPED_TRACE(choice ? "with a choice pending" : "at a message");
    AdvSystemState = 0;
    // The same load is tried from both waits, because the way back differs: the system state ends
    // at 4 at a message and at 0 with a choice.
    AdvWaitMode = choice ? kWaitSelect : kWaitClick;
    SelectMenu* menu = nullptr;
    if (choice) {
      ObjectParams p;
      p[1] = 5;
      p.SetText(17, "A");
      p.SetText(18, "B");
      menu = static_cast<SelectMenu*>(AdvAddObject(NewSelectMenu(), &p));
      // Waits until the choice is fully shown (state 1), so that a later state 2 can only come
      // from the menu hiding it.
      for (int i = 0; i < 40 && menu->state != 1; ++i) Frame();
      ASSERT_EQ(menu->state, 1);
    }
    MenuBar* bar = Bar(0);
    MouseAt(620, 100);
    Frame();
    ASSERT_EQ(bar->state, MenuBar::kPeek);
    if (choice) {

      EXPECT_EQ(menu->state, 1) << "the peek leaves the choice shown";

    }
    MenuBarButton* load = bar->buttons[IndexOf(bar, 4)];
    for (int i = 0; i < 6; ++i) {
      MouseRecord.x = 620;
      Frame();
    }
    MouseAt(620, load->y + 10);
    Frame();
    ASSERT_EQ(bar->current, load);
    MouseRecord.buttons = mousebits::PrimaryPressed;
    Frame();
    EXPECT_EQ(bar->state, MenuBar::kSaveMenuOpen);
    EXPECT_EQ(AdvSystemState, 2);
    if (choice) {

      EXPECT_EQ(menu->state, 2) << "the choice is hidden under the menu";

    }
    // The save menu (when there is one) is closed with cancel.
    for (int i = 0; i < 80 && bar->state == MenuBar::kSaveMenuOpen; ++i) {
      // Cancel is sent only once the save menu has reached state 2. Frame clears the pad, so it is
      // pressed anew on each such frame.
      if (ActiveSaveMenu != nullptr && ActiveSaveMenu->state == 2) GamePad.pressed = padbits::X;
      Frame();
    }
    EXPECT_EQ(bar->state, MenuBar::kHidden);
    // The save menu was entered from the peek, so the full menu must not come back.
    EXPECT_EQ(bar->fullMenu, 0);
    EXPECT_EQ(AdvSystemState, choice ? 0 : 4);
    if (choice) {

      EXPECT_NE(menu->state, 2) << "the choice shows again";

    }
    bar->Kill();
    // Null in the pass without a choice.
    if (menu != nullptr) menu->Kill();
    world_.Frame();
  }
}

TEST_F(MenuBarTest, QuestionsLeaveOrBringTheMenuBack) {
  MenuBar* bar = Bar(0);
  OpenFully(bar);
  Choose(bar, 7);
  ASSERT_EQ(bar->state, MenuBar::kQuestion);
  EXPECT_EQ(AdvSystemState, 6);
  ASSERT_NE(ActiveConfirmDialog, nullptr);
  EXPECT_EQ(bar->status[0], nullptr) << "the status column closes with the question";
  auto* dialog = static_cast<ConfirmDialog*>(ActiveConfirmDialog);
  ASSERT_NE(dialog->text, nullptr);
  EXPECT_EQ(static_cast<MessageText*>(dialog->text)->Source(), kMenuAskTitle);
  // The answer is pressed only after the dialog reaches state 2.
  for (int i = 0; i < 30 && dialog->state != 2; ++i) Frame();
  GamePad.pressed = padbits::X;  // no
  Frame();
  // The answer gets a second frame to pass from the dialog to the bar.
  Frame();
  EXPECT_EQ(bar->state, MenuBar::kOpening);
  EXPECT_EQ(AdvSystemState, 2);
  for (int i = 0; i < 5; ++i) EXPECT_NE(bar->status[i], nullptr) << i;

  // Reopening eight buttons takes 15 frames: the last starts on the eighth and arrives seven
  // later.
  for (int i = 0; i < 20; ++i) Frame();
  Choose(bar, 7);
  // The second question is a dialog of its own, so the pointer to the first must not be used
  // again.
  dialog = static_cast<ConfirmDialog*>(ActiveConfirmDialog);
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 30 && dialog->state != 2; ++i) Frame();
  GamePad.pressed = padbits::Z;  // yes
  Frame();
  Frame();
  EXPECT_EQ(bar->state, MenuBar::kHandedOver);
  EXPECT_EQ(AdvSystemState, 10);
  EXPECT_EQ(AdvWaitMode, kWaitClick);
}

TEST_F(MenuBarTest, BackLogButtonWaitsForTheFirstLine) {
  MenuBar* bar = Bar(0);
  OpenFully(bar);
  MenuBarButton* log = bar->buttons[IndexOf(bar, 3)];
  EXPECT_EQ(log->enabled, 0);
  const int refused = Plays(5);
  Choose(bar, 3);
  // A disabled button can still be highlighted and pressed; it answers with sound 5 and the menu
  // stays open.
  EXPECT_EQ(Plays(5), refused + 1);
  EXPECT_EQ(bar->state, MenuBar::kOpen);
  AdvPushBackLog(0, "line");
  Frame();
  // The bar was not reopened, so the enable test is repeated while the menu is open.
  EXPECT_EQ(log->enabled, 1);
  // Now it opens the back log; closing that brings the full menu back.
  Choose(bar, 3);
  EXPECT_EQ(bar->state, MenuBar::kBackLogOpen);
  ASSERT_NE(ActiveBackLog, nullptr);
  for (int i = 0; i < 60 && ActiveBackLog != nullptr && ActiveBackLog->state != 1; ++i) Frame();
  GamePad.pressed = padbits::X;
  Frame();
  EXPECT_EQ(ActiveBackLog, nullptr);
  // The log closes in the frame of the cancel, and the bar starts to reopen in the next one.
  Frame();
  EXPECT_EQ(bar->state, MenuBar::kOpening);
}

TEST_F(MenuBarTest, ReopenButtonNeedsAUserSlot) {
  ASSERT_TRUE(plat::fs::MakeDirs("Save"));
  for (const int32_t slot : {0, 996, 997, 998}) {
    char name[32];
    // File numbers start at 1 and %02d sets only a minimum width: slot 0 gives Reopen01.dat, slot
    // 997 gives Reopen998.dat.
    std::snprintf(name, sizeof name, "Save\\Reopen%02d.dat", slot + 1);
    ASSERT_TRUE(plat::fs::AtomicReplace(name, "x", 1));
  }
  SaveSlotTable[0].resultMarker = 3;
  struct Case {
    int32_t slot, enabled;
  };
  for (const Case c : {Case{0, 1}, Case{997, 0}, Case{998, 0}, Case{-1, 0}}) {
    // Set before the bar is made, so its buttons are built with this slot in place.
    AdvCurrentSlot = c.slot;
    MenuBar* bar = Bar(3);
    EXPECT_EQ(bar->buttons[IndexOf(bar, 15)]->enabled, c.enabled) << c.slot;
    bar->Kill();
    world_.Frame();
  }
  // The slot table is global and SetUp does not reset it.
  SaveSlotTable[0].resultMarker = 0;
}

// The status lines' pictures, read where each digit lands: digit d's red is
// 16 d, difficulty frame f's red 16 f.
TEST_F(MenuBarTest, StatusLinesShowTheClockRecordsAndDifficulty) {
  auto line = [](int32_t item) {
    ObjectParams p;
    p[1] = item;
    p[3] = 100;
    return static_cast<MenuStatusLine*>(AdvAddObject(new MenuStatusLine, &p));
  };
  // Returns -1 for an empty pixel, to tell a blank place from digit 0, whose red is also 0.
  auto red = [](ImageSurface* image, int32_t x, int32_t y) {
    EXPECT_TRUE(image->Lock());
    const uint16_t px = image->pixels[y * image->pitch + x];
    image->Unlock();
    int32_t r = 0, g = 0, b = 0;
    testsupport::MessageWorld::Channels(px, r, g, b);
    return px == 0 ? -1 : r;
  };
  struct Digit {
    int32_t x, digit;
  };
  g_GameState->playHours = 1;
  g_GameState->playMinutes = 2;
  g_GameState->playSeconds = 3;
  MenuStatusLine* clock = line(1);
  for (const Digit d : {Digit{46, 0}, Digit{66, 1}, Digit{98, 0}, Digit{118, 2}, Digit{150, 0}, Digit{170, 3}})
    EXPECT_EQ(red(clock->image, d.x + 1, 10), 16 * d.digit) << d.x;
  EXPECT_EQ(red(clock->image, 27, 10), -1) << "no hundreds";
  g_GameState->playHours = 123;
  // The line is redrawn by hand because no frame runs here. Hours of 123 fill the hundreds place
  // that was blank at 1.
  clock->Render();
  EXPECT_EQ(red(clock->image, 27, 10), 16);

  PilotSkills[0].bestComboDamage = 3120;
  PilotSkills[0].bestComboHits = 42;
  MenuStatusLine* damage = line(4);
  // 3120 * 100 / 2080 = 150, so the digits are 1, 5, 0 and the thousands place stays blank.
  for (const Digit d : {Digit{80, 1}, Digit{100, 5}, Digit{120, 0}}) EXPECT_EQ(red(damage->image, d.x + 1, 10), 16 * d.digit);
  EXPECT_EQ(red(damage->image, 61, 10), -1);
  MenuStatusLine* combo = line(3);
  EXPECT_EQ(red(combo->image, 101, 10), 16 * 4);
  EXPECT_EQ(red(combo->image, 121, 10), 16 * 2);
  // Damage so large that times 100 leaves 32 bits still shows its quotient.
  PilotSkills[0].bestComboDamage = 0xFFFFFFFFu;
  damage->Render();
  // The true quotient is 206488812, ending in 2. A product cut to 32 bits would give 2064888,
  // ending in 8, so the last digit tells the two apart.
  EXPECT_EQ(red(damage->image, 121, 10), 16 * ((0xFFFFFFFFull * 100 / 2080) % 10));
  PilotSkills[0].bestComboDamage = 0;
  PilotSkills[0].bestComboHits = 0;

  const int32_t kept = g_SystemBlock.BattleDifficulty;
  g_SystemBlock.BattleDifficulty = -1;
  MenuStatusLine* difficulty = line(2);
  // A difficulty of -1 is drawn with frame 3.
  EXPECT_EQ(red(difficulty->image, 1, 1), 16 * 3);
  g_SystemBlock.BattleDifficulty = kept;
}

// Command 14 opens the game-over menu; its dive-point button loads slot 997,
// whose scenario then runs on from its entry.
TEST_F(MenuBarTest, GameOverMenuLoadsTheDivePoint) {
  // Label 0 opens the menu. Label 1 sets variable 10 to 7, which serves as the sign that the
  // loaded scenario has run.
  const char* kScript =
      "@0:\n host 14 0\n end\n"
      "@1:\n push 10\n push 7\n host 97 2\n end\n";
  GameState& g = *g_GameState;
  std::snprintf(g.scenario, sizeof g.scenario, "Over.bin");
  g.entry = 1;
  ASSERT_EQ(AdvSaveGame(kDivePointSlot, 0), 1);
  // The save holds entry 1 and the live state goes back to 0, so label 1 can be reached only
  // through the load. The saved scenario name matches the script added below.
  g.entry = 0;
  ObjectParams p;
  AdvAddObject(NewMenuBar(), &p);
  world_.Frame();
  RunScript("Over.bin", kScript);
  auto* bar = static_cast<MenuBar*>(ActiveMenuBar);
  ASSERT_EQ(MenuBar_Kind(bar), 4);
  ASSERT_EQ(AdvWaitMode, kWaitClick);
  for (int i = 0; i < 20; ++i) StepFrame();
  EXPECT_EQ(bar->buttons[0]->enabled, 0) << "no save before a battle";
  EXPECT_EQ(bar->buttons[1]->enabled, 1);
  Choose(bar, 19);
  EXPECT_EQ(AdvCurrentSlot, kDivePointSlot);
  EXPECT_EQ(AdvSystemState, 7);
  // The load is carried out by the state machine, so these frames need the wait step.
  for (int i = 0; i < 200 && g.variables[10] != 7; ++i) StepFrame();
  EXPECT_EQ(g.variables[10], 7);
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 0);
}

// Command 12 enters the hub with the dive-point menu; its dive button leaves
// it and the script goes on.
TEST_F(MenuBarTest, HubEndsByItsDiveButton) {
  // Variable 11 is set after the hub command, so it stays unset until the hub has ended and the
  // script goes on.
  const char* kScript = "@0:\n host 12 0\n push 11\n push 3\n host 97 2\n end\n";
  ObjectParams p;
  AdvAddObject(NewMenuBar(), &p);
  world_.Frame();
  RunScript("Hub.bin", kScript);
  ASSERT_EQ(AdvSystemState, 17);
  // The change to menu 1 takes some frames of the state machine, so the bar is fetched again
  // afterwards.
  for (int i = 0; i < 60 && MenuBar_Kind(ActiveMenuBar) != 1; ++i) StepFrame();
  auto* bar = static_cast<MenuBar*>(ActiveMenuBar);
  ASSERT_EQ(MenuBar_Kind(bar), 1);
  for (int i = 0; i < 20; ++i) StepFrame();
  ASSERT_EQ(bar->state, MenuBar::kOpen);
  GamePad.pressed = padbits::X;  // the hub's menu stays
  StepFrame();
  EXPECT_EQ(bar->state, MenuBar::kOpen);
  GamePad.repeat = padbits::Up;  // from the first button to the last: dive
  StepFrame();
  // The highlight wraps from kind 10, first in menu 1's list, to kind 9, the last.
  ASSERT_EQ(bar->current->Kind(), 9);
  GamePad.pressed = padbits::Z;
  StepFrame();
  EXPECT_EQ(AdvSystemState, 16);
  for (int i = 0; i < 100 && g_GameState->variables[11] != 3; ++i) StepFrame();
  EXPECT_EQ(g_GameState->variables[11], 3);
  // Leaving the hub also gives the bar its story list back.
  EXPECT_EQ(MenuBar_Kind(ActiveMenuBar), 0);
  EXPECT_EQ(AdvSystemState, 0);
}

}  // namespace
