// Input devices and the virtual pad over the headless input backend.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/input/input.h"
#include "engine/input/pad.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace hl = plat::input::headless;
namespace dik = plat::input::dik;

namespace {

// Gives each test a pad over simulated devices and a clock that moves when the test sets it.
// Devices change through the headless calls, and INP_ReadMouse or Poll then makes the input layer
// see the change, so an expectation placed before the read would still see the old state.
class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    // A start value other than 0 lets tests place presses at 10000 plus an offset and keeps time 0
    // out of the repeat timing.
    plat::fakeclock::Set(10000);
    hl::Reset();
  }
  void TearDown() override {
    INP_Shutdown();
    hl::Reset();
    plat::fakeclock::Enable(false);
  }
  // A failed ASSERT here returns from Start and not from the calling test, so the test body would
  // still run on. Null tables select the default key and joystick tables.
  void Start() {
    ASSERT_EQ(INP_Init(), 1);
    PAD_Init(&pad, nullptr, nullptr);
  }
  // With 1 as the second argument the devices are read; the history test passes 0 and supplies the
  // pad word itself.
  void Poll() { PAD_Poll(&pad, 1, kPadLiveInput); }
  VirtualPad pad;
};

// The two devices are not merged: while the keyboard gives any bits, the stick's Up is missing
// from held. The source field tells which one supplied the word: 1 for the keyboard, 2 for the
// joystick, 0 when neither gives bits.
TEST_F(PadTest, KeyboardWinsOverJoystick) {
  const int j = hl::AttachJoystick();
  Start();
  hl::SetJoystick(j, 0, -100, 0x10);  // stick up, button 4
  hl::SetKey(dik::Z, true);
  Poll();
  EXPECT_EQ(pad.held, padbits::Z);
  EXPECT_EQ(pad.source, 1u);

  // The joystick state is left as it was, so its bits must come through as soon as the keyboard
  // word is empty.
  hl::SetKey(dik::Z, false);
  Poll();
  EXPECT_EQ(pad.held, padbits::Up | padbits::Z);  // joystick table entry 8 = mask 0x10
  EXPECT_EQ(pad.source, 2u);

  hl::SetJoystick(j, 0, 0, 0);
  Poll();
  EXPECT_EQ(pad.held, 0);
  EXPECT_EQ(pad.source, 0u);
}

// One key can set two direction bits, so a diagonal needs a single keypad key and not a pair.
TEST_F(PadTest, KeypadDiagonalsAndUnusedEntries) {
  Start();
  hl::SetKey(dik::Numpad7, true);
  Poll();
  EXPECT_EQ(pad.held, padbits::Up | padbits::Left);
  // Entries 17..19 are 0xFFFF: no key reaches them, even key code 0xFF.
  hl::SetKey(dik::Numpad7, false);
  // 0xFF is the low byte of the unused entry 0xFFFF, so a lookup that cut entries down to a byte
  // would wrongly match it.
  hl::SetKey(0xFF, true);
  Poll();
  EXPECT_EQ(pad.held, 0);
}

// The dead zone is not symmetric: the negative side has to pass -80, while the positive side
// already counts at 80. So y = -80 gives nothing and -81 gives Up, but y = 80 gives Down. Both
// axes are judged on their own, which makes (100, 100) a diagonal.
TEST_F(PadTest, JoystickThresholds) {
  const int j = hl::AttachJoystick();
  Start();
  struct Case {
    int32_t x, y;
    uint16_t bits;
  } cases[] = {
      {0, -80, 0}, {0, -81, padbits::Up},   {0, 79, 0},   {0, 80, padbits::Down},
      {-80, 0, 0}, {-81, 0, padbits::Left}, {79, 0, 0},   {80, 0, padbits::Right},
      {100, 100, padbits::Right | padbits::Down},
  };
  for (const Case& c : cases) {
    hl::SetJoystick(j, c.x, c.y, 0);
    Poll();
    EXPECT_EQ(pad.held, c.bits) << "x " << c.x << " y " << c.y;
  }
  // Buttons through the joystick table: entry 8 + k gives 0x10 << k.
  const struct {
    // For example 0x40 is 0x10 << 2, so it belongs to entry 10, which is C. Mask 0x1 lies below
    // the first button entry and gives no bit, and two buttons together give both of their bits.
    uint32_t buttons;
    uint16_t bits;
  } buttons[] = {{0x10, padbits::Z},    {0x40, padbits::C},  {0x400, padbits::Pad5}, {0x80, padbits::B1},
                 {0x1000, padbits::Escape}, {0x1, 0},         {0x10 | 0x20, padbits::Z | padbits::X}};
  for (const auto& b : buttons) {
    hl::SetJoystick(j, 0, 0, b.buttons);
    Poll();
    EXPECT_EQ(pad.held, b.bits) << std::hex << b.buttons;
  }
}

// The repeat word fires on the press itself, again 200 ms later, and from then on every 66 ms:
// 200, 266, 332, 398. The polls at 199, 201 and 265 pin down both edges of those intervals.
TEST_F(PadTest, RepeatAtFirstPressAfterDelayThenEvery66) {
  Start();
  hl::SetKey(dik::X, true);
  // Time since the press and whether the repeat word fires in that poll.
  const struct {
    uint32_t at;
    bool fires;
  } polls[] = {{0, true},    {100, false}, {199, false}, {200, true}, {201, false},
               {265, false}, {266, true},  {300, false}, {332, true}, {398, true}};
  for (const auto& p : polls) {
    // Each time is absolute from the press at 10000, so a row does not depend on adding up the
    // steps before it.
    plat::fakeclock::Set(10000 + p.at);
    Poll();
    EXPECT_EQ((pad.repeat & padbits::X) != 0, p.fires) << "at " << p.at;
    // Unlike repeat, pressed marks the change from up to down, so it is set in the first poll and
    // stays clear while the key is held.
    EXPECT_EQ(pad.pressed, p.at == 0 ? padbits::X : 0) << "at " << p.at;
  }
  // Release and press again: the delay starts over.
  hl::SetKey(dik::X, false);
  // Release at 10500, new press at 10510. At 10576, 66 ms into the new press, nothing may fire,
  // because the long delay applies again and not the short interval; at 10710 the 200 ms are over.
  plat::fakeclock::Set(10500);
  Poll();
  EXPECT_EQ(pad.released, padbits::X);
  EXPECT_EQ(pad.repeat, 0);
  hl::SetKey(dik::X, true);
  plat::fakeclock::Set(10510);
  Poll();
  EXPECT_NE(pad.repeat & padbits::X, 0);
  plat::fakeclock::Set(10510 + 66);
  Poll();
  EXPECT_EQ(pad.repeat & padbits::X, 0);
  plat::fakeclock::Set(10510 + 200);
  Poll();
  EXPECT_NE(pad.repeat & padbits::X, 0);
}

TEST_F(PadTest, HistoryKeepsThe32LastPolls) {
  Start();
  // With live input off, the third argument is taken as the pad word, which gives every poll a
  // value that can be recognised in the history.
  PAD_Poll(&pad, 0, 0x0001);
  EXPECT_EQ(PAD_GetHistory(&pad, 0), 0x0001);
  for (int n = 1; n < 32; ++n) EXPECT_EQ(PAD_GetHistory(&pad, n), 0) << n;

  // With the first call this makes 40 polls. Index 0 is the newest, so entry n holds 40 - n, and
  // the oldest one kept, n = 31, holds 9; words 1 to 8 have been overwritten.
  for (uint16_t i = 2; i <= 40; ++i) PAD_Poll(&pad, 0, i);
  for (int n = 0; n < 32; ++n) EXPECT_EQ(PAD_GetHistory(&pad, n), 40 - n) << n;
  // Outside 0..31: nothing (not a read beyond the table).
  EXPECT_EQ(PAD_GetHistory(&pad, 32), 0);
  EXPECT_EQ(PAD_GetHistory(&pad, -1), 0);
  EXPECT_EQ(PAD_GetHistory(&pad, 1000000), 0);
  // Recorded bits count as source 1.
  EXPECT_EQ(pad.source, 1u);
  EXPECT_EQ(pad.held, 40);
}

// A joystick that stops answering keeps its slot: index 0 still returns 1 but with zeroed values,
// and the second stick stays at index 1. Its failure must not disturb the mouse, the keyboard or
// the other stick.
TEST_F(PadTest, FailingJoystickLeavesEverythingElseWorking) {
  const int j0 = hl::AttachJoystick();
  const int j1 = hl::AttachJoystick();
  Start();
  hl::SetJoystick(j0, 100, 0, 0x3);
  hl::SetJoystick(j1, -100, 50, 0x8);
  hl::SetMouseButtons(true, false, false);
  hl::SetKey(dik::Escape, true);
  // This read uses up the Pressed edge of the mouse button, so the reads in the loop expect
  // PrimaryHeld alone.
  INP_ReadMouse();
  Poll();
  hl::FailJoystickRead(j0, true);  // unplugged
  for (int frame = 0; frame < 3; ++frame) {
    INP_ReadMouse();
    Poll();
    int32_t buttons = 0;
    INP_GetMouse(nullptr, nullptr, &buttons);
    EXPECT_EQ(buttons, mousebits::PrimaryHeld) << frame;
    EXPECT_EQ(INP_IsKeyDown(dik::Escape), 1);
    // The second stick is at x = -100, yet Left is absent, because the keyboard's Escape takes
    // over the whole pad word.
    EXPECT_EQ(pad.held, padbits::Escape);
    // Non-zero start values show that the zeros below were really written by the call.
    int32_t x = 1, y = 1;
    uint32_t b = 1;
    EXPECT_EQ(INP_GetJoystick(0, &x, &y, &b), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(INP_GetJoystick(1, &x, &y, &b), 1);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, 0x8u);
  }
  // Back again: it reads as before.
  hl::FailJoystickRead(j0, false);
  Poll();
  int32_t x = 0;
  INP_GetJoystick(0, &x, nullptr, nullptr);
  EXPECT_EQ(x, 100);
}

// Indexes count the joysticks that opened, not those attached. With the middle one of three
// failing, the third device moves up to index 1 and index 2 does not exist.
TEST_F(PadTest, JoystickThatFailsToOpenIsSkipped) {
  hl::AttachJoystick();
  const int bad = hl::AttachJoystick();
  const int third = hl::AttachJoystick();
  // Set before Start, because INP_Init is where the joysticks attached so far get opened.
  hl::FailJoystickOpen(bad, true);
  Start();
  EXPECT_EQ(INP_JoystickCount(), 2);
  hl::SetJoystick(third, 0, 0, 0x40);
  Poll();
  uint32_t b = 0;
  EXPECT_EQ(INP_GetJoystick(1, nullptr, nullptr, &b), 1);
  EXPECT_EQ(b, 0x40u);
  EXPECT_EQ(INP_GetJoystick(2, nullptr, nullptr, &b), 0);
}

// A poll also notices devices that appear or vanish, so no second INP_Init is needed. After the
// detach the count drops to 0 and the last direction does not stay held.
TEST_F(PadTest, JoysticksComeAndGoWhileRunning) {
  Start();
  EXPECT_EQ(INP_GetJoystick(0, nullptr, nullptr, nullptr), 0);
  const int j = hl::AttachJoystick();
  hl::SetJoystick(j, 0, 100, 0);
  Poll();
  EXPECT_EQ(INP_JoystickCount(), 1);
  EXPECT_EQ(pad.held, padbits::Down);
  hl::DetachJoystick(j);
  Poll();
  EXPECT_EQ(INP_JoystickCount(), 0);
  EXPECT_EQ(pad.held, 0);
  EXPECT_EQ(INP_GetJoystick(0, nullptr, nullptr, nullptr), 0);
}

TEST_F(PadTest, KeyTableEntriesOutsideTheKeyStateAreRejected) {
  // Start is not used here because it would set the pad up with the default tables.
  ASSERT_EQ(INP_Init(), 1);
  uint16_t keys[kPadEntries];
  std::copy(std::begin(kPadDefaultKeys), std::end(kPadDefaultKeys), keys);
  // The low byte 0x2C is the code of Z. The entry has to be dropped as a whole: if it were cut to
  // a byte, Z would still work and the expectation of held == 0 below would fail.
  keys[8] = 0x12C;  // Z with a stray high byte, from a settings file
  keys[9] = 0xFFFE;
  PAD_Init(&pad, keys, nullptr);
  EXPECT_EQ(pad.keyTable[8], kPadNoKey);
  EXPECT_EQ(pad.keyTable[9], kPadNoKey);
  // The neighbour of the two rejected entries keeps its default value, so a bad entry does not
  // discard the rest of the table.
  EXPECT_EQ(pad.keyTable[10], 0x2E);
  hl::SetKey(dik::Z, true);
  Poll();
  EXPECT_EQ(pad.held, 0);
  EXPECT_EQ(INP_IsKeyDown(0x12C), 0);
  EXPECT_EQ(INP_IsKeyDown(-1), 0);
}

// PAD_Init works without INP_Init, as it only fills in the pad. Joystick entry 8 + k is 0x10 << k,
// so entry 16 is 0x10 << 8 = 0x1000.
TEST_F(PadTest, InitState) {
  PAD_Init(&pad, nullptr, nullptr);
  EXPECT_EQ(pad.repeatDelay, 200u);
  EXPECT_EQ(pad.historyIndex, 31u);
  for (uint32_t t : pad.repeatTimers) EXPECT_EQ(t, 0xFFFFFFFFu);
  EXPECT_EQ(pad.joyTable[8], 0x10);
  EXPECT_EQ(pad.joyTable[16], 0x1000);
  EXPECT_EQ(pad.keyTable[16], 0x01);
}

// A button counts when either the pad word of the asked event or the matching mouse mask has it.
// Buttons 0 to 3 stand for Z, X, C and Escape on the pad; the mouse rows show primary for button 0
// and secondary for button 1. A mouse press answers event 0 and a held button event 2.
TEST(PadTestButton, EventsAndMouseMasks) {
  struct Case {
    int event;
    uint16_t padWord;
    int32_t mouse;
    int button;
    int expected;
  } cases[] = {
      {0, padbits::Z, 0, 0, 1},
      {0, 0, mousebits::PrimaryPressed, 0, 1},
      {0, 0, mousebits::PrimaryHeld, 0, 0},
      {0, 0, mousebits::SecondaryPressed, 1, 1},
      {2, 0, mousebits::PrimaryHeld, 0, 1},
      {2, 0, mousebits::SecondaryHeld, 1, 1},
      {1, padbits::Z, 0, 0, 1},
      // The middle button held is not a release, nor is a middle press a repeat.
      {1, 0, mousebits::MiddleHeld, 0, 0},
      {3, 0, mousebits::MiddlePressed, 0, 0},
      {3, padbits::X, 0, 1, 1},
      {0, padbits::C, 0, 2, 1},
      {0, padbits::Escape, 0, 3, 1},
      {0, padbits::Escape, 0, 4, 0},
      {4, padbits::Z, mousebits::PrimaryPressed, 0, 0},
  };
  for (const Case& c : cases) {
    VirtualPad p;
    // The order is the event number: 0 pressed, 1 released, 2 held, 3 repeat. Swapping two entries
    // would put the word in the wrong field.
    uint16_t* words[4] = {&p.pressed, &p.released, &p.held, &p.repeat};
    // Event 4 has no word, so nothing is stored and the result must be 0 even though the mouse
    // reports a press.
    if (c.event >= 0 && c.event < 4) *words[c.event] = c.padWord;
    EXPECT_EQ(PAD_TestButton(p, c.mouse, c.button, c.event), c.expected)
        << "event " << c.event << " mouse " << c.mouse << " button " << c.button;
  }
}

TEST_F(PadTest, MouseButtonsPositionAndSwap) {
  Start();
  hl::SetMouseClient(320, 200);
  hl::SetMouseButtons(true, false, true);
  INP_ReadMouse();
  int32_t x = 0, y = 0, b = 0;
  INP_GetMouse(&x, &y, &b);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(b, mousebits::PrimaryHeld | mousebits::PrimaryPressed | mousebits::MiddleHeld |
                   mousebits::MiddlePressed);
  // The buttons have not changed since the last read, so the Pressed bits go and the Held bits
  // stay.
  INP_ReadMouse();
  INP_GetMouse(nullptr, nullptr, &b);
  EXPECT_EQ(b, mousebits::PrimaryHeld | mousebits::MiddleHeld);

  // Setting the position also moves the pointer in the backend. The read that follows would
  // otherwise bring back 320, 200.
  INP_SetMousePos(10, 20);
  int32_t wx = 0, wy = 0;
  hl::LastWarp(&wx, &wy);
  EXPECT_EQ(wx, 10);
  EXPECT_EQ(wy, 20);
  INP_ReadMouse();
  INP_GetMouse(&x, &y, nullptr);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

// The physical right button is down, and with the swap in force it must be reported with the
// primary masks.
TEST_F(PadTest, SwappedButtonsMakeTheRightButtonPrimary) {
  hl::SetButtonsSwapped(true);
  Start();
  hl::SetMouseButtons(false, true, false);
  INP_ReadMouse();
  int32_t b = 0;
  INP_GetMouse(nullptr, nullptr, &b);
  EXPECT_EQ(b, mousebits::PrimaryHeld | mousebits::PrimaryPressed);
}

TEST_F(PadTest, AcquireAndUnacquireClearInput) {
  const int j = hl::AttachJoystick();
  Start();
  hl::SetKey(dik::C, true);
  hl::SetJoystick(j, 100, 0, 1);
  hl::SetMouseButtons(true, false, false);
  INP_ReadMouse();
  Poll();
  EXPECT_EQ(INP_IsKeyDown(dik::C), 1);
  // Clears the stored state at once, with no read in between, although key, stick and button are
  // still down in the backend. The start values of -1 show that the zeros come from the calls.
  INP_Unacquire();
  int32_t b = -1;
  INP_GetMouse(nullptr, nullptr, &b);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(INP_IsKeyDown(dik::C), 0);
  int32_t x = -1;
  INP_GetJoystick(0, &x, nullptr, nullptr);
  EXPECT_EQ(x, 0);
  // Not acquired (the window has no focus): reads fail and give nothing.
  hl::SetFocus(false);
  EXPECT_EQ(INP_ReadKeyboard(), 0);
  EXPECT_EQ(INP_IsKeyDown(dik::C), 0);
  // The focus is back: the failed read acquired the keyboard again.
  hl::SetFocus(true);
  // Regaining the focus takes two reads: this one still reports failure but acquires the keyboard,
  // and the next one delivers the key that was down all along.
  EXPECT_EQ(INP_ReadKeyboard(), 0);
  EXPECT_EQ(INP_ReadKeyboard(), 1);
  EXPECT_EQ(INP_IsKeyDown(dik::C), 1);
  INP_Acquire();
  Poll();
  // The stick is still pushed right, but only C shows, since the keyboard takes precedence.
  EXPECT_EQ(pad.held, padbits::C);
}

// Keys of the extended group carry bit 0x80, so right Ctrl is 0x9D where left Ctrl is 0x1D.
// Unknown, negative and too large scancodes must give 0 and not index outside the table.
TEST(InputLayer, ScancodeTable) {
  const struct {
    int sdl, dik;
  } keys[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_KP_8, 0x48},       {SDL_SCANCODE_KP_5, 0x4C},       {SDL_SCANCODE_KP_1, 0x4F},
      {SDL_SCANCODE_KP_ENTER, 0x9C},   {SDL_SCANCODE_KP_DIVIDE, 0xB5},  {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_F11, 0x57},        {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_UP, 0xC8},         {SDL_SCANCODE_RCTRL, 0x9D},      {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D /* yen */},
      {SDL_SCANCODE_INTERNATIONAL4, 0x79 /* convert */},
      {SDL_SCANCODE_INTERNATIONAL5, 0x7B /* non-convert */},
      {SDL_SCANCODE_INTERNATIONAL2, 0x70 /* kana */},
      {SDL_SCANCODE_LANG5, 0x94 /* kanji */},
      {SDL_SCANCODE_UNKNOWN, 0},       {-5, 0},                         {100000, 0},
  };
  for (const auto& k : keys) EXPECT_EQ(plat::input::DikFromSdlScancode(k.sdl), k.dik) << k.sdl;
}

// Both ends must reach exactly 100. Plain raw * 100 / 32768 would turn 32767 into 99, so the
// positive end needs its own handling. -1 gives 0, which means rounding towards zero, and 99999 is
// clamped to 100.
TEST(InputLayer, AxisScaling) {
  const struct {
    int raw, scaled;
  } axes[] = {{-32768, -100}, {-16384, -50}, {-1, 0}, {0, 0}, {16384, 50}, {32767, 100}, {99999, 100}};
  for (const auto& a : axes) EXPECT_EQ(plat::input::ScaleAxis(a.raw), a.scaled) << a.raw;
}

}  // namespace
