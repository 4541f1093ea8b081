// The extra mode's scaling hooks on a headless battle world: only in its
// fights (battle kind 7), with the factors of the stage being fought.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/services.h"
#include "battle_modes/extra/extra.h"
#include "battle_modes/services.h"
#include "tests/support/battle_harness.h"

namespace {

using testsupport::BattleHarness;

// Each test places one mech per side in a live harness, then calls the hooks directly. The hooks
// read the globals that Stage() fills, so a test must call Stage() before the first hook.
class HellHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h_.ok());
    player_ = h_.Place(0, 0, 0, 0, 200, 200);
    enemy_ = h_.Place(1, 1, 1, 4, 400, 200);
    ASSERT_NE(player_, nullptr);
    ASSERT_NE(enemy_, nullptr);
  }
  // BattleKind is a global that outlives the fixture, so a kind left at 7 would keep the hooks
  // active in later tests.
  void TearDown() override { BattleKind = 0; }
  // Copies the factors straight from the stage table without starting a fight. Passing a kind
  // other than 7 leaves the factors loaded but should turn the hooks off.
  void Stage(int s, int kind = 7) {
    std::memcpy(g_HellBattle.factor, HELL_Stage(s).factor, sizeof g_HellBattle.factor);
    BattleKind = kind;
  }
  static int32_t Speed(TASK* t, int vector, int32_t v) {
    HELL_Vec_ScaleSpeed(t, vector, &v);
    return v;
  }
  static int32_t Third(TASK* t, int vector, int32_t v) {
    HELL_Vec_ScaleComp2(t, vector, &v);
    return v;
  }
  BattleHarness h_;
  TASK* player_ = nullptr;
  TASK* enemy_ = nullptr;
};

TEST_F(HellHooksTest, OutsideTheExtraFightNothingChanges) {
  // With kind 7 the same inputs would give 6 and -5, so unchanged values show that the kind alone
  // decides.
  Stage(5, 1);
  EXPECT_EQ(Speed(enemy_, 0, 3), 3);
  EXPECT_EQ(Third(enemy_, 0, -3), -3);
  Stage(0, 1);
  EXPECT_EQ(HELL_Gauge_Reduce(enemy_, 10), 10);
  Stage(18, 1);
  EXPECT_EQ(HELL_Gauge_Scale(enemy_, 5), 5);
}

TEST_F(HellHooksTest, MechsScaleByTheirSideOnTheirMotionVectors) {
  Stage(5);  // CS 512, CV 384
  struct Case {
    TASK* t;
    int vector;
    int32_t speedIn, speedOut, thirdIn, thirdOut;
  };
  // Factors are in 256ths and round down: 3 * 512 / 256 = 6, and -3 * 384 / 256 = -4.5 becomes -5.
  // Vectors 1 and 2 stay unscaled, as does the player's mech.
  const Case cases[] = {
      {enemy_, 0, 3, 6, -3, -5},  {enemy_, 3, 3, 6, -3, -5}, {enemy_, 5, 3, 6, -3, -5},
      {enemy_, 1, 3, 3, -3, -3},  {enemy_, 2, 3, 3, -3, -3}, {player_, 0, 3, 3, -3, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Speed(c.t, c.vector, c.speedIn), c.speedOut) << c.vector;
    EXPECT_EQ(Third(c.t, c.vector, c.thirdIn), c.thirdOut) << c.vector;
  }
}

TEST_F(HellHooksTest, OtherTeamBulletsAndComputerGaugesFollowTheStage) {
  Stage(18);  // BS1 376, SP 3
  TASK* theirs = h_.Bullet(300, 200, 1);
  TASK* ours = h_.Bullet(300, 200, 0);
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(ours, nullptr);
  // 10 * 376 / 256 = 14.69, cut to 14. For the bullet only vector 0 is scaled here, not vector 5
  // as for a mech.
  EXPECT_EQ(Speed(theirs, 0, 10), 14);
  EXPECT_EQ(Speed(theirs, 5, 10), 10);
  EXPECT_EQ(Speed(ours, 0, 10), 10);
  EXPECT_EQ(HELL_Gauge_Scale(enemy_, 5), 15);
  EXPECT_EQ(HELL_Gauge_Scale(player_, 5), 5);

  Stage(0);  // HD 3
  // Only a positive amount is divided, 10 / 3 giving 3; zero and negative amounts pass through as
  // they are.
  const int heat[][2] = {{10, 3}, {0, 0}, {-5, -5}};
  for (const auto& c : heat) EXPECT_EQ(HELL_Gauge_Reduce(enemy_, c[0]), c[1]) << c[0];
  EXPECT_EQ(HELL_Gauge_Reduce(player_, 10), 10);
}

}  // namespace
