// Small services of the engine: the millisecond interval timer, whole-degree
// trigonometry on a fixed-point quarter-wave table, rectangles and points, the
// data path builder, the debug print, the debug-mode notice box and the
// frames-per-second counter.
#pragma once
#include <cstdint>

#include "engine/shell/rect.h"

#define SYS_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))

// ---------------------------------------------------------------------------
// Interval timer
// ---------------------------------------------------------------------------

struct IntervalTimer {
  uint32_t active;    // 1 once started
  uint32_t duration;  // ms
  uint32_t start;     // clock at start
};

// Starts the timer; returns the start time.
uint32_t TIMER_Start(IntervalTimer* timer, uint32_t durationMs);
// 0..range over the duration (0 when not started, range when the duration is
// 0); with clamp, results of range or more give range.
int32_t TIMER_Progress(const IntervalTimer* timer, int32_t range, int32_t clamp);

// ---------------------------------------------------------------------------
// Trigonometry: whole degrees, 0 to the right, 90 downward
// ---------------------------------------------------------------------------

// The quarter-wave table: floor(65536 sin i) for i 0..90, entry 90 65535.
extern const uint16_t MTH_QuarterWave[91];

// Sine and cosine in 16.16; any angle (negative ones are brought into 0..359).
int32_t MTH_Sin(int32_t deg);
int32_t MTH_Cos(int32_t deg);
// Angle 0..359 from point 1 to point 2.
int32_t MTH_GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Sector of an angle for sectors of the given width, sector 0 centred on 90.
int32_t MTH_GetSector(int32_t angle, int32_t width);
int32_t MTH_GetSectorTo(int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// dx * dx + dy * dy in 64 bits (saturating at INT64_MAX for the farthest
// points of the 32-bit plane).
int64_t MTH_GetDist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The smallest v >= 1 with v * v >= n.
int64_t MTH_Sqrt(int64_t n);
// Fixed-point shift of the rotation functions (1 << shift stands for 1.0).
void MTH_SetShift(int32_t bits);
int32_t MTH_GetShift();
// Minus-sine and cosine of the rotation functions; any angle.
int32_t MTH_RotSin(int32_t deg);
int32_t MTH_RotCos(int32_t deg);

struct POINT {
  int32_t x, y;
};

// Rotates (x, y) about (cx, cy) by deg; the result stays in fixed point.
void MTH_Rotate(POINT* out, int32_t x, int32_t y, int32_t deg, int32_t cx, int32_t cy);
// Rotates (x, y) about (cx, cy) by deg; the result in pixels.
void MTH_RotateAbout(int32_t* outX, int32_t* outY, int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t deg);
// accumulator += step; out = accumulator (>> 8 with the flag), clamped at the
// limit in the direction of the step.
void MTH_StepClamped(int32_t shiftFlag, int32_t* out, int32_t* accumulator, int32_t limit, int32_t step);

// ---------------------------------------------------------------------------
// Rectangles and points
// ---------------------------------------------------------------------------

int RECT_Set(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
int RECT_Copy(RECT* dst, const RECT* src);
int RECT_Offset(RECT* rect, int32_t dx, int32_t dy);
int RECT_SetPoint(POINT* point, int32_t x, int32_t y);
// 1 and the overlap in out when it is at least 1 x 1; otherwise 0 and out unchanged.
int RECT_Intersect(RECT* out, const RECT* a, const RECT* b);
// Edges included.
int RECT_HasPoint(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// Paths and messages
// ---------------------------------------------------------------------------

constexpr int kMaxPath = 260;  // a path holds at most kMaxPath - 1 characters

// Notes the start-up folder (the current folder, with '/' appended); result 1.
int SYS_InitDataPath();
const char* SYS_DataPath();
// A data path: the formatted name itself when it is absolute (first character
// '/' or second ':'), else the start-up folder followed by the name. The result
// lives until the next call. A path that does not fit is not cut, and a
// relative name with a ".." component (one that would leave the game's folder)
// is not followed: the result is "" and the failure is debug-printed.
const char* SYS_MakePath(const char* format, ...) SYS_PRINTF_LIKE(1, 2);
// Formats a line for the debugger (at most 1023 characters).
void SYS_DebugPrint(const char* format, ...) SYS_PRINTF_LIKE(1, 2);
// In debug mode, a notice box with a random face and the text; result 1.
int SYS_Notice(const char* format, ...) SYS_PRINTF_LIKE(1, 2);
// Frames per second over windows of more than a second; call once a frame.
uint32_t SYS_GetFps();
// Testing: forget the counter's window.
void SYS_ResetFps();
