// Step programs: when steps start and end relative to the frames that run
// them, zero-length steps, loops, sounds, tasks without a sprite, and the
// millisecond-timed steps on the fake clock.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_effect.h"
#include "engine/tasks/step.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/support/sound_files.h"

namespace {

constexpr int kSound = 0;  // a resident effect row

// The fixture puts each test on a fake clock that stands at 1000 ms until the test advances it,
// and gives the sound system one effect file of 22050 samples at 22050 Hz, which is one second
// long. Frame-counted steps move on with TASK_RunAll alone, while millisecond steps also need
// Advance.
class Steps : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    const testsupport::PcmSpec spec{22050, 16, 1};
    // The file is written before SYS_InitSound so that it is in place whenever the resident row
    // gets loaded. Its name is taken from the row itself, so the two cannot drift apart.
    Write("SE\\" + std::string(kSeInitialTable[kSound].name) + ".wav",
          testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, 22050, 300)));
    SYS_InitSound();
  }
  void TearDown() override {
    // Sound is shut down while the fake clock and the base environment are still up, the reverse
    // of the order in SetUp.
    SYS_ShutdownSound();
    plat::fakeclock::Enable(false);
    SpriteEnv::TearDown();
  }

  // A task whose main sprite is a callback object at x, y.
  TASK* SpriteTask(int32_t x = 0, int32_t y = 0) {
    TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskDisplay* d = TASK_Display_Make(t);
    d->sprite = SPR_FindFreeObject();
    // The object is tied to the task's index, and x and y can only be set once it exists, because
    // Sprite looks it up through the display block on each call.
    EXPECT_EQ(SPR_CreateCallbackObject(d->sprite, t->index, 10, nullptr), 1);
    Sprite(t)->x = x;
    Sprite(t)->y = y;
    return t;
  }
  static SpriteObject* Sprite(TASK* t) { return SPR_GetObject(t->disp->sprite); }
  // Task records are reused, so an active record may already belong to another task. Tests copy
  // the serial while the task is alive and compare it here; the active flag alone would not prove
  // that it is still the same task.
  static bool Live(TASK* t, uint32_t serial) { return t->active && t->serial == serial; }
};

// The move covers 100 pixels in 10 frames, so x is 13 after the first turn and 103 after the
// tenth. STEP_AddEnd returns 2, the number of steps the slot then holds.
TEST_F(Steps, MoveThenEndMovesFromTheFrameItIsBuiltAndFreesTheFrameAfter) {
  TASK* t = SpriteTask(3, 5);
  const uint32_t serial = t->serial;
  STEP_Clear(t, 0);
  STEP_AddMove(t, 0, 103, STEP_KEEP, 10);
  EXPECT_EQ(STEP_AddEnd(t, 0), 2);
  for (int frame = 1; frame <= 10; ++frame) {
    TASK_RunAll();
    SCOPED_TRACE(frame);
    EXPECT_EQ(Sprite(t)->x, 3 + 10 * frame);
    EXPECT_EQ(Sprite(t)->y, 5);  // -999 kept the y it had at append time
    // This is an ASSERT because the next round reads the sprite through the task's display block,
    // which must not be touched once the task is gone.
    ASSERT_TRUE(Live(t, serial));
  }
  // The tenth turn finished the move and only made the end step current; the task is freed when
  // that step gets its own turn, the eleventh.
  TASK_RunAll();
  EXPECT_FALSE(Live(t, serial));
}

// Neither distance divides by 7: a fixed step of 14 would stop at x = 98 and one of -5 at y = -35.
// The remainder has to be spread over the frames, with x still growing in each of them.
TEST_F(Steps, MoveInUnevenStepsEndsExactlyOnTheTarget) {
  TASK* t = SpriteTask(0, 0);
  STEP_Clear(t, 0);
  STEP_AddMove(t, 0, 100, -37, 7);
  int32_t lastX = 0;
  for (int frame = 1; frame <= 7; ++frame) {
    TASK_RunAll();
    EXPECT_GT(Sprite(t)->x, lastX);
    lastX = Sprite(t)->x;
  }
  EXPECT_EQ(Sprite(t)->x, 100);
  EXPECT_EQ(Sprite(t)->y, -37);
}

// The third turn does three things at once: the wait runs out, the sound step plays and passes on,
// and the blend sets its mode. The level follows from the fourth turn on, in steps of 16 / 4 = 4.
TEST_F(Steps, WaitSoundBlendPlaysAndStartsTheBlendInTheFrameTheWaitEnds) {
  TASK* t = SpriteTask();
  Sprite(t)->level = 7;
  STEP_Clear(t, 0);
  STEP_AddWait(t, 0, 3);
  STEP_AddSound(t, 0, kSound, 0);
  STEP_AddBlend(t, 0, BM_ALPHA, 0, 16, 4);
  // Appending the blend after the wait does not start it yet.
  EXPECT_EQ(Sprite(t)->blitMode, 0u);
  for (int frame = 1; frame <= 2; ++frame) {
    TASK_RunAll();
    EXPECT_FALSE(SE_IsPlaying(kSound)) << frame;
    EXPECT_EQ(Sprite(t)->blitMode, 0u) << frame;
  }
  TASK_RunAll();
  EXPECT_TRUE(SE_IsPlaying(kSound));
  EXPECT_EQ(Sprite(t)->blitMode, BM_ALPHA);
  EXPECT_EQ(t->exec[0]->current, 2);
  EXPECT_EQ(Sprite(t)->level, 7);  // the blend's first frame is the next one
  const uint16_t expected[] = {4, 8, 12, 16};
  for (uint16_t level : expected) {
    TASK_RunAll();
    EXPECT_EQ(Sprite(t)->level, level);
  }
}

// Appending a sound to an empty slot does not play it, and running the slot does not either, so it
// stays on step 0. TASK_Func_Change enters the step properly, which plays the sound and moves on
// to the wait without a further turn.
TEST_F(Steps, SoundAsTheFirstStepWaitsUntilTheSlotIsSwitchedToIt) {
  TASK* t = SpriteTask();
  STEP_Clear(t, 0);
  STEP_AddSound(t, 0, kSound, 0);
  STEP_AddWait(t, 0, 5);
  TASK_RunAll();
  TASK_RunAll();
  EXPECT_FALSE(SE_IsPlaying(kSound));
  EXPECT_EQ(t->exec[0]->current, 0);
  TASK_Func_Change(t, 0, 0);
  EXPECT_TRUE(SE_IsPlaying(kSound));
  EXPECT_EQ(t->exec[0]->current, 1);
}

// The loop tests share this counter, so each has to reset it before its first frame.
int32_t g_bodyRuns = 0;
// Returning 1 ends the wait on its first call, so one pass through step 0 adds exactly one to the
// counter.
int32_t CountBody(TASK*) {
  ++g_bodyRuns;
  return 1;
}

// The loop count is the total number of body runs, not the number of repeats: 3 gives three runs,
// and 0 gives one just like 1, because the body has already run when the loop step is reached. A
// count of -1 never goes on to the end step.
TEST_F(Steps, LoopRunsItsBodyCountTimesOrForEver) {
  struct Case {
    int32_t count;
    int32_t runs;  // -1: still looping after many frames
  } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    g_bodyRuns = 0;
    TASK* t = SpriteTask();
    const uint32_t serial = t->serial;
    STEP_Clear(t, 0);
    STEP_AddWaitUntil(t, 0, CountBody);
    STEP_AddLoop(t, 0, c.count, 0);
    STEP_AddEnd(t, 0);
    // The limit of 200 frames stops the endless case, and would also stop a finite loop that
    // failed to end.
    for (int frame = 0; frame < 200 && Live(t, serial); ++frame) TASK_RunAll();
    if (c.runs < 0) {
      EXPECT_TRUE(Live(t, serial));
      // The bound leaves room for a pass that takes two frames, which would give about 100 runs in
      // 200 frames.
      EXPECT_GE(g_bodyRuns, 90);
      // The endless task has to be removed by hand, or it would go on adding to the shared
      // counter.
      TASK_Del(t);
    } else {
      EXPECT_FALSE(Live(t, serial));
      EXPECT_EQ(g_bodyRuns, c.runs);
    }
  }
}

// Both loops jump back to step 0, so each outer pass runs the inner loop again: 2 x 3 = 6. If the
// inner count stayed used up after the first pass, the total would be only 2 + 1 + 1 = 4.
TEST_F(Steps, LoopCountIsRestoredForAnOuterLoop) {
  g_bodyRuns = 0;
  TASK* t = SpriteTask();
  const uint32_t serial = t->serial;
  STEP_Clear(t, 0);
  STEP_AddWaitUntil(t, 0, CountBody);
  STEP_AddLoop(t, 0, 2, 0);   // inner: twice
  STEP_AddLoop(t, 0, 3, 0);   // outer: three times
  STEP_AddEnd(t, 0);
  for (int frame = 0; frame < 200 && Live(t, serial); ++frame) TASK_RunAll();
  EXPECT_FALSE(Live(t, serial));
  EXPECT_EQ(g_bodyRuns, 6);
}

// A step of zero frames must still leave its end value behind. The test covers both ways into such
// a step: being appended as the slot's current step, and being reached from a wait.
TEST_F(Steps, ZeroFrameStepsFinishAtOnce) {
  // First steps: the end value is taken at append time and the slot goes on.
  TASK* t = SpriteTask(1, 2);
  const uint32_t serial = t->serial;
  Sprite(t)->level = 9;
  STEP_Clear(t, 0);
  STEP_AddMove(t, 0, 30, 40, 0);
  STEP_AddBlend(t, 0, BM_ADD_LEVEL, STEP_CURRENT, 20, 0);
  STEP_AddScale(t, 0, 256, 512, 0);
  STEP_AddShake(t, 0, 0, 4 << 8, 0, 0);
  EXPECT_EQ(Sprite(t)->x, 30);
  EXPECT_EQ(Sprite(t)->y, 40);
  EXPECT_EQ(Sprite(t)->blitMode, BM_ADD_LEVEL);
  EXPECT_EQ(Sprite(t)->level, 20);
  EXPECT_EQ(Sprite(t)->scaleX, 512);
  EXPECT_EQ(Sprite(t)->scaleY, 512);
  // Four steps have been appended and all four are already over, though no frame has run. The wait
  // added next becomes the current step and gets its full two turns, and the end step frees the
  // task on the third.
  EXPECT_EQ(t->exec[0]->current, 4);
  STEP_AddWait(t, 0, 2);
  STEP_AddEnd(t, 0);
  TASK_RunAll();
  TASK_RunAll();
  EXPECT_TRUE(Live(t, serial));
  TASK_RunAll();
  EXPECT_FALSE(Live(t, serial));

  // Reached from a wait: all pass in the frame the wait ends.
  TASK* u = SpriteTask();
  const uint32_t userial = u->serial;
  STEP_Clear(u, 0);
  STEP_AddWait(u, 0, 2);
  STEP_AddBlend(u, 0, BM_ALPHA, 0, 31, 0);
  STEP_AddScale(u, 0, STEP_CURRENT, 128, 0);
  STEP_AddEnd(u, 0);
  TASK_RunAll();
  EXPECT_EQ(Sprite(u)->level, 0);
  TASK_RunAll();
  EXPECT_EQ(Sprite(u)->level, 31);
  EXPECT_EQ(Sprite(u)->scaleX, 128);
  // The blend and the scale took no turn of their own, but the end step does, so the task lives
  // one frame past the wait.
  TASK_RunAll();
  EXPECT_FALSE(Live(u, userial));
}

// STEP_CURRENT is resolved when the blend starts, not when it is appended: the level is 4 at
// append time but 32 when the wait ends. One turn gives 30, and the other 15 of the 16 frames
// bring it to 0.
TEST_F(Steps, BlendFromTheCurrentLevelStartsFromTheLevelWhenTheStepStarts) {
  TASK* t = SpriteTask();
  Sprite(t)->level = 4;
  STEP_Clear(t, 0);
  STEP_AddWait(t, 0, 2);
  STEP_AddBlend(t, 0, BM_ALPHA, STEP_CURRENT, 0, 16);
  EXPECT_EQ(Sprite(t)->blitMode, 0u);  // not started behind the wait
  TASK_RunAll();
  Sprite(t)->level = 32;  // changed before the wait ends
  TASK_RunAll();
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->level, 30);  // 32 - 32 / 16
  for (int i = 0; i < 15; ++i) TASK_RunAll();
  EXPECT_EQ(Sprite(t)->level, 0);
}

// The two tasks differ in what is missing: the first has no display block, the second has one with
// no sprite in it. Both must end quietly instead of reaching for a sprite.
TEST_F(Steps, StepsThatNeedASpriteEndATaskWithoutOne) {
  // Started at append time: the task ends at its first turn.
  TASK* a = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  const uint32_t aserial = a->serial;
  STEP_Clear(a, 0);
  STEP_AddMove(a, 0, 10, 10, 5);
  STEP_AddEnd(a, 0);
  // Reached later: it ends in the frame the step would start.
  TASK* b = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TASK_Display_Make(b);  // a display block without a sprite
  const uint32_t bserial = b->serial;
  STEP_Clear(b, 0);
  STEP_AddWait(b, 0, 2);
  STEP_AddScale(b, 0, 256, 512, 4);
  TASK_RunAll();
  EXPECT_FALSE(Live(a, aserial));
  EXPECT_TRUE(Live(b, bserial));
  TASK_RunAll();
  EXPECT_FALSE(Live(b, bserial));
}

// The clear comes in the middle of a 100-frame wait with a blend queued behind it. The one-frame
// move added afterwards reaches x = 50 in a single turn, which it could not do if anything of the
// old program were left in front of it.
TEST_F(Steps, ClearFreesTheBlocksAndRestartsAtStepZero) {
  TASK* t = SpriteTask();
  STEP_Clear(t, 0);
  STEP_AddWait(t, 0, 100);
  STEP_AddBlend(t, 0, BM_ALPHA, 0, 10, 10);
  TASK_RunAll();
  STEP_Clear(t, 0);
  const Exec* e = t->exec[0];
  EXPECT_EQ(e->count, 0);
  EXPECT_EQ(e->current, 0);
  EXPECT_EQ(e->state, 1);
  // The loop checks the whole step table, not just the two entries that were used.
  for (const ExecStep& s : e->steps) {
    EXPECT_EQ(s.params, nullptr);
    EXPECT_EQ(s.run, TASK_Func_Idle);
    EXPECT_EQ(s.init, nullptr);
  }
  STEP_AddMove(t, 0, 50, 0, 1);
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->x, 50);
}

// The seventeenth append adds nothing and returns 16, the count already held, so a full slot is
// not reported as 0. STEP_AllocParam does report it, with a null pointer.
TEST_F(Steps, ASlotHoldsSixteenSteps) {
  TASK* t = SpriteTask();
  STEP_Clear(t, 0);
  for (int i = 0; i < kExecSteps; ++i) STEP_AddWait(t, 0, 1);
  EXPECT_EQ(STEP_AddWait(t, 0, 1), kExecSteps);
  EXPECT_EQ(STEP_AllocParam(t, 0, 8), nullptr);
}

// --- millisecond-timed steps ---------------------------------------------

TEST_F(Steps, TimedLevelRisesWithTheClockThenGoesOn) {
  TASK* t = SpriteTask();
  TASK_Exec_Make(t, 0);
  // STEP_SetTimed only fills in the parameters, so the run and init functions are set separately
  // below. STEP_SetTimedWait needs no such call, and returns the step number plus one.
  STEP_SetTimed(t, 0, 0, STEP_KIND_LEVEL_UP, BM_ADD_LEVEL, 0, 32, 100);
  TASK_Func_Set(t, 0, 0, STEP_RunTimed, STEP_InitTimedLevel);
  EXPECT_EQ(STEP_SetTimedWait(t, 0, 1, 50), 2);
  TASK_Func_Change(t, 0, 0);
  EXPECT_EQ(Sprite(t)->blitMode, BM_ADD_LEVEL);
  plat::fakeclock::Advance(50);
  TASK_RunAll();
  // Half of the 100 ms has passed: 32 x 50 / 100 = 16.
  EXPECT_EQ(Sprite(t)->level, 16);
  EXPECT_EQ(t->exec[0]->current, 0);
  plat::fakeclock::Advance(60);
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->level, 32);
  EXPECT_EQ(t->exec[0]->current, 1);
  // The level step overran by 10 ms, but the wait is timed from the turn in which it started. If
  // the overrun counted, 10 + 49 ms would already be past its 50.
  plat::fakeclock::Advance(49);
  TASK_RunAll();
  EXPECT_EQ(t->exec[0]->current, 1);
  plat::fakeclock::Advance(1);
  TASK_RunAll();
  EXPECT_EQ(t->exec[0]->current, 2);
}

// With a duration of -1 the step ends inside TASK_Func_Change, before any turn. It still sets the
// blend mode and leaves the start level of 20, not the end level 0.
TEST_F(Steps, TimedLevelWithNegativeDurationGoesOnAtOnce) {
  TASK* t = SpriteTask();
  TASK_Exec_Make(t, 0);
  STEP_SetTimed(t, 0, 0, STEP_KIND_LEVEL_DOWN, BM_ALPHA, 20, 0, -1);
  TASK_Func_Set(t, 0, 0, STEP_RunTimed, STEP_InitTimedLevel);
  TASK_Func_Change(t, 0, 0);
  EXPECT_EQ(Sprite(t)->blitMode, BM_ALPHA);
  EXPECT_EQ(Sprite(t)->level, 20);
  EXPECT_EQ(t->exec[0]->current, 1);
}

TEST_F(Steps, TimedScaleAndShakeEndOnTheirTargets) {
  TASK* t = SpriteTask(0, 100);
  TASK_Exec_Make(t, 0);
  STEP_SetTimedScale(t, 0, 0, 512, 256, 200);
  TASK_Func_Set(t, 0, 0, STEP_RunTimed, STEP_InitTimedScale);
  STEP_SetTimedShake(t, 0, 1, 16, 100);
  TASK_Func_Set(t, 0, 1, STEP_RunTimed, STEP_InitTimer);
  TASK_Func_Change(t, 0, 0);
  // The scale's own init has already written the start value, before the first turn. At 100 of 200
  // ms the scale is 512 - 256 / 2 = 384.
  EXPECT_EQ(Sprite(t)->scaleX, 512);
  plat::fakeclock::Advance(100);
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->scaleY, 384);
  plat::fakeclock::Advance(100);
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->scaleX, 256);
  ASSERT_EQ(t->exec[0]->current, 1);
  TASK_RunAll();
  // No time has passed since the shake started, so the offset is the full amplitude. The test
  // leaves open which side comes first, hence abs.
  EXPECT_EQ(std::abs(Sprite(t)->y - 100), 16);
  plat::fakeclock::Advance(100);
  TASK_RunAll();
  EXPECT_EQ(Sprite(t)->y, 100);
  EXPECT_EQ(t->exec[0]->current, 2);
}

// This task has no display block at all, and the step must end it at its first turn.
TEST_F(Steps, TimedStepsThatNeedASpriteEndATaskWithoutDisplay) {
  TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  const uint32_t serial = t->serial;
  TASK_Exec_Make(t, 0);
  STEP_SetTimedScale(t, 0, 0, 256, 512, 100);
  TASK_Func_Set(t, 0, 0, STEP_RunTimed, STEP_InitTimer);
  TASK_RunAll();
  EXPECT_FALSE(Live(t, serial));
}

TEST_F(Steps, FollowKeepsTheOffsetUntilTheFollowedSpriteGoes) {
  TASK* leader = SpriteTask(200, 100);
  TASK* f = SpriteTask();
  f->work[3] = leader->index;
  TASK_Exec_Make(f, 0);
  // The 3 is the number of the work word that holds the leader's index, not a task index. The
  // follower is placed at 200 - 10 = 190 and 100 + 5 = 105.
  STEP_SetTimedFollow(f, 0, 0, 3, -10, 5);
  TASK_Func_Set(f, 0, 0, STEP_RunTimed, nullptr);
  EXPECT_EQ(STEP_FollowedTask(f, 0), leader->index);
  TASK_RunAll();
  EXPECT_EQ(Sprite(f)->x, 190);
  EXPECT_EQ(Sprite(f)->y, 105);
  // Only the sprite is freed and the leader task lives on, so the missing sprite alone is enough
  // to make the follow step pass.
  SPR_FreeObject(&leader->disp->sprite);
  TASK_RunAll();
  EXPECT_EQ(f->exec[0]->current, 1);
  EXPECT_EQ(STEP_FollowedTask(f, 0), -1);
}

// Slots run from 0 to 7 and steps from 0 to 15. A setter returns 0 when it refuses and the step
// number plus one when it accepts, so step 15 gives 16. It does not make the slot itself.
TEST_F(Steps, SettersRefuseBadSlotsAndSteps) {
  TASK* t = SpriteTask();
  EXPECT_EQ(STEP_SetTimedWait(t, 0, 0, 10), 0);  // slot 0 not made yet
  TASK_Exec_Make(t, 0);
  EXPECT_EQ(STEP_SetTimedWait(t, 0, 16, 10), 0);
  EXPECT_EQ(STEP_SetTimedWait(t, 8, 0, 10), 0);
  EXPECT_EQ(STEP_SetTimedScale(t, 0, -1, 0, 1, 10), 0);
  EXPECT_EQ(STEP_SetTimedWait(t, 0, 15, 10), 16);
}

// Frame-counted shake about (10, 20): the offset is the amplitude's whole part,
// positive on odd remaining counts, then the amplitude changes (never below
// 0); the frame the count reaches 0 puts the sprite back on its base.
TEST_F(Steps, ShakeAlternatesAboutTheBaseAndEndsOnIt) {
  struct Case {
    const char* what;
    int32_t mode, amplitude, change, frames;
    std::vector<std::array<int32_t, 2>> positions;  // after each frame
  };
  // In the first row the amplitudes are 4, 3 and 2, giving 10 - 4, 10 + 3 and 10 - 2 before the
  // base. In the second, 5 - 3 = 2 and the next change would go below 0, so the offset stays 0. In
  // the third, 0x280 is 2.5 and counts as 2, then grows to 3.
  const Case cases[] = {
      {"across, decaying", 0, 4 << 8, -(1 << 8), 4, {{6, 20}, {13, 20}, {8, 20}, {10, 20}}},
      {"down, clamped at 0", 1, 5 << 8, -(3 << 8), 4, {{10, 15}, {10, 22}, {10, 20}, {10, 20}}},
      {"down, growing halves", 1, 0x280, 0x80, 3, {{10, 22}, {10, 17}, {10, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TASK* t = SpriteTask(10, 20);
    STEP_Clear(t, 0);
    STEP_AddShake(t, 0, c.mode, c.amplitude, c.change, c.frames);
    STEP_AddWait(t, 0, 100);
    for (size_t frame = 0; frame < c.positions.size(); ++frame) {
      TASK_RunAll();
      EXPECT_EQ((std::array<int32_t, 2>{Sprite(t)->x, Sprite(t)->y}), c.positions[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(t->exec[0]->current, 1);
    TASK_Del(t);
  }
}

// Mode 2 draws x then y from the game's generator on the odd counts only (a
// negative offset keeps the base); seed 7 draws 61, 17422, 15215, 7040, 15521.
TEST_F(Steps, RandomShakeDrawsTwiceOnOddCounts) {
  TASK* t = SpriteTask(10, 20);
  STEP_Clear(t, 0);
  STEP_AddShake(t, 0, 2, 8 << 8, -(1 << 8), 4);
  STEP_AddWait(t, 0, 100);
  plat::Srand(7);
  // The amplitude has dropped from 8 to 7 by the second frame, so the draws are taken modulo 7: 61
  // gives 5 and 17422 gives 6. The last frame also has an odd count and uses up two draws,
  // although it ends on the base.
  const std::array<int32_t, 2> expected[] = {{10, 20}, {15, 26}, {10, 20}, {10, 20}};  // 61 % 7, 17422 % 7
  for (const auto& e : expected) {
    TASK_RunAll();
    EXPECT_EQ((std::array<int32_t, 2>{Sprite(t)->x, Sprite(t)->y}), e);
  }
  EXPECT_EQ(plat::Rand(), 15521);  // four draws in all
}

// The scale step moves both scales by (target - current) / remaining in 8.8.
TEST_F(Steps, ScaleStepsBothScalesToTheTarget) {
  TASK* t = SpriteTask();
  STEP_Clear(t, 0);
  STEP_AddScale(t, 0, 256, 512, 3);
  // The division truncates, and what it drops is made up later: 256 / 3 = 85, then 171 / 2 = 85,
  // then the remaining 86.
  const uint16_t grow[] = {341, 426, 512};
  for (uint16_t v : grow) {
    TASK_RunAll();
    EXPECT_EQ(Sprite(t)->scaleX, v);
    EXPECT_EQ(Sprite(t)->scaleY, v);
  }
  // From the current scales (x and y apart) when the step starts.
  TASK* u = SpriteTask();
  Sprite(u)->scaleX = 300;
  Sprite(u)->scaleY = 200;
  STEP_Clear(u, 0);
  STEP_AddWait(u, 0, 1);
  STEP_AddScale(u, 0, STEP_CURRENT, 100, 2);
  STEP_AddWait(u, 0, 100);
  TASK_RunAll();  // the wait ends, the scale starts
  // Each axis has its own distance to 100: x goes down by 200 / 2 = 100 and y by 100 / 2 = 50, so
  // both arrive in the same frame.
  const std::array<uint16_t, 2> shrink[] = {{200, 150}, {100, 100}};
  for (const auto& v : shrink) {
    TASK_RunAll();
    EXPECT_EQ((std::array<uint16_t, 2>{Sprite(u)->scaleX, Sprite(u)->scaleY}), v);
  }
  EXPECT_EQ(u->exec[0]->current, 2);
}

// Sound mode 1 plays looping (still playing past the sound's end), mode 2
// ends that looping play.
TEST_F(Steps, SoundStepsLoopAndStop) {
  TASK* t = SpriteTask();
  STEP_Clear(t, 0);
  // The wait comes first because a sound appended as the first step would not play until the slot
  // is switched to it.
  STEP_AddWait(t, 0, 1);
  STEP_AddSound(t, 0, kSound, 1);
  STEP_AddWait(t, 0, 2);
  STEP_AddSound(t, 0, kSound, 2);
  STEP_AddWait(t, 0, 100);
  TASK_RunAll();
  EXPECT_EQ(SE_GetRow(kSound)->loops, 1);
  EXPECT_TRUE(SND_GetStatus(SE_GetBuffer(kSound)) & plat::snd::kStatusLooping);
  plat::fakeclock::Advance(3000);  // three times the sound's length
  TASK_RunAll();
  EXPECT_TRUE(SE_IsPlaying(kSound));
  // This is the second turn of the two-frame wait, so the stop step runs and passes in the same
  // frame, leaving step 4 current.
  TASK_RunAll();
  EXPECT_EQ(t->exec[0]->current, 4);
  EXPECT_EQ(SE_GetRow(kSound)->loops, 0);
  EXPECT_FALSE(SE_IsPlaying(kSound));
}

}  // namespace
