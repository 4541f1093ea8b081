// Event ranges: mouse hot spots on eight layers with state handlers (entered,
// inside, left, idle) and button handlers for the left and right mouse
// buttons and the pad's Z, X and C buttons. The battle menu builds its windows'
// rows and buttons from them.
#pragma once
#include <cstdint>

#include "engine/input/input.h"
#include "engine/input/pad.h"

struct TASK;

constexpr int kEventRanges = 64;
constexpr int kEventLayers = 8;
constexpr int kEvtNoSlot = -999;

// Range kinds.
constexpr int EVT_FREE = 0, EVT_RECT = 1, EVT_SPRITE = 2, EVT_SPRITE_RECT = 3;
// States.
constexpr int EVT_IDLE = 0, EVT_LEFT = 1, EVT_ENTERED = 2, EVT_INSIDE = 3;
// Button events (outer index of the button handlers).
constexpr int EVT_PRESSED = 0, EVT_REPEAT = 1, EVT_HELD = 2, EVT_RELEASED = 3;
// Button classes (inner index).
constexpr int EVT_MOUSE_LEFT = 0, EVT_MOUSE_RIGHT = 1, EVT_PAD_Z = 2, EVT_PAD_X = 3, EVT_PAD_C = 4;

using EvtHandler = void (*)(int range, TASK* owner);

struct EventRange {
  uint8_t disabled;
  int32_t kind;
  TASK* owner;
  uint32_t ownerSerial;  // the owner's life when the range was made
  int32_t layer;
  int32_t state;
  int32_t rect[4];          // left, top, right, bottom
  EvtHandler onState[4];    // entered, inside, left, idle
  EvtHandler onButton[4][5];
};

extern EventRange EventRanges[kEventRanges];

void EVT_Init();
// The first free slot, or -999 (with a debug message) when all are taken.
int EVT_FindFree();
// A new range, or -999 when no slot is free (nothing is written) or the kind
// is not 1..3. A negative owner index gives no owner.
int EVT_Alloc(int kind, int ownerIndex, int layer, const int32_t* rect);
void EVT_Free(int slot);
// -999 keeps a value.
void EVT_SetRect(int slot, int32_t left, int32_t top, int32_t right, int32_t bottom);
void EVT_GetRect(int slot, int32_t* out);
void EVT_SetFlag(int slot, uint8_t disabled);
uint8_t EVT_IsDisabled(int slot);
int EVT_GetState(int slot);
int EVT_Current();
int EVT_SetStateHandlers(int slot, EvtHandler entered, EvtHandler inside, EvtHandler left, EvtHandler idle);
int EVT_SetButtonHandlers(int slot, int cls, EvtHandler pressed, EvtHandler repeat, EvtHandler held,
                          EvtHandler released);
// The range's rectangle now; 0 when it cannot be hit (a sprite range whose
// owner, display block or sprite is missing).
int EVT_GetRangeRect(int slot, int32_t* out);
// Hit test at the mouse position; updates every range's state. Result the
// range under the pointer, or -1.
int EVT_HitTest(int32_t x, int32_t y);
void EVT_CallStateHandlers();
// Dispatches one button event to the first hovered range with a handler for
// it; result that range or -1. The mouse takes part with its pressed and held
// bits (the mouse word has no released bits).
int EVT_DispatchButtons(VirtualPad pad, MouseState mouse);
// The debug overlay: calls draw for every range in use and not disabled that
// has a rectangle, with its state (the caller picks the colour).
void EVT_DrawDebug(void (*draw)(const int32_t* rect, int state));
