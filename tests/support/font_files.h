// Writer of "FNT" bitmap fonts (through the packed stream) from synthetic
// glyphs.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace fixtures {

// Ink bits of row `row` of a glyph (bit c = column c); full is false for the
// 160 half-width glyphs and true for the 9153 full-width ones.
using GlyphRows = std::function<uint32_t(bool full, int index, int row)>;

// The unpacked glyph data of a W x H font.
std::vector<uint8_t> FntBody(int width, int height, const GlyphRows& rows);
// "FNT", W, H and the packed body.
std::vector<uint8_t> MakeFnt(int width, int height, const GlyphRows& rows);
// The same header over any body (for damaged fonts).
std::vector<uint8_t> MakeFntFromBody(uint16_t width, uint16_t height, const std::vector<uint8_t>& body);

// Glyphs that name themselves: row 0 holds index + 1, row 1 has bit 0 set in
// the full-width glyphs only; the rest is blank.
uint32_t SelfNamingGlyph(bool full, int index, int row);
// Every pixel of every glyph is ink.
uint32_t SolidGlyph(bool full, int index, int row);

}  // namespace fixtures

namespace fixtures {

// The adventure side's ".fnt" (2-bit pixels, three offset tables). Each code
// of `codes` (a byte 0x00..0xFF, or a double-byte code 0x8000..0x9FFF or
// 0xE000..0xFFFF) gets its own glyph whose pixel (row from the top, column)
// is pixel(code, row, column) & 3; every other code points at a blank glyph
// at offset 0.
using AdvGlyphPixel = std::function<int(uint32_t code, int row, int column)>;
std::vector<uint8_t> MakeAdvFnt(uint32_t width, uint32_t height, const std::vector<uint32_t>& codes,
                                const AdvGlyphPixel& pixel);
// Byte offset in the file of a code's glyph-offset entry, and of the glyph data.
size_t AdvFntOffsetEntry(uint32_t code);
constexpr size_t kAdvFntGlyphData = 66608;

}  // namespace fixtures
