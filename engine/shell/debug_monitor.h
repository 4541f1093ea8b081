// The developer overlay: an 8 x 8 text printer on the debug font, pulsing
// debug colours, sixteen debug switches that turn on overlays drawn by other
// modules, four monitor windows (values, live task counts, and one table of
// mechs per side) and the hot keys that flip the switches.
//
// The printer and its font exist in every run; the windows and hot keys only
// when DebugMode is already on when DBG_Init runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display/display.h"
#include "engine/shell/utility.h"

constexpr int kDebugSwitches = 16;
constexpr int kDebugPulses = 13;
constexpr int kDebugWindows = 4;

// 0 off, 1 on. 0..3 show the monitor windows; 4 sprite boxes, 5, 7, 8 and 9
// the stage overlays, 11 the event ranges, 12 the follow lines.
extern uint8_t DebugSwitch[kDebugSwitches];
// Raised by 16 in each frame the hot keys are read, back to 128 at 256.
extern int32_t DebugPulse[kDebugPulses];

// What the monitor shows of the battle world; every entry may be null (then
// the rows show "--" and the tables only their headings).
struct DbgMechRow {
  char name[32];
  int32_t mapX, mapY;  // map cell
  int32_t x, y;        // position in pixels
  int32_t hp, heat, armor, jumps, knockdowns, move, attack, dead;
};
struct DbgHooks {
  // Window 0's map rows: name, view position at the left-top and at the
  // centre, and the map position under the pointer; false without a map.
  bool (*mapRows)(int32_t mouseX, int32_t mouseY, char name[32], char left[32], char centre[32],
                  char mouse[32]) = nullptr;
  // Skill grade of the mech in slot 0: 0 or more, -1 the default grade, any
  // other value no mech.
  int32_t (*wazaGrade)() = nullptr;
  // The row of mech id when it is a live mech of the side.
  bool (*mechRow)(int32_t id, int32_t side, DbgMechRow* out) = nullptr;
  // The yen key: steps the skill grade of the mech in slot 0.
  void (*stepWazaGrade)() = nullptr;
  // F8 and F11: the computer opponents' debug modes (-999 keeps a value).
  void (*cpuDebugSet)(int32_t a, int32_t b) = nullptr;
};
void DBG_SetHooks(const DbgHooks& hooks);

// Loads "Bmp\DebugEft.grp" and digit strip 0 on it, installs the overlays;
// with DebugMode on also DBG_SetUp.
void DBG_Init();
// The debug mode's part of DBG_Init: the hot-key lock-out starts (1 ms), the
// four windows are made, hidden. Nothing when they exist already.
void DBG_SetUp();
// Releases the font and frees the windows.
void DBG_Shutdown();

// Formats (at most 1023 characters) and draws the text into the bitmap with
// the debug font: 8 x 8 glyphs, 7 pixels apart, keyed. Characters outside
// "!" .. "~" draw nothing but take their place.
void DBG_Print(int32_t bitmap, int32_t x, int32_t y, const char* format, ...) SYS_PRINTF_LIKE(4, 5);
// A pixel of the display format from a pulse level; 0 for numbers without a
// colour.
uint16_t DBG_GetColor(int32_t i);
// value 0 or 1 sets, anything else toggles; 0..3 show or hide their window.
void DBG_SetSwitch(int32_t i, int32_t value);
uint8_t DBG_GetSwitch(int32_t i);
// Once a frame after the shell's hot keys.
void DBG_HotKeys();
// Switch 12: a red line from each followed task's sprite to its follower's.
void DBG_DrawFollowLines(DDSurface* surface);
// The overlays of the last render pass: event-range boxes (switch 11) and
// the follow lines (switch 12).
void DBG_DrawOverlays(DDSurface* surface);

// The debug font's bitmap id (-1 when not loaded) and a window's task index
// (-1 when it does not exist).
int32_t DBG_FontBitmap();
int32_t DBG_WindowTask(int32_t window);
