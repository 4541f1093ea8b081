// The cursor task: its sprite follows the mouse record, shapes and the show
// flag, the moved flag, the system pointer outside the picture, and the
// cursor set's lifetime.
#include "engine/input/cursor.h"

#include "engine/input/input.h"
#include "platform/input.h"
#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSpr;
using fixtures::OnePart;
using fixtures::SprSpec;
namespace hl = plat::input::headless;

// Each test starts the cursor task itself, because one of them uses a file that SetUp does not
// write.
class Cursor : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    hl::Reset();
    ASSERT_EQ(INP_Init(), 1);
    // MouseRecord is global, so a position or moved flag from the last test would otherwise carry
    // over.
    MouseRecord = MouseState{};
    // Sequence s shows patterns 10 s and 10 s + 1, two frames each.
    SprSpec s;
    s.names = {"none"};
    // The highest pattern used is 10 * 4 + 1 = 41, so 50 are enough.
    for (int i = 0; i < 50; ++i) s.patterns.push_back(OnePart({0, 0, 1, 1}, {0, 0, 1, 1}));
    // Each step is a pattern and its frames: sequence 2 becomes {20, 2}, {21, 2}.
    for (uint16_t seq = 0; seq < 5; ++seq) s.anims[seq] = {{static_cast<uint16_t>(10 * seq), 2}, {static_cast<uint16_t>(10 * seq + 1), 2}};
    Write("Bmp\\Cursor\\Cursor.spr", MakeSpr(s));
  }
  void TearDown() override {
    INP_Shutdown();
    SpriteEnv::TearDown();
  }
  static SpriteObject* Obj() { return SPR_GetObject(CUR_Object()); }
  // Writes the record directly and runs the tasks once, so one call stands for one frame and the
  // point may lie outside the picture.
  static void MouseAt(int32_t x, int32_t y) {
    MouseRecord.x = x;
    MouseRecord.y = y;
    TASK_RunAll();
  }
};

TEST_F(Cursor, StartsAsAPatternObjectInTheMiddleShowingShapeZero) {
  TASK* t = CUR_Start("Bmp\\Cursor\\Cursor.spr");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, TT_MOUSECURSOR);
  EXPECT_EQ(t->group, TASK_GROUP_SYSTEM);
  EXPECT_EQ(t->priority, 4);
  EXPECT_EQ(CUR_TaskIndex(), t->index);
  ASSERT_NE(Obj(), nullptr);
  EXPECT_EQ(Obj()->type, SPR_TYPE_PATTERN);
  EXPECT_EQ(Obj()->priority, 0);
  EXPECT_EQ(Obj()->x, 320);
  EXPECT_EQ(Obj()->y, 240);
  EXPECT_EQ(Obj()->owner, t->index);
  EXPECT_EQ(Obj()->sequence(), 0);
  EXPECT_EQ(Obj()->loop(), 1);
  EXPECT_EQ(Obj()->visible, 1);
  EXPECT_EQ(Obj()->ownerByte, 1);
  EXPECT_EQ(CUR_GetShape(), 0);
}

TEST_F(Cursor, PositionAndMovedFlagFollowTheMouseRecord) {
  CUR_Start("Bmp\\Cursor\\Cursor.spr");
  MouseAt(100, 200);
  EXPECT_EQ(Obj()->x, 100);
  EXPECT_EQ(Obj()->y, 200);
  EXPECT_EQ(CUR_MouseMoved, 1);
  EXPECT_EQ(MouseRecord.moved, 1);
  EXPECT_FALSE(hl::SystemCursorShown());
  // The same point again must clear the flag: it tells of movement since the last run, not since
  // the start.
  MouseAt(100, 200);
  EXPECT_EQ(CUR_MouseMoved, 0);
  EXPECT_EQ(MouseRecord.moved, 0);
  // The last pixel inside; x 640 and y 480 already count as outside.
  MouseAt(639, 479);
  EXPECT_EQ(CUR_MouseMoved, 1);
  EXPECT_EQ(Obj()->x, 639);
  EXPECT_EQ(Obj()->visible, 1);
}

TEST_F(Cursor, OutsideThePictureTheGameCursorHidesAndTheSystemPointerIsLeftAlone) {
  CUR_Start("Bmp\\Cursor\\Cursor.spr");
  struct Case {
    int32_t x, y;
  } outside[] = {{-1, 10}, {640, 10}, {10, -1}, {10, 480}};
  for (const Case& c : outside) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    // Starts each case from a visible cursor at 50, so that a later x of 50 proves the outside
    // point was not taken over.
    MouseAt(50, 50);
    ASSERT_EQ(Obj()->visible, 1);
    plat::input::ShowSystemCursor(true);  // as the system shows it outside the window
    MouseAt(c.x, c.y);
    EXPECT_EQ(Obj()->visible, 0);
    EXPECT_EQ(Obj()->x, 50);  // not moved
    EXPECT_TRUE(hl::SystemCursorShown());
    MouseAt(60, 60);
    EXPECT_EQ(Obj()->visible, 1);
    EXPECT_FALSE(hl::SystemCursorShown());
  }
}

TEST_F(Cursor, ShapesStartTheirSequenceOnce) {
  CUR_Start("Bmp\\Cursor\\Cursor.spr");
  CUR_SetShape(2);
  EXPECT_EQ(Obj()->sequence(), 2);
  EXPECT_EQ(Obj()->pattern, 20);
  // Patterns last two frames, so four updates move past step 0; a restart would then show as step
  // 0 again.
  for (int i = 0; i < 4; ++i) SPR_UpdateAnims(1, 1);
  ASSERT_EQ(Obj()->stepIndex(), 1);
  CUR_SetShape(2);  // the current shape: not restarted
  EXPECT_EQ(Obj()->stepIndex(), 1);
  // Sequences run from 0 to 4, so 5 is the first number past them, while -2 is refused although -1
  // is a valid shape that hides the cursor.
  for (int32_t bad : {7, 5, -2}) {
    CUR_SetShape(bad);
    EXPECT_EQ(CUR_GetShape(), 2);
    EXPECT_EQ(Obj()->sequence(), 2);
  }
  CUR_SetShape(-1);
  EXPECT_EQ(Obj()->visible, 0);
  MouseAt(30, 30);
  EXPECT_EQ(Obj()->visible, 0);  // a hidden shape stays hidden inside the picture
  CUR_SetShape(4);
  EXPECT_EQ(Obj()->visible, 1);
  EXPECT_EQ(Obj()->pattern, 40);
}

TEST_F(Cursor, ShowFlagHidesInsideThePictureUntilShownAgain) {
  CUR_Start("Bmp\\Cursor\\Cursor.spr");
  CUR_Show(0);
  EXPECT_EQ(Obj()->visible, 0);
  MouseAt(10, 10);
  MouseAt(20, 20);
  EXPECT_EQ(Obj()->visible, 0);
  EXPECT_EQ(Obj()->x, 20);  // it still follows
  CUR_Show(1);
  MouseAt(30, 30);
  EXPECT_EQ(Obj()->visible, 1);
  // Shape -1 outranks the show flag: the cursor needs both a real shape and the flag to be
  // visible.
  CUR_SetShape(-1);
  CUR_Show(1);
  EXPECT_EQ(Obj()->visible, 0);
  MouseAt(40, 40);
  EXPECT_EQ(Obj()->visible, 0);
}

TEST_F(Cursor, FreeingTheTaskFreesItsSet) {
  TASK* t = CUR_Start("Bmp\\Cursor\\Cursor.spr");
  EXPECT_EQ(SPR_CountSets(), 1);
  // Counted before the delete, so the check asks only for one object fewer, whatever else exists.
  const int32_t objects = SPR_CountObjects();
  TASK_Del(t);
  EXPECT_EQ(CUR_TaskIndex(), -1);
  EXPECT_EQ(SPR_CountSets(), 0);
  EXPECT_EQ(SPR_CountObjects(), objects - 1);
  CUR_SetShape(3);  // no cursor: nothing happens
  CUR_Show(1);
  EXPECT_EQ(CUR_GetShape(), -1);
}

TEST_F(Cursor, WithoutItsSetTheTaskStillNotesMovementAndLeavesThePointerShown) {
  TASK* t = CUR_Start("Bmp\\Cursor\\Missing.spr");
  ASSERT_NE(t, nullptr);
  // The task exists without an object, and the shape, show and delete calls below must cope with
  // that.
  EXPECT_EQ(CUR_Object(), -1);
  MouseAt(5, 5);
  EXPECT_EQ(CUR_MouseMoved, 1);
  EXPECT_TRUE(hl::SystemCursorShown());
  CUR_SetShape(1);
  CUR_Show(0);
  TASK_Del(t);
  EXPECT_EQ(SPR_CountSets(), 0);
}

}  // namespace
