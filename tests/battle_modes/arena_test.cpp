// The demo arena in game mode 4, opened by a compiled script's command 12:
// the equipment screen's demonstration (layouts, distances, grades, the
// repetition), the practice screen, the hub's mech list, and everything
// released again by the closing roads.
#include <gtest/gtest.h>

#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/hud/hud.h"
#include "battle_modes/menu/menu.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "screens/menubar/menu_bar.h"
#include "screens/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/director_world.h"
#include "tests/support/menu_files.h"

namespace {

using testsupport::DirectorWorld;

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
int ControlMode(int id) { return MEKA_GetLive(id)->exec[1]->current; }
bool Running(int id) { return WAZA_Block(MEKA_GetLive(id))->running != 0; }
// A mech's gauge panel position.
std::pair<int32_t, int32_t> GaugeAt(int id) {
  const TASK* g = MEKA_Block(MEKA_GetLive(id))->damageGauge;
  if (g == nullptr || g->data == nullptr) return {-1, -1};
  const auto* xy = static_cast<const int32_t*>(g->data);
  return {xy[0], xy[1]};
}
int Live(int type) {
  int n = 0;
  for (int i = 0; i < kTaskCount; ++i)
    if (TASK_IsLive(i) && TASK_DATA.rec[i]->type == type) ++n;
  return n;
}

// Row 0's records: distance 0 (record 0), 120 (1), a rise of 6 (2) and a
// drop of 6 (3), each a short strike.
std::vector<fixtures::WazRecord> Skills() {
  std::vector<fixtures::WazRecord> v;
  const int32_t distance[] = {0, 120, 40, 40};
  const int32_t height[] = {0, 0, 6, -6};
  for (int k = 0; k < 4; ++k) {
    fixtures::WazRecord r = testsupport::HarnessStrike(10, 6);
    r.Put32(52, distance[k]);
    r.Put32(56, height[k]);
    v.push_back(r);
  }
  return v;
}

class Arena : public ::testing::Test {
 protected:
  void SetUp() override {
    DirectorWorld::Mouse(320, 240);
    before_ = Counts{};
    world_ = std::make_unique<DirectorWorld>("@0:\n host 12 0\n end\n", 1, std::vector<std::pair<int, int>>{},
                                             Skills());
    ASSERT_TRUE(world_->ok());
    for (int i = 0; i < 60 && !BMENU_Arena_IsOpen(); ++i) world_->Frame();
    ASSERT_EQ(BMENU_Arena_IsOpen(), 1);
    ASSERT_EQ(g_StageMap.loaded, 1);
    for (WazaProgress& w : PilotSkills[0].progress) w.grade = 0;
    plat::debugcapture::Take();
  }
  // The HUD sheets' ids outlive a world: the arena gives them back first.
  void TearDown() override {
    if (BMENU_Arena_IsOpen()) BMENU_Arena_Close();
    world_.reset();
  }

  // The screens' fade-in ends with the battle tasks running.
  static void FieldOn() {
    RP_SwitchScenePasses(1);
    BAT_Run_Set(1);
  }
  // One frame of the equipment screen: the arena's step, then the frame.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      BMENU_Arena_Step();
      world_->Frame();
    }
  }

  std::unique_ptr<DirectorWorld> world_;
  Counts before_{};
};

TEST_F(Arena, DemonstrationLayoutsAndDistances) {
  const Counts open = Now();
  FieldOn();
  BMENU_Arena_Setup();
  const MapViewData* v = Map_ViewData(Map_GetView(0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->width, 640);
  EXPECT_EQ(v->height, 304);
  EXPECT_EQ(v->screenY, 176);
  EXPECT_EQ(GaugeAt(0), std::make_pair(4, 436));
  EXPECT_EQ(GaugeAt(1), std::make_pair(452, 436));
  EXPECT_EQ(ControlMode(0), 2);
  EXPECT_EQ(ControlMode(1), 2);
  // Record 0 has distance 0: both on the field's first point.
  EXPECT_EQ(X(0), cx);
  EXPECT_EQ(X(1), cx);
  EXPECT_EQ(Y(0), cy);

  BMENU_Arena_Play(3);  // record 3 at grade 0
  EXPECT_EQ(BMenu.arenaSkill, 3);
  BMENU_Arena_Play(1);
  EXPECT_EQ(X(0), cx - 120);
  EXPECT_EQ(X(1), cx + 120);
  Step(3);
  BMENU_Arena_LayoutTop();
  EXPECT_EQ(v->screenY, 0);
  EXPECT_EQ(GaugeAt(0), std::make_pair(4, 244));
  EXPECT_EQ(GaugeAt(1), std::make_pair(452, 244));
  EXPECT_EQ(X(0), cx - 120);  // restarted at once
  BMENU_Arena_LayoutLow();
  EXPECT_EQ(v->screenY, 176);
  EXPECT_EQ(GaugeAt(1), std::make_pair(452, 436));

  BMENU_Arena_Stop();
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(Now().bitmaps, open.bitmaps);
  EXPECT_EQ(Now().ranges, open.ranges);
}

// Play takes the base row's grade (0..2); the skill starts on the next step
// and again 20 steps after everything is still; a live bullet holds it.
TEST_F(Arena, PlayRepeatsTheGradedSkill) {
  FieldOn();
  BMENU_Arena_Setup();
  PilotSkills[0].progress[0].grade = 2;
  BMENU_Arena_Play(0);
  EXPECT_EQ(BMenu.arenaSkill, 2);
  EXPECT_EQ(BMenu.arenaCountdown, 1);
  EXPECT_FALSE(Running(0));
  Step();
  EXPECT_TRUE(Running(0));
  int restartAt = -1, startAgainAt = -1;
  for (int i = 0; i < 200 && startAgainAt < 0; ++i) {
    const int before = BMenu.arenaCountdown;
    Step();
    if (before == 0 && BMenu.arenaCountdown == 20) restartAt = i;
    if (restartAt >= 0 && i > restartAt && Running(0)) startAgainAt = i;
  }
  ASSERT_GE(restartAt, 0);
  EXPECT_EQ(startAgainAt - restartAt, 20);

  // A bullet alive when the skill ends keeps the arena waiting.
  TASK* bullet = nullptr;
  for (int i = 0; i < 100 && Running(0); ++i) Step();
  bullet = TASK_Make(TT_TAMA, TASK_GROUP_SYSTEM, 16);
  ASSERT_NE(bullet, nullptr);
  Step(30);
  EXPECT_EQ(BMenu.arenaCountdown, 0);
  TASK_Del(bullet);
  Step();
  EXPECT_EQ(BMenu.arenaCountdown, 20);

  // A stored grade above 2 counts as 2; an empty slot and a record the kind
  // lacks show nothing and are reported.
  PilotSkills[0].progress[1].grade = 9;
  BMENU_Arena_Play(1);
  EXPECT_EQ(BMenu.arenaSkill, 3);
  plat::debugcapture::Take();
  for (int record : {-1, 3}) {
    PilotSkills[0].progress[3].grade = 2;  // 5: not a record of the kind
    BMENU_Arena_Play(record);
    EXPECT_EQ(BMenu.arenaSkill, -1) << record;
    EXPECT_NE(plat::debugcapture::Take().find("only stand"), std::string::npos) << record;
    Step(3);
    EXPECT_FALSE(Running(0));
    EXPECT_NE(MEKA_GetLive(1), nullptr);
  }
  BMENU_Arena_Stop();
}

// The practice screen: the player's own control against a standing opponent,
// gauges and the skill panel only, the fading-in panel at (432, 4).
TEST_F(Arena, PracticeScreenBuildsAndClears) {
  const Counts open = Now();
  FieldOn();
  BMENU_Arena_Build();
  EXPECT_EQ(ControlMode(0), 1);
  EXPECT_EQ(ControlMode(1), 6);
  EXPECT_NE(MEKA_Block(MEKA_GetLive(0))->damageGauge, nullptr);
  EXPECT_EQ(MEKA_Block(MEKA_GetLive(0))->counters[0], nullptr);
  EXPECT_EQ(MEKA_Block(MEKA_GetLive(0))->lockSight, nullptr);
  EXPECT_EQ(Live(TT_PRACTICE), 1);
  EXPECT_EQ(BattleKind, 3);
  TASK* panel = BMenu.arenaPanel;
  ASSERT_NE(panel, nullptr);
  const SpriteObject* o = SPR_Objects[panel->disp->sprite];
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->x, 432);
  EXPECT_EQ(o->y, 4);
  EXPECT_EQ(o->src.left, 0);
  EXPECT_EQ(o->src.top, 384);
  EXPECT_EQ(o->src.right, 208);
  EXPECT_EQ(o->src.bottom, 412);
  // Frames of 34 ms: 15 make 510 ms, 30 make 1020 ms.
  std::vector<int> levels;
  for (int i = 1; i <= 32; ++i) {
    world_->Frame();
    if (i == 15 || i == 31) levels.push_back(o->level);
  }
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], 16, 1);
  EXPECT_EQ(levels[1], 32);

  BMENU_Arena_Clear();
  EXPECT_EQ(BMenu.arenaPanel, nullptr);
  EXPECT_EQ(Live(TT_PARTS), 0);
  EXPECT_EQ(MEKA_GetLive(0), nullptr);
  EXPECT_EQ(Now().ranges, open.ranges);
}

// The hub's database: the list is asked for, opened by the list step, and
// its pictures released once it has closed, however the hub stopped
// stepping it.
TEST_F(Arena, HubListReleasesItsPicturesBeforeReopening) {
  for (int visit = 0; visit < 3; ++visit) {
    ASSERT_EQ(BMENU_List_IsClosed(), 1) << visit;
    EXPECT_EQ(BMENU_Arena_ListStep(), 0);
    ASSERT_NE(BMENU_Win(BMenu.mechList), nullptr);
    EXPECT_EQ(BMenu.listGraphics, 1) << visit;
    EXPECT_EQ(BMENU_List_IsClosed(), 0);  // the window is there
    for (int i = 0; i < 5; ++i) world_->Frame();
    // The cancel: the hub's first 1, after which it steps the list no more.
    DirectorWorld::Mouse(320, 240, false, true);
    world_->Frame();
    int r = 0;
    for (int i = 0; i < 3 && r == 0; ++i) r = BMENU_Arena_ListStep();
    EXPECT_EQ(r, 1);
    DirectorWorld::Mouse(320, 240);
    for (int i = 0; i < 30; ++i) world_->Frame();
    EXPECT_EQ(BMENU_Win(BMenu.mechList), nullptr);
  }
  ASSERT_EQ(BMENU_List_IsClosed(), 1);
  EXPECT_EQ(BMenu.listGraphics, 0);
  EXPECT_EQ(BMenu.portraitSheet, -1);
}

// Open while open and Close while closed report and change nothing; Close
// releases everything Open loaded, with a list left open.
TEST(ArenaOpen, OpenAndCloseAreCountedOnce) {
  DirectorWorld world("@0:\n end\n");
  ASSERT_TRUE(world.ok());
  world.Frame();
  const Counts before = Now();
  plat::debugcapture::Take();
  EXPECT_EQ(BMENU_Arena_Close(), 2);
  EXPECT_NE(plat::debugcapture::Take().find("not open"), std::string::npos);
  BMENU_Arena_Open();
  const Counts open = Now();
  EXPECT_EQ(BMENU_Arena_Open(), 1);
  EXPECT_NE(plat::debugcapture::Take().find("open already"), std::string::npos);
  EXPECT_EQ(Now(), open);
  EXPECT_EQ(BMenu.menuGraphics, 1);
  BMENU_List_IsClosed();
  BMENU_Arena_ListStep();
  world.Frame();
  BMENU_Arena_Close();
  EXPECT_EQ(BMENU_Arena_IsOpen(), 0);
  EXPECT_EQ(BMenu.menuGraphics, 0);
  EXPECT_EQ(BMenu.listGraphics, 0);
  EXPECT_EQ(g_StageMap.loaded, 0);
  EXPECT_EQ(Now(), before);

  // The hub's loads open the arena without the game state's dive flag; the
  // return to the title closes it by the arena's own.
  BMENU_Arena_Open();
  g_GameState->diveFlag = 0;
  AdvWaitMode = 2;
  AdvSystemState = 10;
  for (int i = 0; i < 60 && AdvSystemState != 0; ++i) world.Frame();
  EXPECT_EQ(AdvSystemState, 0);
  EXPECT_EQ(BMENU_Arena_IsOpen(), 0);
  EXPECT_EQ(BMenu.menuGraphics, 0);
  EXPECT_EQ(g_StageMap.loaded, 0);
}

}  // namespace

namespace {

// The hub reached by command 12, down the roads its menu bar sets: the
// practice screen (13) left by Escape, then by a right click, the database
// (15) left by its cancel, then out to the story (16) with the arena gone.
TEST(ArenaHub, RoadsFromCommandTwelveGiveBackWhatTheyTook) {
  constexpr int kKeyEscape = 0x01;
  DirectorWorld::Mouse(320, 240);
  DirectorWorld world("@0:\n host 12 0\n push 11\n push 3\n host 97 2\n end\n");
  ASSERT_TRUE(world.ok());
  const int setsBefore = DirectorWorld::SpriteSetCount();
  for (int i = 0; i < 60 && !(BMENU_Arena_IsOpen() && AdvSystemState == 0); ++i) world.Frame();
  ASSERT_EQ(BMENU_Arena_IsOpen(), 1);
  ASSERT_EQ(AdvSystemState, 0);
  for (int i = 0; i < 60 && ActiveTransition != nullptr; ++i) world.Frame();
  const Counts open = Now();
  auto until = [&](int state) {
    for (int i = 0; i < 120 && !(AdvSystemState == state && ActiveTransition == nullptr); ++i) world.Frame();
    ASSERT_EQ(AdvSystemState, state);
  };
  for (int leave = 0; leave < 2; ++leave) {
    AdvSystemState = 13;  // the hub's practice button
    until(11);
    ASSERT_NE(MEKA_GetLive(0), nullptr);
    EXPECT_EQ(ControlMode(0), 1);
    EXPECT_NE(BMenu.arenaPanel, nullptr);
    if (leave == 0) {
      world.Frame({kKeyEscape});
    } else {
      DirectorWorld::Mouse(320, 240, false, true);
      world.Frame();
      DirectorWorld::Mouse(320, 240);
    }
    EXPECT_EQ(AdvSystemState, 12) << leave;
    EXPECT_EQ(MEKA_GetLive(0), nullptr);
    until(0);
    for (int i = 0; i < 60 && ActiveTransition != nullptr; ++i) world.Frame();
    EXPECT_EQ(Now(), open) << leave;
  }
  for (int visit = 0; visit < 2; ++visit) {
    EXPECT_EQ(BMENU_List_IsClosed(), 1);  // the hub's information button
    AdvSystemState = 15;
    for (int i = 0; i < 10; ++i) world.Frame();
    ASSERT_NE(BMENU_Win(BMenu.mechList), nullptr);
    DirectorWorld::Mouse(320, 240, false, true);
    world.Frame();
    DirectorWorld::Mouse(320, 240);
    until(0);
    for (int i = 0; i < 30; ++i) world.Frame();
  }
  BMENU_List_IsClosed();
  BMenu.mechListState = 0;
  EXPECT_EQ(BMenu.listGraphics, 0);
  EXPECT_EQ(Now(), open);
  AdvSystemState = 16;  // the hub's dive button
  for (int i = 0; i < 100 && g_GameState->variables[11] != 3; ++i) world.Frame();
  EXPECT_EQ(g_GameState->variables[11], 3);
  EXPECT_EQ(BMENU_Arena_IsOpen(), 0);
  EXPECT_EQ(g_StageMap.loaded, 0);
  EXPECT_EQ(BMenu.menuGraphics, 0);
  EXPECT_EQ(DirectorWorld::SpriteSetCount(), setsBefore);
}

}  // namespace

namespace {

// The hub's own buttons, taken with the keyboard's pad: 11 (practice, left
// by Escape), 12 (the database, left by its cancel), 10 (the equipment
// screen over the demonstration, left by its back input), then 9 out to the
// story; each road gives back what it took.
TEST(ArenaHub, ItsButtonsTakeTheThreeRoads) {
  constexpr int kKeyEscape = 0x01, kKeyZ = 0x2C, kKeyX = 0x2D, kKeyDown = 0x50;
  DirectorWorld::Mouse(320, 240);
  DirectorWorld world("@0:\n host 12 0\n push 11\n push 3\n host 97 2\n end\n");
  ASSERT_TRUE(world.ok());
  for (int i = 0; i < 60 && !(BMENU_Arena_IsOpen() && AdvSystemState == 0); ++i) world.Frame();
  auto* bar = dynamic_cast<MenuBar*>(ActiveMenuBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(MenuBar_Kind(bar), 1);
  auto settle = [&] {
    for (int i = 0; i < 200 && !(AdvSystemState == 0 && ActiveTransition == nullptr && bar->state == MenuBar::kOpen);
         ++i)
      world.Frame();
    ASSERT_EQ(bar->state, MenuBar::kOpen);
    for (int i = 0; i < 10; ++i) world.Frame();
  };
  auto choose = [&](int kind) {
    for (int i = 0; i < 10 && bar->current->Kind() != kind; ++i) {
      world.Frame({kKeyDown});
      world.Frame();
    }
    ASSERT_EQ(bar->current->Kind(), kind);
    world.Frame({kKeyZ});
    world.Frame();
  };
  settle();
  const Counts open = Now();

  choose(11);
  for (int i = 0; i < 100 && !(AdvSystemState == 11 && ActiveTransition == nullptr); ++i) world.Frame();
  ASSERT_EQ(AdvSystemState, 11);
  EXPECT_EQ(ControlMode(0), 1);
  world.Frame({kKeyEscape});
  EXPECT_EQ(AdvSystemState, 12);
  settle();
  EXPECT_EQ(Now(), open);

  choose(12);
  EXPECT_EQ(AdvSystemState, 15);
  for (int i = 0; i < 10; ++i) world.Frame();
  ASSERT_NE(BMENU_Win(BMenu.mechList), nullptr);
  world.Frame({kKeyX});
  settle();
  for (int i = 0; i < 30; ++i) world.Frame();

  choose(10);
  for (int i = 0; i < 100 && ActiveEquipment == nullptr; ++i) world.Frame();
  ASSERT_NE(ActiveEquipment, nullptr);
  EXPECT_NE(MEKA_GetLive(0), nullptr);  // the demonstration behind it
  for (int i = 0; i < 40; ++i) world.Frame();
  world.Frame({kKeyX});
  for (int i = 0; i < 10 && ActiveEquipment != nullptr; ++i) world.Frame();
  EXPECT_EQ(ActiveEquipment, nullptr);
  settle();
  EXPECT_EQ(MEKA_GetLive(0), nullptr);

  BMENU_List_IsClosed();  // the database's release, pending since its cancel
  BMenu.mechListState = 0;
  EXPECT_EQ(Now(), open);
  choose(9);
  for (int i = 0; i < 200 && g_GameState->variables[11] != 3; ++i) world.Frame();
  EXPECT_EQ(g_GameState->variables[11], 3);
  EXPECT_EQ(BMENU_Arena_IsOpen(), 0);
  EXPECT_EQ(g_StageMap.loaded, 0);
}

}  // namespace
