// The extra mode's stage menu, headless: moving the cursor and the list with
// the pad, locked and newly opened stages, the selected stage's elements,
// leaving by pad, mouse or back button, a track picture that is missing;
// then a whole visit: a script enters the mode, the player picks stage 3,
// wins it and leaves again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/extra/extra.h"
#include "battle_modes/extra/extra_ui.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "tests/support/director_world.h"
#include "tests/support/hell_files.h"

namespace {

using testsupport::DirectorWorld;

constexpr int kKeyUp = 0x48, kKeyDown = 0x50, kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyZ = 0x2C, kKeyX = 0x2D;
constexpr int kGuideSlot = 3, kBadgeSlot = 6, kPanelSlot = 12 + 104, kRowSlot = kPanelSlot + 5;

const std::string kEnterScript = R"(@0:
  host 210 0
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

class HellMenuTest : public ::testing::Test {
 protected:
  void Open(int firstRow, int cursorRow, bool track = true) {
    ScriptGlobals()[4] = 0;
    // The menu's record outlives a mode left half way, as a world ends.
    for (TASK*& t : g_HellMenu.slots) t = nullptr;
    g_HellMenu.spriteSet = g_HellMenu.panelBitmap = g_HellMenu.messageBitmap = g_HellMenu.numberBitmap = -1;
    g_HellBattle = HellBattle{};
    g_HellMode = HellModeState{};
    g_HellMenu.state = 0;
    g_HellMenu.firstRow = firstRow;
    g_HellMenu.cursorRow = cursorRow;
    world_ = std::make_unique<DirectorWorld>(kEnterScript);
    ASSERT_TRUE(world_->ok());
    testsupport::WriteHellMenuFiles(world_->files(), track);
    testsupport::WriteHellStage(world_->files(), "00_00_00", {23, 30, 28, 35});
    HELL_Init();
    tasks0_ = DirectorWorld::TaskCount();
    bitmaps0_ = DirectorWorld::BitmapCount();
    sets0_ = DirectorWorld::SpriteSetCount();
    for (int i = 0; i < 40 && !(GameMode == GM_EXTRA && g_HellMenu.state == 2); ++i) world_->Frame();
    ASSERT_EQ(g_HellMenu.state, 2);
  }
  void TearDown() override { world_.reset(); }
  // A key pressed for one frame, then released for one.
  void Press(int key) {
    world_->Frame({key});
    world_->Frame();
  }
  // Frames until the mode hands back to the script.
  int Leave() {
    int n = 0;
    while (GameMode == GM_EXTRA && n < 100) {
      world_->Frame();
      ++n;
    }
    return n;
  }
  TASK* Slot(int s) { return g_HellMenu.slots[s]; }

  std::unique_ptr<DirectorWorld> world_;
  int tasks0_ = 0, bitmaps0_ = 0, sets0_ = 0;
};

TEST_F(HellMenuTest, ThePadMovesTheCursorAndTheListWithinTheirEnds) {
  struct Case {
    int first, cursor, key, wantFirst, wantCursor;
  };
  const Case cases[] = {
      {26, 8, kKeyDown, 26, 8},   // the bottom row of the last page: nothing
      {0, 4, kKeyLeft, 0, 0},     // left on the first page: the top row
      {26, 3, kKeyRight, 26, 8},  // right on the last page: the bottom row
      {0, 0, kKeyUp, 0, 0},
      {3, 8, kKeyDown, 4, 8},     // the list scrolls under the cursor
      {20, 2, kKeyRight, 26, 2},  // a page on, held to the last
  };
  for (const Case& c : cases) {
    Open(c.first, c.cursor);
    Press(c.key);
    EXPECT_EQ(g_HellMenu.firstRow, c.wantFirst) << c.first << "," << c.cursor;
    EXPECT_EQ(g_HellMenu.cursorRow, c.wantCursor) << c.first << "," << c.cursor;
    EXPECT_EQ(g_HellMode.stage, c.wantFirst + c.wantCursor);
    world_.reset();
  }
}

TEST_F(HellMenuTest, ALockedStageShowsNothingAndCannotBeChosen) {
  Open(0, 1);
  ASSERT_EQ(g_HellMode.stage, 1);
  EXPECT_NE(Slot(kGuideSlot), nullptr);
  Press(kKeyDown);  // stage 2 is locked
  ASSERT_EQ(g_HellMode.stage, 2);
  for (int i = 0; i < 20; ++i) world_->Frame();
  EXPECT_EQ(Slot(kGuideSlot), nullptr);
  EXPECT_EQ(Slot(kBadgeSlot), nullptr);
  EXPECT_EQ(Slot(kPanelSlot), nullptr);
  const uint32_t locked = HellSePlays[14];
  Press(kKeyZ);
  EXPECT_EQ(HellSePlays[14], locked + 1);
  EXPECT_EQ(g_HellMenu.state, 2);
}

TEST_F(HellMenuTest, StageZeroSendsOneKindOfMechInOnePanel) {
  Open(0, 0);
  for (int i = 0; i < 10; ++i) world_->Frame();
  EXPECT_NE(Slot(kGuideSlot), nullptr);
  EXPECT_NE(Slot(kBadgeSlot), nullptr);
  ASSERT_NE(Slot(kPanelSlot), nullptr);
  EXPECT_EQ(Slot(kPanelSlot + 1), nullptr);
  // The count 20 in two digits of strip 3 at (110, 23) of the panel's own
  // bitmap: both cells drawn from the number sheet.
  DDSurface* panel = SPR_GetBitmapSurface(Slot(kPanelSlot)->disp->bitmap);
  ASSERT_NE(panel, nullptr);
  DDSurfaceDesc d{};
  ASSERT_EQ(DD_Lock(panel, &d), 0);
  const auto at = [&](int x, int y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(d.pixels) + y * d.pitch)[x];
  };
  EXPECT_EQ(at(111, 24), testsupport::kHellNumberPixel);
  EXPECT_EQ(at(121, 24), testsupport::kHellNumberPixel);
  EXPECT_NE(at(60, 24), testsupport::kHellNumberPixel);
  DD_Unlock(panel);
}

TEST_F(HellMenuTest, ScrollingRebuildsTheRowsInPlace) {
  Open(0, 0);
  const SpriteObject* opened = HUD_Sprite(Slot(kRowSlot));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->x, 76);  // arrived
  world_->Frame({kKeyRight});
  EXPECT_EQ(g_HellMenu.firstRow, 9);
  const SpriteObject* rebuilt = HUD_Sprite(Slot(kRowSlot));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->x, 76);  // no slide from the left
}

TEST_F(HellMenuTest, EveryWayOfCancellingLeavesTheModeAfterFifteenFrames) {
  for (int way = 0; way < 3; ++way) {
    Open(0, 0);
    if (way == 0) {
      world_->Frame({kKeyX});
    } else if (way == 1) {
      DirectorWorld::Mouse(320, 440, false, true);
      world_->Frame();
    } else {
      DirectorWorld::Mouse(20, 396);
      world_->Frame();
      world_->Frame();
      DirectorWorld::Mouse(20, 396, true);
      world_->Frame();
    }
    DirectorWorld::Mouse(320, 440);
    EXPECT_EQ(g_HellMode.stage, -1) << way;
    EXPECT_EQ(g_HellMenu.state, 3) << way;
    EXPECT_EQ(Leave(), 15) << way;
    EXPECT_EQ(ScriptGlobals()[4], 0) << way;  // the script runs on from the next frame
    EXPECT_EQ(AdvWaitMode, 1u) << way;
    EXPECT_EQ(DirectorWorld::TaskCount(), tasks0_) << way;
    EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps0_) << way;
    EXPECT_EQ(DirectorWorld::SpriteSetCount(), sets0_) << way;
    world_.reset();
  }
}

TEST_F(HellMenuTest, WithoutATrackPictureTheListStillMovesByStages) {
  Open(0, 0, false);
  EXPECT_EQ(g_HellMenu.trackHeight, 0);
  EXPECT_EQ(g_HellMenu.step, 1);
  Press(kKeyRight);
  EXPECT_EQ(g_HellMenu.firstRow, 9);
}

TEST_F(HellMenuTest, ANewlyOpenedStageLosesItsMarkWhenChosen) {
  Open(0, 3);
  g_HellProgress.status[3] = kHellNew;
  Press(kKeyZ);
  EXPECT_EQ(g_HellProgress.status[3], kHellOpen);
  EXPECT_EQ(g_HellMenu.state, 3);
}

}  // namespace
