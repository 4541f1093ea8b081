// What the input module asks of a backend (internal to platform/input*.cpp).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace plat::input::detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;

  virtual bool KeyboardPresent() = 0;
  virtual bool MousePresent() = 0;
  // Whether devices may be acquired now.
  virtual bool CanAcquire() = 0;
  // Fills 256 bytes of key state; false when the read fails.
  virtual bool ReadKeys(uint8_t state[256]) = 0;
  virtual bool ReadMouse(Mouse* out) = 0;
  virtual bool ButtonsSwapped() = 0;
  virtual void Warp(int32_t x, int32_t y) = 0;
  virtual void ShowSystemCursor(bool show) = 0;

  // Joystick devices attached now, by a key that stays the same while the
  // device stays attached, in enumeration order.
  virtual std::vector<int> AttachedJoysticks() = 0;
  // True (once) when devices may have come or gone since the last call.
  virtual bool TakeDeviceChange() = 0;
  virtual bool OpenJoystick(int key) = 0;
  virtual void CloseJoystick(int key) = 0;
  virtual bool ReadJoystick(int key, Joystick* out) = 0;
};

Backend* MakeSdlBackend();
Backend* HeadlessBackend();

}  // namespace plat::input::detail
