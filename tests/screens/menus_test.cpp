// The scroll bar's slides, hits, paging and drag; the select menu of the
// choice commands (options, pad and mouse, the answer in the script's
// variable, the end of the wait); the confirmation dialog's answers; choice
// and question commands with bad arguments.
#include "screens/menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"
#include "tests/support/host_call.h"
#include "tests/support/message_world.h"
#include "tests/support/script_assembler.h"

namespace {

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    AdvWaitMode = kWaitRun;
    ConfirmResult = 0;
    ActiveEquipment = nullptr;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    delete AdvScript;
    AdvScript = nullptr;
    ClearInput();
  }

  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  // One adventure frame: the wait step, then the objects; input lasts one frame.
  void Frame() {
    AdvWaitStep();
    world_.Frame();
    ClearInput();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static void MouseAt(int32_t mx, int32_t my) {
    MouseRecord.x = mx;
    MouseRecord.y = my;
    MouseMoved = 1;
  }

  testsupport::HostCall Call;

  // Runs a script from its label 0 as the adventure's script.
  void RunScript(const std::string& source) {
    const std::vector<uint8_t> bytes = testsupport::AssembleScriptBytes(source);
    ASSERT_TRUE(plat::fs::AtomicReplace("Menu.bin", bytes.data(), bytes.size()));
    AdvScript = new AdvScriptHost;
    ASSERT_TRUE(AdvScript->StartScript(nullptr, "Menu.bin"));
    ASSERT_TRUE(AdvScript->JumpToLabel(0));
    AdvWaitMode = kWaitRun;
    AdvWaitStep();
  }

  static SelectMenu* Menu() { return static_cast<SelectMenu*>(ActiveSelectMenu); }
  // Frames until the menu takes input (its options have opened).
  void OpenMenu() {
    for (int i = 0; i < 40 && Menu() != nullptr && Menu()->state != 1; ++i) Frame();
    ASSERT_NE(Menu(), nullptr);
    ASSERT_EQ(Menu()->state, 1);
  }
  static ConfirmDialog* Dialog() { return static_cast<ConfirmDialog*>(ActiveConfirmDialog); }
  void OpenDialog() {
    for (int i = 0; i < 30 && Dialog() != nullptr && Dialog()->state != 2; ++i) Frame();
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_EQ(Dialog()->state, 2);
  }

  ScrollBar* Bar(int32_t position, int32_t page, int32_t count) {
    ObjectParams p;
    p[2] = 700, p[3] = 40;  // hidden to the right
    p[8] = 600, p[9] = 40, p[10] = 628, p[11] = 440;
    p[12] = position, p[13] = page, p[14] = count, p[15] = 77;
    return static_cast<ScrollBar*>(AdvAddObject(NewScrollBar(), &p));
  }

  testsupport::MessageWorld world_;
};

// ---------------------------------------------------------------------------
// Scroll bar
// ---------------------------------------------------------------------------

TEST_F(MenusTest, ScrollBarKeepsItsPositionWithinTheRows) {
  ScrollBar* small = Bar(5, 20, 10);
  EXPECT_EQ(small->page, 10);
  EXPECT_EQ(small->position, 0);
  EXPECT_EQ(small->userWord, 77);
  struct Case {
    int32_t count, set, expected;
  };
  for (const Case& c : {Case{100, 15, 15}, Case{20, 15, 10}, Case{100, -3, 0}, Case{100, 95, 90}}) {
    ScrollBar* bar = Bar(0, 10, c.count);
    bar->SetPosition(c.set);
    EXPECT_EQ(bar->position, c.expected) << c.count << " " << c.set;
  }
  // No rows at all: the thumb fills the track and nothing divides by zero.
  ScrollBar* empty = Bar(0, 0, 0);
  world_.Frame();
  EXPECT_EQ(empty->thumb.bottom - empty->thumb.top, 400 - 56);
}

TEST_F(MenusTest, ScrollBarSlidesInAnswersHitsAndCloses) {
  ScrollBar* bar = Bar(0, 10, 100);
  ASSERT_NE(bar->image, nullptr);
  EXPECT_EQ(bar->image->width, 28);
  EXPECT_EQ(bar->image->height, 400);
  EXPECT_EQ(bar->x, 700 - 100 * 8 / 36);  // Init ran one update
  for (int i = 0; i < 7; ++i) world_.Frame();
  EXPECT_EQ(bar->state, 1);
  EXPECT_EQ(bar->bar.left, 600);
  EXPECT_EQ(bar->thumb.top, 68);   // 28 below the bar's top
  EXPECT_EQ(bar->thumb.bottom, 102);  // 10 of 100 rows of a 344-row track

  struct Hit {
    int32_t x, y, part;
  };
  for (const Hit& h : {Hit{610, 102, 2}, Hit{610, 103, 1}, Hit{623, 68, 2}, Hit{609, 80, -1}, Hit{624, 80, -1},
                       Hit{610, 67, -1}, Hit{610, 412, -1}, Hit{610, 411, 1}})
    EXPECT_EQ(ScrollBar_HitTest(bar, h.x, h.y), h.part) << h.x << "," << h.y;

  // An owner pages with clicks beside the thumb and drags the thumb.
  auto click = [&](int32_t cy) {
    const int32_t part = bar->HitTest(610, cy);
    if (part == 0) bar->SetPosition(bar->position - bar->page);
    if (part == 1) bar->SetPosition(bar->position + bar->page);
    world_.Frame();
    return part;
  };
  EXPECT_EQ(click(300), 1);
  EXPECT_EQ(bar->position, 10);
  EXPECT_EQ(bar->thumb.top, 10 * 344 / 100 + 68);
  EXPECT_EQ(click(400), 1);
  EXPECT_EQ(bar->position, 20);
  EXPECT_EQ(click(70), 0);
  EXPECT_EQ(bar->position, 10);
  const int32_t grab = bar->thumb.top + 2;
  ASSERT_EQ(bar->HitTest(610, grab), 2);
  const int32_t startRow = bar->position;
  for (int32_t dy : {86, 172, 1000}) {
    ScrollBar_SetPosition(bar, startRow + dy * bar->rows / (bar->barHeight - 56));
    world_.Frame();
  }
  EXPECT_EQ(ScrollBar_Position(bar), 90);  // dragged past the end: the last page
  EXPECT_EQ(bar->thumb.bottom, 412);

  // The thumb is drawn in its green over the track.
  world_.Draw();
  int32_t r = 0, g = 0, b = 0;
  testsupport::MessageWorld::Channels(world_.Pixel(615, 400), r, g, b);
  EXPECT_GT(g, r + 60);

  bar->SlideOut();
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(bar->state, 4);
  EXPECT_EQ(bar->bar.left, 700);
  world_.Draw();
  EXPECT_EQ(world_.Pixel(705, 400), 0);
  bar->SlideIn();
  for (int i = 0; i < 8; ++i) world_.Frame();
  EXPECT_EQ(bar->state, 1);
  bar->BeginClose();
  int frames = 0;
  while (bar->dead == 0 && frames < 20) {
    world_.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 12);
}

// ---------------------------------------------------------------------------
// Select menu
// ---------------------------------------------------------------------------

TEST_F(MenusTest, SelectMenuShowsItsOptionsMovesAndAnswersTheScript) {
  RunScript(R"(
@0:
  push 40
  push "Yes"
  push ""
  push "Maybe"
  push ""
  push "No!"
  host 88 6
  push 5
  global
  push 40
  host 98 1
  assign
  end
)");
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSelect));
  ASSERT_NE(Menu(), nullptr);
  SelectMenu* menu = Menu();
  EXPECT_EQ(menu->itemCount, 3);
  EXPECT_EQ(menu->items[1], nullptr);
  EXPECT_EQ(menu->items[3], nullptr);
  const int32_t width = 9 * 5 + 100;
  std::vector<int32_t> ys;
  for (int i : {0, 2, 4}) {
    ASSERT_NE(menu->items[i], nullptr);
    EXPECT_EQ(menu->items[i]->x, 320 - width / 2);
    EXPECT_EQ(menu->items[i]->width, width);
    ys.push_back(menu->items[i]->y);
  }
  EXPECT_EQ(ys, (std::vector<int32_t>{160 - 72, 160 - 72 + 48, 160 - 72 + 96}));
  OpenMenu();
  SelectMenuItem* yes = menu->items[0];
  SelectMenuItem* maybe = menu->items[2];
  SelectMenuItem* no = menu->items[4];
  EXPECT_EQ(menu->current, 0);
  EXPECT_EQ(yes->highlight, 1);
  const int32_t yesX = yes->x, yesY = yes->y;
  for (SelectMenuItem* item : {yes, maybe, no}) {
    EXPECT_EQ(item->state, 2);
    ASSERT_NE(item->text, nullptr);
    EXPECT_EQ(static_cast<MessageText*>(item->text)->leftMargin, item->x + 91);
    EXPECT_EQ(item->text->y, item->y + 8);
  }
  world_.Draw();
  EXPECT_NE(world_.Pixel(yes->x + 10, yes->y + 10), 0);
  EXPECT_NE(world_.Pixel(no->x + width - 10, no->y + 20), 0);
  EXPECT_EQ(world_.Pixel(yes->x + 10, yes->y + 40), 0);  // nothing between the plates

  // Up from option 0 wraps to option 4, down goes back over the gap.
  struct Move {
    uint16_t repeat;
    int32_t current;
  };
  for (const Move& m : {Move{0x1, 4}, Move{0x2, 0}, Move{0x2, 2}, Move{0x1, 0}}) {
    GamePad.repeat = m.repeat;
    Frame();
    EXPECT_EQ(menu->current, m.current);
    EXPECT_EQ(menu->items[m.current]->highlight, 1);
  }
  EXPECT_EQ(maybe->highlight, 0);
  // The pointer moving onto an option highlights it; a click elsewhere chooses nothing.
  MouseAt(no->x + 5, no->y + 5);
  Frame();
  EXPECT_EQ(menu->current, 4);
  EXPECT_EQ(yes->highlight, 0);
  MouseRecord.x = maybe->x + 5;
  MouseRecord.y = maybe->y + 31;
  MouseRecord.buttons = mousebits::PrimaryPressed;  // not moved: option 4 stays current
  Frame();
  EXPECT_EQ(menu->state, 1);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSelect));
  MouseAt(maybe->x + 5, maybe->y + 31);
  Frame();
  EXPECT_EQ(menu->current, 2);
  MouseRecord.buttons = mousebits::PrimaryPressed;
  Frame();
  EXPECT_EQ(g_GameState->variables[40], 2);
  EXPECT_EQ(menu->state, 3);
  // The script waits until the menu has gone, 16 frames after the choice; the
  // wait step sees that at the start of the next frame.
  Frames(15);
  EXPECT_EQ(ActiveSelectMenu, menu);
  Frame();
  EXPECT_EQ(ActiveSelectMenu, nullptr);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSelect));
  Frame();
  EXPECT_EQ(ScriptGlobals()[5], 2);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitBattle));  // the script has ended
  Frames(10);  // the options close one after the other and are gone
  world_.Draw();
  EXPECT_EQ(world_.Pixel(yesX + 10, yesY + 10), 0);
}

TEST_F(MenusTest, StoredChoicesAskWithThePadAndCanBeHiddenAndShown) {
  Call(89, {});
  Call(90, {1}, {"", "Left"});
  Call(90, {3}, {"", "Right"});
  Call(90, {5}, {"", "Sixth"});  // five choices at most
  EXPECT_NE(plat::debugcapture::Take().find("choice 5 lies outside 0..4"), std::string::npos);
  Call(91, {12});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSelect));
  OpenMenu();
  SelectMenu* menu = Menu();
  EXPECT_EQ(menu->itemCount, 2);
  EXPECT_EQ(menu->current, 1);
  EXPECT_EQ(menu->items[1]->y, 160 - 48);

  // The menu bar's menus hide the options; when they show again the first
  // option is current and the menu takes input again.
  SelectMenu_HideItems(menu);
  EXPECT_EQ(menu->state, 2);
  EXPECT_EQ(menu->items[1]->text, nullptr);
  GamePad.pressed = 0x10;
  Frame();
  EXPECT_EQ(menu->state, 2);  // hidden: no answer
  Frames(12);
  EXPECT_EQ(menu->items[3]->state, 6);
  GamePad.repeat = 0x2;
  SelectMenu_ShowItems(menu);
  OpenMenu();
  EXPECT_EQ(menu->current, 1);
  EXPECT_NE(menu->items[1]->text, nullptr);
  GamePad.repeat = 0x2;
  Frame();
  EXPECT_EQ(menu->current, 3);
  GamePad.pressed = 0x10;
  Frame();
  EXPECT_EQ(g_GameState->variables[12], 3);
  Frames(17);
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitSelect));
}

// Up and down on a question of one option come back to it: it is
// highlighted anew and the cursor sound plays.
TEST_F(MenusTest, UpAndDownOnASingleOptionHighlightItAgain) {
  struct CountingSound : SoundBuffer {
    void PlayOnce() override { ++plays; }
    int plays = 0;
  } cursor;
  struct Swap {
    SoundBuffer* saved;
    ~Swap() { AdvSystemSounds[0] = saved; }
  } restore{AdvSystemSounds[0]};
  AdvSystemSounds[0] = &cursor;
  Call(88, {3}, {"", "", "Only"});
  OpenMenu();
  SelectMenu* menu = Menu();
  ASSERT_EQ(menu->current, 1);
  SelectMenuItem* only = menu->items[1];
  Frames(12);  // the pulse settles
  EXPECT_EQ(only->progress, 128);
  int plays = 0;
  for (const uint16_t key : {0x1, 0x2}) {
    GamePad.repeat = key;
    Frame();
    EXPECT_EQ(menu->current, 1) << key;
    EXPECT_EQ(only->highlight, 1) << key;
    EXPECT_GT(only->progress, 128) << key;
    EXPECT_EQ(cursor.plays, ++plays) << key;
    Frames(12);
  }
}

TEST_F(MenusTest, ChoiceCommandsWithBadArgumentsAreRefused) {
  struct Case {
    int32_t command, variable;
    std::vector<std::string> texts;
    const char* report;
  };
  const Case cases[] = {
      {88, 232, {"", "A", "B"}, "variable 232 lies outside 0..231"},
      {88, -1, {"", "A"}, "variable -1 lies outside 0..231"},
      {88, 3, {"", "", "", "", "", ""}, "no option has a text"},
      {91, 3, {}, "no option has a text"},  // nothing stored
  };
  Call(89, {});
  for (const Case& c : cases) {
    g_GameState->variables[3] = 99;
    AdvWaitMode = kWaitRun;
    Call(c.command, {c.variable}, c.texts);
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitRun)) << c.report;
    EXPECT_EQ(ActiveSelectMenu, nullptr) << c.report;
    EXPECT_NE(plat::debugcapture::Take().find(c.report), std::string::npos) << c.report;
    Frame();
    EXPECT_EQ(g_GameState->variables[3], 99);
  }

  // A menu made without options closes unanswered; its variable is untouched.
  ObjectParams none;
  none[1] = 3;
  AdvAddObject(NewSelectMenu(), &none);
  ASSERT_NE(ActiveSelectMenu, nullptr);
  GamePad.pressed = 0x10;
  Frames(16);
  EXPECT_EQ(ActiveSelectMenu, nullptr);
  EXPECT_EQ(g_GameState->variables[3], 99);

  // An option longer than a plate holds is cut to 255 bytes.
  const std::string longText(300, 'a');
  Call(88, {3}, {"", longText});
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(std::string(Menu()->items[0]->caption).size(), 255u);
  EXPECT_EQ(Menu()->items[0]->width, 9 * 255 + 100);
  OpenMenu();
  world_.Draw();
  GamePad.pressed = 0x10;
  Frame();
  EXPECT_EQ(g_GameState->variables[3], 0);
}

// ---------------------------------------------------------------------------
// Confirmation dialog
// ---------------------------------------------------------------------------

TEST_F(MenusTest, ConfirmDialogAnswersYesOrNo) {
  struct Case {
    const char* name;
    std::vector<int32_t> steps;  // 1 decide, 2 cancel, 3 right, 4 right click, 5 move over no, 6 click on no
    int32_t answer;
  };
  const Case cases[] = {
      {"decide", {1}, 0},
      {"cancel while yes is lit", {2}, 1},
      {"right click", {4}, 1},
      {"right, decide", {3, 1}, 1},
      {"right twice, decide", {3, 3, 1}, 0},
      {"click on no before moving there", {6, 1}, 0},
      {"move over no, click it", {5, 6}, 1},
  };
  for (const Case& c : cases) {
    AdvWaitMode = kWaitRun;
    g_GameState->variables[kVarConfirmResult] = 7;
    ConfirmResult = c.answer == 0 ? 1 : 0;
    Call(24, {}, {"OK?"});
    EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitConfirm)) << c.name;
    ConfirmDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << c.name;
    ASSERT_NE(dialog->text, nullptr);
    EXPECT_EQ(static_cast<MessageText*>(dialog->text)->leftMargin, (490 - 3 * 8) / 2);
    OpenDialog();
    EXPECT_EQ(dialog->height, 64);
    MenuWidget* no = dialog->buttons[1];
    EXPECT_EQ(dialog->buttons[0]->x, 216);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      switch (c.steps[i]) {
        case 1: GamePad.pressed = 0x10; break;
        case 2: GamePad.pressed = 0x20; break;
        case 3: GamePad.repeat = 0x8; break;
        case 4: MouseRecord.buttons = mousebits::SecondaryPressed; break;
        case 5: MouseAt(no->x + 4, no->y + 4); break;
        case 6:
          MouseRecord.x = no->x + 4;
          MouseRecord.y = no->y + 4;
          MouseRecord.buttons = mousebits::PrimaryPressed;
          break;
        default: break;
      }
      Frame();
      if (i + 1 < c.steps.size()) {
        EXPECT_EQ(ActiveConfirmDialog, dialog) << c.name << " answered too soon";
      }
    }
    // The answer is there at once while the band still closes.
    EXPECT_EQ(ActiveConfirmDialog, nullptr) << c.name;
    EXPECT_EQ(ConfirmResult, c.answer) << c.name;
    EXPECT_EQ(dialog->state, 3);
    Frame();
    EXPECT_EQ(g_GameState->variables[kVarConfirmResult], c.answer == 0 ? 1 : 0) << c.name;
    EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitConfirm));
    int frames = 1;
    while (dialog->dead == 0 && frames < 20) {
      world_.Draw();
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 12) << c.name;
    Frames(2);
  }
  world_.Draw();
  EXPECT_EQ(world_.Pixel(320, 160), 0);  // everything has gone
}

TEST_F(MenusTest, SaveQuestionAnsweredNoLetsTheScriptGoOn) {
  Call(25, {1});
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitSaveQuestion));
  OpenDialog();
  // The band is drawn over what lies below.
  world_.Draw();
  EXPECT_NE(world_.Pixel(10, 160 - 64), 0);
  GamePad.pressed = 0x20;
  Frame();
  EXPECT_EQ(ConfirmResult, 1);
  Frame();
  EXPECT_NE(AdvWaitMode, static_cast<uint32_t>(kWaitSaveQuestion));
  EXPECT_EQ(ActiveSaveMenu, nullptr);
}

}  // namespace
