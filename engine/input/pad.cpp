/*
 * Merges keyboard, joystick or supplied bits into one 16-bit button word and derives pressed,
 * released, held and repeat words from it. PAD_Init must run first, as it sets the tables and
 * timers that the other calls rely on. PAD_Poll builds the word, stores it in the history ring and
 * passes it to PAD_Update, which compares it with the previous held word. PAD_TestButton then
 * reads the result together with the mouse buttons.
 */
#include "engine/input/pad.h"

#include <cstring>

#include "engine/input/input.h"
#include "engine/shell/utility.h"
#include "platform/clock.h"

VirtualPad GamePad;

// The three tables share their index: the key in entry i sets the bits in kPadEntryBits[i]. An
// entry may set two bits, as 0x6 does with 0x2 and 0x4, and the last three set none.
const uint16_t kPadDefaultKeys[kPadEntries] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51, 0x2C, 0x2D,
                                               0x2E, 0x4C, 0x1F, 0x20, 0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
// Entries 0 to 7 are 0 because PAD_Poll takes directions from the axes and reads only entries 8 to
// 16 as button masks.
const uint16_t kPadDefaultJoy[kPadEntries] = {0,     0,     0,     0,     0,     0,      0,      0,
                                              0x10,  0x20,  0x40,  0x400, 0x100, 0x200,  0x80,   0x800,
                                              0x1000, 0xFFFF, 0xFFFF, 0xFFFF};
const uint16_t kPadEntryBits[kPadEntries] = {0x2,   0x6,   0x4,   0x5,   0x1,    0x9, 0x8, 0xA, 0x10, 0x20,
                                             0x40,  0x80,  0x100, 0x200, 0x400, 0x800, 0x1000, 0, 0, 0};

namespace {
constexpr uint32_t kTimerUp = 0xFFFFFFFFu;
constexpr uint32_t kRepeatEvery = 66;
constexpr int kJoyThreshold = 80;
}  // namespace

int PAD_Init(VirtualPad* pad, const uint16_t* keyTable, const uint16_t* joyTable) {
  if (!pad) return 0;
  *pad = VirtualPad{};
  // A timer of 0 would look like a button already held since time 0, and its first press would
  // skip the initial delay.
  for (uint32_t& t : pad->repeatTimers) t = kTimerUp;
  std::memcpy(pad->keyTable, keyTable ? keyTable : kPadDefaultKeys, sizeof pad->keyTable);
  std::memcpy(pad->joyTable, joyTable ? joyTable : kPadDefaultJoy, sizeof pad->joyTable);
  // The tables come from the settings file: a key code outside the 256-byte
  // key state is no key.
  for (int i = 0; i < kPadEntries; ++i) {
    uint16_t& k = pad->keyTable[i];
    if (k != kPadNoKey && k > 255) {
      SYS_DebugPrint("PAD_Init: key table entry %d has code %u, taken as no key", i, static_cast<unsigned>(k));
      k = kPadNoKey;
    }
  }
  return 0;
}

void PAD_Poll(VirtualPad* pad, int readKeyboard, uint32_t bits) {
  pad->historyIndex = (pad->historyIndex + 1) % kPadHistory;
  pad->source = 0;
  // A reference into the ring: bits added below land directly in the newest history entry.
  uint16_t& now = pad->history[pad->historyIndex];
  now = 0;
  if (readKeyboard) INP_ReadKeyboard();
  if (bits == kPadLiveInput) {
    for (int i = 0; i < kPadEntries; ++i) {
      const uint16_t k = pad->keyTable[i];
      if (k != kPadNoKey && INP_IsKeyDown(k)) now |= kPadEntryBits[i];
    }
    if (now) pad->source = 1;
    INP_PollJoysticks();
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    // The joystick is read only when no mapped key is down, so the two sources never mix in one
    // word.
    if (pad->source == 0 && INP_GetJoystick(0, &x, &y, &buttons)) {
      if (y < -kJoyThreshold) now |= padbits::Up;
      if (y >= kJoyThreshold) now |= padbits::Down;
      if (x < -kJoyThreshold) now |= padbits::Left;
      if (x >= kJoyThreshold) now |= padbits::Right;
      for (int k = 0; k <= 8; ++k) {
        // Bit 0x10 << k equals kPadEntryBits[8 + k], so joystick buttons and keys give the same
        // pad bits: k 0 gives 0x10, k 8 gives 0x1000.
        if (buttons & pad->joyTable[8 + k]) now |= static_cast<uint16_t>(0x10 << k);
      }
      if (now) pad->source = 2;
    }
  } else {
    now = static_cast<uint16_t>(bits);
    if (now) pad->source = 1;
  }
  PAD_Update(pad, now);
}

void PAD_Update(VirtualPad* pad, uint32_t bits) {
  uint32_t now = plat::TimeMs();
  if (now == kTimerUp) now = kTimerUp - 1;  // the timer value that means "up"
  const uint16_t b16 = static_cast<uint16_t>(bits);
  // Held 0x1 followed by 0x3 gives pressed (0x1 ^ 0x3) & 0x3 = 0x2 and released 0. Both need the
  // old held word, so it is replaced only afterwards.
  pad->pressed = static_cast<uint16_t>((pad->held ^ b16) & b16);
  pad->released = static_cast<uint16_t>(~b16 & pad->held);
  pad->held = b16;
  uint32_t repeat = pad->repeat;
  // Timers here belong to bits of the word, not to table entries. A press sets the repeat bit for
  // one update, then again once repeatDelay has passed, then every 66 ms or more. With a delay of
  // 300, a press at 1000 repeats at 1300 and 1366 if updates fall on those times.
  for (int b = 0; b < kPadEntries; ++b) {
    const uint32_t m = 1u << b;
    uint32_t& t = pad->repeatTimers[b];
    const bool held = (b16 & m) != 0;
    if (t != kTimerUp) {
      repeat &= ~m;
      if (held) {
        if (pad->repeating & m) {
          // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0
          // to 0x10 is 32.
          if (now - t >= kRepeatEvery) {
            repeat |= m;
            t = now;
          }
        } else if (now - t >= pad->repeatDelay) {
          repeat |= m;
          pad->repeating |= m;
          t = now;
        }
      } else {
        // The repeat bit was cleared above, so the next press starts over with the full delay.
        t = kTimerUp;
      }
    } else if (held && !(repeat & m)) {
      pad->repeating &= ~m;
      t = now;
      repeat |= m;
    }
  }
  pad->repeat = static_cast<uint16_t>(repeat);
}

uint16_t PAD_GetHistory(const VirtualPad* pad, int n) {
  if (!pad || n < 0 || n >= kPadHistory) return 0;
  // n 0 is the newest entry. Adding kPadHistory before subtracting keeps the unsigned sum from
  // going below zero when n is larger than the index.
  return pad->history[(pad->historyIndex + kPadHistory - static_cast<uint32_t>(n)) % kPadHistory];
}

int PAD_TestButton(VirtualPad pad, int32_t mouseButtons, int button, int event) {
  uint16_t word = 0;
  // These stay 0 for events 1 and 3, so the mouse tests fail there and the pad word alone decides.
  int32_t mouseFirst = 0, mouseSecond = 0;
  switch (event) {
    case 0:
      word = pad.pressed;
      mouseFirst = mousebits::PrimaryPressed;
      mouseSecond = mousebits::SecondaryPressed;
      break;
    case 1:
      word = pad.released;  // the mouse word has no released bits
      break;
    case 2:
      word = pad.held;
      mouseFirst = mousebits::PrimaryHeld;
      mouseSecond = mousebits::SecondaryHeld;
      break;
    case 3:
      word = pad.repeat;  // nor repeat bits
      break;
    default:
      return 0;
  }
  switch (button) {
    case 0: return ((word & padbits::Z) || (mouseButtons & mouseFirst)) ? 1 : 0;
    case 1: return ((word & padbits::X) || (mouseButtons & mouseSecond)) ? 1 : 0;
    case 2: return (word & padbits::C) ? 1 : 0;
    case 3: return (word & padbits::Escape) ? 1 : 0;
    default: return 0;
  }
}
