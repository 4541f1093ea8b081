/*
 * Converts text between encodings with iconv and draws single characters with FreeType into grey
 * cells of a fixed size. Both conversions share one helper, which throws when iconv has no such
 * converter but returns false when the input does not convert; ToCp932 turns that false into an
 * exception, Cp932ToCodePoint into 0. The renderer keeps one library and one face for its whole
 * life, and Render sizes that shared face anew on each call, so cell sizes can vary freely between
 * calls.
 */
#include "tools/demo/glyphs.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace demo {

namespace {

// Converts bytes between two iconv encodings; false when a character cannot be.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  std::string src = in;
  // One CP932 byte can become four UTF-32 bytes, so this size holds the result of either
  // conversion.
  out.assign(src.size() * 4 + 8, '\0');
  char* inp = src.data();
  size_t inLeft = src.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - outLeft);
  return true;
}

}  // namespace

std::string ToCp932(const std::string& utf8) {
  std::string out;
  if (!Convert("CP932", "UTF-8", utf8, out)) throw std::runtime_error("text has a character without a CP932 code");
  return out;
}

char32_t Cp932ToCodePoint(uint32_t code) {
  std::string in;
  if (code > 0xFF) in.push_back(static_cast<char>(code >> 8));
  in.push_back(static_cast<char>(code & 0xFF));
  std::string out;
  // Exactly one UTF-32 unit is accepted: 0x82A0 gives U+3042, while 0x4142 decodes as two letters,
  // eight bytes, and returns 0.
  if (!Convert("UTF-32LE", "CP932", in, out) || out.size() != 4) return 0;
  return static_cast<char32_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8 |
                               static_cast<uint8_t>(out[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(out[3])) << 24);
}

struct GlyphRenderer::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

GlyphRenderer::GlyphRenderer(const std::string& fontFile) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(impl_->library, fontFile.c_str(), 0, &impl_->face) != 0) {
    // The destructor does not run when the constructor throws, so the library is released here.
    FT_Done_FreeType(impl_->library);
    throw std::runtime_error("FreeType cannot open the font " + fontFile);
  }
}

GlyphRenderer::~GlyphRenderer() {
  // The face goes first, because closing the library also destroys its faces.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->library);
}

GlyphImage GlyphRenderer::Render(char32_t codePoint, int width, int height) {
  GlyphImage g;
  g.width = width;
  g.height = height;
  g.grey.assign(static_cast<size_t>(width * height), 0);
  FT_Face face = impl_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return g;
  // Hinting off: the same outlines give the same pixels on every build.
  if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // A cell 20 high has its baseline at row 16.
  const int baseline = height - height / 5;
  const int advance = static_cast<int>(slot->advance.x >> 6);
  // The advance, not the inked width, is centred: width 12, advance 10 and left bearing 1 start
  // the ink at column 2.
  const int ox = (width - advance) / 2 + slot->bitmap_left, oy = baseline - slot->bitmap_top;
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = ox + static_cast<int>(col), y = oy + static_cast<int>(row);
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      // Rows lie pitch bytes apart, which can exceed the bitmap's width.
      g.grey[static_cast<size_t>(y * width + x)] = bm.buffer[static_cast<size_t>(row) * static_cast<size_t>(bm.pitch) + col];
    }
  return g;
}

}  // namespace demo
