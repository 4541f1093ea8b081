// The game's input devices: keyboard key state, mouse and joysticks, read
// once per frame by the shell's input step.
#pragma once
#include <cstdint>

// Mouse button word (INP_GetMouse, MouseRecord).
namespace mousebits {
constexpr int32_t PrimaryHeld = 0x1;
constexpr int32_t SecondaryHeld = 0x2;
constexpr int32_t PrimaryPressed = 0x4;
constexpr int32_t SecondaryPressed = 0x8;
constexpr int32_t MiddleHeld = 0x10;
constexpr int32_t MiddlePressed = 0x40;
}  // namespace mousebits

// The mouse as the shell copies it each frame.
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t buttons = 0;
  uint8_t moved = 0;  // set by the cursor task when the pointer moved
};
extern MouseState MouseRecord;

struct JoystickState {
  int32_t x = 0, y = 0;  // -100..100
  uint32_t buttons = 0;  // bit b = button b
};

// Opens the input layer and every device present; 1 on success, 0 when the
// layer cannot start (the program then runs without input devices).
int INP_Init();
void INP_Shutdown();

// Acquire or release the devices (window activation); both clear the key
// state, the mouse button word and the joystick states.
void INP_Acquire();
void INP_Unacquire();

// Reads the 256-byte key state; 0 without a keyboard or when the read fails
// (then the keyboard is acquired again and all input of this frame is cleared).
int INP_ReadKeyboard();
// Bit 7 of the key state byte of a scan code 0..255; 0 for other codes.
int INP_IsKeyDown(int code);
const uint8_t* INP_KeyState();

// Reads position (640x480 picture coordinates) and buttons; the newly-pressed
// bits are the held bits that were not held in the previous read.
void INP_ReadMouse();
void INP_GetMouse(int32_t* x, int32_t* y, int32_t* buttons);
// Moves the pointer to a point of the picture and takes it as the position.
void INP_SetMousePos(int32_t x, int32_t y);

// Reads every joystick (devices that came or went are taken in first). A
// joystick whose read fails reads as released; nothing else is touched.
int INP_PollJoysticks();
// 1 with the state of joystick index, 0 when index is not a present
// joystick; null outs are skipped.
int INP_GetJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons);
int INP_JoystickCount();
