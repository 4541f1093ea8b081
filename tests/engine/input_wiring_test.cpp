// The shell's use of the input modules: start-up, the input step of every
// frame, activation, and the event ranges of the battle-menu frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tasks/event_range.h"
#include "engine/input/input.h"
#include "engine/input/pad.h"
#include "engine/shell/shell.h"
#include "engine/tasks/skill_block.h"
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

namespace {

// Global because the handlers receive just the range and a task, with no place for a test's own
// data. SetUp empties it, so no events carry over between tests.
std::vector<std::string> g_events;
void OnPress(int range, TASK*) { g_events.push_back("press:" + std::to_string(range)); }
void OnEnter(int range, TASK*) { g_events.push_back("enter:" + std::to_string(range)); }

// Runs the shell's real start-up and frame step on the headless platform. program_ is a member, so
// it exists before SetUp and outlives the SYS_Shutdown in TearDown.
class InputWiringTest : public ::testing::Test {
 protected:
  testsupport::HeadlessProgram program_;

  void SetUp() override {
    g_events.clear();
    // Filled with a pattern before SYS_Init, so the loadout values checked later can only come
    // from start-up and not from memory that happened to be zero.
    std::memset(PilotSkills, 0x5A, sizeof PilotSkills);
    SYS_RegWriteDword("Data", "WndMode", 1);
    ASSERT_EQ(SYS_CreateWindow(), 1);
    ASSERT_EQ(SYS_Init(), 1);
  }
  void TearDown() override { SYS_Shutdown(); }
  void RunOneFrame() {
    // One tick past the frame interval makes the next frame due; with the clock standing still,
    // the dispatch would have no new frame to run.
    plat::fakeclock::Set(LastFrameTime + FrameInterval + 1);
    ASSERT_TRUE(SYS_FrameDispatch());
  }
};

TEST_F(InputWiringTest, StartUpResetsLoadoutsAndThePad) {
  EXPECT_EQ(PilotSkills[0].currentList, 0);
  EXPECT_EQ(PilotSkills[1].equip[9][12], 192);
  EXPECT_EQ(PilotSkills[1].bestComboHits, 0u);
  EXPECT_EQ(GamePad.keyTable[8], 0x2C);
  EXPECT_EQ(GamePad.historyIndex, 31u);
}

TEST_F(InputWiringTest, EachFramePollsThePadAndFillsTheMouseRecord) {
  GameMode = GM_NORMAL;
  hl::SetKey(plat::input::dik::Z, true);
  hl::SetMouseClient(100, 50);
  hl::SetMouseButtons(true, false, false);
  RunOneFrame();
  EXPECT_EQ(GamePad.held, padbits::Z);
  EXPECT_EQ(GamePad.pressed, padbits::Z);
  EXPECT_EQ(MouseRecord.x, 100);
  EXPECT_EQ(MouseRecord.y, 50);
  EXPECT_EQ(MouseRecord.buttons, mousebits::PrimaryHeld | mousebits::PrimaryPressed);
  // Nothing changes between the frames, so the press edges vanish while the held bits stay, and
  // the first frame's word moves to history index 1.
  RunOneFrame();
  EXPECT_EQ(GamePad.pressed, 0);
  EXPECT_EQ(MouseRecord.buttons, mousebits::PrimaryHeld);
  EXPECT_EQ(PAD_GetHistory(&GamePad, 1), padbits::Z);
}

TEST_F(InputWiringTest, DeactivationReleasesInput) {
  GameMode = GM_NORMAL;
  hl::SetKey(plat::input::dik::Escape, true);
  RunOneFrame();
  EXPECT_EQ(INP_IsKeyDown(plat::input::dik::Escape), 1);
  // Losing activation must clear the key at once, without waiting for a frame. Escape stays down
  // in the backend, which is why it is back after reactivation and one more frame.
  SYS_WndProc(win::Msg::Activate, 0, 0);
  EXPECT_EQ(INP_IsKeyDown(plat::input::dik::Escape), 0);
  SYS_WndProc(win::Msg::Activate, 1, 0);
  RunOneFrame();
  EXPECT_EQ(INP_IsKeyDown(plat::input::dik::Escape), 1);
}

TEST_F(InputWiringTest, BattleMenuFrameRunsTheEventRanges) {
  // The rectangle surrounds the mouse position 100, 50 set below, so the first frame already
  // enters it.
  const int32_t rc[4] = {90, 40, 110, 60};
  const int r = EVT_Alloc(EVT_RECT, -1, 0, rc);
  ASSERT_GE(r, 0);
  EVT_SetStateHandlers(r, OnEnter, nullptr, nullptr, nullptr);
  EVT_SetButtonHandlers(r, EVT_MOUSE_LEFT, OnPress, nullptr, nullptr, nullptr);
  GameMode = GM_BATTLE_MENU;
  hl::SetMouseClient(100, 50);
  // The button goes down one frame after the pointer arrives. This separates the two steps: the
  // first frame gives the enter event and EVT_ENTERED, the second moves the state on to EVT_INSIDE
  // and gives the press event.
  RunOneFrame();
  EXPECT_EQ(EVT_GetState(r), EVT_ENTERED);
  hl::SetMouseButtons(true, false, false);
  RunOneFrame();
  EXPECT_EQ(EVT_GetState(r), EVT_INSIDE);
  EXPECT_EQ(g_events, (std::vector<std::string>{"enter:" + std::to_string(r), "press:" + std::to_string(r)}));
  EVT_Free(r);
}

}  // namespace
