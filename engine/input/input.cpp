/*
 * Keeps the last state read from the platform's input layer in one shared record, which the
 * getters return without touching a device. The INP_Read and INP_Poll calls refresh that record,
 * so they must run before the getters in a frame. INP_Init resets it before opening the layer, so
 * a failed start leaves no keys, buttons or joysticks reported.
 */
#include "engine/input/input.h"

#include <array>
#include <cstring>

#include "platform/input.h"

MouseState MouseRecord;

namespace {

struct InputState {
  std::array<uint8_t, 256> keys{};
  int32_t mouseX = 0, mouseY = 0;
  int32_t mouseButtons = 0;
  int32_t prevHeld = 0;  // held bits of the previous mouse read
  bool swapped = false;  // read once at start-up
  std::array<JoystickState, plat::input::kMaxJoysticks> joy{};
  int joyCount = 0;
};

InputState g_in;

// The mouse position and prevHeld are kept, so a button held across the clear comes back as held
// but not as newly pressed.
void ClearAll() {
  g_in.keys.fill(0);
  g_in.mouseButtons = 0;
  g_in.joy.fill(JoystickState{});
}

}  // namespace

int INP_Init() {
  g_in = InputState{};
  if (!plat::input::Init()) return 0;
  g_in.swapped = plat::input::ButtonsSwapped();
  g_in.joyCount = plat::input::JoystickCount();
  return 1;
}

void INP_Shutdown() {
  plat::input::Shutdown();
  g_in = InputState{};
}

void INP_Acquire() {
  plat::input::Acquire();
  ClearAll();
}

void INP_Unacquire() {
  plat::input::Unacquire();
  ClearAll();
}

// A failed read clears the mouse buttons and joysticks as well as the keys, so nothing stays stuck
// down. The keyboard is acquired again for a later call; this one still returns 0.
int INP_ReadKeyboard() {
  if (!plat::input::HasKeyboard()) return 0;
  if (plat::input::ReadKeyboard(g_in.keys.data())) return 1;
  plat::input::AcquireKeyboard();
  ClearAll();
  return 0;
}

int INP_IsKeyDown(int code) {
  if (code < 0 || code > 255) return 0;
  return (g_in.keys[static_cast<size_t>(code)] & 0x80) ? 1 : 0;
}

const uint8_t* INP_KeyState() { return g_in.keys.data(); }

void INP_ReadMouse() {
  plat::input::Mouse m;
  if (!plat::input::ReadMouse(&m)) {
    g_in.mouseButtons = 0;
    // With no held bits kept, a button still down at the next good read counts as newly pressed.
    // The position stays at its last value.
    g_in.prevHeld = 0;
    return;
  }
  g_in.mouseX = m.x;
  g_in.mouseY = m.y;
  // With swapped buttons the right one is primary, so the rest of the program need not know the
  // setting.
  const bool primary = g_in.swapped ? m.right : m.left;
  const bool secondary = g_in.swapped ? m.left : m.right;
  int32_t held = 0;
  if (primary) held |= mousebits::PrimaryHeld;
  if (secondary) held |= mousebits::SecondaryHeld;
  if (m.middle) held |= mousebits::MiddleHeld;
  // Each pressed bit lies two places above its held bit. A primary button just pressed gives 0x1 |
  // 0x4 = 0x5, and 0x1 on the next read while it stays down; the middle button's 0x10 gives 0x40.
  g_in.mouseButtons = held | ((held & ~g_in.prevHeld) << 2);
  g_in.prevHeld = held;
}

void INP_GetMouse(int32_t* x, int32_t* y, int32_t* buttons) {
  if (x) *x = g_in.mouseX;
  if (y) *y = g_in.mouseY;
  if (buttons) *buttons = g_in.mouseButtons;
}

void INP_SetMousePos(int32_t x, int32_t y) {
  plat::input::WarpMouse(x, y);
  // Stored as well, so INP_GetMouse returns the new point before the next read.
  g_in.mouseX = x;
  g_in.mouseY = y;
}

int INP_PollJoysticks() {
  plat::input::UpdateDevices();
  g_in.joyCount = plat::input::JoystickCount();
  // Runs over the whole array, not just the present joysticks, so entries past the count are
  // cleared when a device goes away.
  for (int i = 0; i < plat::input::kMaxJoysticks; ++i) {
    JoystickState& js = g_in.joy[static_cast<size_t>(i)];
    plat::input::Joystick j;
    if (i < g_in.joyCount && plat::input::ReadJoystick(i, &j)) {
      js = JoystickState{j.x, j.y, j.buttons};
    } else {
      // A failed read (an unplugged pad) releases that joystick only.
      js = JoystickState{};
    }
  }
  return 1;
}

int INP_GetJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons) {
  if (index < 0 || index >= g_in.joyCount) return 0;
  const JoystickState& js = g_in.joy[static_cast<size_t>(index)];
  if (x) *x = js.x;
  if (y) *y = js.y;
  if (buttons) *buttons = js.buttons;
  return 1;
}

int INP_JoystickCount() { return g_in.joyCount; }
