// The mech roster file and the counted loading of a kind's data: sprite set,
// the sheets its basic motions and skills draw from, skill records.
#include <string>
#include <vector>

#include "tests/battle/battle_env.h"

namespace {

using fixtures::MakeWaz;
using fixtures::WazRecord;

class Roster : public BattleEnv {};

TEST_F(Roster, RowsLoadAndBadRowsAreBlanked) {
  std::vector<fixtures::RosterRow> rows(3);
  rows[0] = {"Player", "Pl", 0x0105, 1, 30, 12, 1, 3, 5};
  rows[1] = {"Bad", "..\\up", 1023, 0, 0, 0, 0, 1, 0};
  rows[2] = {"Sub", "Sub\\Deep", 1023, 2, -4, 0, 0, 2, 0};
  Write("Dat\\Meka.dat", fixtures::MakeRoster(rows));
  ASSERT_EQ(MEKA_Roster_Load(), 1);
  EXPECT_STREQ(MekaRoster[0].name, "Player");
  EXPECT_STREQ(MekaRoster[0].stem, "Pl");
  EXPECT_EQ(MekaRoster[0].face, 0x0105);
  EXPECT_EQ(MekaRoster[0].mechClass, 1);
  EXPECT_EQ(MekaRoster[0].reward, 30);
  EXPECT_EQ(MekaRoster[0].hoverHeight, 12);
  EXPECT_EQ(MekaRoster[0].lightBody, 1);
  EXPECT_EQ(MekaRoster[0].range, 3);
  EXPECT_EQ(MekaRoster[0].databaseStep, 5);
  EXPECT_STREQ(MekaRoster[1].stem, "");  // would leave the game folder
  EXPECT_STREQ(MekaRoster[1].name, "");
  EXPECT_STREQ(MekaRoster[2].stem, "Sub\\Deep");
  EXPECT_EQ(MekaRoster[2].reward, -4);
  EXPECT_STREQ(MekaRoster[3].stem, "");

  std::vector<uint8_t> unterminated = fixtures::MakeRoster(rows);
  for (size_t i = 0; i < 260; ++i) unterminated[i] = 'x';
  Write("Dat\\Meka.dat", unterminated);
  ASSERT_EQ(MEKA_Roster_Load(), 1);
  EXPECT_STREQ(MekaRoster[0].stem, "");
  EXPECT_STREQ(MekaRoster[2].name, "Sub");

  std::vector<uint8_t> odd = fixtures::MakeRoster(rows);
  odd.pop_back();
  Write("Dat\\Meka.dat", odd);
  EXPECT_EQ(MEKA_Roster_Load(), 0);
  EXPECT_STREQ(MekaRoster[0].name, "");
}

class MechData : public BattleEnv {
 protected:
  void SetUp() override {
    BattleEnv::SetUp();
    SetKind(1, "Alpha");
    SetKind(2, "Beta");
    for (const char* s : {"shared", "alpha_a", "alpha_w", "alpha_x", "beta_a"}) Sheet(s);
    // Alpha: action 0 (a basic motion) draws from shared and alpha_a; its
    // skill shows action 60 (alpha_w); action 70 (alpha_x) is named only by
    // a frame whose ground action is negative, so it is never counted.
    Write("Bmp\\Meka\\Alpha.spr",
          fixtures::MakeSpr(fixtures::MechSprite({"shared", "alpha_a", "alpha_w", "alpha_x"},
                                                 {{0, {0, 1}}, {60, {2}}, {70, {3}}})));
    Write("Bmp\\Meka\\Beta.spr",
          fixtures::MakeSpr(fixtures::MechSprite({"shared", "beta_a"}, {{0, {0}}, {300, {1}}})));
    WazRecord skill("skill");
    skill.phases[0].frames[0].Wait(2, 2).Action(60);
    skill.phases[0].frames.emplace_back();
    skill.phases[0].frames[1].Wait(2, 2).Action(-1, 70);
    Write("Dat\\Waza\\Alpha.waz", MakeWaz({skill}));
    Write("Dat\\Waza\\Beta.waz", MakeWaz({}));
  }
};

TEST_F(MechData, TwoKindsSharingASheetCountEveryReference) {
  MEKA_LoadData(1, 0);
  const int alphaSet = static_cast<int>(MekaDataRows[1].spriteSet);
  EXPECT_EQ(Refs("shared"), 1);
  EXPECT_EQ(Refs("alpha_a"), 1);
  EXPECT_EQ(Refs("alpha_w"), 0);  // skill sheets come with the skill resources
  MEKA_LoadData(2, 0);
  EXPECT_EQ(Refs("shared"), 2);
  EXPECT_EQ(Refs("beta_a"), 0);  // action 300 is no basic motion
  MEKA_LoadData(1, 0);
  EXPECT_EQ(MekaDataRows[1].spriteCount, 2);
  EXPECT_EQ(static_cast<int>(MekaDataRows[1].spriteSet), alphaSet);
  EXPECT_EQ(MekaDataRows[1].wazaLoadCount, 2);
  EXPECT_EQ(SPR_CountSets(), 2);
  EXPECT_EQ(Refs("shared"), 3);
  EXPECT_EQ(Refs("alpha_a"), 2);

  WAZA_Res_Load(1, -1);
  EXPECT_EQ(Refs("alpha_w"), 1);
  EXPECT_EQ(Refs("alpha_x"), 0);
  EXPECT_EQ(Refs("shared"), 3);
  EXPECT_NE(SPR_Sets[alphaSet].header.bitmaps[2], -1);
  WAZA_Res_Free(1, -1);
  EXPECT_EQ(Refs("alpha_w"), 0);
  EXPECT_EQ(SPR_Sets[alphaSet].header.bitmaps[2], -1);  // no id of a freed entry
  WAZA_Res_Free(1, -1);  // an unbalanced release takes nothing of others
  EXPECT_EQ(Refs("shared"), 3);

  EXPECT_EQ(MEKA_UnloadData(1), 0);
  EXPECT_EQ(Refs("shared"), 2);
  EXPECT_EQ(Refs("alpha_a"), 1);
  EXPECT_NE(MekaDataRows[1].waza, nullptr);
  EXPECT_EQ(MEKA_UnloadData(1), 1);
  EXPECT_EQ(Refs("shared"), 1);
  EXPECT_EQ(Refs("alpha_a"), 0);
  EXPECT_EQ(MekaDataRows[1].waza, nullptr);
  EXPECT_EQ(SPR_CountSets(), 1);
  EXPECT_NE(SPR_Sets[MekaDataRows[2].spriteSet].header.bitmaps[0], -1);

  // Sheets a kind still holds when its set goes are released with it.
  WAZA_Res_Load(2, -2);
  EXPECT_EQ(Refs("beta_a"), 1);
  EXPECT_EQ(Refs("shared"), 2);
  EXPECT_EQ(MEKA_UnloadData(2), 1);
  EXPECT_EQ(Refs("beta_a"), 0);
  EXPECT_EQ(Refs("shared"), 0);
  EXPECT_EQ(MEKA_UnloadData(2), 0);
  EXPECT_EQ(MekaDataRows[2].spriteCount, 0);
  EXPECT_EQ(MekaDataRows[2].wazaLoadCount, 0);
  EXPECT_EQ(SPR_CountSets(), 0);
}

// A kind whose sprite file is missing records no slot, so its unload cannot
// free a set that another kind took in the meantime.
TEST_F(MechData, AMissingSpriteFileHoldsNoSlot) {
  SetKind(4, "Nothing");
  MEKA_LoadData(4, 0);
  EXPECT_EQ(SPR_CountSets(), 0);
  MEKA_LoadData(1, 0);
  EXPECT_EQ(MEKA_UnloadData(4), 1);
  EXPECT_EQ(SPR_CountSets(), 1);
  EXPECT_EQ(Refs("shared"), 1);
  MEKA_UnloadData(1);
}

}  // namespace

namespace {

// The variant rule applies to the player's kind only: another kind's index
// never changes, even where the player's would.
TEST_F(MechData, BaseVariantOfAMechGoesByItsKind) {
  WazRecord three("three"), single("single");
  single.Put8(40, 1);
  SetKind(0, "Player");
  Write("Dat\\Waza\\Player.waz", MakeWaz({three, three, three, three, single, three}));
  for (int i = 0; i < 7; ++i) PilotSkills[0].progress[i].state = i == 2 ? 5 : 0;
  ASSERT_EQ(WAZA_Meka_Load(0), 1);
  // The player's first rows become listed where they were unavailable.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PilotSkills[0].progress[i].state, i == 2 ? 5 : i < 6 ? 1 : 0) << i;
  TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
  TASK_Battle_Make(t);
  struct Case {
    uint32_t row;
    int i, base;
  };
  for (const Case& c : std::vector<Case>{{0, 5, 3}, {0, 4, 4}, {0, 2, 0}, {0, 9, 9}, {1, 5, 5}, {1, 4, 4}}) {
    WAZA_Block(t)->rosterRow = c.row;
    EXPECT_EQ(WAZA_Base_Get(t, c.i), c.base) << c.row << " " << c.i;
    EXPECT_EQ(WAZA_Base_GetNo(static_cast<int>(c.row), c.i), c.base);
  }
  TASK_Del(t);
  WAZA_Meka_Free(0);
}

}  // namespace

namespace {

// A mech set draws from at most 48 sheets: a part naming a later sheet is
// reported and counted nowhere.
TEST_F(MechData, ASheetBeyondTheFortyEighthIsReported) {
  std::vector<std::string> names;
  for (int i = 0; i < 51; ++i) names.push_back("s" + std::to_string(i));
  Sheet("s0");
  Sheet("s50");
  SetKind(5, "Wide");
  Write("Bmp\\Meka\\Wide.spr", fixtures::MakeSpr(fixtures::MechSprite(names, {{0, {0, 50}}})));
  plat::debugcapture::Take();
  MEKA_LoadData(5, 0);
  EXPECT_NE(plat::debugcapture::Take().find("beyond the 48"), std::string::npos);
  EXPECT_EQ(Refs("s0"), 1);
  EXPECT_EQ(Refs("s50"), 0);
  EXPECT_EQ(MEKA_UnloadData(5), 1);
  EXPECT_EQ(Refs("s0"), 0);
}

}  // namespace
