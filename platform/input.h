// Keyboard, mouse and joysticks.
//
// The keyboard is a 256-byte state indexed by the classic scan codes (DIK
// codes, bit 7 = down); the mouse is read in 640x480 picture coordinates
// through the window's scaling; up to 16 joysticks report X and Y in -100..100
// and 32 buttons. Devices are read only while acquired: a read of a device that
// is not acquired fails, as it always did.
//
// Real backend: SDL2 keyboard and mouse state of the main window, SDL
// joysticks (devices may appear and disappear while the program runs).
// Headless backend: every device state is set by the test frame by frame.
#pragma once
#include <cstdint>

namespace plat::input {

constexpr int kMaxJoysticks = 16;

// Classic scan codes the game names.
namespace dik {
constexpr int Escape = 0x01, Key1 = 0x02, Key2 = 0x03, Key3 = 0x04, Key4 = 0x05;
constexpr int Q = 0x10, W = 0x11, E = 0x12, T = 0x14, Y = 0x15, U = 0x16, I = 0x17, O = 0x18, P = 0x19;
constexpr int Return = 0x1C, LControl = 0x1D, S = 0x1F, D = 0x20, Z = 0x2C, X = 0x2D, C = 0x2E;
constexpr int Space = 0x39, F1 = 0x3B, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43,
              F10 = 0x44, F11 = 0x57, F12 = 0x58;
constexpr int Numpad7 = 0x47, Numpad8 = 0x48, Numpad9 = 0x49, Numpad4 = 0x4B, Numpad5 = 0x4C, Numpad6 = 0x4D,
              Numpad1 = 0x4F, Numpad2 = 0x50, Numpad3 = 0x51, Numpad0 = 0x52;
constexpr int Kana = 0x70, Convert = 0x79, NoConvert = 0x7B, Yen = 0x7D, Kanji = 0x94;
constexpr int RControl = 0x9D, Up = 0xC8, Left = 0xCB, Right = 0xCD, Down = 0xD0;
}  // namespace dik

// The scan code of an SDL scancode (SDL_Scancode value), 0 when it has none.
int DikFromSdlScancode(int sdlScancode);

// A raw joystick axis (-32768..32767) in the range -100..100.
int32_t ScaleAxis(int raw);

struct Mouse {
  int32_t x = 0, y = 0;       // picture coordinates (640x480 picture)
  bool left = false;          // physical buttons
  bool right = false;
  bool middle = false;
};

struct Joystick {
  int32_t x = 0, y = 0;  // -100..100
  uint32_t buttons = 0;  // bit b = button b down
};

// Opens the input layer and the devices present. Devices that cannot be
// opened are left out (a joystick that fails to open is skipped, the others
// stay). False when the layer itself cannot be started.
bool Init();
void Shutdown();
bool IsOpen();

bool HasKeyboard();
bool HasMouse();

// Acquire every device (false when the keyboard could not be acquired, e.g.
// the window has no focus) or release them all.
bool Acquire();
void Unacquire();
bool AcquireKeyboard();

// Fills 256 bytes; false (state untouched) when the keyboard is absent, not
// acquired or its read fails.
bool ReadKeyboard(uint8_t state[256]);

// Physical buttons and position; false when there is no mouse.
bool ReadMouse(Mouse* out);
// Whether the system swaps the primary and secondary buttons.
bool ButtonsSwapped();
// Moves the pointer to a point of the picture.
void WarpMouse(int32_t x, int32_t y);
// Shows or hides the system's pointer over the window (the game draws its own).
void ShowSystemCursor(bool show);

// Joysticks present now, numbered 0..count-1 in the order they were opened; a
// device that disappears leaves the table and the later ones move down.
int JoystickCount();
// False when index is out of range, the device is not acquired or its read
// fails (the device may have been unplugged).
bool ReadJoystick(int index, Joystick* out);
// Takes device arrivals and removals into the table (the real backend also
// does this from the window's event pump).
void UpdateDevices();

namespace headless {
// Back to: keyboard and mouse present, nothing down, no joystick, mouse at
// (0, 0), buttons not swapped, every device acquirable, no failures.
void Reset();
void SetKey(int dik, bool down);
void ClearKeys();
void SetKeyboardPresent(bool present);
void FailKeyboardRead(bool fail);
// Position in client pixels of the window; read through its scaling.
void SetMouseClient(int32_t cx, int32_t cy);
void SetMouseButtons(bool left, bool right, bool middle);
void SetButtonsSwapped(bool swapped);
void SetMousePresent(bool present);
// The last warp, in picture coordinates.
void LastWarp(int32_t* x, int32_t* y);
// Joystick devices attached to the machine; Init opens them in this order.
// Returns the device's handle (0..15), or -1 when 16 are attached.
int AttachJoystick();
void DetachJoystick(int handle);
void SetJoystick(int handle, int32_t x, int32_t y, uint32_t buttons);
void FailJoystickOpen(int handle, bool fail);
void FailJoystickRead(int handle, bool fail);
// Whether Acquire succeeds (the window has the focus).
void SetFocus(bool focused);
bool SystemCursorShown();
}  // namespace headless

}  // namespace plat::input
