// Bitmap fonts and text: 1-bit glyph sheets of "FNT" files covering the
// half-width characters and the Shift-JIS full-width characters the game
// uses, drawn straight into a locked 16-bit surface in five styles (plain,
// bold, shadow, bold with shadow, outline), at normal or double size, in one
// colour or with a per-row colour ramp; and numbers drawn from digit strips
// (rows of digit cells in a bitmap).
//
// "FNT" file: the 3 bytes "FNT", u16 glyph width W, u16 glyph height H, then
// one packed stream that unpacks to 160 half-width glyphs of H rows of
// (W / 2 + 7) / 8 bytes, then 9153 full-width glyphs of H rows of
// (W + 7) / 8 bytes. Pixel column c of a row is bit c % 8 of byte c / 8; a set
// bit is ink. W and H are 1 to 32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/display.h"

constexpr int kFontSlots = 16;
constexpr int kHalfGlyphs = 160;
constexpr int kFullGlyphs = 9153;
constexpr int kFontMaxSize = 32;
constexpr int kDigitStrips = 8;
// Glyphs drawn for codes outside the tables.
constexpr int kHalfFallbackGlyph = 10;
constexpr int kFullFallbackGlyph = 97;

enum FontStyle : int32_t { FNT_PLAIN = 0, FNT_BOLD = 1, FNT_SHADOW = 2, FNT_BOLD_SHADOW = 3, FNT_OUTLINE = 4 };

struct FontSlot {
  uint8_t loaded = 0;
  uint16_t width = 0, height = 0;
  uint32_t halfSize = 0;  // bytes of one half-width glyph
  uint16_t halfRow = 0;   // bytes of one of its rows
  uint32_t fullSize = 0;
  uint16_t fullRow = 0;
  std::vector<uint8_t> data;  // the unpacked glyphs
};

struct DigitStrip {
  int32_t signCells = 0;  // cells 10..19 for positive, 20..29 for negative values
  int32_t x = 0, y = 0;   // the strip's top-left in its bitmap
  int32_t cellWidth = 0, cellHeight = 0, advance = 0;
  DDSurface** source = nullptr;  // the variable that holds the strip's surface
};

struct FontState {
  FontSlot slots[kFontSlots];
  int32_t current = 0;
  int32_t style = 0;       // any value outside 0..4 draws as 0
  int32_t doubleSize = 0;
  uint16_t top = 0, bottom = 0, third = 0;
  uint16_t ramp[kFontMaxSize] = {};  // one colour per glyph row
  DigitStrip strips[kDigitStrips];
};
extern FontState FNT_State;

// Start-up: FNT_Reset; returns 1.
int FNT_Init();
// Frees every slot; slot 0, plain, normal size, white text with the ramp down
// to 1, bottom and third colours 1.
void FNT_Reset();
// Frees the slot, then reads the file; 1 when loaded. A missing file, a bad
// magic, W or H outside 1..32 or glyph data shorter than the glyph counts
// leave the slot not loaded (W and H are still noted in it). The ramp is not
// touched.
int FNT_Load(int32_t slot, const char* path);
// The same from a whole file in memory.
int FNT_LoadMemory(int32_t slot, const uint8_t* data, size_t size);
// 1, or 0 when the slot is not loaded.
int FNT_Free(int32_t slot);
// Each negative argument keeps its value; a slot that is not loaded is
// ignored; switching to another loaded slot rebuilds the ramp for its height.
int FNT_Select(int32_t slot, int32_t style, int32_t doubleSize);
// Each negative value keeps its colour; 0 is stored as 1 (0 is transparent).
// The inner ramp rows are interpolated when the top and bottom arguments differ.
void FNT_SetColours(int32_t top, int32_t bottom, int32_t third);
// Formats (at most 1024 characters) and draws the text with the current slot,
// style and colours, the first glyph's top-left at x, y, clipped to the
// display's clip rectangle. 0 when the surface cannot be locked.
int FNT_DrawText(DDSurface* surface, int32_t x, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same for a text as it is (no formatting).
int FNT_DrawString(DDSurface* surface, int32_t x, int32_t y, const char* text);
// Width in pixels the text advances with the current slot and size.
int32_t FNT_TextWidth(const char* text);

void FNT_SetDigitStrip(int32_t strip, DDSurface** source, int32_t signCells, int32_t x, int32_t y,
                       int32_t cellWidth, int32_t cellHeight, int32_t advance);
// Draws value in digits cells of the strip (leading zeros not drawn); returns
// the x after the number. Pad mode 0 advances after drawn digits only, 1 also
// after the leading zeros, any other mode never. A value with more digits
// than asked for is drawn whole.
int32_t FNT_DrawNumber(DDSurface* surface, int32_t x, int32_t y, int32_t strip, int32_t value, int32_t digits,
                       int32_t useSignCells, int32_t zeroCell, int32_t padMode, int32_t keyed);

// The glyph of a half-width byte and of a two-byte code; codes outside the
// tables give the fallback glyphs after a debug print.
int FNT_HalfGlyph(uint8_t byte);
int FNT_FullGlyph(uint16_t code);
