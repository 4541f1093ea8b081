/*
 * Tests the skill queries and the equip lists on global tables, without a battle. The fixture
 * hangs nine made-up records on the player's kind, and the tests compare the base row and the
 * displayed values with worked cases. Experience, grade and cost reduction are read from the
 * progress rows, while the cost comes from the record. As these tables are shared, they are reset
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/services.h"
#include "engine/tasks/skill_block.h"

namespace {

// The player kind's records as the skill loader would leave them.
class PlayerRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    SYS_ResetLoadouts();
    records.assign(9, WazaRecord{});
    for (int i = 0; i < 9; ++i) {
      std::snprintf(records[static_cast<std::size_t>(i)].name, sizeof records[0].name, "skill %d", i);
      records[static_cast<std::size_t>(i)].cost = static_cast<uint16_t>(30 + i);
    }
    records[7].group = 1;  // single variant
    // The table only borrows the vector's storage, so the vector must not grow while a test runs,
    // and the teardown takes the pointer away again.
    MekaDataRows[0].waza = records.data();
    MekaDataRows[0].wazaCount = static_cast<int16_t>(records.size());
  }
  void TearDown() override {
    MekaDataRows[0].waza = nullptr;
    MekaDataRows[0].wazaCount = 0;
    SYS_ResetLoadouts();
  }
  std::vector<WazaRecord> records;
};

// Variants go in threes, so 4 belongs to 3 and 8 to 6. Record 7 is single and is its own base; 40
// and -1 name no record and come back unchanged.
TEST_F(PlayerRecords, BaseVariant) {
  struct Case {
    int record, base;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {2, 0}, {4, 3}, {6, 6}, {7, 7}, {8, 6}, {40, 40}, {-1, -1}}) {
    EXPECT_EQ(WAZA_Base_Get(c.record), c.base) << c.record;
  }
}

TEST_F(PlayerRecords, InfoReadsTheBaseRowAndClampsTheReducedCost) {
  struct Case {
    int record;
    uint8_t grade;
    int32_t storedExperience;
    int16_t reduction;
    const char* name;
    int experience, cost, reducedCost;
  };
  const std::vector<Case> cases = {
      {4, 1, 1234, 5, "skill 3", 1234, 34, 29},
      {5, 2, 1234, 0, "skill 3", 10000, 35, 35},  // grade 2 reports 10000
      {0, 0, 0, 25, "skill 0", 0, 30, 10},        // a third of the cost at least
      {7, 0, 77, 0, "skill 7", 77, 37, 37},
  };
  for (const Case& c : cases) {
    // Records 4 and 5 share row 3, so each case writes all the fields it relies on.
    WazaProgress& row = PilotSkills[0].progress[WAZA_Base_Get(c.record)];
    row.grade = c.grade;
    row.experience = c.storedExperience;
    row.costReduction = c.reduction;
    char name[40] = "x";
    int grade = -1, experience = -1, cost = -1, reduced = -1;
    WAZA_Info_Get(c.record, name, &grade, &experience, &cost, &reduced);
    EXPECT_STREQ(name, c.name) << c.record;
    EXPECT_EQ(grade, c.grade) << c.record;
    EXPECT_EQ(experience, c.experience) << c.record;
    EXPECT_EQ(cost, c.cost) << c.record;
    EXPECT_EQ(reduced, c.reducedCost) << c.record;
  }
}

TEST(EquipSets, SelectAndPutWriteThePlayersCurrentList) {
  SYS_ResetLoadouts();
  WAZA_EquipSet_Select(3);
  WAZA_EquipSet_Put(12, 205);
  WAZA_EquipSet_Put(0, 9);
  EXPECT_EQ(PilotSkills[0].currentList, 3);
  EXPECT_EQ(PilotSkills[0].equip[3][12], 205);
  EXPECT_EQ(PilotSkills[0].equip[3][0], 9);
  // Comparing the whole block with this copy shows that a refused call changes nothing at all, not
  // just the list in use.
  const PilotSkillBlock before = PilotSkills[0];
  WAZA_EquipSet_Select(10);   // no such set
  WAZA_EquipSet_Put(13, 1);   // no such slot
  WAZA_EquipSet_Put(-1, 1);
  WAZA_EquipSet_Put(0, 300);  // no such record
  EXPECT_EQ(std::memcmp(&before, &PilotSkills[0], sizeof before), 0);
  SYS_ResetLoadouts();
}

}  // namespace
