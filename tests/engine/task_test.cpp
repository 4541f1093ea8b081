// The task pool and scheduler: walk order across kills and frees, passes by
// priority, step changes, run mask, click picking and the pool's guards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/shell.h"
#include "engine/tasks/task.h"
#include "engine/shell/text_cp932.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/window.h"

namespace {

std::vector<std::string> g_log;

// What each test task does in its turn, by its first work word.
enum Action : int32_t {
  kIdle = 0,
  kKill,          // returns TASK_KILL
  kDelSelf,       // TASK_Del(self) and returns its result
  kDelSelfKill,   // TASK_Del(self), then returns TASK_KILL
  kDelNext,       // frees the task after it, returns its own next
  kDelNextStale,  // frees the task after it, returns the next read before that
  kMakeChild,     // makes a child task once
  kReturnBogus,   // returns an index that is no live task
};

int32_t Step(TASK* t, int) {
  g_log.push_back(std::to_string(t->work[1]));
  switch (t->work[0]) {
    case kKill:
      return TASK_KILL;
    case kDelSelf:
      return TASK_Del(t);
    case kDelSelfKill:
      TASK_Del(t);
      return TASK_KILL;
    case kDelNext:
      TASK_Del(TASK_Get(t->next));
      return t->next;
    case kDelNextStale: {
      const int32_t stale = t->next;
      TASK_Del(TASK_Get(t->next));
      return stale;
    }
    case kMakeChild:
      if (!t->work[2]) {
        t->work[2] = 1;
        TASK* c = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
        c->work[1] = t->work[1] * 10;
        TASK_Exec_Make(c, 0);
        TASK_Func_Set(c, 0, 0, Step, nullptr);
      }
      return t->next;
    case kReturnBogus:
      return 4000;
    default:
      return t->next;
  }
}

// A task with one slot running Step; its name is logged when it runs.
TASK* Make(int name, Action action = kIdle, int priority = 4, int group = TASK_GROUP_SYSTEM) {
  TASK* t = TASK_Make(TT_PARTS, group, 0);
  EXPECT_NE(t, nullptr);
  t->priority = static_cast<int8_t>(priority);
  t->work[0] = action;
  t->work[1] = name;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, Step, nullptr);
  return t;
}

std::vector<std::string> Names(std::initializer_list<int> names) {
  std::vector<std::string> v;
  for (int n : names) v.push_back(std::to_string(n));
  return v;
}

int LiveCount() {
  int n = 0;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) ++n;
  return n;
}

// Every record not in the active list is on the free list, once.
void ExpectPoolConsistent() {
  std::vector<int> seen(kTaskCount, 0);
  int prev = -1;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    ASSERT_TRUE(TASK_DATA.rec[i]->active);
    ASSERT_EQ(TASK_DATA.rec[i]->prev, prev);
    ++seen[i];
    prev = i;
  }
  EXPECT_EQ(TASK_DATA.activeTail, prev);
  for (int32_t i = TASK_DATA.freeHead; i >= 0; i = TASK_DATA.rec[i]->freeLink) {
    ASSERT_FALSE(TASK_DATA.rec[i]->active);
    ++seen[i];
  }
  for (int i = 0; i < kTaskCount; ++i) ASSERT_EQ(seen[i], 1) << "record " << i;
}

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
    RunMask = 0xFF;
    g_log.clear();
    ASSERT_EQ(TASK_InitPool(), 1);
  }
  void TearDown() override {
    TASK_FreePool();
    plat::debugcapture::Enable(false);
  }
};

TEST_F(TaskTest, KilledOrSelfFreedTaskContinuesWithItsSuccessor) {
  for (Action a : {kKill, kDelSelf, kDelSelfKill}) {
    TASK_FreePool();
    ASSERT_EQ(TASK_InitPool(), 1);
    g_log.clear();
    Make(1);
    Make(2, a);
    Make(3);
    TASK_RunAll();
    EXPECT_EQ(g_log, Names({1, 2, 3})) << a;
    EXPECT_EQ(LiveCount(), 2) << a;
    ExpectPoolConsistent();
  }
}

TEST_F(TaskTest, FreeingTheNextTaskSkipsIt) {
  Make(1, kDelNext);
  Make(2);
  Make(3);
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({1, 3}));
  ExpectPoolConsistent();
}

TEST_F(TaskTest, ReturnedIndexOfAFreedTaskGoesOnFromASafePoint) {
  Make(1, kDelNextStale);  // returns the index of the task it just freed
  Make(2);
  Make(3);
  Make(4, kReturnBogus);
  Make(5);
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({1, 3, 4, 5}));
  EXPECT_NE(plat::debugcapture::Take().find("not a live task"), std::string::npos);
  ExpectPoolConsistent();
}

int32_t g_destructorVictim = -1;
int32_t FreeVictim(TASK*) {
  TASK_Del(TASK_Get(g_destructorVictim));
  return 1;
}

TEST_F(TaskTest, DestructorThatFreesTheNextTask) {
  TASK* a = Make(1, kKill);
  TASK* b = Make(2);
  TASK* c = Make(3);
  a->destructor = FreeVictim;
  g_destructorVictim = b->index;
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({1, 3}));
  EXPECT_FALSE(b->active);

  // TASK_Del itself reports the first live follower.
  TASK* d = Make(4);
  TASK* e = Make(5);
  TASK* f = Make(6);
  d->destructor = FreeVictim;
  g_destructorVictim = e->index;
  EXPECT_EQ(TASK_Del(d), f->index);
  EXPECT_TRUE(c->active);
  ExpectPoolConsistent();
}

TEST_F(TaskTest, DeletingAFreedTaskDoesNothing) {
  TASK* a = Make(1);
  Make(2);
  EXPECT_GE(TASK_Del(a), 0);
  const int32_t freeTail = TASK_DATA.freeTail;
  const uint16_t count = TASK_DATA.count[TT_PARTS];
  EXPECT_EQ(TASK_Del(a), -1);
  EXPECT_EQ(TASK_DATA.freeTail, freeTail);
  EXPECT_EQ(TASK_DATA.count[TT_PARTS], count);
  ExpectPoolConsistent();
}

TEST_F(TaskTest, TaskMadeInAHighPassRunsInPassFourOfTheSameFrame) {
  Make(1, kMakeChild, 8);
  Make(2, kMakeChild, 2);
  TASK_RunAll();
  // The child of the priority-8 task runs this frame; the priority-2 task's
  // child is made after pass 4 and first runs in the next frame.
  EXPECT_EQ(g_log, Names({1, 10, 2}));
  g_log.clear();
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({1, 10, 20, 2}));
}

TEST_F(TaskTest, RunMaskWithoutTheBattleBitSkipsBattleTasks) {
  Make(1, kIdle, 4, TASK_GROUP_BATTLE);
  Make(2, kIdle, 4, TASK_GROUP_SYSTEM);
  Make(3, kIdle, 3, TASK_GROUP_BATTLE);
  RunMask = 0xFB;
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({2}));
  RunMask = 0xFF;
  g_log.clear();
  TASK_RunAll();
  EXPECT_EQ(g_log, Names({1, 2, 3}));
}

int g_inits = 0;
int32_t InitNext(TASK*, int, int) {
  ++g_inits;
  return TASK_NEXT;
}
int32_t InitStay(TASK*, int, int) {
  ++g_inits;
  return 0;
}

TEST_F(TaskTest, TaskNextChainsAdvanceSeveralSteps) {
  TASK* t = Make(1);
  for (int s = 0; s < 3; ++s) TASK_Func_Set(t, 0, s, TASK_Func_Idle, InitNext);
  TASK_Func_Set(t, 0, 3, TASK_Func_Idle, InitStay);
  g_inits = 0;
  EXPECT_EQ(TASK_Func_Change(t, 0, 0), t->next);
  EXPECT_EQ(t->exec[0]->current, 3);
  EXPECT_EQ(g_inits, 4);
}

int32_t ChangeToOne(TASK* t, int slot) { return TASK_Func_Change(t, slot, 1); }

TEST_F(TaskTest, RunningPastStepFifteenEndsTheTask) {
  TASK* t = Make(1);
  Make(2);
  for (int s = 0; s < kExecSteps; ++s) TASK_Func_Set(t, 0, s, TASK_Func_Idle, InitNext);
  EXPECT_EQ(TASK_Func_Change(t, 0, 12), TASK_KILL);
  std::string text = plat::debugcapture::Take();
  char expected[128];
  std::snprintf(expected, sizeof expected, kTextFuncChangeRange, 16);
  EXPECT_NE(text.find(expected), std::string::npos);

  // From a run function the result frees the task, and the walk goes on.
  TASK_Func_Set(t, 0, 0, ChangeToOne, nullptr);
  t->exec[0]->current = 0;
  g_log.clear();
  TASK_RunAll();
  EXPECT_FALSE(t->active);
  EXPECT_EQ(g_log, Names({2}));
  ExpectPoolConsistent();
}

TEST_F(TaskTest, StepAndSlotOutOfRangeAreRefused) {
  TASK* t = Make(1);
  // A negative step ends the task like one past 15.
  EXPECT_EQ(TASK_Func_Change(t, 0, -1), TASK_KILL);
  EXPECT_EQ(t->exec[0]->current, 0);
  // A slot of 8 or more, or one never made, changes nothing.
  EXPECT_EQ(TASK_Func_Change(t, 8, 0), t->next);
  EXPECT_EQ(TASK_Func_Change(t, 3, 0), t->next);
  EXPECT_EQ(TASK_Exec_Make(t, 8), nullptr);
  EXPECT_EQ(TASK_Exec_Make(t, -1), nullptr);
  EXPECT_EQ(TASK_Func_Set(t, 8, 0, TASK_Func_Idle, nullptr), 0);
  EXPECT_EQ(TASK_Func_Set(t, 0, 16, TASK_Func_Idle, nullptr), 0);
  EXPECT_EQ(TASK_Func_Set(t, 0, -1, TASK_Func_Idle, nullptr), 0);
  // A second make of a slot keeps the first.
  Exec* e = t->exec[0];
  EXPECT_EQ(TASK_Exec_Make(t, 0), e);
}

int32_t InitDeletesOwnTask(TASK* t, int, int) {
  TASK_Del(t);
  return TASK_NEXT;
}

TEST_F(TaskTest, InitThatFreesItsTaskStopsTheChange) {
  TASK* t = Make(1);
  TASK* u = Make(2);
  TASK_Func_Set(t, 0, 1, TASK_Func_Idle, InitDeletesOwnTask);
  EXPECT_EQ(TASK_Func_Change(t, 0, 1), u->index);
  EXPECT_FALSE(t->active);
  ExpectPoolConsistent();
}

TEST_F(TaskTest, EndedSlotFreesTheTaskAtItsNextTurn) {
  TASK* t = Make(1);
  TASK_Func_Set(t, 0, 1, nullptr, nullptr);
  TASK_Func_Change(t, 0, 1);
  EXPECT_EQ(t->exec[0]->state, -1);
  EXPECT_TRUE(t->active);
  TASK_RunAll();
  EXPECT_FALSE(t->active);
}

TEST_F(TaskTest, ExhaustedPoolReturnsNullAndRecoversAfterAFree) {
  std::vector<TASK*> all;
  for (int i = 0; i < kTaskCount; ++i) {
    TASK* t = TASK_Make(TT_EFFECT, TASK_GROUP_BATTLE, 8);
    ASSERT_NE(t, nullptr) << i;
    all.push_back(t);
  }
  EXPECT_EQ(TASK_Make(TT_EFFECT, TASK_GROUP_BATTLE, 8), nullptr);
  EXPECT_EQ(TASK_DATA.freeHead, -1);
  TASK_Del(all[10]);
  TASK* again = TASK_Make(TT_MENU_BRAIN, TASK_GROUP_SYSTEM, 0);
  ASSERT_EQ(again, all[10]);
  // A record made again carries nothing of its last life.
  EXPECT_EQ(again->priority, 4);
  EXPECT_EQ(again->type, TT_MENU_BRAIN);
  EXPECT_EQ(again->group, TASK_GROUP_SYSTEM);
  for (Exec* e : again->exec) EXPECT_EQ(e, nullptr);
  EXPECT_EQ(again->disp, nullptr);
  EXPECT_EQ(again->data, nullptr);
  EXPECT_EQ(TASK_Count_Effects(), static_cast<uint32_t>(kTaskCount - 1));
  TASK_Del_Effects();
  EXPECT_EQ(TASK_Count_Effects(), 0u);
  EXPECT_EQ(LiveCount(), 1);
  ExpectPoolConsistent();
}

TEST_F(TaskTest, FreedRecordsAreReusedLongestFreeFirst) {
  TASK* a = Make(1);
  TASK* b = Make(2);
  const int32_t firstFree = TASK_DATA.freeHead;
  TASK_Del(b);
  TASK_Del(a);
  // Both went to the tail of the free list: the untouched records come first.
  EXPECT_EQ(TASK_Make(TT_PARTS, 1, 0)->index, firstFree);
}

TEST_F(TaskTest, ClickPickingByLevel) {
  TASK* high = TASK_Make(TT_MENU_BRAIN, TASK_GROUP_SYSTEM, 0);
  TASK* low = TASK_Make(TT_MENU_BRAIN, TASK_GROUP_SYSTEM, 0);
  TASK* away = TASK_Make(TT_MENU_BRAIN, TASK_GROUP_SYSTEM, 0);
  const int32_t big[4] = {0, 0, 100, 100};
  const int32_t small[4] = {40, 40, 60, 60};
  const int32_t far[4] = {300, 300, 310, 310};
  TASK_Click_Set(high, 0, 8, big);
  TASK_Click_Set(low, 0, 2, small);
  TASK_Click_Set(away, 0, 5, far);

  EXPECT_EQ(TASK_Click_Pick(60, 60), low);  // edges included; the lowest level wins
  EXPECT_EQ(high->click->hover, 2);
  EXPECT_EQ(low->click->hover, 2);
  EXPECT_EQ(away->click->hover, 0);
  EXPECT_EQ(low->click->focus, 2);
  EXPECT_EQ(high->click->focus, 0);

  EXPECT_EQ(TASK_Click_Pick(50, 50), low);
  EXPECT_EQ(high->click->hover, 3);
  EXPECT_EQ(low->click->hover, 3);
  EXPECT_EQ(low->click->focus, 3);

  EXPECT_EQ(TASK_Click_Pick(10, 10), high);
  EXPECT_EQ(low->click->hover, 1);
  EXPECT_EQ(low->click->focus, 1);
  EXPECT_EQ(high->click->focus, 2);

  EXPECT_EQ(TASK_Click_Pick(500, 500), nullptr);
  EXPECT_EQ(low->click->hover, 0);
  EXPECT_EQ(low->click->focus, 0);
  EXPECT_EQ(high->click->hover, 1);
  EXPECT_EQ(high->click->focus, 1);

  low->click->enabled = 0;
  EXPECT_EQ(TASK_Click_Pick(50, 50), high);
}

TEST_F(TaskTest, FreePoolRunsEveryDestructor) {
  static int destroyed;
  destroyed = 0;
  for (int i = 0; i < 5; ++i) {
    TASK* t = Make(i);
    t->destructor = [](TASK*) -> int32_t {
      ++destroyed;
      return 1;
    };
  }
  TASK_FreePool();
  EXPECT_EQ(destroyed, 5);
  EXPECT_FALSE(TASK_PoolReady());
  EXPECT_EQ(TASK_Make(TT_PARTS, 1, 0), nullptr);
  ASSERT_EQ(TASK_InitPool(), 1);
}

}  // namespace
