// The extra mode's results, headless: the selector over the gauges not yet
// full, the points poured into the chosen gauge (a full one shows its
// reward, a gauge still short skips it), the stages the play count opens;
// no results once every gauge is full; and a whole visit from command 210 to
// the script running again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

constexpr int kKeyDown = 0x50, kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyZ = 0x2C, kKeyX = 0x2D;  // Z also strikes
constexpr int kAnnounceSlot = kHellHintSlot + 12;

const std::string kEnterScript = R"(@0:
  host 210 0
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

class HellResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptGlobals()[4] = 0;
    for (TASK*& t : g_HellMenu.slots) t = nullptr;
    g_HellMenu = HellMenuState{};
    g_HellMenu.spriteSet = g_HellMenu.panelBitmap = g_HellMenu.messageBitmap = g_HellMenu.numberBitmap = -1;
    g_HellResult = HellResultState{};
    g_HellBattle = HellBattle{};
    g_HellMode = HellModeState{};
    world_ = std::make_unique<DirectorWorld>(kEnterScript);
    ASSERT_TRUE(world_->ok());
    testsupport::WriteHellMenuFiles(world_->files());
    testsupport::WriteHellStage(world_->files(), "00_00_00", {23, 30, 28, 35});
    HELL_Init();
    tasks0_ = DirectorWorld::TaskCount();
    bitmaps0_ = DirectorWorld::BitmapCount();
    sets0_ = DirectorWorld::SpriteSetCount();
    for (int i = 0; i < 3 && GameMode != GM_EXTRA; ++i) world_->Frame();
    ASSERT_EQ(GameMode, GM_EXTRA);
  }
  void TearDown() override { world_.reset(); }

  // The results of a fight that earned `points`, with the gauges and the
  // play count (already counted) given.
  void Results(int points, std::array<int8_t, 6> gauges, uint32_t plays) {
    for (int k = 0; k < 6; ++k) g_HellProgress.gauge[k] = gauges[k];
    g_HellProgress.plays = plays;
    g_HellBattle.points = static_cast<uint8_t>(points);
    g_HellMode.state = 4;
  }
  // Frames while the results run, decide pressed on every other frame from
  // the one given on; the states seen are noted.
  void RunResults(uint32_t pressFrom = 0) {
    for (int n = 0; n < 2000 && g_HellMode.state == 4; ++n) {
      states_.insert(g_HellResult.state);
      const bool press = g_HellMode.frame >= pressFrom && n % 2 == 0;
      world_->Frame(press ? std::initializer_list<int>{kKeyZ} : std::initializer_list<int>{});
      if (g_HellResult.state == 4 && g_HellProgress.gauge[g_HellResult.chosen] >= 100 && fullAt_ < 0)
        fullAt_ = static_cast<int>(g_HellMode.frame);
    }
    states_.insert(g_HellResult.state);
  }
  TASK* Slot(int s) { return g_HellMenu.slots[s]; }

  std::unique_ptr<DirectorWorld> world_;
  std::set<int> states_;
  int fullAt_ = -1;
  int tasks0_ = 0, bitmaps0_ = 0, sets0_ = 0;
};

TEST_F(HellResultTest, WithOneGaugeLeftTheSelectorStaysAndStillTicks) {
  Results(6, {100, 100, 100, 50, 100, 100}, 3);
  for (int i = 0; i < 40 && !(g_HellResult.state == 2 && g_HellMode.frame >= 30); ++i) world_->Frame();
  ASSERT_EQ(g_HellResult.state, 2);
  const uint32_t ticks = HellSePlays[10];
  for (int i = 0; i < 10; ++i) {
    world_->Frame();
    EXPECT_EQ(g_HellResult.chosen, 3);
  }
  EXPECT_EQ(HellSePlays[10] - ticks, 5u);
  RunResults();
  // 6 points into 50: no reward, no stage opened at play count 3.
  EXPECT_EQ(g_HellProgress.gauge[3], 56);
  EXPECT_EQ(g_HellBattle.points, 0);
  // States 7 and 5 hand on within their frame: 8 follows only 7, 6 only 5.
  EXPECT_TRUE(states_.count(8));
  EXPECT_FALSE(states_.count(6));
  EXPECT_FALSE(states_.count(12));
  EXPECT_EQ(g_SystemBlock.CgSeenFlags[177][0], 0u);
}

TEST_F(HellResultTest, AGaugeThatFillsShowsItsRewardAndTheRestIsLost) {
  g_SystemBlock.CgSeenFlags[174][0] = 0;
  Results(18, {95, 100, 100, 100, 100, 100}, 3);
  RunResults();
  EXPECT_EQ(g_HellProgress.gauge[0], 100);
  EXPECT_EQ(g_HellBattle.points, 0);
  EXPECT_EQ(fullAt_, 19);  // pouring starts at frame 15: five steps
  EXPECT_TRUE(states_.count(6) && states_.count(10));
  EXPECT_FALSE(states_.count(8));
  EXPECT_EQ(g_SystemBlock.CgSeenFlags[174][0], 1u);
  EXPECT_EQ(g_HellMode.state, 2);
}

TEST_F(HellResultTest, AStageOpeningPlayCountAnnouncesEveryStageItOpensInOrder) {
  Results(1, {0, 0, 0, 0, 0, 0}, 25);
  for (int n = 0; n < 2000 && g_HellResult.state != 12; ++n)
    world_->Frame(n % 2 == 0 ? std::initializer_list<int>{kKeyZ} : std::initializer_list<int>{});
  ASSERT_EQ(g_HellResult.state, 12);
  for (int s : {19, 20, 21}) EXPECT_EQ(g_HellProgress.status[s], kHellNew) << s;
  EXPECT_EQ(g_HellProgress.status[22], kHellLocked);
  const int ys[] = {200, 248, 296};
  for (int n = 0; n < 3; ++n) {
    const SpriteObject* o = HUD_Sprite(Slot(kAnnounceSlot + n));
    ASSERT_NE(o, nullptr) << n;
    EXPECT_EQ(o->y, ys[n]);
  }
  EXPECT_EQ(Slot(kAnnounceSlot + 3), nullptr);
  RunResults();
  EXPECT_EQ(g_HellMode.state, 2);
}

TEST_F(HellResultTest, OnceEveryGaugeIsFullAFightStillCountsButNoResultsRun) {
  // Play count 4: the next play would open stage 2.
  Results(0, {100, 100, 100, 100, 100, 100}, 4);
  g_HellMode.stage = 3;
  g_HellMode.state = 3;
  for (int n = 0; n < 3000 && g_HellMode.state == 3; ++n) {
    // Once the fight runs it is ended at once, as a defeat would.
    if (g_HellBattle.subState == 3) BAT_EndCountdown_Set(1);
    world_->Frame();
  }
  EXPECT_EQ(g_HellProgress.plays, 5u);
  EXPECT_EQ(g_HellMode.state, 2);
  EXPECT_EQ(g_HellResult.state, 0);
  EXPECT_EQ(g_HellProgress.status[2], kHellLocked);
  const std::vector<uint8_t> file = world_->files().ReadGameFile("Save\\Hell.dat");
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file[0], 5);
}

TEST_F(HellResultTest, AWholeVisitFromTheScriptBackToTheScript) {
  ASSERT_EQ(GameMode, GM_EXTRA);
  bool picked = false, resumed = false;
  uint32_t lowered[kMekaSlotCount] = {};
  for (int n = 0; n < 4000 && GameMode == GM_EXTRA; ++n) {
    const int mode = g_HellMode.state;
    int key = 0;
    if (mode == 2 && g_HellMenu.state == 2 && !picked) {
      // Down to stage 3, then decide.
      if (g_HellMode.stage == 3) {
        key = kKeyZ;
        picked = true;
      } else if (n % 2 == 0) {
        key = kKeyDown;
      }
    } else if (mode == 2 && g_HellMenu.state == 2) {
      key = kKeyX;
    } else if (mode == 4 && n % 2 == 0) {
      key = kKeyZ;
    } else if (mode == 3 && g_HellBattle.subState == 3) {
      // Every enemy comes down to its last point; the player walks up to the
      // nearest and strikes.
      const TASK* p = MEKA_GetLive(0);
      int dx = 1 << 20;
      for (int id = 1; id < kMekaSlotCount; ++id) {
        TASK* e = MEKA_GetLive(id);
        if (e == nullptr) continue;
        if (lowered[id] != e->serial) {
          lowered[id] = e->serial;
          MekaDataBlock* m = MEKA_Block(e);
          m->barCount = 0;
          m->barsLeft = 0;
          m->health = 1;
        }
        if (p != nullptr && std::abs(e->motion->ipos[0] - p->motion->ipos[0]) < std::abs(dx))
          dx = e->motion->ipos[0] - p->motion->ipos[0];
      }
      if (p != nullptr && dx != 1 << 20)
        key = dx > 24 ? kKeyRight : dx < -24 ? kKeyLeft : n % 15 == 0 ? kKeyZ : 0;
    }
    if (key != 0)
      world_->Frame({key});
    else
      world_->Frame();
    if (GameMode == GM_NORMAL) resumed = AdvWaitMode == 1;
  }
  EXPECT_TRUE(picked);
  EXPECT_TRUE(resumed);
  const std::vector<uint8_t> file = world_->files().ReadGameFile("Save\\Hell.dat");
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file[0], 1);  // one play
  EXPECT_EQ(file[4 + 3], kHellJustCleared);
  int full = 0, six = 0;
  for (int k = 0; k < 6; ++k) {
    full += file[39 + k] != 0;
    six += file[39 + k] == 6;
  }
  EXPECT_EQ(full, 1);
  EXPECT_EQ(six, 1);
  EXPECT_EQ(DirectorWorld::TaskCount(), tasks0_);
  EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps0_);
  EXPECT_EQ(DirectorWorld::SpriteSetCount(), sets0_);
}

}  // namespace
