// Hit resolution and the pair loop: damage, defence and guard, health bars,
// armour, combo bonus, remaining hits.
#include "tests/battle/fight_env.h"

namespace {

class HitTest : public FightEnv {
 protected:
  // Player (attacker, running skill 0) and rival (target) in a plain
  // battle of the set-up kind (no difficulty bonus).
  void Pair(std::vector<fixtures::WazRecord> skills = {}) {
    ASSERT_TRUE(Start(skills.empty() ? std::vector<fixtures::WazRecord>{testsupport::HarnessStrike(50)} : skills));
    a_ = Player();
    t_ = Rival();
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(t_, nullptr);
    BattleKind = 1;
    ASSERT_EQ(WAZA_Start(a_, 0), 1);
  }
  TASK* a_ = nullptr;
  TASK* t_ = nullptr;
};

TEST_F(HitTest, DamageByDefenceGuardAndHeat) {
  Pair();
  struct Case {
    int defence, guard, heat, damage;
  } cases[] = {
      {0, 0, 0, 50},   {25, 0, 0, 37},  {0, 5, 0, 3},     {0, 0, 130, 100},
      {25, 0, 65, 56}, {100, 0, 0, 1},  {50, 32, 130, 3},
  };
  for (const Case& c : cases) {
    M(t_)->defence = static_cast<uint16_t>(c.defence);
    M(t_)->guard = static_cast<int8_t>(c.guard);
    M(t_)->heat = static_cast<int16_t>(c.heat);
    M(t_)->comboBonus = 0;
    EXPECT_EQ(HIT_Damage_Calc(a_, t_), c.damage) << c.defence << " " << c.guard << " " << c.heat;
  }
}

TEST_F(HitTest, ComboBonusReducesAndGrowsByTheCorrection) {
  Pair({Strike([](fixtures::WazPhase& p, fixtures::WazFrame&) { p.Put16(158, 8); })});
  M(t_)->comboBonus = 20;
  EXPECT_EQ(HIT_Damage_Calc(a_, t_), 30);  // 50 - 20 x 10 / 10
  EXPECT_EQ(M(t_)->comboBonus, 26);        // + 3/4 of 8: the target is not of team 0
  // A target of team 0 takes the whole correction.
  B(t_)->team = 0;
  M(t_)->comboBonus = 0;
  HIT_Damage_Calc(a_, t_);
  EXPECT_EQ(M(t_)->comboBonus, 8);
}

TEST_F(HitTest, DamageBeyondSixteenBitsIsKeptAndDefeats) {
  Pair({testsupport::HarnessStrike(9999)});
  M(a_)->strikePower = 20;
  M(t_)->heat = 130;
  const int d = HIT_Damage_Calc(a_, t_);
  EXPECT_EQ(d, 39996);  // 9999 x 20 / 10 = 19998, doubled by the heat
  EXPECT_EQ(HIT_Damage_Apply(a_, t_, d), 1);
  EXPECT_EQ(M(t_)->barsLeft, -1);
  EXPECT_EQ(M(t_)->health, 0);
}

TEST_F(HitTest, HealthFlowsAcrossBars) {
  Pair();
  M(t_)->barsLeft = 2;
  M(t_)->health = 100;
  EXPECT_EQ(HIT_Damage_Apply(a_, t_, 300), 0);
  EXPECT_EQ(M(t_)->barsLeft, 1);
  EXPECT_EQ(M(t_)->health, 1880);
  M(t_)->barsLeft = 2;
  M(t_)->health = 100;
  EXPECT_EQ(HIT_Damage_Apply(a_, t_, 4500), 1);
  EXPECT_EQ(M(t_)->barsLeft, -1);
  EXPECT_EQ(M(t_)->health, 0);
  // Defeated already: reported, health untouched.
  EXPECT_EQ(HIT_Damage_Apply(a_, t_, 10), 2);
  EXPECT_EQ(M(t_)->health, 0);
  // Both gauges gain: the attacker 2 x, the target 2 x as a computer mech.
  EXPECT_EQ(M(a_)->special, 2 * (300 + 4500 + 10));
  EXPECT_EQ(M(t_)->special, 2 * (300 + 4500));
}

TEST_F(HitTest, ArmourDeflectsOrRises) {
  // The target runs a skill whose frame has armour rate 2, or -1.
  for (int rate : {2, -1}) {
    for (int doubled : {0, 1}) {
      if (rate == 2 && doubled) continue;
      h_.reset();
      fixtures::WazRecord attack = Strike([&](fixtures::WazPhase& p, fixtures::WazFrame&) {
        if (doubled) p.Put8(150, 1 | 8);
      }, rate == 2 ? 80 : 10);
      fixtures::WazRecord guard = Strike([&](fixtures::WazPhase&, fixtures::WazFrame& f) { f.Put8(16, rate); });
      testsupport::BattleHarnessOptions o;
      o.skills0 = {attack};
      o.skills1 = {guard};
      ASSERT_TRUE(Start({}, o));
      a_ = Player();
      t_ = Rival();
      BattleKind = 1;
      ASSERT_EQ(WAZA_Start(a_, 0), 1);
      ASSERT_EQ(WAZA_Start(t_, 0), 1);
      M(t_)->heat = 0;
      B(t_)->armour = 100;
      const int16_t health = M(t_)->health;
      const int r = HIT_Apply(a_, t_, 260, 200, 10);
      EXPECT_TRUE(r & kHitDeflected) << rate;
      if (rate == 2) {
        EXPECT_EQ(B(t_)->armour, 60);
        EXPECT_EQ(health - M(t_)->health, 10);  // 80 >> 3
      } else {
        EXPECT_EQ(B(t_)->armour, doubled ? 300 : 200);
        EXPECT_EQ(health - M(t_)->health, 1);  // 10 >> 3
      }
    }
  }
}

TEST_F(HitTest, FlagFiveRecoilsWithoutDamage) {
  Pair({Strike([](fixtures::WazPhase& p, fixtures::WazFrame&) { p.Put8(150, 0x20); })});
  const int16_t health = M(t_)->health;
  const int r = HIT_Apply(a_, t_, 260, 200, 10);
  EXPECT_EQ(M(t_)->health, health);
  EXPECT_EQ(M(t_)->special, 0);
  EXPECT_TRUE(r & kHitInterrupted) << "the recoil still applies";
  EXPECT_NE(B(t_)->downFlag, 0u);
}

TEST_F(HitTest, OneHitLeftOnTwoTargetsDropsTheArmour) {
  // Frame flag bit 5 hits anywhere; one hit on characters; two targets.
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase&, fixtures::WazFrame& f) { f.Put8(8, 1 | 0x20); })}));
  a_ = Player(200, 200);
  TASK* t1 = Rival(1, 400, 200);
  TASK* t2 = Rival(2, 400, 300);
  ASSERT_NE(t2, nullptr);
  ASSERT_EQ(WAZA_Start(a_, 0), 1);
  ASSERT_EQ(B(a_)->hitsCharsLeft, 1);
  ASSERT_GT(B(a_)->armour, 0);
  const int16_t h1 = M(t1)->health, h2 = M(t2)->health;
  h_->Frame(0);
  EXPECT_LT(M(t1)->health, h1);
  EXPECT_LT(M(t2)->health, h2);
  EXPECT_EQ(B(a_)->hitsCharsLeft, -1);
  EXPECT_EQ(B(a_)->armour, 0);
  EXPECT_EQ(B(a_)->rehitDelay, 4) << "the hit scale after a frame that hit a mech";
}

TEST_F(HitTest, SameTeamNeverTestsAndTheDownRecordIsACopy) {
  ASSERT_TRUE(Start({Strike([](fixtures::WazPhase&, fixtures::WazFrame& f) { f.Put8(8, 1 | 0x20); })}));
  a_ = Player(200, 200);
  TASK* friendMech = h_->Place(2, 0, 1, 4, 230, 200, 0, 180, 4);
  t_ = Rival(1, 400, 200);
  ASSERT_EQ(WAZA_Start(a_, 0), 1);
  const int16_t hf = M(friendMech)->health;
  h_->Frame(0);
  EXPECT_EQ(M(friendMech)->health, hf);
  ASSERT_NE(HIT_DownRecoil(t_), nullptr);
  EXPECT_EQ(HIT_DownRecoil(t_)->count, 10);
  // The attacker's records go (the kind is unloaded): the down keeps its copy.
  WazaRecord* r = &MekaDataRows[0].waza[0];
  r->phases[0].mechRecoil.count = 99;
  EXPECT_EQ(HIT_DownRecoil(t_)->count, 10);
}

}  // namespace
