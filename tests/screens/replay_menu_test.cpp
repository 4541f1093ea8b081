// The replay menu: rows of kept replays and refused ones ("NO DATA"), the
// stage selector's wrapping and its steps of ten, a confirmed playback
// handed to the continuous mode, a run kept by copy, and copies that cannot
// be made changing nothing.
#include "screens/replay_menu/replay_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "adventure/host/host.h"
#include "adventure/services.h"
#include "battle_modes/continuous/continuous.h"
#include "battle_modes/services.h"
#include "platform/files.h"
#include "screens/menus/menus.h"
#include "screens/services.h"
#include "tests/support/message_world.h"
#include "tests/support/replay_files.h"

namespace {

using testsupport::MakeReplayImage;
using testsupport::PackReplay;
using testsupport::ReplayFile;
using testsupport::ReplayPath;

// Runs the replay menu one frame at a time in a message world and checks its globals, rows and
// files. SetUp puts counting sounds into the global sound table and resets the shared state. A
// test then writes its replay files, refills the slot table from them and opens the menu, in that
// order, because the table was last filled before those files existed. Input lasts one frame: it
// is set just before Frame, which clears it once the world has run.
class CountingSound : public SoundBuffer {
 public:
  void PlayOnce() override { ++plays; }
  int plays = 0;
};

// Stages count from 0 here, so ReplayOfStage(4) makes a replay that offers five stages to start
// from.
std::vector<uint8_t> ReplayOfStage(uint32_t stage) {
  ReplayFile f;
  f.stage = stage;
  f.words = {1, 0xFFFF, 2};
  return PackReplay(MakeReplayImage(f));
}

class ReplayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    for (int i = 0; i < kSystemSounds; ++i) AdvSystemSounds[i] = &sounds_[i];
    AdvSystemState = 0;
    AdvWaitMode = kWaitClick;
    AdvCurrentSlot = 0;
    ConfirmResult = 0;
    g_SystemBlock.ReplayMenuPage = 0;
    g_SystemBlock.ReplayMenuRow = 0;
    ASSERT_TRUE(plat::fs::MakeDirs("Replay"));
    FillReplaySlotTable();
    ClearInput();
  }
  void TearDown() override {
    // The table is global and points at this fixture's own sounds_, so the pointers must go before
    // those members are destroyed.
    for (SoundBuffer*& s : AdvSystemSounds) s = nullptr;
    // A test that stops early on an ASSERT would otherwise leave its injected write failure on for
    // the next test.
    plat::fs::InjectWriteFailureAfter(-1);
    ClearInput();
  }
  static void ClearInput() {
    MouseRecord.buttons = 0;
    MouseMoved = 0;
    GamePad.pressed = GamePad.repeat = GamePad.held = 0;
  }
  void Frame() {
    world_.Frame();
    ClearInput();
  }
  // Sounds are numbered from 1: Plays(5) reads sounds_[4].
  int Plays(int n) const { return sounds_[n - 1].plays; }
  static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::fs::AtomicReplace(name, bytes.data(), bytes.size()));
  }
  static std::vector<uint8_t> Bytes(const std::string& name) {
    std::vector<uint8_t> b;
    plat::fs::ReadAll(name, b, size_t{4} << 20);
    return b;
  }

  ReplayMenu* Open(int32_t mode) {
    ObjectParams p;
    p[8] = mode;
    auto* menu = static_cast<ReplayMenu*>(AdvAddObject(NewReplayMenu(), &p));
    WaitChoosing(menu);
    return menu;
  }
  void WaitChoosing(ReplayMenu* menu) {
    // The limit of 60 frames turns a menu that does not arrive into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 60 && menu->state != SaveMenu::kChoosing; ++i) Frame();
    ASSERT_EQ(menu->state, SaveMenu::kChoosing);
  }
  void GoToRow(ReplayMenu* menu, int r) {
    // One press per frame until the row's widget is the current one. There is no frame limit, so r
    // must be a row that Down can reach.
    while (menu->current != menu->children[r]) {
      GamePad.repeat = padbits::Down;
      Frame();
    }
  }
  void Answer(ReplayMenu* menu, bool yes) {
    auto* dialog = static_cast<ConfirmDialog*>(ActiveConfirmDialog);
    ASSERT_NE(dialog, nullptr);
    // The key is pressed once the dialog stands in state 2; a press lasts a single frame and is
    // not repeated here.
    for (int i = 0; i < 30 && dialog->state != 2; ++i) Frame();
    GamePad.pressed = yes ? padbits::Z : padbits::X;
    Frame();
    // A confirmed playback ends the menu, so the registration is compared first and menu->state is
    // read only while the menu is still the active one.
    for (int i = 0; i < 40 && ActiveSaveMenu == menu && menu->state == SaveMenu::kQuestion; ++i) Frame();
  }
  void Decide() {
    GamePad.pressed = padbits::Z;
    Frame();
  }
  static SaveRow* Row(ReplayMenu* menu, int r) { return static_cast<SaveRow*>(menu->children[r]); }
  // Text is drawn in a gradient 64 levels either side of its colour.
  static bool White(ImageSurface* image, int32_t x, int32_t y) {
    EXPECT_TRUE(image->Lock());
    const uint16_t px = image->pixels[y * image->pitch + x];
    image->Unlock();
    int32_t r = 0, g = 0, b = 0;
    testsupport::MessageWorld::Channels(px, r, g, b);
    // White at the dark end of the gradient is 255 - 64 = 191; 184 leaves a little room for the
    // rounding of 16-bit colour.
    return r >= 184 && g >= 184 && b >= 184;
  }

  testsupport::MessageWorld world_;
  CountingSound sounds_[kSystemSounds];
};

// Stored replays show their stage; a damaged or short one is refused at
// start-up and its row offers nothing.
TEST_F(ReplayMenuTest, RowsShowKeptReplaysAndRefusedOnesAsNoData) {
  Write(ReplayPath(1, true), ReplayOfStage(4));
  std::vector<uint8_t> bad = ReplayOfStage(2);
  bad.resize(bad.size() / 2);
  Write(ReplayPath(2, true), bad);
  ReplayFile far;
  // This file is whole and properly packed; it is refused for its stage number alone.
  far.stage = 1000;
  Write(ReplayPath(3, true), PackReplay(MakeReplayImage(far)));
  FillReplaySlotTable();
  EXPECT_EQ(ReplaySlotTable[0].stage, 4);
  EXPECT_EQ(ReplaySlotTable[1].stage, -1);
  EXPECT_EQ(ReplaySlotTable[2].stage, -1);
  ReplayMenu* menu = Open(0);
  EXPECT_EQ(Row(menu, 0)->hasData, 1);
  EXPECT_EQ(Row(menu, 1)->hasData, 0);
  EXPECT_EQ(Row(menu, 2)->hasData, 0);
  GoToRow(menu, 1);
  // Counted after the move to the row, so the difference is what the decide itself played.
  const int refused = Plays(5);
  Decide();
  EXPECT_EQ(Plays(5), refused + 1);
  EXPECT_EQ(ActiveConfirmDialog, nullptr);
  EXPECT_EQ(menu->state, SaveMenu::kChoosing);
}

TEST_F(ReplayMenuTest, ConfirmedPlaybackHandsTheReplayAndStageToTheContinuousMode) {
  Write(ReplayPath(1, true), ReplayOfStage(4));
  FillReplaySlotTable();
  ReplayMenu* menu = Open(0);
  Decide();
  ASSERT_EQ(menu->state, SaveMenu::kQuestion);
  ReplayStageSelector* s = menu->selector;
  ASSERT_NE(s, nullptr);
  // The last stage is 4, counted from 0, so selected runs 0 to 4 while the player sees 1 to 5.
  EXPECT_EQ(s->stageCount, 5);
  for (int i = 0; i < 30 && s->state != 3; ++i) Frame();
  ASSERT_EQ(s->state, 3);
  // Shown 1..5: down from 1 gives 5, up from 5 gives 1.
  GamePad.repeat = padbits::Down;
  Frame();
  EXPECT_EQ(s->selected, 4);
  GamePad.repeat = padbits::Up;
  Frame();
  EXPECT_EQ(s->selected, 0);
  GamePad.repeat = padbits::Up;
  Frame();
  GamePad.repeat = padbits::Up;
  Frame();
  ASSERT_EQ(s->selected, 2);
  Answer(menu, true);
  EXPECT_EQ(ActiveSaveMenu, nullptr);
  EXPECT_EQ(AdvSystemState, 18);
  // The slot is handed over counted from 1, so row 0 of page 0 gives 1, but the starting stage
  // stays counted from 0: 2 is the third stage.
  EXPECT_EQ(g_Cont.slot, 1u);
  EXPECT_EQ(g_Cont.playbackStart, 2u);
  EXPECT_NE(s->state, 3) << "the selector closes with the question";
}

// Held for 24 frames the stage moves by ten; a new press starts from one.
TEST_F(ReplayMenuTest, HoldingMovesByTenAfterTwentyFourFrames) {
  ObjectParams p;
  p[8] = 99;
  auto* s = static_cast<ReplayStageSelector*>(AdvAddObject(new ReplayStageSelector, &p));
  for (int i = 0; i < 30 && s->state != 3; ++i) Frame();
  ASSERT_EQ(s->state, 3);
  for (int i = 0; i < 24; ++i) {
    // Both fields are set again each time because Frame clears them. The 24 frames move one stage
    // each, 0 to 24; the next held frame adds ten, and after a frame without input the step is one
    // again.
    GamePad.repeat = GamePad.held = padbits::Up;
    Frame();
  }
  EXPECT_EQ(s->selected, 24);
  GamePad.repeat = GamePad.held = padbits::Up;
  Frame();
  EXPECT_EQ(s->selected, 34);
  Frame();  // let go
  GamePad.repeat = GamePad.held = padbits::Up;
  Frame();
  EXPECT_EQ(s->selected, 35);
  s->BeginClose();
  for (int i = 0; i < 20 && !s->dead; ++i) Frame();
}

TEST_F(ReplayMenuTest, KeepingTheRunCopiesTheWorkingReplayIntoTheChosenRow) {
  const std::vector<uint8_t> work = ReplayOfStage(6);
  Write(ReplayPath(1, false), work);  // the run of save slot 0
  g_SystemBlock.ReplayMenuPage = 2;
  ReplayMenu* menu = Open(1);
  GoToRow(menu, 3);
  SaveRow* old = Row(menu, 3);
  // Page 2, row 3: 2 * 10 + 3 = 23, stored in the file numbered 24.
  EXPECT_EQ(old->Slot(), 23);
  Decide();
  EXPECT_EQ(menu->selector, nullptr) << "no stage to choose when saving";
  Answer(menu, true);
  EXPECT_EQ(Plays(9), 1);
  EXPECT_EQ(Bytes(ReplayPath(24, true)), work);
  EXPECT_EQ(ReplaySlotTable[23].stage, 6);
  // The clock is not fixed in this fixture, so the year can only be checked roughly.
  EXPECT_GT(ReplaySlotTable[23].year, 2000);
  ASSERT_NE(Row(menu, 3), old);
  EXPECT_EQ(Row(menu, 3)->hasData, 1);
}

// No working copy, or a write that fails: System05, the old file and its
// record as they were.
TEST_F(ReplayMenuTest, ACopyThatCannotBeMadeChangesNothing) {
  const std::vector<uint8_t> kept = ReplayOfStage(3);
  Write(ReplayPath(1, true), kept);
  FillReplaySlotTable();
  const ReplaySlotInfo before = ReplaySlotTable[0];
  for (bool haveCopy : {false, true}) {
    if (haveCopy) {
      Write(ReplayPath(1, false), ReplayOfStage(8));
      // Armed after the working copy is written, or that write would be the one to fail.
      plat::fs::InjectWriteFailureAfter(10);
    }
    ReplayMenu* menu = Open(1);
    SaveRow* row = Row(menu, 0);
    const int refused = Plays(5);
    Decide();
    Answer(menu, true);
    EXPECT_EQ(Plays(5), refused + 1) << haveCopy;
    EXPECT_EQ(Plays(9), 0) << haveCopy;
    // The same row object shows that nothing was rebuilt; a successful copy puts a new row in its
    // place.
    EXPECT_EQ(Row(menu, 0), row) << haveCopy;
    EXPECT_EQ(menu->state, SaveMenu::kChoosing) << haveCopy;
    EXPECT_EQ(Bytes(ReplayPath(1, true)), kept) << haveCopy;
    EXPECT_EQ(ReplaySlotTable[0].stage, before.stage) << haveCopy;
    EXPECT_EQ(ReplaySlotTable[0].second, before.second) << haveCopy;
    GamePad.pressed = padbits::X;
    Frame();
    ASSERT_EQ(ActiveSaveMenu, nullptr);
    plat::fs::InjectWriteFailureAfter(-1);
  }
}

TEST_F(ReplayMenuTest, TheLastSlotIsNumberedOneHundred) {
  g_SystemBlock.ReplayMenuPage = 9;
  ReplayMenu* menu = Open(0);
  EXPECT_EQ(Row(menu, 9)->Slot(), 99);
  EXPECT_EQ(Row(menu, 9)->hasData, 0);
  // "100" from x 44; "99" from x 52.
  EXPECT_TRUE(White(Row(menu, 9)->image, 45, 13));
  // Row 8 shows "99", which starts eight pixels further right, so the place of the third digit
  // stays empty.
  EXPECT_FALSE(White(Row(menu, 8)->image, 45, 13));
  EXPECT_TRUE(White(Row(menu, 8)->image, 53, 13));
}

}  // namespace
