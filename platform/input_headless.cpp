// Headless input: every device state is set by the test.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/input_backend.h"
#include "platform/window.h"

namespace plat::input {
namespace {

// Simulates the devices in memory: the headless functions write the shared HeadlessState behind
// H(), and the Headless backend reads it back when the input module asks. A joystick's handle is
// both its index in pads and the key the module uses. Attaching or detaching raises deviceChange,
// and the module opens or drops the pad at its next rescan.
struct Pad {
  bool attached = false;
  bool failOpen = false;
  bool failRead = false;
  bool opened = false;
  Joystick state;
};

struct HeadlessState {
  std::array<uint8_t, 256> keys{};
  bool keyboard = true;
  bool failKeyboard = false;
  bool mousePresent = true;
  int32_t cx = 0, cy = 0;
  bool left = false, right = false, middle = false;
  bool swapped = false;
  int32_t warpX = 0, warpY = 0;
  bool focused = true;
  bool systemCursor = true;
  bool deviceChange = false;
  std::array<Pad, kMaxJoysticks> pads{};
  std::vector<int> order;  // attached handles in attach order
};

HeadlessState& H() {
  static HeadlessState h;
  return h;
}

class Headless final : public detail::Backend {
 public:
  bool Open() override { return true; }
  void Close() override {
    // Pads stay attached and keep their state, so a later Init finds them again.
    for (Pad& p : H().pads) p.opened = false;
  }
  bool KeyboardPresent() override { return H().keyboard; }
  bool MousePresent() override { return H().mousePresent; }
  bool CanAcquire() override { return H().focused; }
  bool ReadKeys(uint8_t state[256]) override {
    if (H().failKeyboard) return false;
    std::memcpy(state, H().keys.data(), 256);
    return true;
  }
  bool ReadMouse(Mouse* out) override {
    // The position is stored in client pixels and converted at each read.
    win::ClientToPicture(H().cx, H().cy, &out->x, &out->y);
    out->left = H().left;
    out->right = H().right;
    out->middle = H().middle;
    return true;
  }
  bool ButtonsSwapped() override { return H().swapped; }
  void ShowSystemCursor(bool show) override { H().systemCursor = show; }
  void Warp(int32_t x, int32_t y) override {
    H().warpX = x;
    H().warpY = y;
    // The simulated pointer moves too, so the next ReadMouse sees the warp, while warpX and warpY
    // keep the point exactly as requested.
    win::PictureToClient(x, y, &H().cx, &H().cy);
  }
  std::vector<int> AttachedJoysticks() override { return H().order; }
  bool TakeDeviceChange() override { return std::exchange(H().deviceChange, false); }
  bool OpenJoystick(int key) override {
    // The key is used as an index unchecked; it must be a handle in 0..15, as AttachedJoysticks
    // supplies.
    Pad& p = H().pads[static_cast<size_t>(key)];
    if (!p.attached || p.failOpen) return false;
    p.opened = true;
    return true;
  }
  void CloseJoystick(int key) override { H().pads[static_cast<size_t>(key)].opened = false; }
  bool ReadJoystick(int key, Joystick* out) override {
    const Pad& p = H().pads[static_cast<size_t>(key)];
    // Detaching clears these flags at once, so reads fail even before the module has rescanned.
    if (!p.attached || !p.opened || p.failRead) return false;
    *out = p.state;
    return true;
  }
};

bool ValidHandle(int h) { return h >= 0 && h < kMaxJoysticks && H().pads[static_cast<size_t>(h)].attached; }

}  // namespace

namespace detail {
Backend* HeadlessBackend() {
  static Headless b;
  return &b;
}
}  // namespace detail

namespace headless {

void Reset() { H() = HeadlessState{}; }

void SetKey(int dik, bool down) {
  if (dik < 0 || dik > 255) return;
  H().keys[static_cast<size_t>(dik)] = down ? 0x80 : 0;
}
void ClearKeys() { H().keys.fill(0); }
void SetKeyboardPresent(bool present) { H().keyboard = present; }
void FailKeyboardRead(bool fail) { H().failKeyboard = fail; }
void SetMouseClient(int32_t cx, int32_t cy) {
  H().cx = cx;
  H().cy = cy;
}
void SetMouseButtons(bool left, bool right, bool middle) {
  H().left = left;
  H().right = right;
  H().middle = middle;
}
void SetButtonsSwapped(bool swapped) { H().swapped = swapped; }
void SetMousePresent(bool present) { H().mousePresent = present; }
void LastWarp(int32_t* x, int32_t* y) {
  if (x) *x = H().warpX;
  if (y) *y = H().warpY;
}

// Takes the lowest free handle but appends it to order. With 0 and 1 attached, detaching 0 and
// attaching again returns 0 and leaves the order 1, 0.
int AttachJoystick() {
  for (int h = 0; h < kMaxJoysticks; ++h) {
    Pad& p = H().pads[static_cast<size_t>(h)];
    if (!p.attached) {
      // A reused slot starts clean, so failures must be injected after attaching.
      p = Pad{};
      p.attached = true;
      H().order.push_back(h);
      H().deviceChange = true;
      return h;
    }
  }
  return -1;
}

void DetachJoystick(int handle) {
  if (!ValidHandle(handle)) return;
  H().pads[static_cast<size_t>(handle)] = Pad{};
  std::erase(H().order, handle);
  H().deviceChange = true;
}

void SetJoystick(int handle, int32_t x, int32_t y, uint32_t buttons) {
  if (!ValidHandle(handle)) return;
  // Values are stored unclamped and show at the next read, with no rescan needed.
  H().pads[static_cast<size_t>(handle)].state = Joystick{x, y, buttons};
}
void FailJoystickOpen(int handle, bool fail) {
  // Consulted only when a pad is opened, so an open one is unaffected. Clearing it does not bring
  // back a pad the module has noted as failed: that takes a rescan while it is detached, or
  // Shutdown and Init.
  if (ValidHandle(handle)) H().pads[static_cast<size_t>(handle)].failOpen = fail;
}
void FailJoystickRead(int handle, bool fail) {
  if (ValidHandle(handle)) H().pads[static_cast<size_t>(handle)].failRead = fail;
}
// Checked only on acquiring; devices already acquired stay readable after focus is lost, until
// Unacquire or another acquire call.
void SetFocus(bool focused) { H().focused = focused; }
bool SystemCursorShown() { return H().systemCursor; }

}  // namespace headless
}  // namespace plat::input
