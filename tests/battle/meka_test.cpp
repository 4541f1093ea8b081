// The mech task: creation, dash and facing from the pad, attack choice,
// heat cost, experience, the special gauge, defeat and its reward, links
// between tasks.
#include "tests/battle/fight_env.h"

#include <string>

#include "battle_modes/director/director.h"

namespace {

using MekaTest = FightEnv;

// Ids 32 and -1 are refused, and so is id 0 once the player holds it, even though the last call
// asks for another kind and team. The lookup after that call proves a refused creation leaves the
// first owner in its slot.
TEST_F(MekaTest, CreationRefusesBadAndTakenIds) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(MEKA_Create(0, 32, 0, 0, 0, 100, 100, 0, 0, 1), nullptr);
  EXPECT_EQ(MEKA_Create(0, -1, 0, 0, 0, 100, 100, 0, 0, 1), nullptr);
  TASK* p = Player();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MEKA_Create(0, 0, 1, 0, 4, 100, 100, 0, 0, 4), nullptr);
  EXPECT_EQ(MEKA_GetLive(0), p);
  // The parameters of the types.
  EXPECT_EQ(M(p)->health, 2080);
  EXPECT_EQ(M(p)->barsLeft, 2);
  EXPECT_EQ(M(p)->armour, 300);
  EXPECT_EQ(M(p)->skillBlock, &PilotSkills[0]);
  // The light-body mark has to be in the roster before the rival is created, because creation
  // reads it to set the starting health: 2080 / 2 = 1040.
  MekaRoster[1].lightBody = 1;
  TASK* r = Rival();
  EXPECT_EQ(M(r)->health, 1040) << "a light body starts at half a bar";
  EXPECT_EQ(M(r)->cpuState != nullptr, true);
  // The slot empties with the task.
  TASK_Del(r);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
}

TEST_F(MekaTest, AFullPoolIsRefusedEverywhere) {
  ASSERT_TRUE(Start());
  // The manager made by the start is removed first. Otherwise its presence alone would make the
  // later creation return null, and the check would say nothing about the full pool.
  HIT_ColMgr_Del();
  std::vector<TASK*> fill;
  while (TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0)) fill.push_back(t);
  EXPECT_EQ(MEKA_Create(0, 0, 0, 0, 0, 100, 100, 0, 0, 1), nullptr);
  // A creation that fails for want of a record must not leave the slot taken, or id 0 would be
  // lost to later mechs.
  EXPECT_EQ(MekaSlot[0], nullptr);
  EXPECT_EQ(HIT_ColMgr_Make(), nullptr);
  EXPECT_EQ(HIT_ColMgrTask, nullptr);
  for (TASK* t : fill) TASK_Del(t);
  EXPECT_NE(HIT_ColMgr_Make(), nullptr);
  EXPECT_EQ(HIT_ColMgr_Make(), nullptr) << "one manager at a time";
}

// A link must tell the task it was made for from a later one in the same record. The test frees
// the rival, then takes records until one comes back with the same index, and expects both the
// stored link and the target lookup to stay null.
TEST_F(MekaTest, LinksDoNotFollowAReusedRecord) {
  ASSERT_TRUE(Start());
  TASK* p = Player();
  TASK* r = Rival();
  h_->Frame(0);
  ASSERT_EQ(MEKA_FirstTarget(p), r);
  // The index is saved before the delete, since afterwards the record no longer belongs to the
  // rival.
  const int16_t index = r->index;
  TASK_Del(r);
  EXPECT_EQ(MEKA_FirstTarget(p), nullptr);
  // Take records until the freed one is in use again.
  std::vector<TASK*> made;
  TASK* reuse = nullptr;
  // The loop also ends when the pool runs out, so the assertion below catches a record that never
  // came back.
  while (TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0)) {
    made.push_back(t);
    if (t->index == index) {
      reuse = t;
      break;
    }
  }
  ASSERT_NE(reuse, nullptr);
  EXPECT_EQ(WAZA_LinkTask(B(p)->lock[1].target), nullptr);
  EXPECT_EQ(MEKA_FirstTarget(p), nullptr);
  for (TASK* t : made) TASK_Del(t);
}

// Each pad value is one frame. A second tap seven frames after the first still gives the dash,
// state 2; at eight frames it is a walk, state 1. Holding the direction, tapping the opposite one
// in between, or ending on another direction gives no dash either.
TEST_F(MekaTest, DashTapWindow) {
  const uint16_t R = padbits::Right, L = padbits::Left;
  struct Case {
    std::vector<uint16_t> pads;
    int state;
  } cases[] = {
      {{R, 0, R}, 2},
      {{R, 0, 0, 0, 0, 0, 0, R}, 2},
      {{R, 0, 0, 0, 0, 0, 0, 0, R}, 1},
      {{R, L, 0, R}, 1},
      {{R, R, R}, 1},
      {{R, 0, L}, 1},
      {{padbits::Up | padbits::Down}, 0},  // up and down together: no direction
  };
  for (const Case& c : cases) {
    h_.reset();
    ASSERT_TRUE(Start());
    TASK* p = Player();
    for (uint16_t pad : c.pads) h_->Frame(pad);
    EXPECT_EQ(M(p)->motionState, c.state) << c.pads.size();
  }
}

// The offset counts eighths of a turn clockwise on the screen from straight down: down is 0,
// down-left 1, up 4, up-right 5 and right 6. With 3, 3 the facing comes from the pad, with 3, 4
// from the target.
TEST_F(MekaTest, FacingFollowsThePadAndTheTarget) {
  ASSERT_TRUE(Start());
  TASK* p = Player(200, 200);
  TASK* r = Rival(1, 200, 300);
  SpriteObject* o = SPR_GetObject(p->disp->sprite);
  TASK_Func_Change(p, 3, 3);
  struct Case {
    uint16_t pad;
    int sector;
  } cases[] = {{padbits::Up, 4}, {padbits::Down | padbits::Left, 1}, {padbits::Right, 6}, {padbits::Up | padbits::Right, 5}};
  for (const Case& c : cases) {
    h_->Frame(c.pad);
    EXPECT_EQ(o->patternOffset, c.sector) << c.pad;
  }
  TASK_Func_Change(p, 3, 4);
  h_->Frame(0);
  EXPECT_EQ(o->patternOffset, 0) << "the target is straight below";
  (void)r;
}

TEST_F(MekaTest, ThreeButtonsOnConsecutiveFramesAreTheSpecial) {
  ASSERT_TRUE(Start());
  TASK* p = Player(200, 200);
  Rival(1, 260, 200);
  h_->Frame(0);
  // 10000 is a full gauge. The first press already starts slot 0, so the special has to replace an
  // attack under way when the third button arrives.
  M(p)->special = 10000;
  h_->Frame(padbits::Z);
  EXPECT_EQ(M(p)->lastSlot, 0);
  h_->Frame(padbits::X);  // in the combo without the chain: refused
  EXPECT_EQ(M(p)->lastSlot, 0);
  h_->Frame(padbits::C);
  EXPECT_EQ(M(p)->lastSlot, 12);
  EXPECT_EQ(M(p)->slotUses[12], 1);
  // With the gauge short of full the three buttons are refused.
  h_.reset();
  ASSERT_TRUE(Start());
  p = Player(200, 200);
  Rival(1, 260, 200);
  h_->Frame(0);
  // One point short of full. The combo and chain flags are set so that the refusal cannot come
  // from a closed chain, as it did for the second button above.
  M(p)->special = 9999;
  M(p)->comboFlag = 1;
  M(p)->chainFlag = 1;
  M(p)->heat = 10;
  // The presses are polled straight into an emptied pad, so the choice can be asked for directly
  // without running battle frames.
  GamePad = VirtualPad{};
  PAD_Poll(&GamePad, 0, padbits::Z);
  PAD_Poll(&GamePad, 0, padbits::X);
  PAD_Poll(&GamePad, 0, padbits::C);
  EXPECT_EQ(MEKA_ChooseWaza(p, 0), -1);
}

// One button has a slot in each of four ranges, three apart: 0, 3, 6 and 9. A slot used in the
// combo is passed over for the next range, and the fifth press finds none left. Ending the combo
// clears the used marks.
TEST_F(MekaTest, UsedSlotsMoveToTheNextRangeUntilTheComboEnds) {
  ASSERT_TRUE(Start());
  TASK* p = Player(200, 200);
  Rival(1, 260, 200);
  h_->Frame(0);
  MekaDataBlock* m = M(p);
  m->comboFlag = 1;
  m->chainFlag = 1;
  m->heat = 10;
  for (int expect : {0, 3, 6, 9, -1}) {
    GamePad = VirtualPad{};
    PAD_Poll(&GamePad, 0, padbits::Z);
    const int r = MEKA_ChooseWaza(p, 1);
    if (expect < 0) {
      EXPECT_EQ(r, -1);
    } else {
      ASSERT_EQ(r, 1);
      EXPECT_EQ(m->queuedSlot, expect);
      // No frame runs here to consume the queued slot, so it is emptied by hand before the next
      // round.
      m->queuedSlot = -1;
    }
  }
  MEKA_EndCombo(p);
  EXPECT_EQ(m->slotUsed[0], 0);
}

TEST_F(MekaTest, HeatCostAndExperience) {
  fixtures::WazRecord r = testsupport::HarnessStrike(50);
  r.Put16(42, 90);   // cost
  r.Put16(48, 100);  // experience value
  ASSERT_TRUE(Start({r}));
  TASK* p = Player();
  TASK* cpu = Rival();
  // A rate of 50 percent turns the record's cost of 90 into 45 for both mechs. Only the player's
  // is then lowered by the progress row.
  M(p)->strikeHeatRate = 50;
  M(cpu)->strikeHeatRate = 50;
  EXPECT_EQ(MEKA_GetWazaCost(cpu, 0), 45);
  PilotSkills[0].progress[0].costReduction = 40;
  EXPECT_EQ(MEKA_GetWazaCost(p, 0), 15) << "max(45 - 40, 45 / 3)";
  WazaProgress& w = PilotSkills[0].progress[0];
  // Gains are measured as differences, so the test does not depend on what the row held at the
  // start.
  const int32_t e0 = w.experience, p0 = w.proficiency;
  MEKA_CountWazaUse(p, 0, 0);
  EXPECT_EQ(w.experience - e0, 90);  // 100 / 1 x 9 / 10
  EXPECT_EQ(w.proficiency - p0, 10);
  // The count of the combo divides the experience: at 0 the value 100 is divided by 1, at 1 by 2.
  // The proficiency gain drops from 10 to 9 as well.
  M(p)->comboCount = 1;
  MEKA_CountWazaUse(p, 0, 0);
  EXPECT_EQ(w.experience - e0, 90 + 50);  // (100 / 2) x 10 / 10
  EXPECT_EQ(w.proficiency - p0, 10 + 9);
  EXPECT_EQ(PilotSkills[0].useCount[0], 2u);
}

TEST_F(MekaTest, HeatAndSpecialGauges) {
  ASSERT_TRUE(Start());
  TASK* p = Player();
  MekaDataBlock* m = M(p);
  m->special = 9990;
  EXPECT_EQ(MEKA_AddSpecial(p, 10), 1) << "exactly full counts";
  EXPECT_EQ(m->special, 10000);
  EXPECT_EQ(MEKA_AddSpecial(p, 10), 0);
  // 4 - 8 is held at 0. Reaching 0 clears the combo count and puts -999 in the list, while a
  // further cooling at 0 leaves a new count alone.
  m->heat = 4;
  m->comboCount = 3;
  m->comboList[0] = 7;
  EXPECT_EQ(MEKA_AddHeat(p, -8), 1);
  EXPECT_EQ(m->comboCount, 0);
  EXPECT_EQ(m->comboList[0], -999);
  m->comboCount = 2;
  EXPECT_EQ(MEKA_AddHeat(p, -8), 1);
  EXPECT_EQ(m->comboCount, 2) << "no second reset at 0";
  // 0 + 200 is held at the limit of 130, and the return value 2 tells this from an ordinary
  // change, which returns 1.
  EXPECT_EQ(MEKA_AddHeat(p, 200), 2);
  EXPECT_EQ(m->heat, 130);
  m->comboFlag = 1;
  EXPECT_EQ(MEKA_AddHeat(p, -5), -1) << "no cooling during a combo";
  EXPECT_EQ(m->heat, 130);
}

// The value 5 is not stored as a grade but steps on from the current one: from 2 to 255, then from
// 255 to 0.
TEST_F(MekaTest, WazaGradeSteps) {
  ASSERT_TRUE(Start());
  TASK* p = Player();
  MEKA_SetWazaGrade(p, 2);
  EXPECT_EQ(M(p)->forcedGrade, 2);
  MEKA_SetWazaGrade(p, 5);
  EXPECT_EQ(M(p)->forcedGrade, 255);
  MEKA_SetWazaGrade(p, 5);
  EXPECT_EQ(M(p)->forcedGrade, 0);
}

TEST_F(MekaTest, DefeatingTheLastEnemyRewardsThePlayer) {
  ASSERT_TRUE(Start());
  TASK* p = Player();
  TASK* r = Rival();
  // Below 0 means that no bar is left. The player then gets 1600 x 45 / 100 = 720 plus 1200, 1920
  // in all.
  M(r)->barsLeft = -1;
  EXPECT_EQ(MEKA_Defeat(r, 0), 0);
  // The kind's reward (100 x 16) at 45 percent, and 1200 for the last enemy.
  EXPECT_EQ(M(p)->pendingRecovery, 100 * 16 * 45 / 100 + 1200);
  EXPECT_EQ(M(r)->pendingRecovery, 0);
  EXPECT_EQ(EventDelay, 40) << "the battle ends in 40 frames";
  // The delay is a global, so it is cleared to keep it out of later tests.
  EventDelay = 0;
}

TEST_F(MekaTest, ADownedMechWithNoBarsIsDefeatedWhenItComesToRest) {
  ASSERT_TRUE(Start());
  TASK* p = Player(200, 200);
  TASK* r = Rival(1, 400, 200);
  M(r)->barsLeft = -1;
  MEKA_SetMotion(r, 6);
  int frames = 0;
  // The limit of 100 frames turns a mech that never comes to rest into a failed check instead of
  // an endless loop.
  while (MEKA_GetLive(1) != nullptr && frames < 100) {
    h_->Frame(0);
    ++frames;
  }
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
  EXPECT_EQ(frames, 20);
  EXPECT_GT(M(p)->pendingRecovery, 0);
}

TEST_F(MekaTest, DelayedDefeatCountsDown) {
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase& ph, fixtures::WazFrame&) { ph.Put16(166, 5); })}));
  TASK* p = Player(200, 200);
  TASK* r = Rival(1, 400, 200);
  // The countdown of 5 comes from the phase of the attacker's running skill, so the skill must be
  // started before the hit. Four ticks then return 0 and the fifth returns 1.
  ASSERT_EQ(WAZA_Start(p, 0), 1);
  EXPECT_EQ(MEKA_HitDefeatTimer(p, r), 1);
  EXPECT_EQ(M(r)->defeatCountdown, 5);
  EXPECT_EQ(PilotSkills[0].finishingAttacks, 1u);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(MEKA_TickDefeatTimer(r), 0);
  EXPECT_EQ(MEKA_TickDefeatTimer(r), 1);
}

}  // namespace
