// The SDL backend of the input module over the real window (the tests run
// with SDL's dummy video driver when there is no display).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {

// The tests poll through PeekMessage and never look at what the window receives, so this handler
// just answers 0.
intptr_t Proc(plat::win::Msg, uintptr_t, intptr_t) { return 0; }

// Runs each test over a real main window. TearDown shuts the input down before the window it was
// opened over goes, then turns headless mode back on for the tests that follow.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An SDL_VIDEODRIVER set from outside wins: the dummy driver is hinted only when that and both
    // display variables are missing.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    // SDL counts the starts of a subsystem. This gives back the one made as a probe, so the window
    // code begins from its own.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::UseHeadless(false);
    plat::win::headless::Reset();
    ASSERT_TRUE(plat::win::CreateMainWindow("input", Proc));
  }
  void TearDown() override {
    plat::input::Shutdown();
    plat::win::DestroyMainWindow();
    plat::win::headless::Reset();
    plat::UseHeadless(true);
  }
};

TEST_F(SdlInputTest, DevicesOpenReadAndClose) {
  ASSERT_TRUE(plat::input::Init());
  EXPECT_TRUE(plat::input::HasKeyboard());
  EXPECT_TRUE(plat::input::HasMouse());
  uint8_t keys[256];
  // 0x55 is neither 0 nor 0x80, so an entry that ReadKeyboard left unwritten fails the check
  // below.
  for (uint8_t& k : keys) k = 0x55;
  ASSERT_TRUE(plat::input::ReadKeyboard(keys));
  for (uint8_t k : keys) EXPECT_TRUE(k == 0 || k == 0x80);

  plat::input::Mouse m;
  EXPECT_TRUE(plat::input::ReadMouse(&m));
  plat::input::WarpMouse(100, 100);
  plat::input::ShowSystemCursor(false);

  // Joysticks: whatever is attached, each reads within range.
  plat::win::Message msg;
  while (plat::win::PeekMessage(&msg, true)) {
  }
  plat::input::UpdateDevices();
  for (int i = 0; i < plat::input::JoystickCount(); ++i) {
    plat::input::Joystick j;
    if (plat::input::ReadJoystick(i, &j)) {
      EXPECT_GE(j.x, -100);
      EXPECT_LE(j.x, 100);
    }
  }
  // One past the last index must be refused, and with a null output there is nowhere to store a
  // state.
  EXPECT_FALSE(plat::input::ReadJoystick(plat::input::JoystickCount(), nullptr));

  // Unacquire stops the reads but keeps the devices open: Acquire is enough to bring them back,
  // where Shutdown needs a new Init.
  plat::input::Unacquire();
  EXPECT_FALSE(plat::input::ReadKeyboard(keys));
  EXPECT_TRUE(plat::input::Acquire());
  EXPECT_TRUE(plat::input::ReadKeyboard(keys));

  plat::input::Shutdown();
  EXPECT_FALSE(plat::input::IsOpen());
  EXPECT_FALSE(plat::input::ReadKeyboard(keys));
  // Open again after a shutdown.
  EXPECT_TRUE(plat::input::Init());
}

// A click or a key tap that goes down and up between two reads still reads
// as held once, and only once.
TEST_F(SdlInputTest, PressesBetweenTwoReadsAreSeenOnce) {
  ASSERT_TRUE(plat::input::Init());
  plat::win::Message msg;
  // Empties the queue first, so that events from opening the window don't mix with the presses
  // below.
  while (plat::win::PeekMessage(&msg, true)) {
  }
  uint8_t keys[256] = {};
  plat::input::Mouse m;
  ASSERT_TRUE(plat::input::ReadKeyboard(keys));
  ASSERT_TRUE(plat::input::ReadMouse(&m));
  ASSERT_EQ(keys[0x2C], 0) << "Z is not held before the tap";
  ASSERT_FALSE(m.left);

  // Down and up are both queued before the next read. SDL_PushEvent does not change SDL's own
  // button and key state, so the press can be learned from the events alone.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = SDL_SCANCODE_Z;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  while (plat::win::PeekMessage(&msg, true)) {
  }
  ASSERT_TRUE(plat::input::ReadKeyboard(keys));
  ASSERT_TRUE(plat::input::ReadMouse(&m));
  EXPECT_EQ(keys[0x2C], 0x80);
  EXPECT_TRUE(m.left);

  // No event came in between, so this read must drop the press that the first one reported.
  ASSERT_TRUE(plat::input::ReadKeyboard(keys));
  ASSERT_TRUE(plat::input::ReadMouse(&m));
  EXPECT_EQ(keys[0x2C], 0) << "the tap is over";
  EXPECT_FALSE(m.left);
}

}  // namespace
