// Real input backend: SDL2 keyboard, mouse and joysticks of the main window.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <map>

#include "platform/input.h"
#include "platform/input_backend.h"
#include "platform/window.h"

namespace plat::input {
namespace {

// Set by the window's event pump when a joystick arrives or leaves.
std::atomic<bool> g_deviceChange{false};

// Presses seen by the event pump since the last read. The reads sample the
// current state once a frame, so a click or a key tap that goes down and up
// between two frames would otherwise never be seen; a latched press reads as
// held once. The pump and the reads run on the main thread.
Uint32 g_latchedButtons = 0;
std::bitset<SDL_NUM_SCANCODES> g_latchedKeys;

void InstallHookOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  win::AddEventHook([](const void* ev) {
    const auto* e = static_cast<const SDL_Event*>(ev);
    if (e == nullptr) return;
    if (e->type == SDL_JOYDEVICEADDED || e->type == SDL_JOYDEVICEREMOVED) g_deviceChange = true;
    if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button >= 1 && e->button.button <= 32)
      g_latchedButtons |= SDL_BUTTON(e->button.button);
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode > 0 && e->key.keysym.scancode < SDL_NUM_SCANCODES)
      g_latchedKeys.set(static_cast<size_t>(e->key.keysym.scancode));
  });
}

class Sdl final : public detail::Backend {
 public:
  bool Open() override {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
    events_ = true;
    // Without the joystick subsystem the keyboard and mouse still work.
    joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    InstallHookOnce();
    g_deviceChange = true;
    g_latchedButtons = 0;
    g_latchedKeys.reset();
    return true;
  }

  void Close() override {
    for (auto& [key, j] : open_) SDL_JoystickClose(j);
    open_.clear();
    if (joysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    joysticks_ = events_ = false;
  }

  bool KeyboardPresent() override { return true; }
  bool MousePresent() override { return true; }
  bool CanAcquire() override { return true; }

  bool ReadKeys(uint8_t state[256]) override {
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    if (!keys) return false;
    for (int sc = 0; sc < n; ++sc) {
      const bool latched = sc < SDL_NUM_SCANCODES && g_latchedKeys.test(static_cast<size_t>(sc));
      if (!keys[sc] && !latched) continue;
      const int dik = DikFromSdlScancode(sc);
      if (dik > 0) state[dik] = 0x80;
    }
    g_latchedKeys.reset();
    return true;
  }

  bool ReadMouse(Mouse* out) override {
    auto* window = static_cast<SDL_Window*>(win::SdlWindow());
    int cx = 0, cy = 0;
    Uint32 buttons = 0;
    if (window && SDL_GetMouseFocus() == window) {
      buttons = SDL_GetMouseState(&cx, &cy);
    } else {
      // Outside the window: the global pointer relative to the client area.
      int gx = 0, gy = 0, wx = 0, wy = 0;
      buttons = SDL_GetGlobalMouseState(&gx, &gy);
      if (window) SDL_GetWindowPosition(window, &wx, &wy);
      cx = gx - wx;
      cy = gy - wy;
    }
    buttons |= g_latchedButtons;
    g_latchedButtons = 0;
    win::ClientToPicture(cx, cy, &out->x, &out->y);
    out->left = (buttons & SDL_BUTTON_LMASK) != 0;
    out->right = (buttons & SDL_BUTTON_RMASK) != 0;
    out->middle = (buttons & SDL_BUTTON_MMASK) != 0;
    return true;
  }

  // The desktop applies a left-handed setting before SDL sees the buttons.
  bool ButtonsSwapped() override { return false; }

  void Warp(int32_t x, int32_t y) override {
    auto* window = static_cast<SDL_Window*>(win::SdlWindow());
    if (!window) return;
    int cx = 0, cy = 0;
    win::PictureToClient(x, y, &cx, &cy);
    SDL_WarpMouseInWindow(window, cx, cy);
  }

  void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  std::vector<int> AttachedJoysticks() override {
    std::vector<int> keys;
    if (!joysticks_) return keys;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      if (id >= 0) keys.push_back(static_cast<int>(id));
    }
    return keys;
  }

  bool TakeDeviceChange() override {
    bool changed = g_deviceChange.exchange(false);
    if (joysticks_) {
      SDL_JoystickUpdate();
      // Also without the window's pump (no events seen), a changed count.
      const int n = SDL_NumJoysticks();
      if (n != lastCount_) changed = true;
      lastCount_ = n;
    }
    return changed;
  }

  bool OpenJoystick(int key) override {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != key) continue;
      SDL_Joystick* j = SDL_JoystickOpen(i);
      if (!j) return false;
      if (SDL_JoystickNumAxes(j) < 2) {
        SDL_JoystickClose(j);
        return false;
      }
      open_[key] = j;
      return true;
    }
    return false;
  }

  void CloseJoystick(int key) override {
    auto it = open_.find(key);
    if (it == open_.end()) return;
    SDL_JoystickClose(it->second);
    open_.erase(it);
  }

  bool ReadJoystick(int key, Joystick* out) override {
    auto it = open_.find(key);
    if (it == open_.end() || !SDL_JoystickGetAttached(it->second)) return false;
    SDL_Joystick* j = it->second;
    out->x = ScaleAxis(SDL_JoystickGetAxis(j, 0));
    out->y = ScaleAxis(SDL_JoystickGetAxis(j, 1));
    out->buttons = 0;
    const int nb = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < nb; ++b) {
      if (SDL_JoystickGetButton(j, b)) out->buttons |= 1u << b;
    }
    return true;
  }

 private:
  bool events_ = false;
  bool joysticks_ = false;
  int lastCount_ = -1;
  std::map<int, SDL_Joystick*> open_;
};

}  // namespace

namespace detail {
Backend* MakeSdlBackend() { return new Sdl(); }
}  // namespace detail

}  // namespace plat::input
