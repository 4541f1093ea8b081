// Glyphs of a TrueType font rendered with FreeType into grey levels, and the
// Shift-JIS (CP932) conversions the demo's texts go through.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demo {

// UTF-8 text as CP932 bytes; throws std::runtime_error when a character has
// no CP932 code.
std::string ToCp932(const std::string& utf8);
// The code point of one CP932 character (a byte, or lead << 8 | trail); 0
// when it has none.
char32_t Cp932ToCodePoint(uint32_t code);

// A rendered glyph: grey levels 0..255, width x height, row-major.
struct GlyphImage {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
  uint8_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? grey[static_cast<size_t>(y * width + x)] : 0;
  }
};

class GlyphRenderer {
 public:
  // Opens the font file; throws std::runtime_error when FreeType cannot.
  explicit GlyphRenderer(const std::string& fontFile);
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // The character drawn into a cell of width x height pixels, its em square
  // the cell's height, its baseline a fifth of the height above the bottom.
  GlyphImage Render(char32_t codePoint, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace demo
