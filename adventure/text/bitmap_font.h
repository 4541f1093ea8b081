// The adventure side's bitmap fonts: ".fnt" files of Shift-JIS glyphs with
// 2-bit pixels, drawn into the locked pixels of an ImageSurface in nine
// styles (solid, two-colour, and a vertical gradient plain or mirrored, with
// an optional edge colour).
//
// File layout (little-endian): "FNT\0", 32 bytes unused, u32 W (width of a
// single-byte glyph; double-byte glyphs are 2W), u32 H, u32 G (glyph data
// size), 256 offsets of the single-byte codes, 8192 of the codes 0x8000 to
// 0x9FFF, 8192 of 0xE000 to 0xFFFF, then G bytes of glyph data. A glyph is H
// rows stored bottom row first, (w + 3) / 4 bytes a row, the leftmost pixel
// in the lowest two bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class FileStream;
class ImageSurface;
class PacArchive;

class BitmapFont {
 public:
  static constexpr size_t kHeaderSize = 48;
  static constexpr size_t kSingleCodes = 256;
  static constexpr size_t kDoubleCodes = 8192;
  static constexpr size_t kGlyphDataOffset = kHeaderSize + 4 * (kSingleCodes + 2 * kDoubleCodes);  // 66608
  // Largest glyph size and glyph data taken: glyphs far beyond any text size,
  // and every code of the three tables at the largest glyph size.
  static constexpr uint32_t kMaxGlyphSide = 256;
  static constexpr uint32_t kMaxGlyphData = 64u << 20;

  BitmapFont() = default;
  // Loads the member (the result is not kept: a font that failed has no glyph
  // data and draws nothing).
  BitmapFont(PacArchive* archive, const char* name);
  virtual ~BitmapFont();
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // 1, or 0 when the member cannot be opened or is not a font (reported).
  int Load(PacArchive* archive, const char* name);
  // Reads a font from the stream's position; 1 or 0.
  int Read(FileStream& stream);
  // The same over bytes held.
  int ReadBytes(const uint8_t* data, size_t size);
  void Free();
  bool Loaded() const { return glyphs_ != nullptr; }

  // Draws the NUL-terminated Shift-JIS text with its top-left corner at (x,
  // y): colours are 16-bit pixels of the display format, styles 0..8 (others
  // draw nothing but advance). Returns 1 when the surface could be locked.
  int DrawText(ImageSurface* surface, const char* text, int32_t x, int32_t y, uint16_t colour1,
               uint16_t colour2, int32_t style) const;

  uint32_t width = 0;   // W
  uint32_t height = 0;  // H

 private:
  // Glyph bytes of a code, or null when its offset or size lies outside the
  // glyph data.
  const uint8_t* Glyph(uint32_t offset, uint32_t glyphWidth) const;

  std::unique_ptr<uint32_t[]> single_, lead8_, leadE_;
  std::unique_ptr<uint8_t[]> glyphs_;
  uint32_t glyphSize_ = 0;
};
