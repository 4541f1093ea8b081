// Computer-opponent behaviour on the headless battle harness: weighted draws,
// conditions and exclusion masks, behaviours with their timing, steering,
// jumps, patterns, reactions to an opponent's skill, the debug switches and
// a seeded fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/cpu/cpu_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/battle_harness.h"
#include "tests/support/cpu_files.h"

namespace {

using fixtures::CpuBehaviorImage;
using fixtures::CpuFile;
using fixtures::CpuPatternImage;
using fixtures::CpuReactionImage;
using fixtures::CpuStepImage;
using testsupport::BattleHarness;
using testsupport::BattleHarnessOptions;

// Draws of the generator consumed by f.
template <class F>
int DrawsOf(F&& f) {
  const uint32_t before = plat::GameRandom().State();
  f();
  plat::Lcg probe(before);
  for (int n = 0; n < 100000; ++n) {
    if (probe.State() == plat::GameRandom().State()) return n;
    probe.Next();
  }
  return -1;
}

TEST(CpuDraw, WeightedChoiceIsSeededHalvedAndBounded) {
  struct Case {
    const char* what;
    std::vector<CpuEntrant> in;
    int mode;
    uint32_t seed;
    int expected;                  // chosen index
    std::vector<int> weightsAfter;  // as the draw left them
    int draws;                     // generator draws taken, -1 any
  };
  const Case cases[] = {
      {"nobody", {}, kCpuDrawUntilOne, 1, -1, {}, 0},
      {"one entrant", {{7, 20}}, kCpuDrawUntilOne, 1, 7, {20}, 0},
      // 1000 is picked every round and 0 never: the first round decides.
      {"a sure entrant", {{3, 0}, {5, 1000}}, kCpuDrawUntilOne, 9, 5, {0, 1000}, 2},
      // Two sure entrants were picked together for ever: halved to 500 each.
      {"two sure entrants", {{1, 1000}, {2, 1000}}, kCpuDrawUntilOne, 5, 1, {500, 500}, -1},
      {"halved while two reach 1000", {{0, 5000}, {1, 3000}, {2, 10}}, kCpuDrawUntilOne, 3, 0, {1250, 750, 2}, -1},
      {"one heavy entrant is not halved", {{0, 1500}, {1, 300}}, kCpuDrawUntilOne, 3, 0, {1500, 300}, -1},
      // One round: its last pick, or nobody.
      {"once, both picked", {{4, 999}, {6, 999}}, kCpuDrawOnce, 2, 6, {999, 999}, 2},
      {"once, nobody picked", {{4, 0}, {6, 0}}, kCpuDrawOnce, 2, -1, {0, 0}, 2},
      // Rounds that never pick exactly one end after 64: the heaviest, the first among equals.
      {"never exactly one", {{8, 0}, {9, 0}}, kCpuDrawUntilOne, 2, 8, {0, 0}, 128},
      {"never exactly one, heaviest", {{8, 0}, {9, 1}, {10, 1}}, kCpuDrawUntilOne, 4, 9, {0, 1, 1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Srand(c.seed);
    std::vector<CpuEntrant> in = c.in;
    int got = -2;
    const int draws = DrawsOf([&] { got = CPU_Draw(in.data(), static_cast<int>(in.size()), c.mode); });
    EXPECT_EQ(got, c.expected);
    std::vector<int> weights;
    for (const CpuEntrant& e : in) weights.push_back(e.weight);
    EXPECT_EQ(weights, c.weightsAfter);
    if (c.draws >= 0) {
      EXPECT_EQ(draws, c.draws);
    } else {
      EXPECT_GT(draws, 0);
      EXPECT_LE(draws, 64 * static_cast<int>(in.size()));
    }
  }
}

// A harness whose kind 1 runs a program; mech 0 is the player's (type 0),
// mech 1 the computer's (type 4, control mode 4).
class CpuAi : public ::testing::Test {
 protected:
  void TearDown() override {
    h_.reset();
    CPU_Debug_Set(1, 1);
  }
  void Start(const CpuFile& program, BattleHarnessOptions o = {}, int32_t px = 200, int32_t py = 200,
             int32_t cx = 320, int32_t cy = 200) {
    o.cpu1 = fixtures::MakeCpu(program);
    h_ = std::make_unique<BattleHarness>(o);
    ASSERT_TRUE(h_->ok());
    player_ = h_->Place(0, 0, 0, 0, px, py);
    cpu_ = h_->Place(1, 1, 1, 4, cx, cy, 0, 180, 4);
    ASSERT_NE(player_, nullptr);
    ASSERT_NE(cpu_, nullptr);
    ASSERT_NE(CPU_State_Of(cpu_), nullptr);
    ASSERT_NE(MekaDataRows[1].cpu, nullptr);
  }
  void Frames(int n, uint16_t pad = 0) {
    for (int i = 0; i < n; ++i) h_->Frame(pad);
  }
  CpuState* S() { return CPU_State_Of(cpu_); }
  MekaDataBlock* M(TASK* t) { return MEKA_Block(t); }

  std::unique_ptr<BattleHarness> h_;
  TASK* player_ = nullptr;
  TASK* cpu_ = nullptr;
};

// A behaviour that is always chosen (chance 1000) and never held by its
// condition.
CpuBehaviorImage Open() {
  CpuBehaviorImage b;
  b.Cond().Chance(1000).Exclude(0, 0).Distance(0, 99999);
  return b;
}

TEST_F(CpuAi, ExclusionMasksNameSituationsOfTheMech) {
  CpuFile f;
  f.behaviors = {Open()};
  Start(f);
  Frames(1);  // targets recorded
  MekaDataBlock* m = M(cpu_);
  BattleBlock* b = WAZA_Block(cpu_);
  struct Case {
    const char* what;
    int z, state;
    bool down;
    int heat, combo;
    uint32_t holds;  // the bits that name it
  };
  const Case cases[] = {
      {"standing", 0, 0, false, 0, 0, (1u << 0) | (1u << 16)},
      {"walking, warm", 0, 1, false, 40, 0, (1u << 1) | (1u << 21)},
      {"dashing", 0, 2, false, 0, 0, (1u << 2) | (1u << 16)},
      {"braking", 0, 3, false, 0, 0, (1u << 2) | (1u << 16)},
      {"rushing in a combo", 0, 4, false, 50, 1, (1u << 3) | (1u << 19)},
      {"standing in the air", 30, 0, false, 0, 0, (1u << 4) | (1u << 16)},
      {"walking in the air", 30, 1, false, 0, 0, (1u << 5) | (1u << 16)},
      {"dashing in the air", 30, 3, false, 0, 0, (1u << 6) | (1u << 16)},
      {"rushing in the air, hot", 30, 4, false, 130, 0, (1u << 7) | (1u << 20) | (1u << 21)},
      {"down on the ground", 0, 6, true, 0, 0, (1u << 8) | (1u << 10) | (1u << 16)},
      {"down in the air", 30, 0, true, 0, 0, (1u << 9) | (1u << 16)},
      {"getting up", 0, 7, false, 0, 0, (1u << 11) | (1u << 16)},
      {"jumping", 0, 5, false, 0, 0, 1u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cpu_->motion->ipos[2] = c.z;
    m->motionState = static_cast<uint8_t>(c.state);
    b->downFlag = c.down ? 1 : 0;
    m->heat = static_cast<int16_t>(c.heat);
    m->comboFlag = static_cast<uint8_t>(c.combo);
    for (int bit = 0; bit < 22; ++bit) {
      const uint32_t mask = 1u << bit;
      EXPECT_EQ(CPU_CheckExclude(cpu_, mask, 0), (c.holds & mask) ? 0 : 1) << "bit " << bit;
    }
    EXPECT_EQ(CPU_CheckExclude(cpu_, ~c.holds & 0x3F0FFFu, 0), 1);
  }
  // Bits 0..7 are ignored in behaviour checks once the countdown has run out
  // and the low byte is 255.
  cpu_->motion->ipos[2] = 0;
  m->motionState = 0;
  b->downFlag = 0;
  S()->behaviorCountdown = 0;
  EXPECT_EQ(CPU_CheckExclude(cpu_, 0xFF, 1), 1);
  EXPECT_EQ(CPU_CheckExclude(cpu_, 0xFF, 0), 0);
  EXPECT_EQ(CPU_CheckExclude(cpu_, 0x7F, 1), 0);
  S()->behaviorCountdown = 1;
  EXPECT_EQ(CPU_CheckExclude(cpu_, 0xFF, 1), 0);
  // The line to the target: clear on the open map.
  WAZA_Block(cpu_)->lineClear = 255;
  EXPECT_EQ(CPU_CheckExclude(cpu_, 1u << 25, 0), 0);
  EXPECT_EQ(CPU_CheckExclude(cpu_, 1u << 24, 0), 1);
}

TEST_F(CpuAi, ConditionsTestPriorityLevelBarsDistanceAndHeight) {
  CpuFile f;
  f.behaviors = {Open()};
  Start(f);
  Frames(1);
  BattleBlock* b = WAZA_Block(cpu_);
  ASSERT_EQ(MEKA_FirstTarget(cpu_), player_);
  ASSERT_EQ(b->lock[1].x, 200);  // the recorded position, 120 pixels away
  CpuCondition base;
  CPU_Condition_Default(&base);
  base.ownExclusion = base.targetExclusion = 0;
  struct Case {
    const char* what;
    void (*change)(CpuCondition&);
    int priority;
    int expected;
  };
  const Case cases[] = {
      {"the defaults", [](CpuCondition&) {}, 999, 1},
      {"a running record of lower priority number", [](CpuCondition&) {}, 7, 0},
      {"an equal priority", [](CpuCondition&) {}, 8, 1},
      {"level below the minimum", [](CpuCondition& c) { c.minLevel = 1; }, 999, 0},
      {"bars left at the limit", [](CpuCondition& c) { c.barsLeftLimit = 0; }, 999, 0},
      {"nearer than the minimum", [](CpuCondition& c) { c.minDistance = 121; }, 999, 0},
      {"at the minimum", [](CpuCondition& c) { c.minDistance = 120; }, 999, 1},
      {"beyond the maximum", [](CpuCondition& c) { c.maxDistance = 119; }, 999, 0},
      {"target too low", [](CpuCondition& c) { c.lowerHeight = 21; }, 999, 0},
      {"target too high", [](CpuCondition& c) { c.upperHeight = -21; }, 999, 0},
      {"own mask", [](CpuCondition& c) { c.ownExclusion = 1; }, 999, 0},
      {"target's mask", [](CpuCondition& c) { c.targetExclusion = 1; }, 999, 0},
  };
  // Body height 40 (hit box 4), depth 0: h = 20; the target's top is at 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CpuCondition cond = base;
    c.change(cond);
    EXPECT_EQ(CPU_CheckCond(cpu_, &cond, c.priority, 0), c.expected);
  }
}

TEST_F(CpuAi, BehavioursStartAfterTheirDelayAndEndWithABrake) {
  CpuFile f;
  CpuBehaviorImage now = Open();
  now.Motion(2).Timing(0, 4).Speed(9);  // dash at speed class 9
  CpuBehaviorImage later = Open();
  later.Motion(1).Timing(3, 50);
  later.Cond().Priority(9);  // only once nothing runs
  f.behaviors = {now, later};
  Start(f);
  Frames(1);
  // Behaviour 0 or 1 may be drawn first; make behaviour 0 the current one.
  CPU_State_Init(cpu_);
  S()->behaviorPhase = 0;
  f.behaviors[1].Cond().Chance(0);
  MekaDataRows[1].cpu->behaviors[1].start.chance = 0;
  CPU_Behavior_Run(cpu_);
  EXPECT_EQ(S()->behavior, 0);
  EXPECT_EQ(S()->behaviorPhase, 2) << "a start delay of 0 starts in the frame it is chosen";
  EXPECT_EQ(M(cpu_)->motionState, 2);
  EXPECT_EQ(M(cpu_)->speedClass, 9);
  // Its countdown of 4 keeps it for four more frames (and the first).
  for (int i = 0; i < 4; ++i) CPU_Behavior_Run(cpu_);
  EXPECT_EQ(S()->behaviorPhase, 2);
  CPU_Behavior_Run(cpu_);  // the countdown has run out: it ends with a brake
  EXPECT_EQ(M(cpu_)->motionState, 3);
  EXPECT_EQ(S()->behavior, -1);
  EXPECT_EQ(S()->behaviorPhase, 0);

  MekaDataRows[1].cpu->behaviors[0].start.chance = 0;
  MekaDataRows[1].cpu->behaviors[1].start.chance = 1000;
  CPU_Behavior_Run(cpu_);
  EXPECT_EQ(S()->behavior, 1);
  EXPECT_EQ(S()->behaviorPhase, 1);
  CPU_Behavior_Run(cpu_);
  CPU_Behavior_Run(cpu_);
  EXPECT_EQ(S()->behaviorPhase, 1);
  CPU_Behavior_Run(cpu_);
  EXPECT_EQ(S()->behaviorPhase, 2) << "a start delay of 3 starts three frames later";
  EXPECT_EQ(M(cpu_)->motionState, 1);
}

TEST_F(CpuAi, TwoSureBehavioursAreStillDecided) {
  CpuFile f;
  f.behaviors = {Open(), Open(), Open()};
  Start(f);
  Frames(1);
  for (int i = 0; i < 20; ++i) {
    const int got = CPU_Behavior_Choose(cpu_);
    EXPECT_GE(got, 0);
    EXPECT_LE(got, 2);
  }
}

// A computer mech walking toward the player across a wall of solid cells.
struct WallRun {
  int32_t startX, endX;
  int32_t closest;  // the nearest it came to the player
  bool enteredSolid;
};
WallRun RunAtWall(int steering) {
  BattleHarnessOptions o;
  for (int y = 6; y <= 18; ++y) o.solid.push_back({20, y});  // x 320..335, y 96..303
  CpuFile f;
  CpuBehaviorImage walk = Open();
  walk.Motion(1).Movement(1).Flags(2).Steering(steering).Timing(0, 30000).Speed(4);
  f.behaviors = {walk};
  o.cpu1 = fixtures::MakeCpu(f);
  BattleHarness h(o);
  WallRun r{};
  if (!h.ok()) return r;
  TASK* p = h.Place(0, 0, 0, 0, 200, 200);
  TASK* c = h.Place(1, 1, 1, 4, 460, 200, 0, 180, 4);
  if (p == nullptr || c == nullptr) return r;
  // It was heading left, toward the player, when the wall came in its way.
  c->motion->table[0]->comp[VEC_DIR].current = c->motion->table[0]->comp[VEC_DIR].base = 180 * 256;
  r.startX = c->motion->ipos[0];
  r.closest = 1 << 30;
  for (int i = 0; i < 700; ++i) {
    h.Frame(0);
    const int32_t dx = c->motion->ipos[0] - p->motion->ipos[0], dy = c->motion->ipos[1] - p->motion->ipos[1];
    r.closest = std::min(r.closest, dx * dx + dy * dy);
    if (Map_GetAttrA(c->motion->ipos[0], c->motion->ipos[1]) == 1) r.enteredSolid = true;
  }
  r.endX = c->motion->ipos[0];
  CPU_Debug_Set(1, 1);
  return r;
}

TEST(CpuSteering, AroundAWallWhereAStraightCourseStops) {
  const WallRun direct = RunAtWall(0);
  const WallRun around = RunAtWall(1);
  EXPECT_FALSE(direct.enteredSolid);
  EXPECT_FALSE(around.enteredSolid);
  // Straight at the player, the mech stays on the wall's far side.
  EXPECT_GE(direct.endX, 336);
  // Around the wall it reaches the player's side.
  EXPECT_LT(around.endX, 320);
  EXPECT_LT(around.closest, 60 * 60);
}

TEST_F(CpuAi, JumpsRiseToTheirHeightWithinTheMaximum) {
  CpuFile f;
  CpuBehaviorImage jump = Open();
  jump.Vertical(1, 80, 120).Timing(0, 200);
  f.behaviors = {jump};
  Start(f);
  Frames(1);
  EXPECT_EQ(S()->behavior, 0);
  EXPECT_GT(WAZA_Block(cpu_)->verticalSpeed, 0);
  int32_t top = 0;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    top = std::max(top, cpu_->motion->ipos[2]);
  }
  EXPECT_GT(top, 16);

  // Too high for the maximum, or too low: no jump.
  for (int height : {121, 15}) {
    SCOPED_TRACE(height);
    CpuBehavior& b = MekaDataRows[1].cpu->behaviors[0];
    b.jumpHeight = height;
    WAZA_Block(cpu_)->verticalSpeed = 0;
    cpu_->motion->ipos[2] = 0;
    CPU_Behavior_Start(cpu_, 0);
    EXPECT_EQ(WAZA_Block(cpu_)->verticalSpeed, 0);
  }
  // With flag bit 13 the point's height is added: 10 + 60.
  CpuBehavior& b = MekaDataRows[1].cpu->behaviors[0];
  b.jumpHeight = 10;
  b.flags = 0x2000;
  b.movement = 1;
  player_->motion->ipos[2] = 60;
  CPU_Behavior_Start(cpu_, 0);
  EXPECT_EQ(WAZA_Block(cpu_)->verticalSpeed, 70 * 16);
}

TEST_F(CpuAi, HoverHoldsItsHeightAndTurningSlowsInSharpTurns) {
  CpuFile f;
  CpuBehaviorImage hover = Open();
  hover.Vertical(2, 50, 0).Turn(1, 20).Speed(8).Timing(0, 30000);
  f.behaviors = {hover};
  Start(f);
  Frames(1);
  EXPECT_EQ(cpu_->disp->anim, 48);
  BattleBlock* b = WAZA_Block(cpu_);
  CpuBehavior& beh = MekaDataRows[1].cpu->behaviors[0];
  struct Case {
    const char* what;
    int32_t z, height;
    int flags;
    int32_t speed;  // the vertical speed afterwards
  };
  const Case cases[] = {
      {"below its height", 20, 50, 0, 240},
      {"far above it: limited", 300, 50, 0, -1024},
      {"rising", 20, 50, 0x2000, 128},
      {"on the ground with a height below 16", 0, 10, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cpu_->motion->ipos[2] = c.z;
    beh.jumpHeight = c.height;
    beh.flags = static_cast<uint16_t>(c.flags);
    b->verticalSpeed = 77;
    CPU_Move_Step(cpu_);
    EXPECT_EQ(b->verticalSpeed, c.speed);
  }
  cpu_->motion->ipos[2] = 0;

  // 90 degrees still to turn: heading step 20 x 90 + 1, the speed's target
  // lowered by (speed base / 180) x 90.
  MotionVector* v = cpu_->motion->table[0];
  v->comp[VEC_DIR].current = 90 * 256;
  v->comp[VEC_DIR].base = 0;
  v->comp[VEC_DIR].offset = 0;
  v->comp[VEC_SPEED].base = 8 * 256;
  v->comp[VEC_SPEED].current = 8 * 256;
  v->comp[VEC_SPEED].step = 0;
  MekaDataRows[1].cpu->behaviors[0].steering = 9;  // no steering: the base stays
  CPU_Move_Step(cpu_);
  EXPECT_EQ(v->comp[VEC_DIR].step, 20 * 90 + 1);
  EXPECT_EQ(v->comp[VEC_SPEED].offset, -(2048 / 180) * 90);
  EXPECT_EQ(v->comp[VEC_SPEED].step, -256);
}

// A program whose one pattern strikes (skill 0) as soon as a behaviour runs.
CpuFile Striker(int wazaOfStep = 0) {
  CpuFile f;
  CpuBehaviorImage stand = Open();
  stand.PatternChance(1000).Timing(0, 30000);
  f.behaviors = {stand};
  CpuPatternImage p;
  CpuStepImage s;
  s.Waza(wazaOfStep).Count(0, 20);
  s.Cond().Chance(1000).Exclude(0, 0);
  p.steps = {s};
  f.patterns = {p};
  return f;
}

TEST_F(CpuAi, PatternsStartTheirSkillsAndWaitForTheirEnd) {
  Start(Striker());
  Frames(1);
  EXPECT_EQ(S()->patternPhase, 1);
  EXPECT_EQ(S()->pattern, 0);
  EXPECT_TRUE(M(cpu_)->wazaRunning);
  // The step runs out after 20 frames; the only pattern cannot follow itself.
  int frames = 0;
  while (S()->patternPhase == 1 && frames < 100) Frames(1), ++frames;
  EXPECT_GE(frames, 20);
  EXPECT_EQ(S()->pattern, -1);
  while (S()->patternPhase == 2 && frames < 200) Frames(1), ++frames;
  EXPECT_FALSE(M(cpu_)->wazaRunning);
  EXPECT_LT(frames, 200);
}

TEST_F(CpuAi, AKindWithoutSkillsRunsNoPatternsButMoves) {
  BattleHarnessOptions o;
  o.skills1 = {testsupport::HarnessStrike()};
  CpuFile f = Striker();
  f.behaviors[0].Motion(1);
  Start(f, o);
  MekaDataRows[1].wazaCount = 0;  // as a kind whose ".waz" holds none
  Frames(10);
  MekaDataRows[1].wazaCount = 1;
  EXPECT_EQ(S()->patternPhase, 0);
  EXPECT_FALSE(M(cpu_)->wazaRunning);
  EXPECT_EQ(M(cpu_)->motionState, 1);
}

TEST_F(CpuAi, MovementSwitchedOffStandsEveryComputerMechAndPatternsGoOn) {
  CpuFile f = Striker();
  f.behaviors[0].Motion(1);
  f.patterns[0].steps[0].Cond().Chance(1000);
  Start(f);
  Frames(1);
  ASSERT_EQ(M(cpu_)->motionState, 1);
  CPU_Pattern_Reset(cpu_);
  WAZA_Cancel(cpu_);
  CPU_Debug_Set(2, -999);
  EXPECT_EQ(CPU_Debug_Get(0), 0);
  EXPECT_EQ(M(cpu_)->motionState, 0);
  const int behaviour = S()->behavior;
  Frames(1);
  EXPECT_EQ(S()->behavior, behaviour);
  EXPECT_EQ(M(cpu_)->motionState, 0);
  EXPECT_EQ(S()->patternPhase, 1) << "patterns keep running";
  CPU_Debug_Set(-999, 0);
  EXPECT_EQ(CPU_Debug_Get(1), 0);
  CPU_Debug_Set(2, 2);
  EXPECT_EQ(CPU_Debug_Get(0), 1);
  EXPECT_EQ(CPU_Debug_Get(1), 1);
}

// A reaction program: the computer mech strikes back 3 frames after the
// player starts a strike from near by, level.
CpuFile Counter(int rangeHeightMask) {
  CpuFile f;
  CpuBehaviorImage stand = Open();
  stand.PatternChance(0).Timing(0, 30000);
  f.behaviors = {stand};
  CpuReactionImage r;
  r.Type(2, 0).Chance(1000).Delay(3).Attack(1).RangeHeight(rangeHeightMask).Exclude(0);
  f.reactions = {r};
  return f;
}

fixtures::WazRecord ReachingStrike() {
  fixtures::WazRecord r = testsupport::HarnessStrike();
  r.Put8(60, 7);  // every range
  r.Put8(61, 7);  // every height
  return r;
}

TEST_F(CpuAi, AReactionStartsWhenTheOpponentStartsASkill) {
  BattleHarnessOptions o;
  o.skills0 = {ReachingStrike()};
  Start(Counter(1 << 0), o, 200, 200, 260, 200);
  Frames(2);
  ASSERT_EQ(MEKA_FirstTarget(player_), cpu_);
  ASSERT_EQ(WAZA_Start(player_, 0), 1);
  EXPECT_EQ(S()->reactionPhase, 1);
  EXPECT_EQ(S()->reaction, 0);
  EXPECT_EQ(S()->reactionCountdown, 3);
  // The strike's hit does not wait: keep the reacting mech out of its reach.
  WAZA_Cancel(player_);
  M(cpu_)->chainFlag = 1;  // a counter waits for the chain, open once a skill has ended
  for (int i = 0; i < 3; ++i) {
    CPU_Reaction_Run(cpu_);
    EXPECT_FALSE(M(cpu_)->wazaRunning);
  }
  CPU_Reaction_Run(cpu_);
  EXPECT_TRUE(M(cpu_)->wazaRunning);
  EXPECT_EQ(S()->patternPhase, 2);
  EXPECT_EQ(S()->reactionPhase, 2);
  CPU_Reaction_Run(cpu_);
  EXPECT_EQ(S()->reactionPhase, 0);
  EXPECT_EQ(S()->reaction, -1);
}

TEST_F(CpuAi, ReactionsFollowRangeAndHeightOfTheAttack) {
  BattleHarnessOptions o;
  o.skills0 = {ReachingStrike()};
  // Mask bit 1: near, the attacker 64 or more above.
  Start(Counter(1 << 1), o, 200, 200, 280, 200);
  Frames(2);
  struct Case {
    const char* what;
    int32_t x, z;
    int reacts;
  };
  const Case cases[] = {
      {"80 pixels away, 70 above: near, column 1", 200, 70, 1},
      {"80 pixels away, level", 200, 0, 0},
      {"far away, 70 above", 0, 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPU_Reaction_Reset(cpu_);
    player_->motion->ipos[0] = c.x;
    player_->motion->ipos[2] = c.z;
    WAZA_Block(player_)->lock[1].target = WAZA_Link(cpu_);
    EXPECT_EQ(WAZA_Start(player_, 0), 1);
    EXPECT_EQ(S()->reactionPhase, c.reacts);
    WAZA_Cancel(player_);
  }
  // A skill whose range mask leaves out the range: no reaction is looked for.
  MekaDataRows[0].waza[0].distanceClasses = 2;
  player_->motion->ipos[0] = 200;
  CPU_Reaction_Reset(cpu_);
  EXPECT_EQ(CPU_CheckReaction(player_), 0);
  MekaDataRows[0].waza[0].distanceClasses = 7;
  // Only computer mechs react.
  WAZA_Block(cpu_)->lock[1].target = WAZA_Link(player_);
  EXPECT_EQ(CPU_CheckReaction(cpu_), 0);
}

// The seeded fight: the player walks up and strikes on a script, the
// computer mech strikes from its pattern and counters from its reaction.
CpuFile FightProgram() {
  CpuFile f;
  f.Value(0, 2).Value(1, 0);  // two bars beyond the first
  CpuBehaviorImage approach = Open();
  approach.Motion(1).Movement(1).Flags(2).Speed(3).Timing(0, 60).PatternChance(40);
  approach.Cond().Distance(60, 9999);
  CpuBehaviorImage hold = Open();
  hold.Motion(0).Timing(0, 20).PatternChance(200);
  hold.Cond().Distance(0, 60).Chance(600);
  CpuBehaviorImage wander = Open();
  wander.Motion(1).Movement(0).Flags(2).Speed(2).Timing(10, 40).PatternChance(20);
  wander.Cond().Chance(150);
  f.behaviors = {approach, hold, wander};
  CpuPatternImage p;
  CpuStepImage s;
  s.Waza(0).Count(0, 30);
  s.Cond().Chance(800).Distance(0, 70).Exclude(0, 0x300);
  p.steps = {s};
  f.patterns = {p};
  CpuReactionImage r;
  r.Type(1, 2).Chance(300).Delay(2).Attack(7).RangeHeight(0x1FF);
  f.reactions = {r};
  return f;
}

struct FightResult {
  std::vector<uint64_t> hashes;
  int cpuStrikes = 0;
  int playerHealthLost = 0;
  int defeatedAt = -1;
};

// The player's script: toward the computer mech, striking once near it.
uint16_t FightPad(int f, TASK* p, TASK* c) {
  if (p == nullptr || c == nullptr) return 0;
  const int32_t dx = c->motion->ipos[0] - p->motion->ipos[0], dy = c->motion->ipos[1] - p->motion->ipos[1];
  if (std::abs(dx) < 40 && std::abs(dy) < 12) return f % 12 == 0 ? padbits::Z : 0;
  // A pause now and then: each walk starts afresh toward the held direction.
  if (f % 10 == 0) return 0;
  uint16_t pad = 0;
  if (dx > 30) pad |= padbits::Right;
  if (dx < -30) pad |= padbits::Left;
  if (dy > 8) pad |= padbits::Down;
  if (dy < -8) pad |= padbits::Up;
  return pad;
}

FightResult Fight() {
  BattleHarnessOptions o;
  o.seed = 20261219;
  o.skills0 = {testsupport::HarnessStrike(700)};
  o.skills1 = {ReachingStrike()};
  o.cpu1 = fixtures::MakeCpu(FightProgram());
  FightResult r;
  BattleHarness h(o);
  EXPECT_TRUE(h.ok());
  TASK* p = h.Place(0, 0, 0, 0, 200, 200);
  EXPECT_NE(h.Place(1, 1, 1, 4, 420, 210, 0, 180, 4), nullptr);
  bool wasRunning = false;
  for (int f = 0; f < 1200; ++f) {
    const int16_t before = MEKA_Block(p)->health;
    h.Frame(FightPad(f, MEKA_GetLive(0), MEKA_GetLive(1)));
    r.hashes.push_back(h.StateHash());
    if (MEKA_GetLive(0) != nullptr && MEKA_Block(p)->health < before) r.playerHealthLost += before - MEKA_Block(p)->health;
    TASK* c = MEKA_GetLive(1);
    const bool running = c != nullptr && MEKA_Block(c)->wazaRunning;
    if (running && !wasRunning) ++r.cpuStrikes;
    wasRunning = running;
    if (c == nullptr && r.defeatedAt < 0) r.defeatedAt = f;
  }
  return r;
}

TEST(CpuFight, SeededFightIsTheSameTwiceAndTheComputerMechFightsAndFalls) {
  const FightResult a = Fight();
  const FightResult b = Fight();
  ASSERT_EQ(a.hashes.size(), 1200u);
  for (size_t i = 0; i < a.hashes.size(); ++i) ASSERT_EQ(a.hashes[i], b.hashes[i]) << "frame " << i;
  EXPECT_GT(a.cpuStrikes, 0) << "the computer mech attacks";
  EXPECT_GT(a.playerHealthLost, 0) << "and hits";
  EXPECT_GE(a.defeatedAt, 0) << "the scripted player defeats it";
}

}  // namespace
