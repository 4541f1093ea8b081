// The battle menu reached by a compiled script through host command 139,
// headless: the command list, practice, the mech list with its description
// view, the skill road, and "戦闘開始" back to the script with everything
// released.
#include <gtest/gtest.h>

#include <vector>

#include "adventure/script/script_vm.h"
#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/menu/menu.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "tests/support/director_world.h"
#include "tests/support/menu_files.h"

namespace {

using testsupport::DirectorWorld;

constexpr const char* kMenuScript = R"(
@0:
  host 139 0
  push 4
  global
  push 1
  assign
  push -1
  push 1000
  host 200 2           ; a thousand frames before the end
  host 11 0
  end
)";

constexpr int kKeyDown = 0x50, kKeyUp = 0x48, kKeyZ = 0x2C, kKeyX = 0x2D, kKeyEscape = 0x01;
constexpr int32_t cx = testsupport::kMenuFieldX, cy = testsupport::kMenuFieldY;

int RangesInUse() {
  int n = 0;
  for (const EventRange& r : EventRanges) n += r.kind != EVT_FREE;
  return n;
}

struct Counts {
  int tasks, bitmaps, sets, ranges;
  bool operator==(const Counts&) const = default;
};
Counts Now() {
  return {DirectorWorld::TaskCount(), DirectorWorld::BitmapCount(), DirectorWorld::SpriteSetCount(), RangesInUse()};
}

int32_t X(int id) { return MEKA_GetLive(id)->motion->ipos[0]; }
int32_t Y(int id) { return MEKA_GetLive(id)->motion->ipos[1]; }
int32_t Z(int id) { return MEKA_GetLive(id)->motion->ipos[2]; }
int ControlMode(int id) { return MEKA_GetLive(id)->exec[1]->current; }

class MenuProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptGlobals()[4] = 0;
    DirectorWorld::Mouse(639, 479);
    world_ = std::make_unique<DirectorWorld>(kMenuScript, 3);
    ASSERT_TRUE(world_->ok());
    before_ = Now();
    // Start-up runs the title script up to 139; the menu's first frame
    // follows.
    for (int i = 0; i < 5 && BMenu.state != 23; ++i) world_->Frame();
    ASSERT_EQ(GameMode, GM_BATTLE_MENU);
    ASSERT_EQ(BMenu.state, 23);
  }
  void TearDown() override { world_.reset(); }

  void Frame(std::initializer_list<int> keys = {}) { world_->Frame(keys); }
  // A key pressed for one frame and released on the next.
  void Press(int key) {
    Frame({key});
    Frame();
  }
  // The command list open and taking input, the highlight on command k.
  void ToCommand(int k) {
    for (int i = 0; i < 8 && BMenu.commandListState != 2; ++i) Frame();
    ASSERT_EQ(BMenu.commandListState, 2);
    while (BMENU_Highlight_Target(BMenu.commandList) > k) Press(kKeyUp);
    while (BMENU_Highlight_Target(BMenu.commandList) < k) Press(kKeyDown);
    ASSERT_EQ(BMENU_Highlight_Target(BMenu.commandList), k);
  }

  std::unique_ptr<DirectorWorld> world_;
  Counts before_{};
};

TEST_F(MenuProgram, OneHostCommandOpensTheCommandListInTheIdleState) {
  // Frame 1 of the mode ran state 0 and fell through to 23; the command list
  // opens from x 0 toward 0..232 at half the remaining distance a frame.
  EXPECT_EQ(BMenu.state, 23);
  EXPECT_EQ(AdvWaitMode, 16);
  const ListWindow* w = BMENU_Win(BMenu.commandList);
  ASSERT_NE(w, nullptr);
  std::vector<int32_t> rights{w->client[2]};
  for (int i = 0; i < 5; ++i) {
    Frame();
    rights.push_back(BMENU_Win(BMenu.commandList)->client[2]);
  }
  EXPECT_EQ(rights, (std::vector<int32_t>{116, 174, 203, 217, 225, 232}));
  EXPECT_EQ(BMenu.menuGraphics, 1);
  EXPECT_EQ(g_StageMap.loaded, 1);
}

TEST_F(MenuProgram, CommandsThatDoNothingReturnToTheListInTheirFrame) {
  for (int k : {2, 4, 5}) {
    ToCommand(k);
    Frame({kKeyZ});
    EXPECT_EQ(BMenu.state, 23) << k;
    EXPECT_EQ(BMenu.commandListState, 2) << k;
    EXPECT_EQ(BMenu.chosenCommand, k);
    Frame();
  }
  // The ends of the list: up on the first and down on the last stay.
  ToCommand(0);
  Press(kKeyUp);
  EXPECT_EQ(BMENU_Highlight_Target(BMenu.commandList), 0);
  ToCommand(6);
  Press(kKeyDown);
  EXPECT_EQ(BMENU_Highlight_Target(BMenu.commandList), 6);
}

TEST_F(MenuProgram, PracticeDropsBothMechsAndEscapeEndsIt) {
  ToCommand(1);
  Frame({kKeyZ});
  EXPECT_EQ(BMenu.state, 4);
  ASSERT_NE(MEKA_GetLive(0), nullptr);
  ASSERT_NE(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(ControlMode(0), 1);
  EXPECT_EQ(ControlMode(1), 4);
  EXPECT_EQ(BattleKind, 3);
  EXPECT_NE(RunMask & TASK_GROUP_BATTLE, 0);
  // Placed from height 300, 500 px apart about the placement point (the
  // first frame already ran their steps).
  EXPECT_EQ(Y(0), cy);
  EXPECT_EQ(Y(1), cy);
  EXPECT_LT(X(0), cx - 200);
  EXPECT_GT(X(1), cx + 200);
  EXPECT_GT(Z(0), 200);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(BMenu.state, 4);
  Frame({kKeyEscape});
  EXPECT_EQ(BMenu.state, 23);
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(RunMask & TASK_GROUP_BATTLE, 0);
  EXPECT_EQ(MekaDataRows[0].spriteCount, 0);  // the player's data went with it
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(BMenu.commandListState, 2);
}

TEST_F(MenuProgram, EscapeHeldWhenPracticeStartsEndsItAtOnce) {
  ToCommand(1);
  Frame({kKeyZ, kKeyEscape});
  EXPECT_EQ(BMenu.state, 23);
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
}

TEST_F(MenuProgram, APlayerMechThatIsTheOpponentIsLoadedOnce) {
  ToCommand(1);
  BMenu.playerMech = 14;
  Frame({kKeyZ});
  ASSERT_NE(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(MekaDataRows[14].spriteCount, 1);
  Frame({kKeyEscape});
  EXPECT_EQ(MekaDataRows[14].spriteCount, 1);  // held until the exit
}

TEST_F(MenuProgram, TheSkillRoadGoesThroughTheMechListAndBack) {
  PilotSkills[0].mechDb[0].known = 1;
  PilotSkills[0].mechDb[2].known = 1;
  ToCommand(3);
  Frame({kKeyZ});
  EXPECT_EQ(BMenu.mechListState, 1);
  EXPECT_EQ(BMenu.commandListState, 3);
  for (int i = 0; i < 6; ++i) Frame();
  ASSERT_EQ(BMenu.mechListState, 2);
  ListWindow* w = BMENU_Win(BMenu.mechList);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->client[0], 16);
  EXPECT_EQ(w->client[2], 248);

  // Row 2 is known but its kind has no skills: sound 30, the view stays.
  BMENU_Highlight_SetTarget(BMenu.mechList, w->items[w->firstRow].next);
  Press(kKeyDown);
  BMENU_Highlight_SetTarget(BMenu.mechList, w->items[w->items[w->firstRow].next].next);
  Press(kKeyZ);
  EXPECT_EQ(BMenu.mechListState, 3);
  EXPECT_EQ(BMenu.playerMech, 2);
  EXPECT_NE(BMenu.panel, nullptr);
  Press(kKeyZ);
  EXPECT_EQ(BMenu.mechListState, 3);
  EXPECT_EQ(BMenu.skillListState, 0);
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(MekaDataRows[2].spriteCount, 0);
  Press(kKeyX);  // back to browsing
  EXPECT_EQ(BMenu.mechListState, 2);
  EXPECT_EQ(BMenu.panel, nullptr);

  BMENU_Highlight_SetTarget(BMenu.mechList, w->firstRow);
  Press(kKeyZ);
  ASSERT_EQ(BMenu.mechListState, 3);
  EXPECT_EQ(BMenu.playerMech, 0);
  Press(kKeyZ);
  // Row 0 has a skill: the skill list opens and mech ID 0 stands on the field.
  EXPECT_EQ(BMenu.mechListState, 4);
  ASSERT_NE(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(X(0), cx - 150);
  EXPECT_EQ(ControlMode(0), 6);
  for (int i = 0; i < 6; ++i) Frame();
  ASSERT_EQ(BMenu.skillListState, 2);
  EXPECT_EQ(BMenu.mechListState, 0);
  Press(kKeyZ);
  EXPECT_EQ(BMenu.state, 15);
  ASSERT_NE(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(X(1), cx + 150);
  EXPECT_EQ(ControlMode(0), 3);
  EXPECT_EQ(BMenu.chosenSkill, 0);
  for (int i = 0; i < 10; ++i) Frame();
  Press(kKeyX);
  EXPECT_EQ(BMenu.state, 23);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
  ASSERT_NE(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(X(0), cx - 150);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(BMenu.skillListState, 2);
  // Cancelling the skill list returns to the mech list, the mech removed.
  Press(kKeyX);
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(BMenu.mechListState, 2);
  EXPECT_EQ(BMenu.skillListState, 0);
  // The mech list's own cancel closes it, puts the sides back to rows 0 and
  // 14, and the command list opens again.
  BMenu.opponentMech = 3;
  Press(kKeyX);
  EXPECT_EQ(BMenu.playerMech, 0);
  EXPECT_EQ(BMenu.opponentMech, 14);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(BMenu.mechListState, 0);
  EXPECT_EQ(BMenu.commandListState, 2);
  EXPECT_EQ(BMenu.listGraphics, 0);
}

TEST_F(MenuProgram, StartBattleResumesTheScriptWithEverythingReleased) {
  ToCommand(6);
  Frame({kKeyZ});
  EXPECT_EQ(GameMode, GM_NORMAL);
  EXPECT_EQ(AdvWaitMode, 1);
  EXPECT_EQ(BMenu.state, 0);
  for (int i = 0; i < 10 && BMenu.commandList != nullptr; ++i) Frame();
  EXPECT_EQ(BMenu.commandList, nullptr);
  EXPECT_EQ(ScriptGlobals()[4], 1);
  EXPECT_EQ(Now(), before_);
  EXPECT_EQ(BMenu.menuGraphics, 0);
  EXPECT_EQ(g_StageMap.loaded, 0);
}

}  // namespace

// Two runs with the same input go through the same states frame by frame.
TEST(MenuProgramRuns, TheSameInputGivesTheSameHashes) {
  auto run = [] {
    std::vector<uint64_t> hashes;
    ScriptGlobals()[4] = 0;
    DirectorWorld::Mouse(639, 479);
    DirectorWorld w(kMenuScript, 5);
    EXPECT_TRUE(w.ok());
    const std::vector<std::vector<int>> input = {{}, {}, {}, {}, {}, {}, {}, {kKeyDown}, {}, {kKeyZ}};
    for (int f = 0; f < 60; ++f) {
      if (f < static_cast<int>(input.size())) {
        std::vector<int> k = input[static_cast<size_t>(f)];
        if (k.empty()) w.Frame();
        else w.Frame({k[0]});
      } else if (f == 50) {
        w.Frame({kKeyEscape});
      } else {
        w.Frame();
      }
      hashes.push_back(DirectorWorld::StateHash());
    }
    return hashes;
  };
  const auto a = run();
  const auto b = run();
  EXPECT_EQ(a, b);
}
