// Software drawing primitives: horizontal and vertical runs, box outlines,
// clipped lines and circles, drawn straight into a surface in one pixel value.
//
// Each locks the whole surface and returns the display's result: the error of
// the lock when the surface cannot be locked (nothing is drawn), else the
// result of the unlock (0). The engine's surfaces are all 16-bit.
#pragma once
#include <cstdint>

#include "engine/display/display.h"

// Row y from x1 (0 when negative) up to, but not including, the larger of x1
// and x2 clamped to width - 1.
int32_t DRAW_HLine(DDSurface* surface, int32_t x1, int32_t x2, int32_t y, uint16_t pixel);
// Column x from y1 (0 when negative) up to, but not including, the larger of y1
// and y2 clamped to height - 1.
int32_t DRAW_VLine(DDSurface* surface, int32_t y1, int32_t y2, int32_t x, uint16_t pixel);
// Both ends included; clipped to the surface first.
int32_t DRAW_Line(DDSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pixel);
// Outline between two corners given in any order, drawn as two runs and two
// columns (so the bottom-right pixel stays unset).
int32_t DRAW_Box(DDSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pixel);
// Midpoint circle; nothing for a negative radius, the centre for 0.
int32_t DRAW_Circle(DDSurface* surface, int32_t cx, int32_t cy, int32_t radius, uint16_t pixel);
