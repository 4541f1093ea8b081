// Event ranges: hit test by layer and slot, the state machine between two
// ranges, button dispatch and the slot table's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tasks/event_range.h"
#include "engine/tasks/motion_text_cp932.h"
#include "engine/sprites/sprite_link.h"
#include "engine/tasks/task.h"
#include "platform/debug.h"

namespace {

// Handler calls recorded as "name:range".
std::vector<std::string> g_calls;
template <int N>
void Rec(int range, TASK*) {
  static const char* const names[] = {"entered", "inside", "left", "idle", "press", "held", "repeat", "release"};
  g_calls.push_back(std::string(names[N]) + ":" + std::to_string(range));
}

class EventRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EVT_Init();
    g_calls.clear();
  }
  void TearDown() override { SpriteLink_Set(SpriteLink{}); }
  static int Box(int layer, int32_t l, int32_t t, int32_t r, int32_t b) {
    const int32_t rc[4] = {l, t, r, b};
    return EVT_Alloc(EVT_RECT, -1, layer, rc);
  }
};

TEST_F(EventRangeTest, LowerLayerThenLowerSlotWins) {
  const int high = Box(5, 0, 0, 100, 100);
  const int low = Box(2, 50, 50, 150, 150);
  EXPECT_EQ(EVT_HitTest(60, 60), low);
  EXPECT_EQ(EVT_HitTest(20, 20), high);
  EXPECT_EQ(EVT_HitTest(150, 150), low);  // edges included
  EXPECT_EQ(EVT_HitTest(151, 150), -1);

  const int same1 = Box(1, 0, 0, 10, 10);
  const int same2 = Box(1, 0, 0, 10, 10);
  EXPECT_LT(same1, same2);
  EXPECT_EQ(EVT_HitTest(5, 5), same1);
  // A disabled range is never hit and keeps its state.
  EVT_SetFlag(same1, 1);
  EXPECT_EQ(EVT_HitTest(5, 5), same2);
  EXPECT_EQ(EVT_GetState(same1), EVT_ENTERED);
  EVT_HitTest(500, 500);
  EXPECT_EQ(EVT_GetState(same1), EVT_ENTERED);
}

TEST_F(EventRangeTest, EnterInsideLeaveBetweenTwoRanges) {
  const int a = Box(0, 0, 0, 99, 99);
  const int b = Box(0, 100, 0, 199, 99);
  for (int r : {a, b}) {
    ASSERT_EQ(EVT_SetStateHandlers(r, Rec<0>, Rec<1>, Rec<2>, Rec<3>), 1);
  }
  const struct {
    int32_t x;
    int stateA, stateB;
    std::vector<std::string> calls;
  } frames[] = {
      {50, EVT_ENTERED, EVT_IDLE, {"entered:0", "idle:1"}},
      {60, EVT_INSIDE, EVT_IDLE, {"inside:0", "idle:1"}},
      {150, EVT_LEFT, EVT_ENTERED, {"left:0", "entered:1"}},
      {160, EVT_IDLE, EVT_INSIDE, {"idle:0", "inside:1"}},
      {400, EVT_IDLE, EVT_LEFT, {"idle:0", "left:1"}},
      {400, EVT_IDLE, EVT_IDLE, {"idle:0", "idle:1"}},
  };
  int n = 0;
  for (const auto& f : frames) {
    EVT_HitTest(f.x, 10);
    EXPECT_EQ(EVT_GetState(a), f.stateA) << "frame " << n;
    EXPECT_EQ(EVT_GetState(b), f.stateB) << "frame " << n;
    g_calls.clear();
    EVT_CallStateHandlers();
    EXPECT_EQ(g_calls, f.calls) << "frame " << n;
    ++n;
  }
}

TEST_F(EventRangeTest, ButtonDispatch) {
  const int under = Box(0, 0, 0, 100, 100);
  const int other = Box(0, 200, 0, 300, 100);
  EVT_SetButtonHandlers(under, EVT_MOUSE_LEFT, Rec<4>, Rec<6>, Rec<5>, Rec<7>);
  EVT_SetButtonHandlers(under, EVT_PAD_Z, nullptr, nullptr, Rec<5>, nullptr);
  EVT_SetButtonHandlers(other, EVT_PAD_Z, Rec<4>, nullptr, nullptr, nullptr);
  EVT_SetButtonHandlers(other, EVT_MOUSE_RIGHT, Rec<4>, nullptr, nullptr, Rec<7>);
  EVT_HitTest(10, 10);

  VirtualPad pad;
  MouseState mouse;
  // The new mouse press wins over the pad's Z held.
  mouse.buttons = mousebits::PrimaryPressed | mousebits::PrimaryHeld;
  pad.held = padbits::Z;
  g_calls.clear();
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), under);
  EXPECT_EQ(g_calls, std::vector<std::string>{"press:0"});
  // Z held alone.
  mouse.buttons = 0;
  g_calls.clear();
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), under);
  EXPECT_EQ(g_calls, std::vector<std::string>{"held:0"});
  // Z pressed: the hovered range has no handler for it, the idle one is not asked.
  pad.held = 0;
  pad.pressed = padbits::Z;
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), -1);

  // The middle button held is no release of the left button, and nothing
  // else happens with it.
  pad = VirtualPad{};
  mouse.buttons = mousebits::MiddleHeld;
  g_calls.clear();
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), -1);
  EXPECT_TRUE(g_calls.empty());

  // Two hovered ranges (one disabled while hovered and enabled again): the
  // first without a handler for the pair lets the next one take it.
  EVT_SetFlag(under, 1);
  EVT_HitTest(250, 10);
  EVT_SetFlag(under, 0);
  ASSERT_EQ(EVT_GetState(under), EVT_ENTERED);
  ASSERT_EQ(EVT_GetState(other), EVT_ENTERED);
  pad.pressed = padbits::Z;
  g_calls.clear();
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), other);
  EXPECT_EQ(g_calls, std::vector<std::string>{"press:1"});
  pad = VirtualPad{};
  mouse.buttons = mousebits::SecondaryPressed | mousebits::SecondaryHeld;
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), other);

  // Nothing hovered: nobody gets the event.
  EVT_HitTest(500, 500);
  EVT_HitTest(500, 500);
  mouse.buttons = mousebits::PrimaryPressed;
  EXPECT_EQ(EVT_DispatchButtons(pad, mouse), -1);
}

TEST_F(EventRangeTest, SlotTableLimits) {
  for (int i = 0; i < kEventRanges; ++i) ASSERT_EQ(Box(0, 0, 0, 1, 1), i);
  plat::debugcapture::Enable(true);
  EXPECT_EQ(Box(0, 0, 0, 1, 1), kEvtNoSlot);
  EXPECT_NE(plat::debugcapture::Take().find(kTextEventRangesFull), std::string::npos);
  plat::debugcapture::Enable(false);
  // A caller that did not check the result touches nothing.
  EVT_SetRect(kEvtNoSlot, 1, 2, 3, 4);
  EVT_SetFlag(kEvtNoSlot, 1);
  EVT_Free(kEvtNoSlot);
  EXPECT_EQ(EVT_SetStateHandlers(kEvtNoSlot, Rec<0>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EVT_SetButtonHandlers(kEvtNoSlot, 0, Rec<0>, nullptr, nullptr, nullptr), 0);
  int32_t rc[4] = {};
  EXPECT_EQ(EVT_GetRangeRect(kEvtNoSlot, rc), 0);

  // Freed: handlers go, the slot is taken again first.
  EVT_Free(7);
  EXPECT_EQ(EVT_SetStateHandlers(7, Rec<0>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EVT_SetButtonHandlers(3, 5, Rec<0>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Box(0, 0, 0, 1, 1), 7);
  // -999 keeps a value.
  EVT_SetRect(7, -999, 10, -999, 20);
  EVT_GetRect(7, rc);
  EXPECT_EQ(rc[0], 0);
  EXPECT_EQ(rc[1], 10);
  EXPECT_EQ(rc[2], 1);
  EXPECT_EQ(rc[3], 20);
}

TEST_F(EventRangeTest, SpriteRanges) {
  ASSERT_EQ(TASK_InitPool(), 1);
  TASK* t = TASK_Make(TT_PARTS, 1, 0);
  ASSERT_NE(t, nullptr);
  TaskDisplay* d = TASK_Display_Make(t);
  d->sprite = 5;
  SpriteLink link;
  link.geometry = [](int sprite, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    if (sprite != 5) return 0;
    *x = 100, *y = 50, *w = 40, *h = 20;
    return 2;
  };
  SpriteLink_Set(link);
  const int32_t grow[4] = {-2, -2, 2, 2};
  const int onSprite = EVT_Alloc(EVT_SPRITE, t->index, 0, grow);
  const int32_t rel[4] = {10, 10, 20, 20};
  const int atSprite = EVT_Alloc(EVT_SPRITE_RECT, t->index, 0, rel);
  int32_t rc[4];
  ASSERT_EQ(EVT_GetRangeRect(onSprite, rc), 1);
  EXPECT_EQ((std::vector<int32_t>{rc[0], rc[1], rc[2], rc[3]}), (std::vector<int32_t>{98, 48, 142, 72}));
  ASSERT_EQ(EVT_GetRangeRect(atSprite, rc), 1);
  EXPECT_EQ((std::vector<int32_t>{rc[0], rc[1], rc[2], rc[3]}), (std::vector<int32_t>{110, 60, 120, 70}));
  EXPECT_EQ(EVT_HitTest(99, 49), onSprite);

  // The owner freed (its record perhaps made again for another task): the
  // ranges cannot be hit.
  TASK_Del(t);
  TASK* again = TASK_Make(TT_PARTS, 1, 0);
  TASK_Display_Make(again)->sprite = 5;
  EXPECT_EQ(EVT_GetRangeRect(onSprite, rc), 0);
  EXPECT_EQ(EVT_HitTest(115, 65), -1);
  TASK_FreePool();
}

}  // namespace
