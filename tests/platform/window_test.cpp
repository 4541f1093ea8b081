/*
 * Checks the window layer through its headless backend: message queue, idle waits, message boxes,
 * presented frames, picture mapping, placement and key translation. The fixture resets that
 * backend before and after its tests, because the state lives outside the test object.
 * RecordingProc is the window procedure for the windows made here. It notes what it receives in
 * g_seen and answers Close by destroying the window, which brings Destroy and then a queued Quit.
 * The key table test at the end needs neither the fixture nor a window.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "platform/window_keys.h"

namespace win = plat::win;

namespace {

std::vector<win::Message> g_seen;
int g_quitCodeInDestroy = 0;

// The message is recorded before it is acted on. Destroy arrives in a nested call made while Close
// is still being handled, so recording first keeps Close ahead of Destroy in g_seen.
intptr_t RecordingProc(win::Msg msg, uintptr_t wParam, intptr_t lParam) {
  g_seen.push_back(win::Message{msg, wParam, lParam});
  if (msg == win::Msg::Close) win::DestroyMainWindow();
  if (msg == win::Msg::Destroy) {
    // The window still answers while it is being destroyed.
    EXPECT_TRUE(win::HasWindow());
    win::PostQuitMessage(g_quitCodeInDestroy);
  }
  return 0;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    win::headless::Reset();
    g_seen.clear();
    g_quitCodeInDestroy = 0;
  }
  void TearDown() override { win::headless::Reset(); }
};

TEST_F(WindowTest, MessageLoopSemantics) {
  ASSERT_TRUE(win::CreateMainWindow("T\x83\x5c", RecordingProc));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].msg, win::Msg::Create);  // before CreateMainWindow returns
  EXPECT_FALSE(win::CreateMainWindow("again", RecordingProc));

  win::Message m;
  // Create went straight to the procedure and left nothing in the queue.
  EXPECT_FALSE(win::PeekMessage(&m, false));
  // Send and PostMessage feed the same queue, so KeyDown comes out before Char.
  win::headless::Send({win::Msg::KeyDown, win::vk::F4, 0});
  win::PostMessage({win::Msg::Char, 'a', 0});

  // Peek without removing leaves the message waiting.
  ASSERT_TRUE(win::PeekMessage(&m, false));
  EXPECT_EQ(m.msg, win::Msg::KeyDown);
  ASSERT_TRUE(win::PeekMessage(&m, false));
  EXPECT_EQ(m.msg, win::Msg::KeyDown);
  ASSERT_TRUE(win::GetMessage(&m));
  EXPECT_EQ(m.wParam, static_cast<uintptr_t>(win::vk::F4));
  win::DispatchMessage(m);
  // Peeking with true takes the message out, so the next peek finds the queue empty. This Char is
  // never dispatched and does not appear in g_seen.
  ASSERT_TRUE(win::PeekMessage(&m, true));
  EXPECT_EQ(m.msg, win::Msg::Char);
  EXPECT_FALSE(win::PeekMessage(&m, false));

  // Close -> DestroyMainWindow -> Destroy dispatched at once -> Quit queued.
  g_quitCodeInDestroy = 3;
  win::headless::Send({win::Msg::Close, 0, 0});
  ASSERT_TRUE(win::GetMessage(&m));
  win::DispatchMessage(m);
  // The four are Create, KeyDown, Close and Destroy. The last two both come from the single
  // DispatchMessage above.
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[1].msg, win::Msg::KeyDown);
  EXPECT_EQ(g_seen[2].msg, win::Msg::Close);
  EXPECT_EQ(g_seen[3].msg, win::Msg::Destroy);
  EXPECT_FALSE(win::HasWindow());

  ASSERT_TRUE(win::PeekMessage(&m, false));
  EXPECT_EQ(m.msg, win::Msg::Quit);
  // GetMessage returns false for Quit yet still fills in m, so the caller can read the exit code
  // from wParam: here the 3 that the procedure gave PostQuitMessage.
  EXPECT_FALSE(win::GetMessage(&m));
  EXPECT_EQ(m.msg, win::Msg::Quit);
  EXPECT_EQ(m.wParam, 3u);

  // Nothing reaches a destroyed window; destroying twice does nothing.
  win::DispatchMessage({win::Msg::Paint, 0, 0});
  win::DestroyMainWindow();
  EXPECT_EQ(g_seen.size(), 4u);
  // An empty headless queue ends a GetMessage loop instead of hanging.
  EXPECT_FALSE(win::GetMessage(&m));
}

// The idle wait sleeps until a message is posted, from any thread.
TEST_F(WindowTest, HeadlessWaitEndsWhenAMessageIsPosted) {
  ASSERT_TRUE(win::CreateMainWindow("T", RecordingProc));
  std::thread poster([] {
    // The delay gives the main thread time to be asleep in WaitForMessage before the post, so that
    // the wake-up itself is tested. If the post came first, the peek would find it and the loop
    // would end without waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    win::PostMessage({win::Msg::Char, 'x', 0});
  });
  win::Message m;
  while (!win::PeekMessage(&m, false)) win::WaitForMessage(600000);
  // A std::thread that is still joinable when destroyed ends the program, so the join comes before
  // the checks.
  poster.join();
  EXPECT_EQ(m.msg, win::Msg::Char);
  win::DestroyMainWindow();
}

// The idle wait ends when a timer falls due, so its procedure runs on time.
TEST_F(WindowTest, HeadlessWaitEndsWhenATimerFallsDue) {
  ASSERT_TRUE(win::CreateMainWindow("T", RecordingProc));
  // The timer procedure is a lambda without captures, so it can only count in a variable with
  // static storage. The initialiser runs once per process, hence the separate reset for repeated
  // runs.
  static int fired = 0;
  fired = 0;
  const uint32_t timer = plat::SetTimer(20, [](uint32_t, void*) { ++fired; }, nullptr);
  win::Message m;
  while (fired == 0) {
    win::WaitForMessage(600000);
    win::PeekMessage(&m, false);  // runs the timers that are due
  }
  // KillTimer still finds the timer after it has fired: a timer repeats until it is killed.
  EXPECT_TRUE(plat::KillTimer(timer));
  win::DestroyMainWindow();
}

// How long the loop may sleep: until the first timer is due.
TEST_F(WindowTest, TimersBoundTheWait) {
  // With the fake clock, time moves only by Set and Advance, so the waits below can be compared
  // exactly.
  plat::fakeclock::Enable(true);
  plat::fakeclock::Set(1000);
  EXPECT_EQ(plat::MsUntilNextTimer(100), 100u);
  const uint32_t a = plat::SetTimer(15, [](uint32_t, void*) {}, nullptr);
  const uint32_t b = plat::SetTimer(40, [](uint32_t, void*) {}, nullptr);
  // The result is the smaller of the limit passed in and the time to the nearest timer. At 1000
  // the timers are due at 1015 and 1040, giving 15; a limit of 9 is nearer still and wins.
  EXPECT_EQ(plat::MsUntilNextTimer(100), 15u);
  EXPECT_EQ(plat::MsUntilNextTimer(9), 9u);
  plat::fakeclock::Advance(14);
  EXPECT_EQ(plat::MsUntilNextTimer(100), 1u);
  plat::fakeclock::Advance(3);  // overdue
  // The clock is at 1017, two past the first timer. An overdue timer gives 0, not an unsigned
  // number wrapped round to a huge wait.
  EXPECT_EQ(plat::MsUntilNextTimer(100), 0u);
  EXPECT_EQ(plat::DispatchTimers(), 1);
  // Dispatching set the first timer again from 1017, so it is due at 1032, while the second still
  // waits for 1040.
  EXPECT_EQ(plat::MsUntilNextTimer(100), 15u);  // the next one from now
  plat::KillTimer(a);
  // Only the second timer is left: 1040 - 1017 = 23.
  EXPECT_EQ(plat::MsUntilNextTimer(100), 23u);
  plat::KillTimer(b);
  plat::fakeclock::Enable(false);
}

TEST_F(WindowTest, MessageBoxesAreRecordedAndAnswered) {
  EXPECT_EQ(win::MessageBox("\x83\x65\x83\x58\x83\x67", "cap", win::mb::Ok | win::mb::IconError), win::mb::IdOk);
  EXPECT_EQ(win::MessageBox("q", "", win::mb::YesNo | win::mb::IconQuestion), win::mb::IdYes);
  // The answer set here stays for later boxes, so both q2 and q3 get No.
  win::headless::SetMessageBoxAnswer(win::mb::IdNo);
  EXPECT_EQ(win::MessageBox("q2", "", win::mb::YesNo), win::mb::IdNo);
  EXPECT_EQ(win::MessageBox("q3", "", win::mb::YesNo), win::mb::IdNo);
  const auto& boxes = win::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "\x83\x65\x83\x58\x83\x67");  // kept as given, CP932
  EXPECT_EQ(boxes[0].caption, "cap");
  // The box was opened with Ok | IconError and compares equal to IconError alone: Ok adds no bits.
  EXPECT_EQ(boxes[0].flags, win::mb::IconError);
  EXPECT_EQ(boxes[1].flags, win::mb::YesNo | win::mb::IconQuestion);
  win::headless::Reset();
  EXPECT_TRUE(win::headless::MessageBoxes().empty());
  // Reset also dropped the No set earlier, so the box gets its default answer again.
  EXPECT_EQ(win::MessageBox("q", "", win::mb::OkCancel), win::mb::IdOk);
}

// The program run without a window writes its boxes to stderr as well (in
// UTF-8); tests keep them quiet.
TEST_F(WindowTest, EchoedMessageBoxesGoToStderr) {
  ::testing::internal::CaptureStderr();
  // Echoing is still off: this box is recorded but must not show up in the captured text.
  win::MessageBox("quiet", "", win::mb::Ok);
  win::headless::EchoMessageBoxes(true);
  win::headless::Reset();  // stays on
  win::MessageBox("\x83\x65\x83\x58\x83\x67", "cap", win::mb::Ok);
  win::MessageBox("bare", "", win::mb::Ok);
  // Reset leaves echoing on, so TearDown would not stop it; it has to be switched off here for the
  // tests that follow.
  win::headless::EchoMessageBoxes(false);
  // A caption is written before the text with a colon, and left out together with the colon when
  // empty. The record holds two boxes because Reset removed the quiet one.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cap: \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\nbare\n");
  EXPECT_EQ(win::headless::MessageBoxes().size(), 2u);
}

TEST_F(WindowTest, FramesAreKeptOnlyAsAskedPackedWithABoundedHistory) {
  // 3x2 picture with a padded pitch of 8 bytes per row.
  const uint16_t pixels[] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
  // A pitch of 8 bytes is four pixels for a picture three wide. The fourth of each row, 0xDEAD and
  // 0xBEEF, is padding and must not reach the kept copy.
  win::PresentFrame16(pixels, 3, 2, 8, true);
  EXPECT_EQ(win::headless::PresentCount(), 1u);
  EXPECT_TRUE(win::headless::Frames().empty());  // none asked for
  win::headless::Reset();
  win::headless::SetFrameHistory(1);
  win::PresentFrame16(pixels, 3, 2, 8, true);
  ASSERT_EQ(win::headless::Frames().size(), 1u);
  // This refers into the history, so it is read before later frames push the entry out.
  const auto& f = win::headless::Frames()[0];
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.height, 2);
  EXPECT_TRUE(f.is565);
  EXPECT_EQ(f.pixels, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));

  win::headless::SetFrameHistory(2);
  for (uint16_t i = 0; i < 5; ++i) {
    const uint16_t one[] = {i};
    win::PresentFrame16(one, 1, 1, 2, false);
  }
  // One frame before the loop and five in it. Every accepted frame counts, though only the last
  // two, 3 and 4, are kept, oldest first.
  EXPECT_EQ(win::headless::PresentCount(), 6u);
  ASSERT_EQ(win::headless::Frames().size(), 2u);
  EXPECT_EQ(win::headless::Frames()[0].pixels[0], 3);
  EXPECT_EQ(win::headless::Frames()[1].pixels[0], 4);
  EXPECT_FALSE(win::headless::Frames()[1].is565);

  // Bad frames are refused without being counted.
  win::PresentFrame16(nullptr, 640, 480, 1280, true);
  // Three pixels of two bytes need 6 bytes a row.
  win::PresentFrame16(pixels, 3, 2, 4, true);  // pitch shorter than a row
  EXPECT_EQ(win::headless::PresentCount(), 6u);
}

TEST_F(WindowTest, PictureMappingKeepsAspect) {
  const uint16_t px[1] = {0};
  win::PresentFrame16(px, 1, 1, 2, true);  // only the size matters below
  struct Case {
    int clientW, clientH, pictureW, pictureH;
    int cx, cy, px, py;
  };
  // For 1920x1080 the scale is the smaller of 3 and 2.25, so the picture is 1440 wide and leaves
  // (1920 - 1440) / 2 = 240 at each side. Client x 1679 gives 1439 / 2.25 = 639.6, hence 639. At
  // 239 the result is -0.4, which rounds down to -1, not to 0, so a point in the bar is not taken
  // for the first column.
  const Case cases[] = {
      {640, 480, 640, 480, 100, 200, 100, 200},    // one to one
      {1280, 960, 640, 480, 641, 479, 320, 239},   // double
      {1920, 1080, 640, 480, 240, 0, 0, 0},        // pillar-boxed: bars of 240 at the sides
      {1920, 1080, 640, 480, 239, 540, -1, 240},   // in the left bar
      {1920, 1080, 640, 480, 1679, 1079, 639, 479},
      {640, 960, 640, 480, 0, 240, 0, 0},          // letter-boxed: bars of 240 above and below
  };
  for (const Case& c : cases) {
    win::SetClientSize(c.clientW, c.clientH);
    std::vector<uint16_t> frame(static_cast<size_t>(c.pictureW) * c.pictureH);
    // The mapping uses the size of the last presented frame as well as the client size, so both
    // are set before asking.
    win::PresentFrame16(frame.data(), c.pictureW, c.pictureH, c.pictureW * 2, true);
    int x = 0, y = 0;
    win::ClientToPicture(c.cx, c.cy, &x, &y);
    EXPECT_EQ(x, c.px) << c.clientW << "x" << c.clientH << " at " << c.cx;
    EXPECT_EQ(y, c.py) << c.clientW << "x" << c.clientH << " at " << c.cy;
  }
  win::SetClientSize(1920, 1080);
  int cx = 0, cy = 0;
  win::PictureToClient(0, 0, &cx, &cy);
  EXPECT_EQ(cx, 240);
  EXPECT_EQ(cy, 0);
  // The way back with the 640x480 frame still current: 320 * 2.25 + 240 = 960 and 240 * 2.25 =
  // 540.
  win::PictureToClient(320, 240, &cx, &cy);
  EXPECT_EQ(cx, 960);
  EXPECT_EQ(cy, 540);
}

TEST_F(WindowTest, HeadlessPlacementAndState) {
  win::headless::SetScreenSize(800, 600);
  win::headless::SetDesktopDepth(32);
  EXPECT_EQ(win::ScreenWidth(), 800);
  EXPECT_EQ(win::ScreenHeight(), 600);
  EXPECT_EQ(win::DesktopDepth(), 32);

  // MoveWindow and GetWindowRect speak of the outer rectangle.
  const int fw = win::FrameWidth(), fh = win::FrameHeight(), cap = win::CaptionHeight();
  // The outer size is the client size plus a frame on both sides, with the caption added once to
  // the height.
  win::MoveWindow(10, 20, 640 + 2 * fw, 480 + 2 * fh + cap);
  win::Rect r = win::GetWindowRect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 640 + 2 * fw);
  EXPECT_EQ(r.bottom - r.top, 480 + 2 * fh + cap);
  win::SetFullscreen(true);
  EXPECT_TRUE(win::IsFullscreen());
  // In full screen the rectangle follows the 800x600 screen and not the size given to MoveWindow.
  r = win::GetWindowRect();
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);

  EXPECT_FALSE(win::IsKeyDownAsync(win::vk::NonConvert));
  win::headless::SetKeyDownAsync(win::vk::NonConvert, true);
  EXPECT_TRUE(win::IsKeyDownAsync(win::vk::NonConvert));
  win::headless::SetMinimized(true);
  EXPECT_TRUE(win::IsMinimized());
  EXPECT_EQ(win::SdlWindow(), nullptr);
}

TEST(WindowKeys, VirtualKeyTable) {
  struct Case {
    int keycode, scancode, vk;
  };
  // The keycode decides where there is one; with keycode 0 the scancode is used, as for
  // NonConvert. A key without an entry gives 0. The main and keypad Enter share 0x0D.
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_q, SDL_SCANCODE_A, 'Q'},  // AZERTY: the layout's letter counts
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_7, SDL_SCANCODE_7, '7'},
      {SDLK_F1, SDL_SCANCODE_F1, 0x70},
      {SDLK_F4, SDL_SCANCODE_F4, win::vk::F4},
      {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
      {SDLK_UP, SDL_SCANCODE_UP, 0x26},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
      {0, SDL_SCANCODE_INTERNATIONAL5, win::vk::NonConvert},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
      {0, SDL_SCANCODE_MUTE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::keys::VirtualKeyFromSdl(c.keycode, c.scancode), c.vk) << "scancode " << c.scancode;
  struct CharCase {
    int keycode, mod, ch;
  };
  // Shift and Caps Lock cancel each other for letters. Ctrl with a letter, a shifted digit and
  // keys that are not printable give 0.
  const CharCase chars[] = {
      {SDLK_t, KMOD_NONE, 't'},      {SDLK_t, KMOD_LSHIFT, 'T'},     {SDLK_t, KMOD_CAPS, 'T'},
      {SDLK_t, KMOD_CAPS | KMOD_RSHIFT, 't'}, {SDLK_t, KMOD_LCTRL, 0}, {SDLK_1, KMOD_NONE, '1'},
      {SDLK_1, KMOD_LSHIFT, 0},      {SDLK_SPACE, KMOD_NONE, ' '},   {SDLK_F1, KMOD_NONE, 0},
      {SDLK_RETURN, KMOD_NONE, 0},
  };
  for (const CharCase& c : chars) EXPECT_EQ(win::keys::CharFromSdlKey(c.keycode, c.mod), c.ch) << c.keycode;
  // Return gets its character here, while CharFromSdlKey gives 0 for it; for letters it is the
  // other way round.
  EXPECT_EQ(win::keys::CharFromVirtualKey(0x0D), 0x0D);
  EXPECT_EQ(win::keys::CharFromVirtualKey('A'), 0);
}

}  // namespace
