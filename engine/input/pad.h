// The virtual pad: the keyboard, or when no key gives a bit the first
// joystick, as one word of game buttons with pressed, released, held and
// auto-repeat views and a 32-poll history.
#pragma once
#include <cstdint>

// Game button bits.
namespace padbits {
constexpr uint16_t Up = 0x1, Down = 0x2, Left = 0x4, Right = 0x8;
constexpr uint16_t Z = 0x10, X = 0x20, C = 0x40, Pad5 = 0x80;
constexpr uint16_t S = 0x100, D = 0x200, B1 = 0x400, B2 = 0x800, Escape = 0x1000;
}  // namespace padbits

constexpr int kPadEntries = 20;
constexpr int kPadHistory = 32;
constexpr uint16_t kPadNoKey = 0xFFFF;
constexpr uint32_t kPadLiveInput = 0xFFFF;  // PAD_Poll's given bits for live input

struct VirtualPad {
  uint16_t pressed = 0;
  uint16_t released = 0;
  uint16_t held = 0;
  uint16_t repeat = 0;
  uint32_t repeatDelay = 200;
  uint32_t repeating = 0;
  uint32_t repeatTimers[kPadEntries] = {};
  uint16_t keyTable[kPadEntries] = {};
  uint16_t joyTable[kPadEntries] = {};
  uint32_t source = 0;  // 0 none, 1 keyboard or given bits, 2 joystick
  uint32_t historyIndex = 31;
  uint16_t history[kPadHistory] = {};
};

// The program's one pad.
extern VirtualPad GamePad;

extern const uint16_t kPadDefaultKeys[kPadEntries];
extern const uint16_t kPadDefaultJoy[kPadEntries];
// The pad bits of each key-table entry.
extern const uint16_t kPadEntryBits[kPadEntries];

// Clears the pad and copies the tables (null: the defaults). Key entries that
// are not a scan code 0..255 nor 0xFFFF are taken as no key. Result 0.
int PAD_Init(VirtualPad* pad, const uint16_t* keyTable, const uint16_t* joyTable);
// One poll: live input when bits is 0xFFFF (reading the keyboard first when
// readKeyboard is set), else the given (recorded) bits.
void PAD_Poll(VirtualPad* pad, int readKeyboard, uint32_t bits);
// The pressed, released, held and repeat step at the clock's time.
void PAD_Update(VirtualPad* pad, uint32_t bits);
// The bits of n polls ago (0 = this poll); 0 for n outside 0..31.
uint16_t PAD_GetHistory(const VirtualPad* pad, int n);

// Menu buttons: 0 decide (Z or primary click), 1 cancel (X or secondary
// click), 2 button C, 3 escape. Events: 0 pressed, 1 released, 2 held,
// 3 repeat. The mouse word has held and newly-pressed bits only, so it takes
// part in the pressed and held events.
int PAD_TestButton(VirtualPad pad, int32_t mouseButtons, int button, int event);
