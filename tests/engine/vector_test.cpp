// Motion vectors: ramps, angle turns, combination, slow-down and homing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tasks/motion_text_cp932.h"
#include "engine/sprites/sprite_link.h"
#include "engine/tasks/task.h"
#include "engine/tasks/vector.h"
#include "platform/debug.h"

namespace {

// A task with a zero-filled motion block, as TASK_Motion_Make leaves it.
class MotionTest : public ::testing::Test {
 protected:
  // The hooks set through VEC_SetHooks and the SpriteLink are not part of the task, so they
  // outlive a test. Clearing the hooks here and both in TearDown keeps one test's slow-down,
  // homing or sprite callback out of the next.
  void SetUp() override {
    task = TASK{};
    motion = TaskMotion{};
    display = TaskDisplay{};
    display.sprite = -1;
    task.active = 1;
    task.type = TT_MEKA;
    task.motion = &motion;
    task.disp = &display;
    VEC_SetHooks(VecHooks{});
  }
  void TearDown() override {
    VEC_SetHooks(VecHooks{});
    SpriteLink_Set(SpriteLink{});
  }
  // Vector k allocated into table entry k, on, permanent.
  MotionVector* Make(int k) {
    // Allocating does not fill the table. The VEC_ calls find a vector by its table index, so the
    // entry must be set before VEC_SetRamp or VEC_SetValue is used with k.
    MotionVector* v = VEC_Alloc(&task, 0);
    motion.table[k] = v;
    v->on = 1;
    return v;
  }
  // task holds plain pointers to motion and display, so the three live side by side in the fixture
  // and SetUp links them again after clearing them.
  TASK task;
  TaskMotion motion;
  TaskDisplay display;
};

TEST_F(MotionTest, SpeedRampClampsOnItsSixthFrame) {
  Make(0);
  VEC_SetRamp(&task, 0, VEC_SPEED, 0, 512, 0, 100)->mode = VEC_MODE_ON;
  // The step is added before the value is read, so the first update already gives 100. The sixth
  // would give 600 and is held at 512, and the seventh shows that it stays there.
  const int32_t expected[] = {100, 200, 300, 400, 500, 512, 512};
  for (int32_t e : expected) {
    VEC_Update(&task, 12);
    EXPECT_EQ(motion.vec[0].comp[VEC_SPEED].current, e);
  }
  // Downward: the step is negated when the start is at or above the target.
  MotionComponent* c = VEC_SetRamp(&task, 0, VEC_THIRD, 300, 0, 50, 100);
  c->mode = VEC_MODE_ON;
  // VEC_SetRamp settles the sign itself, before an update runs: 300 lies above 0, so the 100
  // passed in is stored as -100.
  EXPECT_EQ(c->step, -100);
  VEC_Update(&task, 0);
  VEC_Update(&task, 0);
  VEC_Update(&task, 0);
  // Two updates give 200 and 100. The third would reach 0, below the 50 passed as the sixth
  // argument, so the value is held at 50 although the target is 0.
  EXPECT_EQ(c->current, 50);
}

TEST_F(MotionTest, ShortestTurnCrossesZeroAndStopsOnTarget) {
  Make(0);
  MotionComponent* c = VEC_SetRamp(&task, 0, VEC_DIR, 350 << 8, 10 << 8, 0, 8 << 8);
  c->mode = VEC_MODE_SHORTEST;
  // Angles are kept in 1/256 degree, hence the shifts. From 350 the way up to 10 is 20 degrees:
  // 358, then 366 wrapped to 6, then 14, which passes the target and becomes 10.
  const int32_t expected[] = {358, 6, 10, 10};
  for (int32_t e : expected) {
    VEC_Update(&task, 0);
    EXPECT_EQ(c->current, e << 8);
  }
}

TEST_F(MotionTest, HalfTurnTieGoesTheNegativeWay) {
  Make(0);
  // Exactly 180 degrees ahead turns negative, exactly 180 behind positive.
  const struct {
    // Whole degrees, shifted by 8 where they are used. The last two rows sit on either side of the
    // tie: 279 is 179 ahead of 100, so the turn goes up to 110, while 281 is 181 ahead, so it goes
    // down to 90.
    int32_t from, to, after;
  } cases[] = {{0, 180, 350}, {180, 0, 190}, {90, 270, 80}, {100, 279, 110}, {100, 281, 90}};
  for (const auto& k : cases) {
    MotionComponent* c = VEC_SetRamp(&task, 0, VEC_ANGLE2, k.from << 8, k.to << 8, 0, 10 << 8);
    c->mode = VEC_MODE_SHORTEST;
    VEC_Update(&task, 0);
    EXPECT_EQ(c->current, k.after << 8) << k.from << " -> " << k.to;
  }
}

TEST_F(MotionTest, FreeAtTargetReleasesTheVector) {
  MotionVector* v = Make(0);
  VEC_SetRamp(&task, 0, VEC_SPEED, 0, 200, 0, 100)->mode = VEC_MODE_FREE_AT_TARGET;
  VEC_Update(&task, 0);
  EXPECT_EQ(v->used, 1);
  // The value goes 0, 100, 200, and the same update that arrives at 200 gives the vector back;
  // there is no further frame at the target.
  VEC_Update(&task, 0);
  EXPECT_EQ(v->used, 0);
  // The freed vector is the first one taken again.
  EXPECT_EQ(VEC_Alloc(&task, 3), v);
}

TEST(MotionSlowDown, Levels) {
  // This test has no fixture, so it clears the hooks itself before the table and again at the end.
  VEC_SetHooks(VecHooks{});
  const struct {
    // Levels 1 to 5 take speed away, 6 to 8 add to it and 9 stops it. The sign of x is kept: -100
    // at level 3 gives -50.
    int32_t x;
    int level;
    int32_t out;
  } cases[] = {
      {100, 0, 100}, {100, 1, 90},  {100, 2, 75},  {100, 3, 50},  {100, 4, 25}, {100, 5, 12},
      {100, 6, 200}, {100, 7, 150}, {100, 8, 125}, {100, 9, 0},   {-100, 1, -90}, {-100, 3, -50},
      // An unknown level (phase data) slows nothing, never a -999 speed.
      {100, 12, 100}, {100, -1, 100}, {512, 127, 512},
  };
  for (const auto& c : cases) EXPECT_EQ(VEC_SlowDown(c.x, c.level), c.out) << c.x << " level " << c.level;

  VecHooks hooks;
  hooks.battleKind = [] { return 1; };
  VEC_SetHooks(hooks);
  // With a battleKind of 1 the level has no effect at all; even level 9, which gives 0 in the
  // table above, returns the full 100.
  for (int level = 0; level <= 9; ++level) EXPECT_EQ(VEC_SlowDown(100, level), 100) << level;
  VEC_SetHooks(VecHooks{});
}

TEST_F(MotionTest, TwoVectorsCombineAsVectors) {
  Make(0);
  Make(1);
  VEC_SetValue(&task, 0, VEC_DIR, 0)->mode = VEC_MODE_ON;
  VEC_SetValue(&task, 0, VEC_SPEED, 512)->mode = VEC_MODE_ON;
  VEC_SetValue(&task, 1, VEC_DIR, 90 << 8)->mode = VEC_MODE_ON;
  VEC_SetValue(&task, 1, VEC_SPEED, 512)->mode = VEC_MODE_ON;
  VEC_Compose(&task);
  EXPECT_EQ(motion.direction, 45);
  // Two speeds of 512, that is 2.0 each, at right angles add up to about 512 * 1.414 = 724 in
  // 1/256 units. motion.speed holds whole units, so 2 remains after the shift.
  EXPECT_EQ(motion.speed, 723 >> 8);
}

TEST_F(MotionTest, LaterValuesWeighMore) {
  for (int k = 0; k < 3; ++k) Make(k);
  const int32_t values[] = {100, 300, 1000};
  for (int k = 0; k < 3; ++k) {
    VEC_SetValue(&task, k, VEC_THIRD, values[k])->mode = VEC_MODE_ON;
    VEC_SetValue(&task, k, VEC_ANGLE2, values[k] << 4)->mode = VEC_MODE_ON;
  }
  VEC_Compose(&task);
  // Each further vector is averaged with the result so far: (100 + 300) / 2 = 200, then (200 +
  // 1000) / 2 = 600. The last one therefore weighs as much as the first two together, and the
  // order of the table matters.
  EXPECT_EQ(motion.third, ((100 + 300) / 2 + 1000) / 2);
  // Unlike third, angle2 is brought down by 8 bits for each vector before averaging: 6, 18 and 62
  // give 12 and then 37.
  EXPECT_EQ(motion.angle2, (((100 << 4 >> 8) + (300 << 4 >> 8)) / 2 + (1000 << 4 >> 8)) / 2);
}

TEST_F(MotionTest, LimitedLifeCountsForItsFramesOnly) {
  MotionVector* v = Make(0);
  v->life = 3;
  VEC_SetValue(&task, 0, VEC_SPEED, 4 << 8)->mode = VEC_MODE_ON;
  std::vector<int32_t> speeds;
  for (int f = 0; f < 5; ++f) {
    // VEC_Compose alone uses up the life here, one per call, with no VEC_Update in between: three
    // calls carry the speed and the fourth finds the vector expired.
    VEC_Compose(&task);
    speeds.push_back(motion.speed);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{4, 4, 4, 0, 0}));
  EXPECT_EQ(v->life, kVecLifeExpired);
  EXPECT_EQ(motion.prevSpeed, 0);
}

TEST_F(MotionTest, SkillPhaseSlowsAMech) {
  Make(0);
  VEC_SetValue(&task, 0, VEC_SPEED, 8 << 8)->mode = VEC_MODE_ON;
  VecHooks hooks;
  hooks.phaseSlowDown = [](const TASK*, int8_t* l0, int8_t* l2) {
    *l0 = 3;
    *l2 = 9;
    return true;
  };
  VEC_SetHooks(hooks);
  VEC_Compose(&task);
  // 8 becomes 4 by level 3, the one written to l0. Level 9, written to l2, would have stopped the
  // vector, so it does not reach vector 0.
  EXPECT_EQ(motion.speed, 4);
  task.type = TT_EFFECT;  // only mechs run skill phases
  VEC_Compose(&task);
  EXPECT_EQ(motion.speed, 8);
}

TEST_F(MotionTest, OverflowGivesASpareThatIsNeverCombined) {
  for (int k = 0; k < kMotionVectors; ++k) {
    MotionVector* v = Make(k);
    ASSERT_EQ(v, &motion.vec[k]);
  }
  plat::debugcapture::Enable(true);
  // With the whole pool taken the call still returns a vector to write to, and prints the overflow
  // text, which the capture holds until Take.
  MotionVector* extra = VEC_Alloc(&task, 1);
  const std::string printed = plat::debugcapture::Take();
  plat::debugcapture::Enable(false);
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(printed.find(kTextVectorOverflow), std::string::npos);
  // A caller that fills it moves nothing.
  extra->on = 1;
  // No other vector here is given a speed, so a 9 in motion.speed could come only from this one.
  extra->comp[VEC_SPEED] = MotionComponent{VEC_MODE_ON, 0, 0, 0, 0, 9 << 8};
  VEC_Compose(&task);
  EXPECT_EQ(motion.speed, 0);
  // A vector-table entry nobody filled gives a component that is safe to write.
  motion.table[5] = nullptr;
  ASSERT_NE(VEC_SetValue(&task, 5, VEC_DIR, 3), nullptr);
  ASSERT_NE(VEC_SetRamp(&task, 99, 7, 0, 1, 0, 1), nullptr);
}

TEST_F(MotionTest, MoveIntegratesAndMovesTheSprite) {
  // Static, so that the lambda can write them without a capture.
  static int32_t spriteX, spriteY, spriteId;
  SpriteLink link;
  link.setPosition = [](int id, int16_t x, int16_t y) {
    spriteId = id;
    spriteX = x;
    spriteY = y;
  };
  SpriteLink_Set(link);
  display.sprite = 42;
  TASK_Motion_SetPos(&motion, 100, -20, 7);
  EXPECT_EQ(motion.pos[0], 100 << 16);
  EXPECT_EQ(motion.prev[1], -20);
  // Set directly, since VEC_Move reads the combined values and VEC_Compose is not called here. In
  // 1/65536 units y becomes -1310720 + 3 * 65535 = -1114115, which rounds down to -18, not to -17.
  motion.direction = 90;
  motion.speed = 3;
  VEC_Move(&task);
  EXPECT_EQ(motion.ipos[0], 100);
  EXPECT_EQ(motion.ipos[1], -18);  // sin 90 is 65535: just under 3 pixels
  EXPECT_EQ(motion.ipos[2], 7);
  EXPECT_EQ(spriteId, 42);
  EXPECT_EQ(spriteX, 100);
  EXPECT_EQ(spriteY, -18);
}

TEST(MotionHoming, TurnTable) {
  const struct {
    int32_t h, d, r;
    bool first;
    bool turns;
    // Compared only where turns is true. The result is measured from the target d and not from h:
    // 350 toward 10 at rate 5 gives 10 - 5 = 5 at once, not 355.
    int32_t out;
  } cases[] = {
      {92, 90, 5, true, false, 0},    // already within the rate
      {100, 90, 5, true, true, 95},   // ahead of the target: target + rate
      {80, 90, 5, true, true, 85},    // behind: target - rate
      {350, 10, 5, true, true, 5},    // across zero
      {10, 350, 5, true, true, 355},
      {358, 2, 5, true, false, 0},    // within the rate one turn lower
      {270, 90, 5, true, true, 85},   // 180 away: target - rate
      {45, 90, 0, true, true, 90},    // rate 0 snaps when the first target passes
      {45, 90, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    int32_t out = -1;
    EXPECT_EQ(VEC_HomingTurn(c.h, c.d, c.r, c.first, &out), c.turns) << c.h << " to " << c.d;
    if (c.turns) {
      EXPECT_EQ(out, c.out) << c.h << " to " << c.d;
    }
  }
}

TEST_F(MotionTest, BulletTurnsItsSkillVectorTowardTheTarget) {
  task.type = TT_TAMA;
  // Four vectors, because the one that homing turns is table entry 3.
  for (int k = 0; k < 4; ++k) Make(k);
  VEC_SetValue(&task, 3, VEC_DIR, 200 << 8)->mode = VEC_MODE_ON;
  VecHooks hooks;
  hooks.homing = [](TASK*, VecHomingInput* in) {
    *in = VecHomingInput{1, 10, true, 180, true};
    return true;
  };
  VEC_SetHooks(hooks);
  VEC_Update(&task, 0);
  // 200 is ahead of the target 180, so the new direction is 180 + 10 = 190.
  EXPECT_EQ(motion.vec[3].comp[VEC_DIR].current, 190 << 8);
  // Mode 0 (and unknown modes) do nothing.
  hooks.homing = [](TASK*, VecHomingInput* in) {
    *in = VecHomingInput{3, 10, true, 0, true};
    return true;
  };
  VEC_SetHooks(hooks);
  VEC_Update(&task, 0);
  EXPECT_EQ(motion.vec[3].comp[VEC_DIR].current, 190 << 8);
}

}  // namespace
