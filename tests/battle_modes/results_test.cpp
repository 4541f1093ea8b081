// The battle end: experience and cost reduction of the equipped skills, the
// grades, the continuous run's caps, the skill tree, and the two phases of
// game mode 6 after each kind of battle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/results/results.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "screens/services.h"
#include "tests/support/battle_harness.h"
#include "tests/support/director_world.h"

namespace {

using testsupport::BattleHarness;
using testsupport::DirectorWorld;

constexpr int kSkills = 3 * kEquipSlots;

// The player's records in memory: 13 skills of three grades each (record 3k
// + grade), named "skill k", cost 30, none single-variant; the equipped list
// holds their bases.
class PlayerSkills {
 public:
  PlayerSkills() : records_(kSkills) {
    for (int i = 0; i < kSkills; ++i) {
      std::snprintf(records_[i].name, sizeof records_[i].name, "skill %d", i / 3);
      records_[i].cost = 30;
    }
    MekaData& d = MekaDataRows[0];
    savedWaza_ = d.waza;
    savedCount_ = d.wazaCount;
    d.waza = records_.data();
    d.wazaCount = kSkills;
    PSB_Reset(&PilotSkills[0]);
    uint16_t* list = PSB_CurrentList(&PilotSkills[0]);
    for (int i = 0; i < kEquipSlots; ++i) list[i] = static_cast<uint16_t>(3 * i);
    for (BattleResultSlot& s : BattleResultSlots) s = BattleResultSlot{};
  }
  ~PlayerSkills() {
    MekaDataRows[0].waza = savedWaza_;
    MekaDataRows[0].wazaCount = savedCount_;
    PSB_Reset(&PilotSkills[0]);
  }
  WazaRecord& Record(int slot) { return records_[3 * slot]; }
  static WazaProgress& Row(int slot) { return PilotSkills[0].progress[3 * slot]; }

 private:
  std::vector<WazaRecord> records_;
  WazaRecord* savedWaza_;
  int16_t savedCount_;
};

class ExperienceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<BattleHarness>();
    ASSERT_TRUE(h_->ok());
    player_ = h_->Place(0, 0, 0, 0, 320, 240);
    ASSERT_NE(player_, nullptr);
    skills_ = std::make_unique<PlayerSkills>();
    BattleKind = 1;
  }
  void TearDown() override {
    skills_.reset();
    BattleKind = 0;
    std::memset(ContModeRecord.rest, 0, sizeof ContModeRecord.rest);
    h_.reset();
  }
  MekaDataBlock* M() { return MEKA_Block(player_); }
  // A cap row of the continuous run's stage record (grade, experience, cost
  // reduction).
  static void SetCap(int slot, int grade, int32_t experience, int16_t reduction) {
    uint8_t* q = ContModeRecord.rest + 12 + 24 * slot;
    q[1] = static_cast<uint8_t>(grade);
    std::memcpy(q + 12, &experience, 4);
    std::memcpy(q + 20, &reduction, 2);
  }
  std::unique_ptr<BattleHarness> h_;
  TASK* player_ = nullptr;
  std::unique_ptr<PlayerSkills> skills_;
};

// 1900 damage is 100 points; of the 400 gained a scripted battle keeps half,
// the continuous mode adds half again.
TEST_F(ExperienceTest, DamageAndTheFightsGainMakeTheExperience) {
  struct Case {
    int kind;
    int32_t expected;
  };
  SetCap(0, 2, 10000, 130);  // out of reach
  for (const Case c : {Case{1, 1200}, Case{5, 1600}}) {
    BattleKind = c.kind;
    PlayerSkills::Row(0).experienceAtReset = 1000;
    PlayerSkills::Row(0).experience = 1300;
    M()->slotBattleDamage[0] = 1900;
    BAT_Exp_Apply();
    EXPECT_EQ(PlayerSkills::Row(0).experience, c.expected) << c.kind;
    EXPECT_EQ(BattleResultSlots[0].startExperience, 1000u);
    EXPECT_EQ(BattleResultSlots[0].gainedExperience, static_cast<uint32_t>(c.expected - 1000));
    EXPECT_STREQ(BattleResultSlots[0].name, "skill 0");
    EXPECT_EQ(M()->slotBattleDamage[0], 0);  // counted once
  }
}

TEST_F(ExperienceTest, GradesRiseEveryTenThousandUpToTheTop) {
  PlayerSkills::Row(1).experience = PlayerSkills::Row(1).experienceAtReset = 25000;
  PlayerSkills::Row(2).grade = 2;
  PlayerSkills::Row(2).experience = PlayerSkills::Row(2).experienceAtReset = 800;
  BAT_Exp_Apply();
  EXPECT_EQ(PlayerSkills::Row(1).grade, 2);
  EXPECT_EQ(PlayerSkills::Row(1).experience, 5000);
  EXPECT_EQ(BattleResultSlots[1].grade, 0);  // the grade the board starts from
  EXPECT_EQ(BattleResultSlots[2].grade, 2);
  EXPECT_EQ(BattleResultSlots[2].startExperience, 10000u);
  EXPECT_EQ(BattleResultSlots[2].gainedExperience, 0u);
}

// A single-variant skill gains nothing and forgets its progress, and its
// row shows nothing of an earlier battle.
TEST_F(ExperienceTest, ASingleVariantSkillIsResetAtEveryEnd) {
  skills_->Record(3).group = 1;
  PlayerSkills::Row(3) = WazaProgress{5, 1, {}, 4, 60, 7000, 6000, 12, {}};
  BattleResultSlots[3].costGained = 9;
  std::strcpy(BattleResultSlots[3].name, "old");
  M()->slotBattleDamage[3] = 5000;
  M()->slotUses[3] = 20;
  BAT_Exp_Apply();
  EXPECT_EQ(PlayerSkills::Row(3).grade, 0);
  EXPECT_EQ(PlayerSkills::Row(3).experience, 0);
  EXPECT_EQ(PlayerSkills::Row(3).costReduction, 0);
  EXPECT_EQ(BattleResultSlots[3].costGained, 0);
  EXPECT_STREQ(BattleResultSlots[3].name, "");
}

// Uses buy reduction points at steps that grow with the points bought and
// the reduction already had; reduction stops at the floor (a third of the
// cost) and at 130.
TEST_F(ExperienceTest, UsesBuyCostReductionDownToTheFloor) {
  struct Case {
    int cost, reduction, uses;
    int points, reduced;
  };
  const Case cases[] = {
      {30, 0, 3, 3, 30},     {30, 0, 8, 5, 30},   {30, 0, 9, 6, 30},
      {30, 18, 12, 2, 12},   // three points bought, two left above the floor
      {400, 128, 2000, 102, 272},  // held at 130
      {0, 0, 50, 0, 0},      // a cost of 0 buys nothing
  };
  for (const Case& c : cases) {
    skills_->Record(4).cost = static_cast<uint16_t>(c.cost);
    PlayerSkills::Row(4).costReduction = static_cast<int16_t>(c.reduction);
    M()->slotUses[4] = static_cast<uint16_t>(c.uses);
    BAT_Exp_Apply();
    const BattleResultSlot& s = BattleResultSlots[4];
    EXPECT_EQ(s.costGained, c.points) << c.cost << "/" << c.reduction << "/" << c.uses;
    EXPECT_EQ(s.costBefore, c.reduced) << c.cost;
    EXPECT_EQ(s.cost, c.cost);
    EXPECT_EQ(PlayerSkills::Row(4).costReduction, std::min(c.reduction + c.points, kMaxCostReduction)) << c.cost;
  }
}

// A continuous run caps growth at the rows the run began with, on the whole
// scale of grades.
TEST_F(ExperienceTest, AContinuousRunCutsGrowthAtItsCaps) {
  BattleKind = 5;
  PlayerSkills::Row(5).experienceAtReset = 8000;
  PlayerSkills::Row(5).experience = 12000;  // 14000 once the mode adds half
  SetCap(5, 1, 2000, 4);
  M()->slotUses[5] = 9;
  PlayerSkills::Row(6).experience = PlayerSkills::Row(6).experienceAtReset = 100;
  SetCap(6, 0, 9000, 40);
  BAT_Exp_Apply();
  EXPECT_EQ(PlayerSkills::Row(5).grade, 1);
  EXPECT_EQ(PlayerSkills::Row(5).experience, 2000);
  EXPECT_EQ(BattleResultSlots[5].experienceCapped, 1);
  EXPECT_EQ(PlayerSkills::Row(5).costReduction, 4);
  EXPECT_EQ(BattleResultSlots[5].costCapped, 1);
  EXPECT_EQ(PlayerSkills::Row(6).experience, 100);
  EXPECT_EQ(BattleResultSlots[6].experienceCapped, 0);
  EXPECT_EQ(BattleResultSlots[6].costCapped, 0);
}

// An equipped entry the player's records lack (base or the variant of its
// grade) is skipped: nothing read, its row zeroed.
TEST_F(ExperienceTest, AnEntryWithoutItsRecordsIsSkipped) {
  uint16_t* list = PSB_CurrentList(&PilotSkills[0]);
  list[7] = 90;  // past the records
  PlayerSkills::Row(8).grade = 2;
  MekaDataRows[0].wazaCount = 3 * 8 + 1;  // skill 8's grade-2 variant missing
  PlayerSkills::Row(8).experience = 700;
  std::strcpy(BattleResultSlots[7].name, "old");
  std::strcpy(BattleResultSlots[8].name, "old");
  BAT_Exp_Apply();
  EXPECT_STREQ(BattleResultSlots[7].name, "");
  EXPECT_STREQ(BattleResultSlots[8].name, "");
  EXPECT_EQ(PlayerSkills::Row(8).experience, 700);
  MekaDataRows[0].wazaCount = kSkills;
}

TEST_F(ExperienceTest, PrerequisitesMasteredOpenTheirGroup) {
  PilotSkillBlock& p = PilotSkills[0];
  for (WazaProgress& r : p.progress) r.state = 0;
  p.progress[3 * 0].state = 1;  // no prerequisites
  p.progress[3 * 2].state = 5;  // group 3 needs group 2 at 25
  p.progress[3 * 2].proficiency = 50;
  p.progress[3 * 3].state = 1;
  p.progress[3 * 4].state = 5;  // group 6 needs group 4 at 25
  p.progress[3 * 4].proficiency = 49;
  p.progress[3 * 6].state = 1;
  for (int kind : {5, 6, 7}) {
    BattleKind = kind;
    BAT_SkillTree_Unlock();
    EXPECT_EQ(p.progress[0].state, 1) << kind;
  }
  BattleKind = 1;
  BAT_SkillTree_Unlock();
  EXPECT_EQ(p.progress[3 * 0].state, 2);
  EXPECT_EQ(p.progress[3 * 3].state, 2);
  EXPECT_EQ(p.progress[3 * 6].state, 1);
}

// Game mode 6 after each kind of battle: the board opens (not in a
// continuous replay), and when it has gone control goes back to the script
// or, after a continuous stage, to the continuous mode; experience is
// granted once.
TEST(BattleEnd, EachKindOfBattleEndsOnce) {
  struct Case {
    int kind;
    int modeAfter;  // the game mode the end leaves
    int boards;
  };
  const Case cases[] = {{0, GM_NORMAL, 1}, {1, GM_NORMAL, 1}, {2, GM_NORMAL, 1}, {3, GM_NORMAL, 1},
                        {4, GM_NORMAL, 1}, {5, GM_CONTINUOUS, 1}, {6, GM_CONTINUOUS, 0}, {7, GM_NORMAL, 1},
                        {8, GM_NORMAL, 1}};
  for (const Case& c : cases) {
    DirectorWorld w("@0:\n  end\n");
    ASSERT_TRUE(w.ok());
    w.Frame();
    PlayerSkills skills;
    ContModeRecord.rest[12 + 1] = 2;  // the continuous run's cap for slot 0: out of reach
    PlayerSkills::Row(0).experienceAtReset = 1000;
    PlayerSkills::Row(0).experience = 1400;
    BattleKind = c.kind;
    mSCR_Mode_Result();
    ASSERT_EQ(GameMode, GM_RESULTS);
    int boards = 0;
    const ScreenObject* last = nullptr;
    int leftIn = -1;
    // The board ends on a decide: the strike key, pressed every other frame.
    for (int f = 0; f < 600 && leftIn < 0; ++f) {
      if (f % 2 == 0)
        w.Frame({0x2C});
      else
        w.Frame();
      if (OpenResultScreen != nullptr && OpenResultScreen != last) ++boards;
      last = OpenResultScreen;
      if (GameMode != GM_RESULTS) leftIn = GameMode;
    }
    EXPECT_EQ(leftIn, c.modeAfter) << c.kind;
    EXPECT_EQ(boards, c.boards) << c.kind;
    EXPECT_EQ(PlayerSkills::Row(0).experience, c.kind == 5 || c.kind == 6 ? 1600 : 1200) << c.kind;
    if (c.modeAfter == GM_NORMAL) {
      EXPECT_EQ(AdvWaitMode, 1u) << c.kind;
    }
    EXPECT_EQ(BattleEndPhase, 0) << c.kind;
    BattleKind = 0;
    ContModeRecord.rest[12 + 1] = 0;
  }
}

}  // namespace
