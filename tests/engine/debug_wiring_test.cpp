// The shell's start-up, frames and shutdown reach the cursor and the debug
// monitor: the cursor follows the mouse through the input step, and the
// debug hot keys act from the common game frame in debug mode only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/input/cursor.h"
#include "engine/shell/debug_monitor.h"
#include "engine/input/input.h"
#include "engine/shell/shell.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "screens/services.h"
#include "tests/support/headless_program.h"

namespace win = plat::win;
namespace hl = plat::input::headless;
namespace dik = plat::input::dik;

namespace {

class DebugWiring : public ::testing::TestWithParam<bool> {
 protected:
  testsupport::HeadlessProgram program_{1000};

  void SetUp() override {
    SYS_RegWriteDword("Data", "WndMode", 1);
    ASSERT_EQ(SYS_CreateWindow(), 1);
    DebugMode = GetParam() ? 1 : 0;
    ASSERT_EQ(SYS_Init(), 1);
  }
  void TearDown() override { SYS_Shutdown(); }
  // One game frame 20 ms after the last, with the keys held.
  static void Frame(std::initializer_list<int> keys) {
    plat::fakeclock::Advance(20);
    hl::ClearKeys();
    for (int k : keys) hl::SetKey(k, true);
    SYS_UpdateInput();
    SYS_RunGameFrame();
  }
};

TEST_P(DebugWiring, StartUpMakesTheCursorAndTheWindowsOnlyInDebugMode) {
  const TASK* cursor = TASK_Get(CUR_TaskIndex());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->type, TT_MOUSECURSOR);
  EXPECT_EQ(TASK_DATA.count[TT_MOUSECURSOR], 1);
  EXPECT_EQ(CUR_GetShape(), 0);
  EXPECT_EQ(TASK_DATA.count[TT_DEBUG_MAIN], GetParam() ? 4 : 0);
  SYS_Shutdown();
  EXPECT_EQ(CUR_TaskIndex(), -1);
  EXPECT_EQ(DBG_WindowTask(0), -1);
  ASSERT_EQ(SYS_Init(), 1);  // for the tear-down
}

TEST_P(DebugWiring, HotKeysActFromTheGameFrameOnlyInDebugMode) {
  Frame({dik::Q});
  EXPECT_EQ(DBG_GetSwitch(4), GetParam() ? 1 : 0);
  Frame({dik::Q});  // within the lock-out
  EXPECT_EQ(DBG_GetSwitch(4), GetParam() ? 1 : 0);
  plat::fakeclock::Advance(300);
  Frame({dik::Key1});
  EXPECT_EQ(DBG_GetSwitch(0), GetParam() ? 1 : 0);
}

TEST_P(DebugWiring, CursorTaskNotesMouseMovementThroughTheInputStep) {
  hl::SetMouseClient(0, 0);
  Frame({});
  Frame({});
  EXPECT_EQ(MouseRecord.moved, 0);
  hl::SetMouseClient(200, 100);
  Frame({});
  EXPECT_EQ(MouseRecord.moved, 1);
  EXPECT_EQ(CUR_MouseMoved, 1);
  Frame({});
  EXPECT_EQ(CUR_MouseMoved, 0);
}

INSTANTIATE_TEST_SUITE_P(DebugModeAtStartUp, DebugWiring, ::testing::Bool());

}  // namespace
