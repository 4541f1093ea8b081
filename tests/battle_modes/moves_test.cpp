// Scripted character moves on a headless battle world: each kind of move
// from its start to its end, queues worked through in order, the full and
// the refused record, the count of running records behind wait kind 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/director/director_text.h"
#include "battle_modes/moves/moves.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/window.h"
#include "tests/support/battle_harness.h"

namespace {

using testsupport::BattleHarness;

class MovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<BattleHarness>();
    ASSERT_TRUE(h_->ok());
    mSCR_Data_Clear();
    BattleView = h_->view();
    BattleKind = 1;  // staging a scene, as after the battle start
    AdvWaitMode = 1;
    DebugMode = 1;  // notices are shown (and recorded) only in the debug mode
  }
  void TearDown() override {
    mSCR_Mech_Del(-1);
    mSCR_Data_Clear();
    BattleView = nullptr;
    DebugMode = 0;
    BattleKind = 0;
    h_.reset();
  }
  static size_t Notices() { return plat::win::headless::MessageBoxes().size(); }
  // Whether the last notice shows the text (after the notice box's prefix).
  static bool LastNoticeIs(const std::string& text) {
    const auto& b = plat::win::headless::MessageBoxes();
    return !b.empty() && b.back().text.ends_with(text);
  }
  static TASK* Put(int id, int team, int x, int y, int type = 2) {
    mSCR_Mech_Put(team, id, 1, 0, type, x, y, 0);
    return MEKA_GetLive(id);
  }
  static SpriteObject* Sprite(TASK* t) { return SPR_GetObject(t->disp->sprite); }
  static int Used(int id) {
    int n = 0;
    for (const ChrMovEntry& e : ChrMovRecords[id].entries) n += e.used;
    return n;
  }
  // Frames until the mech's record stops running (limit + 1 when it never does).
  int RunUntilDone(int id, int limit) {
    for (int f = 1; f <= limit; ++f) {
      h_->Frame(0);
      if (!ChrMovRecords[id].running) return f;
    }
    return limit + 1;
  }
  std::unique_ptr<BattleHarness> h_;
};

// A walk ends exactly on its point; the queue takes its legs in order, and
// the wait for the end of the moves holds the script until the last one.
TEST_F(MovesTest, WalksReachTheirPointsInOrderAndEndTheMoveWait) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  mSCR_Chr_Mov_Walk(1, 380, 200, 1, 3);
  mSCR_Chr_Mov_Turn(1, 0, 10);
  mSCR_Chr_Mov_Walk(1, 380, 150, 2, 5);
  EXPECT_EQ(Used(1), 3);
  EXPECT_EQ(mSCR_Chk_MovEnd(), 1);  // filled, not started
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(g_Director.movesRunning, 1);
  EXPECT_EQ(ChrMovRecords[1].running, 1);
  EXPECT_EQ(MEKA_Block(t)->motionState, 1);
  EXPECT_EQ(MEKA_Block(t)->speedClass, 3);
  EXPECT_EQ(t->exec[1]->current, 5);
  mSCR_Wait_MovEnd();
  EXPECT_EQ(AdvWaitMode, 0u);

  int firstLeg = 0, secondLeg = 0;
  bool ended = false;
  for (int f = 1; f <= 400 && !ended; ++f) {
    h_->Frame(0);
    if (firstLeg == 0 && ChrMovRecords[1].current == 1) {
      firstLeg = f;
      // Arrived on the point itself and standing there while it turns.
      EXPECT_EQ(t->motion->ipos[0], 380);
      EXPECT_EQ(t->motion->ipos[1], 200);
      EXPECT_EQ(MEKA_Block(t)->motionState, 0);
    }
    if (secondLeg == 0 && ChrMovRecords[1].current == 2) {
      secondLeg = f;
      EXPECT_EQ(MEKA_Block(t)->motionState, 2);  // the dash
    }
    ended = mSCR_Wait_Check() == 0;
    if (!ended) {
      EXPECT_EQ(AdvWaitMode, 0u);
    }
  }
  ASSERT_TRUE(ended);
  EXPECT_GT(firstLeg, 10);  // 80 pixels at 3 a frame
  EXPECT_EQ(secondLeg, firstLeg + 10);
  EXPECT_EQ(AdvWaitMode, 1u);
  EXPECT_EQ(t->motion->ipos[0], 380);
  EXPECT_EQ(t->motion->ipos[1], 150);
  EXPECT_EQ(MEKA_Block(t)->motionState, 0);
  EXPECT_EQ(g_Director.movesRunning, 0);
  EXPECT_EQ(ChrMovRecords[1].running, 0);
  EXPECT_EQ(Used(1), 0);
  EXPECT_EQ(ChrMovRecords[1].placementKind, 2);  // kept for the fight's control
}

// A walk to where the mech stands never arrives: it waits for something
// else to move the mech.
TEST_F(MovesTest, AWalkToTheMechsOwnPointWaits) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  mSCR_Chr_Mov_Walk(1, 300, 200, 0, 0);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(RunUntilDone(1, 60), 61);
  EXPECT_EQ(g_Director.movesRunning, 1);
  EXPECT_EQ(mSCR_Chk_MovEnd(), 0);
}

// A walk to a point more than 46,341 pixels away (whose squared distance
// passes 32 bits) is far from arriving; a point beyond what positions hold
// is refused with a notice.
TEST_F(MovesTest, AWalkToAFarPointDoesNotArriveAtOnce) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  const size_t notices = Notices();
  mSCR_Chr_Mov_Walk(1, 60000, 200, 1, 0);
  EXPECT_EQ(Notices(), notices + 1);
  EXPECT_TRUE(LastNoticeIs("mSCR_Chr_Mov_Walk: position (60000, 200, 0) lies beyond +-16383"));
  EXPECT_EQ(Used(1), 0);
  TASK_Motion_SetPos(t->motion, -32000, 200, 0);
  mSCR_Chr_Mov_Walk(1, 16000, 200, 1, 0);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(RunUntilDone(1, 5), 6);
  EXPECT_NE(t->motion->ipos[0], 16000);
}

// A turn shows its direction unless the mech is locked on a target; either
// way it counts its frames.
TEST_F(MovesTest, TurnsFaceTheirDirectionUnlessLockedAndCountFrames) {
  struct Case {
    int lock;  // the lock point given a target, -1 none
    int direction, frames, expected;
  };
  // Only the origin lock point keeps the facing: the move target is filled
  // by the automatic targeting on every frame of a fight.
  // Counts of zero or less (script numbers) run out on the first frame.
  for (const Case c : {Case{-1, 4, 3, 3}, Case{-1, 6, 1, 1}, Case{0, 4, 5, 5}, Case{1, 2, 2, 2}, Case{2, 3, 1, 1},
                       Case{-1, 5, 0, 1}, Case{-1, 7, INT32_MIN, 1}}) {
    SCOPED_TRACE(c.lock);
    const bool locked = c.lock == 0;
    TASK* t = Put(1, 1, 300, 200);
    TASK* other = Put(2, 0, 200, 200);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(other, nullptr);
    if (c.lock >= 0) WAZA_Block(t)->lock[c.lock].target = WAZA_Link(other);
    TASK_Func_Change(t, 3, 0);
    Sprite(t)->patternOffset = 1;
    mSCR_Chr_Mov_Turn(1, c.direction, c.frames);
    mSCR_Chr_Mov_Start();
    EXPECT_EQ(Sprite(t)->patternOffset, locked ? 1 : c.direction);
    EXPECT_EQ(t->exec[3]->current, locked ? 0 : 1);
    EXPECT_EQ(RunUntilDone(1, 30), c.expected);
    if (!locked) {
      EXPECT_EQ(Sprite(t)->patternOffset, c.direction);
    }
    EXPECT_EQ(g_Director.movesRunning, 0);
    mSCR_Mech_Del(-1);
  }
}

// A skill move starts the skill; with frames 0 the next move starts in the
// same call, else the frames are counted, only while the mech is not in
// the air.
TEST_F(MovesTest, SkillMovesStartTheSkillAndCountOnTheGround) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  mSCR_Chr_Mov_Waza(1, 0, 0);
  mSCR_Chr_Mov_Turn(1, 2, 50);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(MEKA_Block(t)->wazaRunning, 1);
  EXPECT_EQ(WAZA_Block(t)->skill, 0);
  EXPECT_EQ(ChrMovRecords[1].current, 1);
  EXPECT_EQ(Sprite(t)->patternOffset, 2);
  mSCR_Mech_Del(-1);

  t = Put(1, 1, 300, 200);
  mSCR_Chr_Mov_Waza(1, 0, 4);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(MEKA_Block(t)->wazaRunning, 1);
  EXPECT_EQ(ChrMovRecords[1].current, 0);
  // Held in the air: the frames wait for the landing.
  MEKA_Block(t)->hoverHeight = 0;
  for (int f = 0; f < 6; ++f) {
    t->motion->pos[2] = 40 << 16;
    t->motion->ipos[2] = 40;
    mSCR_Chr_Mov_Proc(t);
  }
  EXPECT_EQ(ChrMovRecords[1].entries[0].b, 4);
  t->motion->pos[2] = t->motion->ipos[2] = 0;
  for (int f = 0; f < 3; ++f) mSCR_Chr_Mov_Proc(t);
  EXPECT_EQ(ChrMovRecords[1].running, 1);
  mSCR_Chr_Mov_Proc(t);
  EXPECT_EQ(ChrMovRecords[1].running, 0);
  EXPECT_EQ(g_Director.movesRunning, 0);
}

// An animation move plays its sequence; 999 frames wait for its end (an end
// flag left from an earlier animation does not count), other counts freeze
// a sequence that ended on its last picture until the frames run out.
TEST_F(MovesTest, AnimationMovesPlayUntilTheirEndOrTheirFrames) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  WAZA_Block(t)->frameFinished = 1;  // a walk's stride ended just before
  mSCR_Chr_Mov_Anim(1, 4, 0, 999);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(t->disp->anim, 4);
  EXPECT_EQ(Sprite(t)->animating, 1);
  const int ended = RunUntilDone(1, 200);
  EXPECT_GT(ended, 1);
  EXPECT_LT(ended, 200);
  EXPECT_EQ(g_Director.movesRunning, 0);

  mSCR_Chr_Mov_Anim(1, 4, 0, 150);
  mSCR_Chr_Mov_Start();
  int frozenAt = 0;
  for (int f = 1; f < 140 && (frozenAt == 0 || f < frozenAt + 3); ++f) {
    h_->Frame(0);
    if (frozenAt == 0 && WAZA_Block(t)->frameFinished) frozenAt = f;
  }
  ASSERT_GT(frozenAt, 0);
  EXPECT_EQ(Sprite(t)->animating, 0);
  EXPECT_EQ(ChrMovRecords[1].running, 1);
  EXPECT_EQ(ChrMovRecords[1].entries[0].n, 150 - frozenAt - 2);
  // The last frame lets the sprite animate again and ends the move.
  ChrMovRecords[1].entries[0].n = 1;
  mSCR_Chr_Mov_Proc(t);
  EXPECT_EQ(Sprite(t)->animating, 1);
  EXPECT_EQ(ChrMovRecords[1].running, 0);
  EXPECT_EQ(g_Director.movesRunning, 0);
}

// A hidden mech shows again when its frames run out.
TEST_F(MovesTest, AHideMoveShowsTheMechAgainAfterItsFrames) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  ChrMovEntry& e = ChrMovRecords[1].entries[0];
  e.used = 1;
  e.kind = kMovHide;
  e.a = 3;
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(Sprite(t)->visible, 0);
  h_->Frame(0);
  h_->Frame(0);
  EXPECT_EQ(Sprite(t)->visible, 0);
  h_->Frame(0);
  EXPECT_EQ(Sprite(t)->visible, 1);
  EXPECT_EQ(ChrMovRecords[1].running, 0);
}

// Warps run the motion state and end when the mech leaves it.
TEST_F(MovesTest, WarpMovesEndWhenTheMotionStateEnds) {
  const struct {
    void (*set)(int);
    int state;
  } cases[] = {{mSCR_Chr_Mov_Act8, 8}, {mSCR_Chr_Mov_Act9, 9}, {mSCR_Chr_Mov_Act10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    TASK* t = Put(1, 1, 300, 200);
    ASSERT_NE(t, nullptr);
    c.set(1);
    mSCR_Chr_Mov_Start();
    EXPECT_EQ(MEKA_Block(t)->motionState, c.state);
    EXPECT_EQ(ChrMovRecords[1].running, 1);
    EXPECT_LE(RunUntilDone(1, 200), 200);
    EXPECT_EQ(MEKA_Block(t)->motionState, 0);
    EXPECT_EQ(g_Director.movesRunning, 0);
    mSCR_Mech_Del(-1);
  }
}

// A queue of only a defeat clears at once, and the mech's delayed defeat
// starts on the next frame: the runner ends the task.
TEST_F(MovesTest, ADefeatMoveClearsAtOnceAndDefeatsTheMechNextFrame) {
  Put(0, 0, 200, 200, 0);
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  mSCR_Chr_Mov_Flag(1);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(ChrMovRecords[1].running, 0);
  EXPECT_EQ(Used(1), 0);
  EXPECT_EQ(g_Director.movesRunning, 0);
  EXPECT_EQ(MEKA_Block(t)->defeatCountdown, 1);
  EXPECT_NE(MEKA_GetLive(1), nullptr);
  h_->Frame(0);
  EXPECT_EQ(MEKA_GetLive(1), nullptr);
}

// Records whose moves all finish at once leave the count of running
// records as it was; clearing such a mech later does not lower the count
// of a record that still runs.
TEST_F(MovesTest, QueuesThatFinishAtOnceLeaveTheCountToTheOthers) {
  Put(1, 1, 300, 200);
  Put(2, 1, 400, 200);
  Put(3, 1, 500, 200);
  mSCR_Chr_Mov_Waza(1, 0, 0);
  mSCR_Chr_Mov_Turn(2, 0, 100);
  mSCR_Chr_Mov_Waza(3, 0, 0);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(g_Director.movesRunning, 1);
  EXPECT_EQ(ChrMovRecords[1].running, 0);
  EXPECT_EQ(ChrMovRecords[3].running, 0);
  mSCR_Mech_Del(1);
  mSCR_Mech_Del(3);
  EXPECT_EQ(g_Director.movesRunning, 1);
  EXPECT_EQ(mSCR_Chk_MovEnd(), 0);
  // Mechs without moves keep their control.
  TASK* idle = Put(4, 1, 600, 200);
  TASK_Func_Change(idle, 1, 2);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(idle->exec[1]->current, 2);
  EXPECT_EQ(g_Director.movesRunning, 1);
}

// Setting a move: the 25th for one mech shows the notice and is not stored
// (the first 24 run); a mech ID with no mech or outside the table shows a
// notice and stores nothing; the executor refuses bad entries.
TEST_F(MovesTest, FullRecordsAndMissingMechsAreRefusedWithANotice) {
  TASK* t = Put(1, 1, 300, 200);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < kChrMovEntries; ++i) mSCR_Chr_Mov_Turn(1, i % 8, 1);
  EXPECT_EQ(Used(1), kChrMovEntries);
  const size_t before = Notices();
  mSCR_Chr_Mov_Turn(1, 3, 1);
  EXPECT_EQ(Notices(), before + 1);
  EXPECT_TRUE(LastNoticeIs(kTextChrMovFull));
  EXPECT_EQ(mSCR_Chr_Mov_Set(1), -1);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(RunUntilDone(1, 40), kChrMovEntries);
  EXPECT_EQ(Sprite(t)->patternOffset, (kChrMovEntries - 1) % 8);

  const struct {
    std::function<void()> set;
    int id;
    const char* text;
  } refused[] = {
      {[] { mSCR_Chr_Mov_Walk(5, 10, 10, 1, 2); }, 5, "mSCR_Chr_Mov_Walk: no mech is placed at ID 5"},
      {[] { mSCR_Chr_Mov_Turn(6, 1, 1); }, 6, "mSCR_Chr_Mov_Turn: no mech is placed at ID 6"},
      {[] { mSCR_Chr_Mov_Waza(7, 0, 0); }, 7, "mSCR_Chr_Mov_Waza: no mech is placed at ID 7"},
      {[] { mSCR_Chr_Mov_Anim(8, 1, 0, 9); }, 8, "mSCR_Chr_Mov_Anim: no mech is placed at ID 8"},
      {[] { mSCR_Chr_Mov_Flag(9); }, 9, "mSCR_Chr_Mov_Flag: no mech is placed at ID 9"},
      {[] { mSCR_Chr_Mov_Act8(10); }, 10, "mSCR_Chr_Mov_Act8: no mech is placed at ID 10"},
      {[] { mSCR_Chr_Mov_Act9(11); }, 11, "mSCR_Chr_Mov_Act9: no mech is placed at ID 11"},
      {[] { mSCR_Chr_Mov_Act10(12); }, 12, "mSCR_Chr_Mov_Act10: no mech is placed at ID 12"},
      {[] { mSCR_Chr_Mov_Walk(32, 10, 10, 1, 2); }, -1, "mSCR_Chr_Mov_Walk: mech ID 32 is outside 0..31"},
      {[] { mSCR_Chr_Mov_Turn(-1, 1, 1); }, -1, "mSCR_Chr_Mov_Turn: mech ID -1 is outside 0..31"},
  };
  for (const auto& r : refused) {
    const size_t n = Notices();
    r.set();
    EXPECT_EQ(Notices(), n + 1) << r.text;
    EXPECT_TRUE(LastNoticeIs(r.text)) << r.text;
    if (r.id >= 0) {
      EXPECT_EQ(Used(r.id), 0) << r.text;
    }
  }
  // A mech placed later at a refused ID starts with an empty record.
  Put(5, 1, 100, 100);
  mSCR_Chr_Mov_Start();
  EXPECT_EQ(ChrMovRecords[5].running, 0);
  EXPECT_EQ(g_Director.movesRunning, 0);

  mSCR_Chr_Mov_Turn(1, 0, 1);
  EXPECT_EQ(mSCR_Chr_Mov_Exec(1, 0), 0);
  for (const auto& [id, e] : std::vector<std::pair<int, int>>{{1, -1}, {1, 24}, {1, 1}, {6, 0}, {40, 0}, {-3, 0}})
    EXPECT_EQ(mSCR_Chr_Mov_Exec(id, e), -1) << id << " " << e;
}

}  // namespace
