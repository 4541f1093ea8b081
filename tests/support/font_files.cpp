/*
 * Builds two kinds of bitmap font from callbacks that supply the pixels. MakeFnt has FntBody write
 * one bit per pixel for a fixed number of half-width and full-width glyphs, and MakeFntFromBody
 * puts a 7-byte header before the packed body. MakeAdvFnt stores two bits per pixel for the
 * requested codes only, reached through an offset table whose entries AdvFntOffsetEntry locates.
 */
#include "tests/support/font_files.h"

#include "engine/display/pack.h"
#include "tests/support/image_files.h"

namespace fixtures {

std::vector<uint8_t> FntBody(int width, int height, const GlyphRows& rows) {
  std::vector<uint8_t> body;
  auto glyphs = [&](bool full, int count, int w) {
    const int rowBytes = (w + 7) / 8;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; the byte loop stops
    // shifting after four bytes for the same reason. Width 24 gives half glyphs of 12 pixels: mask
    // 0xFFF, two bytes a row.
    const uint32_t mask = w >= 32 ? 0xFFFFFFFFu : ((1u << w) - 1);
    for (int i = 0; i < count; ++i)
      for (int r = 0; r < height; ++r) {
        const uint32_t v = rows(full, i, r) & mask;
        for (int b = 0; b < rowBytes; ++b) body.push_back(b < 4 ? static_cast<uint8_t>(v >> (8 * b)) : uint8_t{0});
      }
  };
  glyphs(false, 160, width / 2);
  glyphs(true, 9153, width);
  return body;
}

std::vector<uint8_t> MakeFntFromBody(uint16_t width, uint16_t height, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {'F', 'N', 'T', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
  const std::vector<uint8_t> packed = PACK_Pack(body.data(), body.size());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::vector<uint8_t> MakeFnt(int width, int height, const GlyphRows& rows) {
  return MakeFntFromBody(static_cast<uint16_t>(width), static_cast<uint16_t>(height), FntBody(width, height, rows));
}

uint32_t SelfNamingGlyph(bool full, int index, int row) {
  // Adding 1 keeps glyph 0 from being blank. FntBody's mask must leave the number whole: half
  // glyph 159 stores 160, which needs 8 bits and so a font width of at least 16.
  if (row == 0) return static_cast<uint32_t>(index + 1);
  if (row == 1) return full ? 1u : 0u;
  return 0;
}

uint32_t SolidGlyph(bool, int, int) { return 0xFFFFFFFFu; }

}  // namespace fixtures

namespace fixtures {

// Three adjoining ranges of four bytes per code: 48 + 4 * 256 = 1072 and 1072 + 4 * 8192 = 33840.
// Code 0x8140 lands at 2352. The last branch expects codes from 0xE000 up.
size_t AdvFntOffsetEntry(uint32_t code) {
  if (code < 0x100) return 48 + 4 * size_t{code};
  if (code >= 0x8000 && code <= 0x9FFF) return 1072 + 4 * size_t{code - 0x8000};
  return 33840 + 4 * size_t{code - 0xE000};
}

std::vector<uint8_t> MakeAdvFnt(uint32_t width, uint32_t height, const std::vector<uint32_t>& codes,
                                const AdvGlyphPixel& pixel) {
  std::vector<uint8_t> glyphs;
  // Offset 0: a blank glyph wide enough for a double-byte code.
  glyphs.assign(static_cast<size_t>((2 * width + 3) / 4) * height, 0);
  std::vector<std::pair<uint32_t, uint32_t>> offsets;
  for (uint32_t code : codes) {
    const uint32_t w = code < 0x100 ? width : 2 * width;
    const uint32_t rowBytes = (w + 3) / 4;
    offsets.emplace_back(code, static_cast<uint32_t>(glyphs.size()));
    for (uint32_t stored = 0; stored < height; ++stored) {
      const int row = static_cast<int>(height - 1 - stored);  // bottom row first
      for (uint32_t b = 0; b < rowBytes; ++b) {
        uint8_t byte = 0;
        for (uint32_t k = 0; k < 4; ++k) {
          const uint32_t c = 4 * b + k;
          // Column 0 takes the lowest bits: values 1, 2, 3, 0 pack to 0x39. Columns past w stay 0.
          if (c < w) byte = static_cast<uint8_t>(byte | ((pixel(code, row, static_cast<int>(c)) & 3) << (2 * k)));
        }
        glyphs.push_back(byte);
      }
    }
  }
  std::vector<uint8_t> v(kAdvFntGlyphData, 0);
  v[0] = 'F';
  v[1] = 'N';
  v[2] = 'T';
  Put32(v, 36, width);
  Put32(v, 40, height);
  Put32(v, 44, static_cast<uint32_t>(glyphs.size()));
  // Offsets count from the start of the glyph data and not of the file. A code listed twice keeps
  // the later glyph.
  for (const auto& [code, off] : offsets) Put32(v, AdvFntOffsetEntry(code), off);
  v.insert(v.end(), glyphs.begin(), glyphs.end());
  return v;
}

}  // namespace fixtures
