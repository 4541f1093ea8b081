/*
 * Loads a bitmap font from an archive member and draws single- and double-byte text with it on a
 * 16-bit surface. Load opens the member, Read limits the sizes and fetches the bytes, and
 * ReadBytes checks them and builds three offset tables and the glyph data. These are put in place
 * together at the very end, so data that fails a check leaves the font without glyphs. DrawText
 * turns each code into an offset through the tables, has Glyph check it against the data, and
 * colours the glyph's two-bit pixels by style.
 */
#include "adventure/text/bitmap_font.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "adventure/images/image_surface.h"
#include "engine/services.h"
#include "platform/bytes.h"

namespace {

constexpr char kMagic[4] = {'F', 'N', 'T', '\0'};

struct Rgb {
  int32_t r, g, b;
};

// Brings each channel to an 8-bit scale with its lost low bits zero: a 5-bit channel with a loss
// of 3 turns 31 into 248.
Rgb Unpack(const PixelFormat& f, uint16_t c) {
  return Rgb{((c & f.redMask) >> f.redShift) << f.redLoss, ((c & f.greenMask) >> f.greenShift) << f.greenLoss,
             ((c & f.blueMask) >> f.blueShift) << f.blueLoss};
}

// Clamps because Shift can leave the range: 248 + 64 = 312 becomes 255, and 16 - 64 = -48 becomes
// 0.
uint16_t Pack(const PixelFormat& f, const Rgb& c) {
  return PackPixel(f, static_cast<uint32_t>(std::clamp(c.r, 0, 255)), static_cast<uint32_t>(std::clamp(c.g, 0, 255)),
                   static_cast<uint32_t>(std::clamp(c.b, 0, 255)));
}

Rgb Shift(const Rgb& c, int32_t by) { return Rgb{c.r + by, c.g + by, c.b + by}; }

// a + (b - a) x num / den per channel, truncated toward zero.
Rgb Mix(const Rgb& a, const Rgb& b, int32_t num, int32_t den) {
  return Rgb{a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

}  // namespace

// The result is dropped: after a failed load there are no glyphs, and DrawText then draws nothing.
BitmapFont::BitmapFont(PacArchive* archive, const char* name) { (void)Load(archive, name); }

BitmapFont::~BitmapFont() { Free(); }

// The offset tables may stay behind, since they are used only while glyphs_ is set; glyphs_ is the
// test for a loaded font.
void BitmapFont::Free() {
  glyphs_.reset();
  glyphSize_ = 0;
}

int BitmapFont::Load(PacArchive* archive, const char* name) {
  if (!archive || !name) return 0;
  FileStream s;
  // A member that cannot be opened leaves the font as it was, because the old glyphs are freed
  // only in Read.
  if (!s.OpenMember(archive, name)) return 0;
  const int ok = Read(s);
  if (!ok) AdvDebugReport("%s: not a font that can be read", name);
  s.Close();
  return ok;
}

int BitmapFont::Read(FileStream& stream) {
  Free();
  width = height = 0;
  std::vector<uint8_t> bytes(kHeaderSize);
  if (stream.Read(bytes.data(), kHeaderSize) != kHeaderSize) return 0;
  // The glyph data size follows the magic (4), the skipped bytes (32), width and height (4 each),
  // hence offset 44. It is limited before the buffer grows, so a damaged header cannot demand a
  // huge one.
  const uint32_t g = plat::le::Get32(bytes.data() + 44);
  if (g > kMaxGlyphData) return 0;
  const size_t rest = kGlyphDataOffset - kHeaderSize + g;
  try {
    bytes.resize(kHeaderSize + rest);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (stream.Read(bytes.data() + kHeaderSize, rest) != rest) return 0;
  return ReadBytes(bytes.data(), bytes.size());
}

int BitmapFont::ReadBytes(const uint8_t* data, size_t size) {
  Free();
  width = height = 0;
  plat::ByteReader r(data, size);
  uint8_t magic[4];
  r.Bytes(magic, 4);
  r.Skip(32);
  const uint32_t w = r.U32();
  const uint32_t h = r.U32();
  const uint32_t g = r.U32();
  if (!r.Ok() || std::memcmp(magic, kMagic, 4) != 0) return 0;
  if (w > kMaxGlyphSide || h > kMaxGlyphSide || g > kMaxGlyphData || !r.Has(kGlyphDataOffset - kHeaderSize + g))
    return 0;
  // Everything is built in locals and moved into the members only after the last check, so no
  // failure leaves the tables half replaced.
  std::unique_ptr<uint32_t[]> single(new (std::nothrow) uint32_t[kSingleCodes]);
  std::unique_ptr<uint32_t[]> lead8(new (std::nothrow) uint32_t[kDoubleCodes]);
  std::unique_ptr<uint32_t[]> leadE(new (std::nothrow) uint32_t[kDoubleCodes]);
  std::unique_ptr<uint8_t[]> glyphs(new (std::nothrow) uint8_t[std::max<uint32_t>(g, 1)]);
  if (!single || !lead8 || !leadE || !glyphs) return 0;
  for (size_t i = 0; i < kSingleCodes; ++i) single[i] = r.U32();
  for (size_t i = 0; i < kDoubleCodes; ++i) lead8[i] = r.U32();
  for (size_t i = 0; i < kDoubleCodes; ++i) leadE[i] = r.U32();
  r.Bytes(glyphs.get(), g);
  if (!r.Ok()) return 0;
  single_ = std::move(single);
  lead8_ = std::move(lead8);
  leadE_ = std::move(leadE);
  glyphs_ = std::move(glyphs);
  glyphSize_ = g;
  width = w;
  height = h;
  return 1;
}

// Returns null unless the whole glyph lies inside the data. Four pixels share a byte and rows are
// rounded up: 10 pixels take 3 bytes, so 20 rows take 60. The offset is compared first, which
// keeps glyphSize_ - offset from wrapping.
const uint8_t* BitmapFont::Glyph(uint32_t offset, uint32_t glyphWidth) const {
  if (!glyphs_) return nullptr;
  const uint64_t bytes = uint64_t{(glyphWidth + 3) / 4} * height;
  if (offset > glyphSize_ || bytes > glyphSize_ - offset) return nullptr;
  return glyphs_.get() + offset;
}

int BitmapFont::DrawText(ImageSurface* surface, const char* text, int32_t x, int32_t y, uint16_t colour1,
                         uint16_t colour2, int32_t style) const {
  if (!surface || !text) return 0;
  const PixelFormat& pf = g_PixelFormat;
  // e keeps colour2 for the gradient styles, because b is overwritten below with the light end of
  // the gradient.
  uint16_t a = colour1, b = colour2, e = colour2;
  Rgb ga{}, gb{};
  // These styles run from colour1 darkened by 64 to colour1 lightened by 64, so a channel of 128
  // gives 64 and 192. Packing and unpacking again rounds both ends to colours the pixel format can
  // hold.
  if (style >= 3 && style <= 8) {
    const Rgb c = Unpack(pf, colour1);
    ga = Shift(c, -64);
    gb = Shift(c, 64);
    a = Pack(pf, ga);
    b = Pack(pf, gb);
    ga = Unpack(pf, a);
    gb = Unpack(pf, b);
  }
  if (!surface->Lock()) return 0;
  // Rows within the clip rectangle and the surface; columns within the
  // surface (callers keep text inside it; nothing is written outside).
  const int32_t clipTop = std::max(surface->clip.top, 0);
  const int32_t clipBottom = std::min(surface->clip.bottom, surface->height);
  const int32_t surfW = surface->width;
  const int32_t fontH = static_cast<int32_t>(height);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  int64_t cx = x;
  while (*p != 0) {
    const uint8_t lead = *p;
    uint32_t offset = 0;
    uint32_t w = width;
    bool haveGlyph = glyphs_ != nullptr;
    // The lead bytes of Shift-JIS; 0xA0 to 0xDF are single-byte codes there and take the other
    // branch.
    if ((lead >= 0x80 && lead <= 0x9F) || lead >= 0xE0) {
      if (p[1] == 0) break;  // a lead byte without its trail: the text ends
      const uint32_t code = uint32_t{lead} << 8 | p[1];
      // Each table begins at the first code of its range: 0x82A0 reads lead8_[0x2A0] and 0xE040
      // reads leadE_[0x40]. The highest index is 0x1FFF in both.
      if (haveGlyph) offset = lead <= 0x9F ? lead8_[code - 0x8000] : leadE_[code - 0xE000];
      w = 2 * width;
      p += 2;
    } else {
      if (haveGlyph) offset = single_[lead];
      p += 1;
    }
    const uint8_t* glyph = haveGlyph ? Glyph(offset, w) : nullptr;
    if (glyph && style >= 0 && style <= 8 && fontH > 0) {
      const int64_t top = y, bottom = int64_t{y} + fontH;  // rows top .. bottom - 1
      const int64_t skipBottom = bottom > clipBottom ? bottom - clipBottom : 0;
      const int64_t firstRow = std::max<int64_t>(top, clipTop);
      // Counts the visible rows. With y 470, a height of 20 and clipBottom 480, bottom is 490,
      // skipBottom 10 and h64 10, so drawing starts at row 479.
      const int64_t h64 = (bottom - skipBottom) - firstRow;
      if (h64 >= 1 && skipBottom < fontH) {
        const int32_t h = static_cast<int32_t>(h64);
        const uint32_t rowBytes = (w + 3) / 4;
        // Glyph rows are stored from the bottom up, so the rows clipped at the bottom are the
        // first ones in the data, and destRow moves upwards as src advances.
        const uint8_t* src = glyph + static_cast<size_t>(skipBottom) * rowBytes;
        int64_t destRow = bottom - 1 - skipBottom;
        for (int32_t r = 0; r < h; ++r, --destRow, src += rowBytes) {
          uint16_t grad = a;
          if (style >= 3) {
            int32_t f = r;
            int32_t den = h;
            // r counts visible rows from the bottom. Styles 3 to 5 go from dark at the bottom to
            // light at the top; 6 to 8 are lightest in the middle: with h 20, row 10 gives 20/20
            // and row 15 gives 10/20. f never exceeds h, so the mix stays between the two ends.
            if (style >= 6) f = r <= h / 2 ? 2 * r : 2 * h - 2 * r;
            grad = Pack(pf, Mix(ga, gb, f, den));
          }
          uint16_t* row = surface->pixels + static_cast<ptrdiff_t>(destRow) * surface->pitch;
          for (uint32_t c = 0; c < w; ++c) {
            const int64_t dx = cx + c;
            if (dx < 0 || dx >= surfW) continue;
            // The leftmost pixel sits in the lowest two bits: column 5 is in byte 1, shifted right
            // by 2.
            const uint32_t v = (src[c / 4] >> (2 * (c % 4))) & 3;
            if (v == 0) continue;
            uint16_t out;
            // Value 3 takes the main colour or gradient. Styles 0, 3 and 6 draw only that, 1, 4
            // and 7 add value 2 in the second colour, and 2, 5 and 8 add value 1 as well.
            switch (style) {
              case 0: if (v != 3) continue; out = a; break;
              case 1: if (v == 1) continue; out = v == 3 ? a : b; break;
              case 2: out = v == 3 ? a : b; break;
              case 3: case 6: if (v != 3) continue; out = grad; break;
              case 4: case 7: if (v == 1) continue; out = v == 3 ? grad : e; break;
              default: out = v == 3 ? grad : e; break;  // 5, 8
            }
            row[dx] = out;
          }
        }
      }
    }
    // Advances even when no glyph was found or drawn, so the text after it keeps its column.
    cx += w;
  }
  surface->Unlock();
  return 1;
}
