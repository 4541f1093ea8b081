// The extra mode's frame, headless: command 210 enters game mode 8; a stage
// is fought with the player's mech, counts a play and earns points; a stage
// whose map will not load is refused without counting; everything a fight
// took is given back.
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr int kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyStrike = 0x2C, kKeyX = 0x2D, kKeyZ = 0x2C;

// Enters the extra mode, then notes that the script ran on (and quits).
const std::string kEnterScript = R"(@0:
  host 210 0
  push 4
  global
  push 1
  assign
  host 11 0
  end
)";

TEST(HellPoints, GradeAndOutcome) {
  struct Case {
    int grade;
    bool won;
    int points;
  };
  for (const Case& c : {Case{5, true, 18}, Case{5, false, 6}, Case{0, true, 3}, Case{0, false, 1}})
    EXPECT_EQ(HELL_Points(c.grade, c.won), c.points) << c.grade << " " << c.won;
  EXPECT_EQ(HELL_StatusWon(kHellOpen), kHellJustCleared);
  EXPECT_EQ(HELL_StatusWon(kHellNew), kHellJustCleared);
  EXPECT_EQ(HELL_StatusWon(kHellCleared), kHellCleared);
}

class HellModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptGlobals()[4] = 0;
    for (TASK*& t : g_HellMenu.slots) t = nullptr;
    g_HellMenu.spriteSet = g_HellMenu.panelBitmap = g_HellMenu.messageBitmap = g_HellMenu.numberBitmap = -1;
    g_HellMenu.state = 0;
    g_HellBattle = HellBattle{};
    g_HellMode = HellModeState{};
    world_ = std::make_unique<DirectorWorld>(kEnterScript);
    ASSERT_TRUE(world_->ok());
    testsupport::WriteHellStage(world_->files(), "00_00_00", {23, 30, 28, 35});
    testsupport::WriteHellMenuFiles(world_->files());
    HELL_Init();
    tasks0_ = DirectorWorld::TaskCount();
    bitmaps0_ = DirectorWorld::BitmapCount();
    sets0_ = DirectorWorld::SpriteSetCount();
  }
  void TearDown() override { world_.reset(); }

  // Runs frames until the mode hands back to the script (at most `limit`);
  // during a fight the player walks right and strikes, and every enemy that
  // appears is brought down to its last point; the results are taken and the
  // menu is cancelled.
  int RunMode(int limit) {
    int frames = 0;
    while (frames < limit && GameMode == GM_EXTRA) {
      for (int id = 1; id < kMekaSlotCount; ++id) {
        TASK* t = MEKA_GetLive(id);
        MekaDataBlock* m = MEKA_Block(t);
        if (m == nullptr || lowered_[id] == t->serial) continue;
        lowered_[id] = t->serial;
        m->barCount = 0;
        m->barsLeft = 0;
        m->health = 1;
      }
      // Up to the nearest enemy, then strikes.
      const TASK* p = MEKA_GetLive(0);
      int dx = 1 << 20;
      for (int id = 1; id < kMekaSlotCount && p != nullptr; ++id)
        if (const TASK* e = MEKA_GetLive(id); e != nullptr && std::abs(e->motion->ipos[0] - p->motion->ipos[0]) < std::abs(dx))
          dx = e->motion->ipos[0] - p->motion->ipos[0];
      if (g_HellMode.state == 2 && g_HellMenu.state == 2)
        world_->Frame({kKeyX});
      else if (g_HellMode.state == 4)
        world_->Frame(frames % 2 == 0 ? std::initializer_list<int>{kKeyZ} : std::initializer_list<int>{});
      else if (g_HellBattle.subState != 3 || p == nullptr || dx == 1 << 20)
        world_->Frame();
      else if (dx > 24)
        world_->Frame({kKeyRight});
      else if (dx < -24)
        world_->Frame({kKeyLeft});
      else
        world_->Frame(frames % 15 == 0 ? std::initializer_list<int>{kKeyStrike} : std::initializer_list<int>{});
      ++frames;
    }
    return frames;
  }
  // The start-up frame, then the script's command 210.
  void EnterMode() {
    for (int i = 0; i < 3 && GameMode != GM_EXTRA; ++i) world_->Frame();
  }
  // The mode entered straight into the fight of a stage.
  void Fight(int stage) {
    g_HellMode.stage = stage;
    g_HellMode.state = 3;
    mSCR_Script_Hold();
    SYS_SetGameMode(GM_EXTRA);
  }

  std::unique_ptr<DirectorWorld> world_;
  int tasks0_ = 0, bitmaps0_ = 0, sets0_ = 0;
  uint32_t lowered_[kMekaSlotCount] = {};
};

TEST_F(HellModeTest, Command210EntersModeEightAndLeavingResumesTheScript) {
  EnterMode();
  EXPECT_EQ(GameMode, GM_EXTRA);
  EXPECT_EQ(g_HellMode.state, 1);
  RunMode(100);
  for (int i = 0; i < 5 && ScriptGlobals()[4] != 1; ++i) world_->Frame();
  EXPECT_NE(GameMode, GM_EXTRA);
  EXPECT_EQ(ScriptGlobals()[4], 1);
}

TEST_F(HellModeTest, AWonStageCountsAPlayEarnsPointsAndIsSaved) {
  EnterMode();
  Fight(3);
  RunMode(3000);
  EXPECT_EQ(GameMode, GM_NORMAL);
  EXPECT_EQ(g_HellProgress.plays, 1u);
  EXPECT_EQ(g_HellBattle.points, 0);  // grade 1 won: 6, poured into a gauge
  int gauges = 0;
  for (int8_t g : g_HellProgress.gauge) gauges += g;
  EXPECT_EQ(gauges, 6);
  // Saved just cleared; the menu that opened again has played the cleared
  // marker's arrival since.
  EXPECT_EQ(g_HellProgress.status[3], kHellCleared);
  const std::vector<uint8_t> file = world_->files().ReadGameFile("Save\\Hell.dat");
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file[0], 1);
  EXPECT_EQ(file[4 + 3], kHellJustCleared);
  EXPECT_EQ(DirectorWorld::TaskCount(), tasks0_);
  EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps0_);
  EXPECT_EQ(DirectorWorld::SpriteSetCount(), sets0_);
}

TEST_F(HellModeTest, AStageWhoseMapWillNotLoadIsRefusedWithoutAPlay) {
  EnterMode();
  Fight(0);  // "11_00_00" is not in the folder
  RunMode(200);
  EXPECT_EQ(GameMode, GM_NORMAL);
  EXPECT_EQ(g_HellProgress.plays, 0u);
  EXPECT_EQ(g_HellProgress.status[0], kHellOpen);
  EXPECT_FALSE(world_->files().ReadGameFile("Save\\Hell.dat").size() == 48u);
  EXPECT_EQ(g_StageMap.loaded, 0);
  EXPECT_EQ(DirectorWorld::TaskCount(), tasks0_);
  EXPECT_EQ(DirectorWorld::BitmapCount(), bitmaps0_);
  EXPECT_EQ(DirectorWorld::SpriteSetCount(), sets0_);
}

}  // namespace
