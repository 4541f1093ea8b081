// The enemy spawner on a headless battle world: entries come on their
// spawner frame at spawn points out of the player's view under their living
// limits, the all-dead check brings the next wave at once, the repeat mode
// re-arms the list, HP settings, the stand-stills, refused entries; and the
// battle commands of a compiled script driving it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/services.h"
#include "battle_modes/spawner/spawner.h"
#include "engine/services.h"
#include "platform/window.h"
#include "tests/support/arena_script.h"
#include "tests/support/battle_harness.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessOptions;
using testsupport::DirectorWorld;

// The map is 1024 x 512 pixels; the view of 640 x 480 over its top-left
// corner (the player stands at its centre) shows the first two points.
const std::vector<std::pair<int, int>> kPoints = {{200, 200}, {600, 300}, {900, 300}, {700, 500}};
const std::set<std::pair<int, int>> kOutside = {{900, 300}, {700, 500}};

class SpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleHarnessOptions o;
    o.spawnPoints = kPoints;
    h_ = std::make_unique<BattleHarness>(o);
    ASSERT_TRUE(h_->ok());
    mSCR_Data_Clear();
    BattleView = h_->view();
    player_ = h_->Place(0, 0, 0, 0, 320, 240);
    ASSERT_NE(player_, nullptr);
    Map_PlaceView(h_->view(), 320, 240);
    BattleKind = 0;  // the fight runs
    DebugMode = 1;   // notices are shown (and recorded) only in the debug mode
    for (MechDbRow& r : PilotSkills[0].mechDb) r = MechDbRow{};
  }
  void TearDown() override {
    sECNT_Del();
    mSCR_Mech_Del(-1);
    mSCR_Data_Clear();
    BattleView = nullptr;
    DebugMode = 0;
    BattleKind = 0;
    h_.reset();
  }
  static size_t Notices() { return plat::win::headless::MessageBoxes().size(); }
  static bool LastNoticeIs(const std::string& text) {
    const auto& b = plat::win::headless::MessageBoxes();
    return !b.empty() && b.back().text.ends_with(text);
  }
  static int Spawned() {
    int n = 0;
    for (int id = 1; id < kMekaSlotCount; ++id) n += MEKA_GetLive(id) != nullptr;
    return n;
  }
  static SpawnerData* D() { return sECNT_Data(); }
  static int Waiting() {
    int n = 0;
    for (const SpawnEntry& e : D()->entries) n += e.state == kSpawnWaiting;
    return n;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) h_->Frame(0);
  }
  std::unique_ptr<BattleHarness> h_;
  TASK* player_ = nullptr;
};

// Three entries due at once under a limit of two: two come in the first
// frame, out of the view, as computer-controlled spawned mechs locked on
// themselves, with gauges and an encounter each; the third comes when one of
// them is gone. An entry due later waits for its spawner frame.
TEST_F(SpawnerTest, EntriesComeOnTheirFrameOutOfViewUnderTheLivingLimit) {
  ASSERT_NE(sECNT_Make(0), nullptr);
  EXPECT_EQ(SpawnerTask->type, TT_ENCOUNT);
  EXPECT_EQ(SpawnerTask->group, TASK_GROUP_BATTLE);
  for (int i = 0; i < 3; ++i) mSCR_Enm_Set(0, 2, 1, 1, 0, 2, -1);
  mSCR_Enm_Set(5, 9, 1, 1, 40, 1, -1);
  EXPECT_EQ(D()->waiting, 4);
  EXPECT_EQ(g_Director.teamCount[1], 4);  // counted from the moment they are added

  Frames(1);
  ASSERT_EQ(Spawned(), 2);
  const MapViewData* v = Map_ViewData(h_->view());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->cameraLeft, 0);
  EXPECT_EQ(v->cameraTop, 0);
  for (int id = 1; id <= 2; ++id) {
    TASK* t = MEKA_GetLive(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_TRUE(kOutside.count({t->motion->ipos[0], t->motion->ipos[1]})) << t->motion->ipos[0];
    EXPECT_EQ(MEKA_Block(t)->type, 4);
    EXPECT_EQ(MEKA_Block(t)->level, 2);
    EXPECT_EQ(WAZA_Block(t)->team, 1);
    EXPECT_EQ(t->exec[1]->current, 4);  // computer control
    EXPECT_EQ(WAZA_Block(t)->lock[1].target, WAZA_Link(t));
    EXPECT_EQ(WAZA_Block(t)->lock[2].target, WAZA_Link(t));
    EXPECT_NE(MEKA_Block(t)->damageGauge, nullptr);
  }
  EXPECT_EQ(PilotSkills[0].mechDb[1].encounters, 2u);
  EXPECT_EQ(PilotSkills[0].mechDb[1].named, 1);
  EXPECT_EQ(D()->waiting, 2);
  EXPECT_EQ(D()->clock, 1);

  Frames(3);
  EXPECT_EQ(Spawned(), 2);  // the limit holds
  mSCR_Mech_Del(1);
  EXPECT_EQ(g_Director.teamCount[1], 3);
  Frames(1);  // clock 4: the third comes into the freed slot; the late one waits
  EXPECT_EQ(Spawned(), 2);
  ASSERT_NE(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(D()->waiting, 1);
  EXPECT_EQ(D()->clock, 5);
  Frames(1);  // clock 5
  ASSERT_NE(MEKA_GetLive(3), nullptr);
  EXPECT_EQ(MEKA_Block(MEKA_GetLive(3))->level, 1);
  EXPECT_EQ(D()->waiting, 0);
  EXPECT_EQ(PilotSkills[0].mechDb[1].encounters, 4u);
  EXPECT_EQ(g_Director.teamCount[1], 3);
}

// A cleared field moves the clock to the earliest waiting entry, which then
// comes on the next frame; a live enemy, no waiting entry or a fallen player
// leave the clock alone.
TEST_F(SpawnerTest, TheAllDeadCheckBringsTheNextWaveAtOnce) {
  sECNT_Make(0);
  mSCR_Enm_Set(0, 5, 1, 1, 0, 0, -1);
  mSCR_Enm_Set(900, 5, 1, 1, 0, 0, -1);
  mSCR_Enm_Set(600, 5, 1, 1, 0, 0, -1);
  Frames(200);
  ASSERT_EQ(Spawned(), 1);
  EXPECT_EQ(D()->clock, 200);
  EXPECT_EQ(sECNT_AllDead_Check(), 0);  // the enemy still stands
  EXPECT_EQ(D()->clock, 200);
  MEKA_Block(MEKA_GetLive(1))->barsLeft = -1;  // down for good
  EXPECT_EQ(sECNT_AllDead_Check(), 1);
  EXPECT_EQ(D()->clock, 600);
  mSCR_Mech_Del(1);
  Frames(1);
  ASSERT_EQ(Spawned(), 1);
  EXPECT_EQ(D()->entries[2].state, kSpawnDone);
  EXPECT_EQ(D()->entries[1].state, kSpawnWaiting);

  mSCR_Mech_Del(1);
  MEKA_Block(player_)->barsLeft = -1;
  EXPECT_EQ(sECNT_AllDead_Check(), 0);
  MEKA_Block(player_)->barsLeft = 0;
  D()->entries[1].state = kSpawnFree;
  D()->waiting = 0;
  const int32_t clock = D()->clock;
  EXPECT_EQ(sECNT_AllDead_Check(), 0);  // nothing waits
  EXPECT_EQ(D()->clock, clock);
}

// Once the last waiting entry has come, the repeat mode restarts the clock
// and every entry waits again, counted in its team once more.
TEST_F(SpawnerTest, TheRepeatModeRearmsTheWholeList) {
  sECNT_Make(1);
  mSCR_Enm_Set(0, 9, 1, 1, 0, 0, -1);
  mSCR_Enm_Set(3, 9, 2, 1, 0, 0, -1);
  Frames(3);
  EXPECT_EQ(Spawned(), 1);
  EXPECT_EQ(D()->clock, 3);
  Frames(1);
  EXPECT_EQ(Spawned(), 2);
  EXPECT_EQ(D()->waiting, 2);
  EXPECT_EQ(Waiting(), 2);
  EXPECT_EQ(D()->clock, 1);  // restarted in the spawn, then counted
  EXPECT_EQ(g_Director.teamCount[1], 2);
  EXPECT_EQ(g_Director.teamCount[2], 2);
  Frames(1);
  EXPECT_EQ(Spawned(), 3);  // the first entry's time 0 has come again
}

TEST_F(SpawnerTest, HpSettingsSetOrLowerTheBars) {
  sECNT_Make(0);
  // The kind's own bars, from a mech made the same way.
  TASK* probe = MEKA_Create(1, 5, 1, 0, 4, 900, 300, 0, 0, 5);
  ASSERT_NE(probe, nullptr);
  const int32_t own = MEKA_Block(probe)->barCount, ownLeft = MEKA_Block(probe)->barsLeft;
  TASK_Del(probe);
  ASSERT_GE(own, 3);
  struct Case {
    int32_t setting, count, left;
  };
  const Case cases[] = {{2, 2, 2}, {0, 0, 0}, {-1, own, ownLeft}, {-3, own - 2, own - 2}, {-100, 0, 0}};
  for (const Case& c : cases) {
    mSCR_Enm_Set(0, 9, 1, 1, 0, 0, c.setting);
    Frames(1);
    TASK* t = MEKA_GetLive(1);
    ASSERT_NE(t, nullptr) << c.setting;
    EXPECT_EQ(MEKA_Block(t)->barCount, c.count) << c.setting;
    EXPECT_EQ(MEKA_Block(t)->barsLeft, c.left) << c.setting;
    mSCR_Mech_Del(1);
  }
}

// Outside a running fight, without the player, during a hit-stop, and when
// no spawn point lies out of view (reported once), nothing comes and the
// clock holds.
TEST_F(SpawnerTest, ItStandsStillUntilTheFightAndAPointAllowIt) {
  sECNT_Make(0);
  mSCR_Enm_Set(0, 9, 1, 1, 0, 0, -1);
  BattleKind = 1;
  Frames(3);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(D()->clock, 0);
  BattleKind = 0;
  MEKA_Block(player_)->barsLeft = -1;
  Frames(2);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(D()->clock, 0);
  MEKA_Block(player_)->barsLeft = 0;

  // Only the points the view shows are left.
  g_StageMap.spawnPoints[2] = g_StageMap.spawnPoints[3] = POINT{0, 0};
  const size_t before = Notices();
  Frames(5);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(D()->clock, 0);
  EXPECT_EQ(Notices(), before + 1);
  EXPECT_TRUE(LastNoticeIs("sECNT_Spawn: the stage map has no spawn point outside the view"));
  g_StageMap.spawnPoints[5] = POINT{1000, 100};
  Frames(1);
  ASSERT_EQ(Spawned(), 1);
  EXPECT_EQ(MEKA_GetLive(1)->motion->ipos[0], 1000);
  EXPECT_EQ(MEKA_GetLive(1)->motion->ipos[1], 100);
  EXPECT_EQ(D()->clock, 1);
}

TEST_F(SpawnerTest, ItHoldsDuringAHitStop) {
  sECNT_Make(0);
  mSCR_Enm_Set(0, 9, 1, 1, 0, 0, -1);
  BattleClockStop = 1;  // the map hidden by a special skill counts as a hit-stop
  ASSERT_NE(Map_GetHitStopState(), 0);
  Frames(3);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(D()->clock, 0);
  BattleClockStop = 0;
  ASSERT_EQ(Map_GetHitStopState(), 0);
  Frames(1);
  EXPECT_EQ(Spawned(), 1);
}

// A bad team or roster row, no spawner, or a full list: the entry is refused
// with a notice and nothing is counted.
TEST_F(SpawnerTest, BadEntriesAreRefusedWithANotice) {
  struct Case {
    int team, row;
    const char* text;
  };
  const Case cases[] = {{4, 1, "mSCR_Enm_Set: team 4 is outside 0..3"},
                        {-1, 1, "mSCR_Enm_Set: team -1 is outside 0..3"},
                        {1, 80, "mSCR_Enm_Set: mech number 80 is outside 0..79"},
                        {1, -2, "mSCR_Enm_Set: mech number -2 is outside 0..79"}};
  size_t notices = Notices();
  EXPECT_EQ(sECNT_SetEnm(0, 9, 1, 1, 0, 0, -1), 0);
  EXPECT_EQ(Notices(), ++notices);
  EXPECT_TRUE(LastNoticeIs("mSCR_Enm_Set: there is no enemy spawner"));
  EXPECT_EQ(g_Director.teamCount[1], 0);

  sECNT_Make(0);
  for (const Case& c : cases) {
    EXPECT_EQ(sECNT_SetEnm(0, 9, c.team, c.row, 0, 0, -1), 0) << c.text;
    EXPECT_EQ(Notices(), ++notices) << c.text;
    EXPECT_TRUE(LastNoticeIs(c.text)) << c.text;
  }
  EXPECT_EQ(D()->waiting, 0);
  for (int team = 0; team < kDirTeams; ++team) EXPECT_EQ(g_Director.teamCount[team], 0);

  for (int i = 0; i < kSpawnEntries; ++i) ASSERT_EQ(sECNT_SetEnm(1000, 9, 3, 1, 0, 0, -1), 1);
  EXPECT_EQ(Notices(), notices);
  EXPECT_EQ(sECNT_SetEnm(1000, 9, 3, 1, 0, 0, -1), 0);
  EXPECT_TRUE(LastNoticeIs("(Error!!)  sECNT_SetEnm"));
  EXPECT_EQ(D()->waiting, kSpawnEntries);
  EXPECT_EQ(g_Director.teamCount[3], kSpawnEntries);
}

// Destroying the spawner takes its waiting entries out of the enemies left
// (the spawned ones stay); a second make replaces the first.
TEST_F(SpawnerTest, DestroyingItReleasesWhatStillWaits) {
  sECNT_Make(0);
  mSCR_Enm_Set(0, 9, 1, 1, 0, 0, -1);
  mSCR_Enm_Set(500, 9, 1, 1, 0, 0, -1);
  mSCR_Enm_Set(500, 9, 2, 1, 0, 0, -1);
  Frames(1);
  EXPECT_EQ(mSCR_Enemy_Count(), 3);
  TASK* second = sECNT_Make(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(D()->waiting, 0);
  EXPECT_EQ(D()->mode, 1);
  EXPECT_EQ(mSCR_Enemy_Count(), 1);
  mSCR_Enm_Set(500, 9, 1, 1, 0, 0, -1);
  EXPECT_EQ(mSCR_Enemy_Count(), 2);
  mSCR_Enm_Del();
  EXPECT_EQ(SpawnerTask, nullptr);
  EXPECT_EQ(mSCR_Enemy_Count(), 1);
  EXPECT_EQ(Spawned(), 1);
  mSCR_Enm_Del();  // none: nothing
  mSCR_Enm_Reset();
  EXPECT_EQ(SpawnerTask, nullptr);
}

// The battle commands of a script: 202 makes the spawner, 205 fills it, 204
// resets its clock; after 135 the entry comes at the point out of view on
// its frame, and 133 frees the spawner with the battle.
const std::string kSpawnScript =
    testsupport::ArenaStaging({testsupport::ArenaPlayer(320, 240)}) + R"(
  push 0
  host 202 1           ; the spawner, once mode
  push 10
  push 3
  push 1
  push 1
  push 0
  push 2
  push 2
  host 205 7           ; rival at spawner frame 10, 2 bars
  host 204 0
  host 135 0           ; the fight
  host 133 0
  host 11 0
)";

TEST(SpawnerProgramTest, TheBattleCommandsDriveTheSpawner) {
  DirectorWorld w(kSpawnScript, 1, kPoints);
  ASSERT_TRUE(w.ok());
  int frame = 0;
  while (SpawnerTask == nullptr && frame < 10) {
    w.Frame();
    ++frame;
  }
  ASSERT_NE(SpawnerTask, nullptr);
  ASSERT_EQ(sECNT_Data()->waiting, 1);
  EXPECT_EQ(sECNT_Data()->entries[0].time, 10);
  EXPECT_EQ(sECNT_Data()->entries[0].rosterRow, 1);
  EXPECT_EQ(mSCR_Enemy_Count(), 1);
  // It comes in the frame the spawner's clock stands at 10.
  int32_t clockBefore = -1;
  for (int f = 0; f < 60 && MEKA_GetLive(1) == nullptr; ++f) {
    clockBefore = sECNT_Data()->clock;
    w.Frame();
  }
  TASK* t = MEKA_GetLive(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(clockBefore, 10);
  EXPECT_TRUE(kOutside.count({t->motion->ipos[0], t->motion->ipos[1]}));
  EXPECT_EQ(MEKA_Block(t)->barCount, 2);
  EXPECT_EQ(WAZA_Block(t)->team, 1);
  EXPECT_EQ(sECNT_Data()->waiting, 0);
  EXPECT_EQ(mSCR_Enemy_Count(), 1);
}

}  // namespace
