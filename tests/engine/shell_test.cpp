// The shell's frame pacing, draw skipping, fast-forward, quit mode, debug key
// sequence, display-mode switching and a whole headless run.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/services.h"
#include "engine/input/input.h"
#include "engine/shell/shell.h"
#include "engine/tasks/task.h"
#include "engine/shell/text_cp932.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "adventure/services.h"
#include "screens/services.h"
#include "tests/support/headless_program.h"

namespace win = plat::win;

namespace {

int g_gameFrames = 0;

int32_t CountFrame(TASK* t, int) {
  ++g_gameFrames;
  return t->next;
}

// A task that counts the game frames (scheduler runs).
void MakeFrameCounter() {
  TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  ASSERT_NE(t, nullptr);
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, CountFrame, nullptr);
}

std::vector<uint8_t> WndRectBytes(int32_t l, int32_t t, int32_t r, int32_t b) {
  std::vector<uint8_t> out;
  for (int32_t v : {l, t, r, b})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return out;
}

class ShellTest : public ::testing::Test {
 protected:
  testsupport::HeadlessProgram program_;

  void SetUp() override {
    win::headless::SetScreenSize(1920, 1080);
    win::headless::SetDesktopDepth(16);
    g_gameFrames = 0;
  }

  void TearDown() override {
    SYS_Shutdown();
    TASK_InjectAllocFailure(-1);
  }

  // Window and start-up, windowed when the store says the last run was.
  void Start(bool windowed) {
    SYS_RegWriteDword("Data", "WndMode", windowed ? 1 : 0);
    ASSERT_EQ(SYS_CreateWindow(), 1);
    ASSERT_EQ(SYS_Init(), 1);
  }

  // Moves the clock to the next moment a frame is due and runs it.
  void RunOneFrame() {
    plat::fakeclock::Set(LastFrameTime + FrameInterval + 1);
    ASSERT_TRUE(SYS_FrameDispatch());
  }

  std::vector<uint8_t> ReadValue(const char* name) {
    std::vector<uint8_t> buf(64);
    size_t size = 0;
    if (!SYS_RegRead("Data", name, buf.data(), buf.size(), &size)) return {};
    buf.resize(size);
    return buf;
  }

};

TEST_F(ShellTest, FramesRunOnlyAfterMoreThanTheInterval) {
  Start(false);
  GameMode = GM_NORMAL;
  std::vector<uint32_t> ranAt;
  for (uint32_t t = 0; t <= 110; ++t) {
    plat::fakeclock::Set(t);
    if (SYS_FrameDispatch()) ranAt.push_back(t);
  }
  // At 33 ms a frame is not yet due; frames come every 34 ms.
  EXPECT_EQ(ranAt, (std::vector<uint32_t>{34, 68, 102}));
  EXPECT_EQ(FrameCount, 3u);
}

TEST_F(ShellTest, PacingSurvivesTheClockWrap) {
  Start(false);
  GameMode = GM_NORMAL;
  plat::fakeclock::Set(0xFFFFFFF0u);
  ASSERT_TRUE(SYS_FrameDispatch());
  plat::fakeclock::Set(0xFFFFFFF0u + 33u);  // wrapped to 0x11
  EXPECT_FALSE(SYS_FrameDispatch());
  plat::fakeclock::Set(0xFFFFFFF0u + 34u);
  EXPECT_TRUE(SYS_FrameDispatch());
  EXPECT_EQ(LastFrameTime, 0x12u);
}

// The idle wait sleeps until the frame function will run a frame: a loop that
// sleeps exactly that long still gets a frame every 34 ms, never at 33.
TEST_F(ShellTest, TheIdleWaitLastsUntilTheNextFrameIsDue) {
  Start(false);
  GameMode = GM_NORMAL;
  plat::fakeclock::Set(1000);
  ASSERT_TRUE(SYS_FrameDispatch());
  EXPECT_EQ(SYS_MsUntilNextFrame(), 34u);
  plat::fakeclock::Set(1033);
  EXPECT_EQ(SYS_MsUntilNextFrame(), 1u);
  EXPECT_FALSE(SYS_FrameDispatch());
  plat::fakeclock::Set(1034);
  EXPECT_EQ(SYS_MsUntilNextFrame(), 0u);
  plat::fakeclock::Set(5000);  // long past due
  EXPECT_EQ(SYS_MsUntilNextFrame(), 0u);
  plat::fakeclock::Set(0xFFFFFFF0u);  // across the wrap of the clock
  ASSERT_TRUE(SYS_FrameDispatch());
  plat::fakeclock::Set(0x10u);
  EXPECT_EQ(SYS_MsUntilNextFrame(), 2u);

  std::vector<uint32_t> ranAt;
  plat::fakeclock::Set(2000);
  ASSERT_TRUE(SYS_FrameDispatch());
  for (int waits = 0; waits < 10; ++waits) {
    plat::fakeclock::Advance(SYS_MsUntilNextFrame());
    if (SYS_FrameDispatch()) ranAt.push_back(plat::TimeMs() - 2000);
  }
  EXPECT_EQ(ranAt, (std::vector<uint32_t>{34, 68, 102, 136, 170, 204, 238, 272, 306, 340}));
}

TEST_F(ShellTest, DrawSkipRequestSuppressesExactlyTheNextFrame) {
  Start(false);
  GameMode = GM_NORMAL;
  RunOneFrame();

  // The request is taken even on a call that runs no frame.
  DrawSkipRequest = 1;
  EXPECT_FALSE(SYS_FrameDispatch());
  EXPECT_EQ(DrawSkip, 1);
  EXPECT_EQ(DrawSkipRequest, 0);

  const uint64_t before = win::headless::PresentCount();
  RunOneFrame();
  EXPECT_EQ(win::headless::PresentCount(), before);
  EXPECT_EQ(DrawSkip, 0);
  RunOneFrame();
  EXPECT_EQ(win::headless::PresentCount(), before + 1);
  const auto& frames = win::headless::Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().width, 640);
  EXPECT_EQ(frames.back().height, 480);
  EXPECT_EQ(frames.back().pixels[0], 0);  // the adventure side fills a plain scene over the clear
}

TEST_F(ShellTest, FastForwardRunsFramesAndDrawsOnlyTheLast) {
  Start(false);
  MakeFrameCounter();
  struct Case {
    int n;
    int frames;
    uint64_t drawn;
  };
  for (Case c : {Case{8, 8, 1}, Case{1, 1, 1}, Case{0, 0, 0}}) {
    g_gameFrames = 0;
    const uint64_t before = win::headless::PresentCount();
    SYS_RunLogicFrames(c.n);
    EXPECT_EQ(g_gameFrames, c.frames) << c.n;
    EXPECT_EQ(win::headless::PresentCount() - before, c.drawn) << c.n;
    EXPECT_EQ(DrawSkip, 0) << c.n;
  }
  // Not skipping, a mode-4 tick runs one drawn game frame.
  GameMode = GM_NORMAL;
  g_gameFrames = 0;
  const uint64_t before = win::headless::PresentCount();
  RunOneFrame();
  EXPECT_EQ(g_gameFrames, 1);
  EXPECT_EQ(win::headless::PresentCount(), before + 1);
}

TEST_F(ShellTest, FirstFrameStartsTheScript) {
  Start(false);
  RunOneFrame();
  EXPECT_EQ(GameMode, GM_NORMAL);
  EXPECT_EQ(PrevGameMode, GM_START);
}

TEST_F(ShellTest, QuitModeEndsTheLoopUncounted) {
  Start(true);
  RunOneFrame();
  const uint32_t frames = FrameCount;
  GameMode = GM_QUIT;
  RunOneFrame();
  EXPECT_EQ(FrameCount, frames);
  EXPECT_EQ(GameMode, GM_START);
  EXPECT_FALSE(win::HasWindow());
  win::Message m;
  ASSERT_TRUE(win::PeekMessage(&m, false));
  EXPECT_EQ(m.msg, win::Msg::Quit);
  EXPECT_EQ(SYS_RegReadDword("Data", "WndMode"), 1u);
  EXPECT_NE(plat::debugcapture::Take().find(kTextQuit), std::string::npos);
}

TEST_F(ShellTest, DebugKeySequence) {
  struct Case {
    const char* typed;
    uint32_t unlocks;
    const char* left;  // what the typed-key buffer holds afterwards
  };
  const Case cases[] = {
      {"twepladokix", 1, "twepladokix"},
      {"twepXladokix", 0, ""},              // a wrong letter empties the buffer
      {"twepXtwepladokix", 1, "twepladokix"},  // a fresh start after it unlocks
      {"ttwepladokix", 0, ""},              // the differing letter begins nothing
      {"twepladokixtwepladokix", 1, ""},    // typed twice: unlocked once
      {"twepladoki", 0, "twepladoki"},
  };
  for (const Case& c : cases) {
    SYS_ResetShellState();
    for (const char* p = c.typed; *p; ++p) SYS_WndProc(win::Msg::Char, static_cast<unsigned char>(*p), 0);
    EXPECT_EQ(SYS_DebugUnlockCount(), c.unlocks) << c.typed;
    EXPECT_EQ(DebugMode, c.unlocks ? 1u : 0u) << c.typed;
    EXPECT_STREQ(SYS_TypedKeys(), c.left) << c.typed;
  }
}

TEST_F(ShellTest, RememberedWindowRectIsKeptOnTheScreen) {
  const int64_t limitX = win::ScreenWidth() - 2 * win::FrameWidth() - 640;
  const int64_t limitY = win::ScreenHeight() - 2 * win::FrameHeight() - win::CaptionHeight() - 480;
  struct Case {
    int32_t left, top;
    int64_t x, y;
  };
  const Case cases[] = {
      {-50, 20, 0, 20},                        // negative left keeps 0
      {100, -1, 100, 0},
      {1800, 100, limitX, 100},                // beyond the right edge: pulled in
      {INT32_MAX, INT32_MAX, limitX, limitY},  // no wrap of left + width
      {200, 900, 200, limitY},
  };
  ASSERT_TRUE(win::CreateMainWindow("t", SYS_WndProc));
  for (const Case& c : cases) {
    SYS_ResetShellState();  // each case is the run's first display set-up
    const auto bytes = WndRectBytes(c.left, c.top, 0, 0);  // only the origin is read
    ASSERT_EQ(SYS_RegWrite("Data", "WndRect", plat::reg::Type::Binary, bytes.data(), bytes.size()), 1);
    ASSERT_EQ(SYS_SetDisplayMode(640, 480, 16, 0), 1);
    const win::Rect r = win::GetWindowRect();
    EXPECT_EQ(r.left, c.x) << c.left << "," << c.top;
    EXPECT_EQ(r.top, c.y) << c.left << "," << c.top;
  }
}

TEST_F(ShellTest, WindowRectOfAnotherSizeIsIgnored) {
  ASSERT_TRUE(win::CreateMainWindow("t", SYS_WndProc));
  const uint8_t shortRect[8] = {100, 0, 0, 0, 100, 0, 0, 0};
  ASSERT_EQ(SYS_RegWrite("Data", "WndRect", plat::reg::Type::Binary, shortRect, sizeof shortRect), 1);
  ASSERT_EQ(SYS_SetDisplayMode(640, 480, 16, 0), 1);
  EXPECT_EQ(win::GetWindowRect().left, 0);
  EXPECT_EQ(win::GetWindowRect().top, 0);
}

TEST_F(ShellTest, F4SwitchesModesUnlessRefused) {
  Start(false);
  ASSERT_EQ(SYS_IsFullScreen(), 1);  // the store held WndMode 0

  // Full screen at a depth other than the desktop's: refused.
  win::headless::SetDesktopDepth(32);
  SYS_WndProc(win::Msg::KeyDown, win::vk::F4, 0);
  EXPECT_EQ(SYS_IsFullScreen(), 1);

  // While the opening movie plays: refused.
  win::headless::SetDesktopDepth(16);
  int dummy = 0;
  ActiveOpeningMovie = reinterpret_cast<ScreenObject*>(&dummy);
  SYS_WndProc(win::Msg::KeyDown, win::vk::F4, 0);
  EXPECT_EQ(SYS_IsFullScreen(), 1);
  ActiveOpeningMovie = nullptr;

  SYS_WndProc(win::Msg::KeyDown, win::vk::F4, 0);
  EXPECT_EQ(SYS_IsFullScreen(), 0);
  EXPECT_FALSE(win::IsFullscreen());
  SYS_WndProc(win::Msg::KeyDown, win::vk::F4, 0);
  EXPECT_EQ(SYS_IsFullScreen(), 1);
  EXPECT_TRUE(win::IsFullscreen());
  // Leaving the window saved its rectangle.
  EXPECT_EQ(ReadValue("WndRect").size(), 16u);
}

// A placed mech of a side with its bars left.
TASK* PlaceMech(int id, int side, int16_t bars) {
  TASK* t = TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 360);
  TASK_Battle_Make(t);
  reinterpret_cast<uint8_t*>(t->battle)[3] = static_cast<uint8_t>(side);  // the side is byte 3
  *MEKA_BarsLeftOf(t) = bars;
  *MEKA_HealthOf(t) = 500;
  MekaSlot[id] = t;
  return t;
}

TEST_F(ShellTest, HotKeysLowerBarsWithTheirLockOut) {
  Start(false);
  plat::input::headless::Reset();
  TASK* player = PlaceMech(0, 0, 2);
  TASK* ally = PlaceMech(1, 0, 1);
  TASK* enemy = PlaceMech(2, 1, 0);
  auto press = [](int key) {
    plat::input::headless::ClearKeys();
    plat::input::headless::SetKey(key, true);
    INP_ReadKeyboard();
  };
  auto bars = [](TASK* t) { return *MEKA_BarsLeftOf(t); };

  press(0x3F);  // F5: the player's mech loses a bar, then 5 frames of lock-out
  SYS_HotKeys();
  EXPECT_EQ(bars(player), 1);
  for (int i = 0; i < 4; ++i) SYS_HotKeys();
  EXPECT_EQ(bars(player), 1);
  SYS_HotKeys();
  EXPECT_EQ(bars(player), 0);
  for (int i = 0; i < 4; ++i) SYS_HotKeys();
  SYS_HotKeys();
  EXPECT_EQ(bars(player), -1);
  for (int i = 0; i < 4; ++i) SYS_HotKeys();
  SYS_HotKeys();
  EXPECT_EQ(bars(player), -1);  // not below -1
  press(0);  // released; the lock-out runs out
  for (int i = 0; i < 5; ++i) SYS_HotKeys();

  // F6 and F7 only in debug mode.
  press(0x40);
  SYS_HotKeys();
  EXPECT_EQ(bars(ally), 1);
  DebugMode = 1;
  SYS_HotKeys();
  EXPECT_EQ(bars(ally), 0);  // every mech of side 0
  EXPECT_EQ(bars(player), -2);
  EXPECT_EQ(bars(enemy), 0);
  press(0x41);
  SYS_HotKeys();
  SYS_HotKeys();
  EXPECT_EQ(*MEKA_HealthOf(enemy), 500);  // 3 frames of lock-out
  SYS_HotKeys();
  EXPECT_EQ(bars(enemy), 0);  // fell below 0: bars and health to 0
  EXPECT_EQ(*MEKA_HealthOf(enemy), 0);
  EXPECT_EQ(*MEKA_HealthOf(player), 500);
  EXPECT_EQ(bars(ally), 0);
  MEKA_ClearSlots();
  plat::input::headless::Reset();
}

TEST_F(ShellTest, StartUpSwitchesTheInputMethodOffUnlessInDebugMode) {
  Start(false);
  EXPECT_FALSE(win::ImeEnabled());
  SYS_Shutdown();
  SYS_ResetShellState();
  win::headless::Reset();
  DebugMode = 1;  // typed at an earlier start: the input method stays on
  Start(false);
  EXPECT_TRUE(win::ImeEnabled());
}

TEST_F(ShellTest, InactiveWindowPausesFrames) {
  Start(false);
  SYS_WndProc(win::Msg::Activate, 0, 0);
  EXPECT_EQ(Paused, 1u);
  SYS_WndProc(win::Msg::Activate, 1, 0);
  EXPECT_EQ(Paused, 0u);
  SYS_WndProc(win::Msg::ActivateApp, 0, 0);  // full screen: deactivating the program pauses
  EXPECT_EQ(Paused, 1u);
}

TEST_F(ShellTest, FocusOnADialogDoesNotPause) {
  Start(false);
  plat::dlg::headless::Reset();
  plat::dlg::Template t;
  t.id = 1;
  const plat::dlg::Handle h = plat::dlg::Create(t, 0, [](plat::dlg::Handle, const plat::dlg::Event&) {});
  ASSERT_NE(h, 0u);
  SYS_WndProc(win::Msg::Activate, 0, 0);
  SYS_WndProc(win::Msg::ActivateApp, 0, 0);
  EXPECT_EQ(Paused, 0u);
  plat::dlg::Destroy(h);
  SYS_WndProc(win::Msg::Activate, 0, 0);
  EXPECT_EQ(Paused, 1u);
}

TEST_F(ShellTest, PoolAllocationFailureEndsStartUp) {
  // The player's settings: a start-up that ends before the adventure side
  // has read them must not write them back.
  const std::string settings = "settings of an earlier run";
  ASSERT_TRUE(plat::fs::MakeDirs("Save"));
  ASSERT_TRUE(plat::fs::AtomicReplace("Save\\Config.dat", settings.data(), settings.size()));
  TASK_InjectAllocFailure(100);
  EXPECT_EQ(SYS_WinMain(), 1) << "a failed start-up ends with a failure status";
  std::vector<uint8_t> kept;
  ASSERT_TRUE(plat::fs::ReadAll("Save\\Config.dat", kept, size_t{1} << 30));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), settings);
  EXPECT_EQ(FrameCount, 0u);
  EXPECT_FALSE(TASK_PoolReady());
  const auto& boxes = win::headless::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, kTextOutOfMemory);
  EXPECT_EQ(boxes.back().caption, kTextErrorCaption);
  EXPECT_EQ(boxes.back().flags & 0xF0u, win::mb::IconWarning);
}

// A headless run of a few hundred frames that ends by a close message.
uint32_t g_closeAt = 0;
void AdvanceAndCloseHook() {
  plat::fakeclock::Advance(1);
  if (g_closeAt && FrameCount >= g_closeAt) {
    win::headless::Send({win::Msg::Close, 0, 0});
    g_closeAt = 0;
  }
}

TEST_F(ShellTest, HeadlessRunEndsByCloseAndWritesTheWindowSettings) {
  SYS_RegWriteDword("Data", "WndMode", 1);
  const auto remembered = WndRectBytes(120, 80, 120 + 646, 80 + 505);
  SYS_RegWrite("Data", "WndRect", plat::reg::Type::Binary, remembered.data(), remembered.size());
  g_closeAt = 300;
  SYS_SetIdleHook(AdvanceAndCloseHook);
  EXPECT_EQ(SYS_WinMain(), 0);
  EXPECT_GE(FrameCount, 300u);
  EXPECT_LE(FrameCount, 301u);
  EXPECT_FALSE(TASK_PoolReady());
  EXPECT_EQ(SYS_RegReadDword("Data", "WndMode"), 1u);
  const auto rect = ReadValue("WndRect");
  ASSERT_EQ(rect.size(), 16u);
  EXPECT_EQ(rect[0], 120);  // the window stayed where it was placed
  EXPECT_EQ(rect[4], 80);
  EXPECT_GE(win::headless::PresentCount(), 299u);
}

TEST_F(ShellTest, FullScreenRunWritesModeZero) {
  g_closeAt = 5;
  SYS_SetIdleHook(AdvanceAndCloseHook);
  EXPECT_EQ(SYS_WinMain(), 0);
  size_t size = 0;
  uint8_t buf[16];
  EXPECT_EQ(SYS_RegRead("Data", "WndMode", buf, sizeof buf, &size), 1);
  EXPECT_EQ(SYS_RegReadDword("Data", "WndMode"), 0u);
  EXPECT_EQ(SYS_RegRead("Data", "WndRect", buf, sizeof buf, &size), 0);  // written only in a window
}

}  // namespace
