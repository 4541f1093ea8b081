// Input module: the device table and acquisition over the chosen backend.
#include "platform/input.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/input_backend.h"

namespace plat::input {
namespace {

// Keeps one table of open devices over a backend that Init chooses once, headless or SDL, and
// passes reads on to it. Everything goes through the single State returned by S(). Callers number
// joysticks by their position in the table, while the backend is addressed by the stable keys
// stored there. Keyboard and joystick reads also need the acquired flags set by Acquire;
// UpdateDevices rescans when the backend reports a change.
struct State {
  detail::Backend* backend = nullptr;
  std::unique_ptr<detail::Backend> owned;  // the real backend; headless is static
  bool open = false;
  bool keyboardAcquired = false;
  bool joysticksAcquired = false;
  std::vector<int> joysticks;    // keys of the opened devices, in table order
  std::vector<int> failedOpen;   // keys that could not be opened (not retried)
};

State& S() {
  static State s;
  return s;
}

bool Contains(const std::vector<int>& v, int key) { return std::find(v.begin(), v.end(), key) != v.end(); }

// Removals come first so that the places they free can go to new devices in the same pass.
void Rescan() {
  State& s = S();
  const std::vector<int> attached = s.backend->AttachedJoysticks();
  // Devices that went away leave the table; the later ones move down.
  for (size_t i = 0; i < s.joysticks.size();) {
    // After an erase the next key sits at the same i, so i advances only when a key is kept.
    if (!Contains(attached, s.joysticks[i])) {
      s.backend->CloseJoystick(s.joysticks[i]);
      s.joysticks.erase(s.joysticks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // A failed key is forgotten once its device is gone, so plugging it in again earns a new
  // attempt.
  std::erase_if(s.failedOpen, [&](int k) { return !Contains(attached, k); });
  // New devices are opened in enumeration order; one that fails is skipped.
  for (int key : attached) {
    if (static_cast<int>(s.joysticks.size()) >= kMaxJoysticks) break;
    if (Contains(s.joysticks, key) || Contains(s.failedOpen, key)) continue;
    if (s.backend->OpenJoystick(key)) {
      s.joysticks.push_back(key);
    } else {
      s.failedOpen.push_back(key);
    }
  }
}

}  // namespace

int32_t ScaleAxis(int raw) {
  raw = std::clamp(raw, -32768, 32767);
  // Linear map of -32768..32767 onto -100..100, rounded to nearest.
  const int64_t v = (static_cast<int64_t>(raw) + 32768) * 200;
  // Adding 32767, half the divisor rounded down, makes the truncating division round to nearest.
  // For raw 0: (6553600 + 32767) / 65535 = 100, giving 0.
  return static_cast<int32_t>((v + 32767) / 65535) - 100;
}

bool Init() {
  State& s = S();
  if (s.open) return true;
  if (IsHeadless()) {
    s.backend = detail::HeadlessBackend();
  } else {
    s.owned.reset(detail::MakeSdlBackend());
    s.backend = s.owned.get();
  }
  if (!s.backend->Open()) {
    s.owned.reset();
    s.backend = nullptr;
    return false;
  }
  s.open = true;
  s.joysticks.clear();
  s.failedOpen.clear();
  // Drops a change already pending, since the full Rescan below covers it.
  s.backend->TakeDeviceChange();
  Rescan();
  // The result is ignored: Init succeeds without focus or keyboard, and the caller can acquire
  // later.
  Acquire();
  return true;
}

void Shutdown() {
  State& s = S();
  if (!s.open) return;
  // Joysticks are closed while the backend is still open; owned is released only after Close.
  for (int key : s.joysticks) s.backend->CloseJoystick(key);
  s.joysticks.clear();
  s.failedOpen.clear();
  s.backend->Close();
  s.owned.reset();
  s.backend = nullptr;
  s.open = false;
  s.keyboardAcquired = s.joysticksAcquired = false;
}

bool IsOpen() { return S().open; }
bool HasKeyboard() { return S().open && S().backend->KeyboardPresent(); }
bool HasMouse() { return S().open && S().backend->MousePresent(); }

bool AcquireKeyboard() {
  State& s = S();
  s.keyboardAcquired = s.open && s.backend->KeyboardPresent() && s.backend->CanAcquire();
  return s.keyboardAcquired;
}

bool Acquire() {
  State& s = S();
  const bool kb = AcquireKeyboard();
  // Joysticks do not depend on the keyboard, so they can be acquired even when this returns false.
  s.joysticksAcquired = s.open && s.backend->CanAcquire();
  return kb;
}

void Unacquire() {
  S().keyboardAcquired = false;
  S().joysticksAcquired = false;
}

bool ReadKeyboard(uint8_t state[256]) {
  State& s = S();
  if (!s.open || !s.keyboardAcquired || !s.backend->KeyboardPresent()) return false;
  // Reading into a local buffer leaves the caller's state untouched if the backend fails partway.
  uint8_t tmp[256];
  std::memset(tmp, 0, sizeof tmp);
  if (!s.backend->ReadKeys(tmp)) {
    // A failed read drops the acquisition, so later reads fail until the keyboard is acquired
    // again.
    s.keyboardAcquired = false;
    return false;
  }
  std::memcpy(state, tmp, sizeof tmp);
  return true;
}

bool ReadMouse(Mouse* out) {
  State& s = S();
  if (!s.open || !s.backend->MousePresent()) return false;
  Mouse m;
  if (!s.backend->ReadMouse(&m)) return false;
  if (out) *out = m;
  return true;
}

bool ButtonsSwapped() { return S().open && S().backend->ButtonsSwapped(); }

void WarpMouse(int32_t x, int32_t y) {
  if (S().open) S().backend->Warp(x, y);
}

void ShowSystemCursor(bool show) {
  if (S().open) S().backend->ShowSystemCursor(show);
}

int JoystickCount() { return S().open ? static_cast<int>(S().joysticks.size()) : 0; }

bool ReadJoystick(int index, Joystick* out) {
  State& s = S();
  if (!s.open || index < 0 || index >= static_cast<int>(s.joysticks.size()) || !s.joysticksAcquired) return false;
  Joystick j;
  if (!s.backend->ReadJoystick(s.joysticks[static_cast<size_t>(index)], &j)) return false;
  // Backends may report values beyond the range; an x of 150 is returned as 100.
  j.x = std::clamp(j.x, -100, 100);
  j.y = std::clamp(j.y, -100, 100);
  if (out) *out = j;
  return true;
}

void UpdateDevices() {
  State& s = S();
  if (s.open && s.backend->TakeDeviceChange()) Rescan();
}

}  // namespace plat::input
