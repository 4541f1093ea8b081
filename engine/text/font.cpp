/*
 * Unpacks 1-bit glyph sheets into slots and draws text by writing the set bits of each glyph to a
 * locked 16-bit surface. Loading checks the sheet against the glyph counts, and drawing relies on
 * that instead of checking indices. A draw locks, decodes the text into glyph indices, then runs
 * one or two passes that shape the bit rows and clip the pixels. Slot, style, colours and ramp
 * stay in FNT_State between calls; the ramp is built for the current slot's height, so colours are
 * set after loading. Numbers skip the fonts and blit cells from a bitmap.
 */
#include "engine/text/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/display/blit.h"
#include "engine/text/font_text.h"
#include "engine/display/pack.h"
#include "engine/shell/utility.h"
#include "platform/files.h"
#include "platform/bytes.h"

FontState FNT_State;

namespace {

constexpr size_t kHeaderSize = 7;   // "FNT", u16 W, u16 H
constexpr size_t kMaxText = 1024;   // characters of one formatted text
// A token of the packed stream yields at most 32 bytes and a flag byte
// covers 8 tokens, so a stream of n bytes unpacks to at most 256 n bytes.
constexpr uint64_t kMaxExpansion = 256;
// Work rows: a glyph of 32 rows and 32 columns grows by two of each in the
// outline style.
constexpr int kWorkRows = kFontMaxSize + 2;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kFontSlots; }

// One character of a decoded text.
struct Glyph {
  uint16_t index;
  uint8_t full;
};

// The text as glyphs; a lead byte followed by the terminator ends it.
size_t Decode(const char* text, Glyph* out, size_t cap) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  size_t n = 0;
  while (*p && n < cap) {
    const uint8_t b = *p;
    if ((b & 0x80) == 0 || (b >= 0xA0 && b <= 0xDF)) {
      out[n++] = Glyph{static_cast<uint16_t>(FNT_HalfGlyph(b)), 0};
      ++p;
      continue;
    }
    // Taking the terminator as a trail byte would carry p past the end of the text.
    if (p[1] == 0) break;
    out[n++] = Glyph{static_cast<uint16_t>(FNT_FullGlyph(static_cast<uint16_t>(b << 8 | p[1]))), 1};
    p += 2;
  }
  return n;
}

// The locked destination and the part of it that may be written.
struct Target {
  uint8_t* base;
  int32_t pitch;
  int64_t left, top, right, bottom;  // the clip rectangle cut to the surface
  uint16_t* Row(int64_t y) const { return reinterpret_cast<uint16_t*>(base + y * pitch); }
};

// Writes the set bits of rows[0, h) (columns 0..w-1) at x, y; each glyph pixel
// becomes a 2 x 2 block at double size. Row r takes ramp[r], or the one colour.
void Blit(const Target& t, int64_t x, int64_t y, const uint64_t* rows, int w, int h, bool dbl,
          const uint16_t* ramp, uint16_t colour) {
  const int k = dbl ? 2 : 1;
  // Cutting the loop bounds first keeps all indices inside surface and glyph. With y = -3, top = 0
  // and double size, the first dy is 0 and r = 3 / 2 = 1, the lower half of glyph row 1. Ramp
  // colours follow the glyph row, so clipping does not shift them.
  const int64_t y0 = std::max(y, t.top), y1 = std::min(y + int64_t{h} * k, t.bottom);
  const int64_t x0 = std::max(x, t.left), x1 = std::min(x + int64_t{w} * k, t.right);
  for (int64_t dy = y0; dy < y1; ++dy) {
    const int r = static_cast<int>((dy - y) / k);
    const uint64_t bits = rows[r];
    if (!bits) continue;
    const uint16_t c = ramp ? ramp[r] : colour;
    uint16_t* row = t.Row(dy);
    for (int64_t dx = x0; dx < x1; ++dx)
      if ((bits >> ((dx - x) / k)) & 1) row[dx] = c;
  }
}

enum class Shape { Plain, Bold, Outline };

struct Pass {
  int dx, dy;
  Shape shape;
  bool third;  // drawn in the third colour (else the top colour or the ramp)
};

// Draws one pass of the whole text.
void DrawPass(const Target& t, const FontSlot& f, const Glyph* glyphs, size_t n, int64_t x, int64_t y,
              const Pass& pass, bool dbl) {
  const FontState& s = FNT_State;
  // With equal end colours the inner ramp rows may be stale, since FNT_SetColours skips them, so
  // the single colour is used.
  const bool useRamp = !pass.third && s.top != s.bottom;
  const uint16_t colour = pass.third ? s.third : s.top;
  const uint16_t* ramp = useRamp ? s.ramp : nullptr;
  const int k = dbl ? 2 : 1;
  const int h = f.height;
  x += pass.dx;
  y += pass.dy;
  for (size_t i = 0; i < n; ++i) {
    const Glyph g = glyphs[i];
    const int w = g.full ? f.width : f.width / 2;
    const uint16_t rowBytes = g.full ? f.fullRow : f.halfRow;
    // The half-width glyphs come first. In a 16 x 16 font they take 160 * 16 = 2560 bytes, so
    // full-width glyph 3 starts at 2560 + 3 * 32 = 2656.
    const size_t at = g.full ? size_t{kHalfGlyphs} * f.halfSize + size_t{g.index} * f.fullSize
                             : size_t{g.index} * f.halfSize;
    uint64_t rows[kWorkRows] = {};
    for (int r = 0; r < h; ++r) {
      uint64_t v = 0;
      for (int b = 0; b < rowBytes; ++b) v |= uint64_t{f.data[at + size_t(r) * rowBytes + b]} << (8 * b);
      // Padding bits past column w - 1 must go: the bold and outline shapes reach one or two
      // columns further and would draw them.
      rows[r] = v & ((uint64_t{1} << w) - 1);
    }
    switch (pass.shape) {
      case Shape::Plain:
        Blit(t, x, y, rows, w, h, dbl, ramp, colour);
        break;
      case Shape::Bold:
        // The smear needs one more column, but the advance stays w, so neighbouring glyphs may
        // share a column; Blit skips clear bits, so neither erases the other.
        for (int r = 0; r < h; ++r) rows[r] |= rows[r] << 1;
        Blit(t, x, y, rows, w + 1, h, dbl, ramp, colour);
        break;
      case Shape::Outline: {
        // The glyph one row down and one column right; every blank pixel
        // beside or above or below ink is set, the ink itself cleared.
        uint64_t b[kWorkRows + 2] = {};
        // Two blank rows on top make b[r + 1] the centre of output row r. A single ink pixel at
        // row 0, column 0 gives the rows 2, 5, 2: its four direct neighbours are set, its centre
        // and diagonals stay clear.
        for (int r = 0; r < h; ++r) b[r + 2] = rows[r] << 1;
        uint64_t out[kWorkRows] = {};
        for (int r = 0; r < h + 2; ++r) {
          const uint64_t c = b[r + 1];
          out[r] = ((c << 1) | (c >> 1) | b[r] | b[r + 2]) & ~c;
        }
        Blit(t, x, y, out, w + 2, h + 2, dbl, nullptr, colour);
        break;
      }
    }
    x += int64_t{w} * k;
  }
}

// Brings each channel to an 8-bit scale with the missing low bits 0: a 5-bit 31 with a loss of 3
// gives 248.
void Channels(uint16_t p, int32_t out[3]) {
  const PixelFormat& f = g_PixelFormat;
  out[0] = ((p & f.redMask) >> f.redShift) << f.redLoss;
  out[1] = ((p & f.greenMask) >> f.greenShift) << f.greenLoss;
  out[2] = ((p & f.blueMask) >> f.blueShift) << f.blueLoss;
}

}  // namespace

// Both ranges share one table without a gap: 0x20..0x7F give 0..95 and 0xA0..0xDF give 96..159.
// Control codes, line feeds included, get the fallback glyph.
int FNT_HalfGlyph(uint8_t b) {
  if (b >= 0x20 && b <= 0x7F) return b - 0x20;
  if (b >= 0xA0 && b <= 0xDF) return b - 0x40;
  SYS_DebugPrint(font_text::kUnknownHalf, b);
  return kHalfFallbackGlyph;
}

int FNT_FullGlyph(uint16_t code) {
  struct Range {
    uint16_t from, below, base;
  };
  // The bases join the ranges end to end in the listed order: the first ends at 0x81FC - 0x8140 =
  // 188, the second starts at 0x824F - 0x8192 = 189, and the last ends at 0x83D6 - 0x6016 = 9152,
  // the final full-width glyph.
  static constexpr Range kRanges[] = {
      {0x8140, 0x81FD, 0x8140}, {0x824F, 0x82F2, 0x8192}, {0x8340, 0x8397, 0x81E0}, {0x8740, 0x879D, 0x8589},
      {0x889F, 0x9873, 0x868B}, {0x989F, 0x9FFD, 0x86B7}, {0xE040, 0xEAA3, 0xC6FA}, {0x83BF, 0x83D7, 0x6016},
  };
  for (const Range& r : kRanges)
    if (code >= r.from && code < r.below) return code - r.base;
  SYS_DebugPrint(font_text::kUnknownFull, code >> 8, code & 0xFF, code);
  return kFullFallbackGlyph;
}

int FNT_Init() {
  FNT_Reset();
  return 1;
}

void FNT_Reset() {
  FontState& s = FNT_State;
  // Clearing the slots first makes FNT_SetColours find no loaded font and spread the ramp over all
  // 32 rows. The digit strips are left as they are.
  for (int i = 0; i < kFontSlots; ++i) s.slots[i] = FontSlot{};
  s.current = 0;
  s.style = 0;
  s.doubleSize = 0;
  const uint16_t white = DD_PackColor(255, 255, 255);
  s.top = s.ramp[0] = white;
  s.ramp[kFontMaxSize - 1] = s.bottom = s.third = 0;
  FNT_SetColours(white, 0, 0);
}

int FNT_Free(int32_t slot) {
  if (!ValidSlot(slot) || !FNT_State.slots[slot].loaded) return 0;
  FNT_State.slots[slot] = FontSlot{};
  return 1;
}

namespace {

// A refusal of font data: one debug line, naming the file when there is one.
void Refuse(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Refuse(const char* file, const char* format, ...) {
  char why[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(why, sizeof why, format, ap);
  va_end(ap);
  if (file)
    SYS_DebugPrint("FNT: %s was not loaded: %s", file, why);
  else
    SYS_DebugPrint("FNT: %s", why);
}

// Reads a font image into its slot; a refusal is reported once (Refuse).
int LoadImage(FontSlot& f, const uint8_t* data, size_t size, const char* file) {
  plat::ByteReader r(data, size);
  char magic[3];
  r.Bytes(magic, 3);
  f.width = r.U16();
  f.height = r.U16();
  if (!r.Ok() || std::memcmp(magic, "FNT", 3) != 0) {
    Refuse(file, "%zu bytes without the \"FNT\" header", size);
    f = FontSlot{};
    return 0;
  }
  if (f.width < 1 || f.width > kFontMaxSize || f.height < 1 || f.height > kFontMaxSize) {
    Refuse(file, "glyph size %ux%u refused", f.width, f.height);
    f = FontSlot{};
    return 0;
  }
  const uint16_t halfRow = static_cast<uint16_t>((f.width / 2 + 7) / 8);
  const uint16_t fullRow = static_cast<uint16_t>((f.width + 7) / 8);
  const uint32_t halfSize = uint32_t{halfRow} * f.height, fullSize = uint32_t{fullRow} * f.height;
  // A 16 x 16 font needs 160 * 16 + 9153 * 32 = 295456 bytes. DrawPass indexes the data unchecked,
  // so a smaller sheet must be refused here.
  const uint64_t needed = uint64_t{kHalfGlyphs} * halfSize + uint64_t{kFullGlyphs} * fullSize;
  const std::span<const uint8_t> stream = r.Span(r.Remaining());
  // A second reader takes the unpacked size, so that stream still begins with this word when it
  // goes to PACK_Unpack.
  plat::ByteReader head(stream);
  const uint32_t raw = head.U32();
  if (!head.Ok()) {
    Refuse(file, "%ux%u glyphs, but the file ends after its header", f.width, f.height);
    f = FontSlot{};
    return 0;
  }
  if (raw < needed) {
    Refuse(file, "the glyph data unpacks to %u bytes; %ux%u glyphs need %llu", raw, f.width, f.height,
           static_cast<unsigned long long>(needed));
    f = FontSlot{};
    return 0;
  }
  // Tested before the allocation, so a small file cannot demand gigabytes: 1000 packed bytes may
  // claim at most 256000.
  if (raw > stream.size() * kMaxExpansion) {
    Refuse(file, "the glyph data claims %u bytes, more than its %zu packed bytes can hold (cut short?)", raw,
           stream.size());
    f = FontSlot{};
    return 0;
  }
  std::vector<uint8_t> glyphs(raw);
  if (!PACK_Unpack(stream.data(), stream.size(), glyphs.data(), glyphs.size(), nullptr, nullptr)) {
    Refuse(file, "the packed glyph data is damaged or cut short");
    f = FontSlot{};
    return 0;
  }
  f.data = std::move(glyphs);
  f.halfRow = halfRow;
  f.fullRow = fullRow;
  f.halfSize = halfSize;
  f.fullSize = fullSize;
  f.loaded = 1;
  return 1;
}

}  // namespace

int FNT_LoadMemory(int32_t slot, const uint8_t* data, size_t size) {
  if (!ValidSlot(slot)) return 0;
  FontSlot& f = FNT_State.slots[slot];
  f = FontSlot{};
  return LoadImage(f, data, size, nullptr);
}

// The most a font file holds: the header and the largest sheet (32 x 32
// glyphs) packed as literals only (four stream words, one flag bit a byte).
constexpr size_t kLargestSheet = size_t{kHalfGlyphs} * 2 * kFontMaxSize + size_t{kFullGlyphs} * 4 * kFontMaxSize;
constexpr size_t kMaxFontFileSize = kHeaderSize + 12 + kLargestSheet + (kLargestSheet + 7) / 8;

// The slot is emptied before the path is looked at, so a failed load also loses the old font.
// After loading another height into the current slot, call FNT_SetColours with differing top and
// bottom; selecting the same slot again does not rebuild the ramp.
int FNT_Load(int32_t slot, const char* path) {
  if (!ValidSlot(slot)) return 0;
  FNT_State.slots[slot] = FontSlot{};
  std::vector<uint8_t> file;
  if (!path || !*path) return 0;  // SYS_MakePath has said why it gave no path
  if (!plat::fs::ReadAll(path, file, kMaxFontFileSize)) {
    Refuse(path, "%s", plat::fs::LastError());
    return 0;
  }
  return LoadImage(FNT_State.slots[slot], file.data(), file.size(), path);
}

int FNT_Select(int32_t slot, int32_t style, int32_t doubleSize) {
  FontState& s = FNT_State;
  if (slot >= 0 && ValidSlot(slot) && s.slots[slot].loaded && slot != s.current) {
    s.current = slot;
    FNT_SetColours(s.top, s.bottom, s.third);
  }
  if (style >= 0) s.style = style;
  if (doubleSize >= 0) s.doubleSize = doubleSize;
  return 1;
}

void FNT_SetColours(int32_t top, int32_t bottom, int32_t third) {
  FontState& s = FNT_State;
  auto store = [](int32_t v, uint16_t& dst) {
    if (v < 0) return;
    const uint16_t c = static_cast<uint16_t>(v);
    dst = c == 0 ? 1 : c;
  };
  store(top, s.top);
  store(bottom, s.bottom);
  store(third, s.third);
  const FontSlot& f = s.slots[ValidSlot(s.current) ? s.current : 0];
  const int last = f.loaded ? f.height - 1 : kFontMaxSize - 1;
  s.ramp[0] = s.top;
  // In a font one row high last is 0: the bottom colour replaces the top one, and the loop below
  // does not run, so nothing is divided by 0.
  s.ramp[last] = s.bottom;
  // This compares the arguments, not the stored colours: two equal negative ones keep both colours
  // and the inner rows too.
  if (top == bottom) return;
  int32_t a[3], b[3];
  Channels(s.top, a);
  Channels(s.bottom, b);
  for (int i = 1; i < last; ++i) {
    int32_t c[3];
    // For 16 rows, last is 15; a channel going from 248 to 8 has 248 + (-240 * 5) / 15 = 168 in
    // row 5.
    for (int k = 0; k < 3; ++k) c[k] = a[k] + ((b[k] - a[k]) * i) / last;
    s.ramp[i] = DD_PackColor(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
  }
}

int FNT_DrawString(DDSurface* surface, int32_t x, int32_t y, const char* text) {
  DDSurfaceDesc d{};
  if (DD_Lock(surface, &d) != 0) return 0;
  const FontState& s = FNT_State;
  const FontSlot& f = s.slots[ValidSlot(s.current) ? s.current : 0];
  if (f.loaded && text) {
    Glyph glyphs[kMaxText];
    const size_t n = Decode(text, glyphs, kMaxText);
    const RECT& clip = g_Display.clip;
    const Target t{reinterpret_cast<uint8_t*>(d.pixels), d.pitch, std::max<int64_t>(clip.left, 0),
                   std::max<int64_t>(clip.top, 0), std::min<int64_t>(clip.right, d.width),
                   std::min<int64_t>(clip.bottom, d.height)};
    const bool dbl = s.doubleSize != 0;
    // Later passes overwrite earlier ones, so the shadow or outline comes before the text itself.
    Pass passes[2];
    int count = 0;
    switch (s.style) {
      case FNT_BOLD:
        passes[count++] = {0, 0, Shape::Bold, false};
        break;
      case FNT_SHADOW:
        passes[count++] = {1, 1, Shape::Plain, true};
        passes[count++] = {0, 0, Shape::Plain, false};
        break;
      case FNT_BOLD_SHADOW:
        passes[count++] = {dbl ? 2 : 1, 1, Shape::Plain, true};
        passes[count++] = {-1, 0, Shape::Bold, false};
        break;
      case FNT_OUTLINE:
        // The outline shape has a border of one pixel; at normal size this offset puts its cleared
        // centre exactly under the glyph.
        passes[count++] = {-1, -1, Shape::Outline, true};
        passes[count++] = {0, 0, Shape::Plain, false};
        break;
      default:
        passes[count++] = {0, 0, Shape::Plain, false};
        break;
    }
    if (t.left < t.right && t.top < t.bottom)
      for (int i = 0; i < count; ++i) DrawPass(t, f, glyphs, n, x, y, passes[i], dbl);
  }
  DD_Unlock(surface);
  return 1;
}

int FNT_DrawText(DDSurface* surface, int32_t x, int32_t y, const char* format, ...) {
  char text[kMaxText + 1];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut at 1024 bytes. If that splits a two-byte character, Decode ends at the lone
  // lead byte.
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return FNT_DrawString(surface, x, y, text);
}

int32_t FNT_TextWidth(const char* text) {
  const FontState& s = FNT_State;
  const FontSlot& f = s.slots[ValidSlot(s.current) ? s.current : 0];
  if (!f.loaded || !text) return 0;
  int32_t w = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  // Steps through the bytes as Decode does, so the two must change together, but without its limit
  // of 1024 glyphs. The extra columns of bold and outline are not counted.
  while (*p) {
    const uint8_t b = *p;
    if ((b & 0x80) == 0 || (b >= 0xA0 && b <= 0xDF)) {
      w += f.width / 2;
      ++p;
    } else {
      if (p[1] == 0) break;
      w += f.width;
      p += 2;
    }
  }
  return s.doubleSize ? 2 * w : w;
}

// Keeps the address of the surface pointer and reads it at each draw, so the variable must outlive
// the strip, while the surface in it may be replaced.
void FNT_SetDigitStrip(int32_t strip, DDSurface** source, int32_t signCells, int32_t x, int32_t y,
                       int32_t cellWidth, int32_t cellHeight, int32_t advance) {
  if (strip < 0 || strip >= kDigitStrips) return;
  FNT_State.strips[strip] = DigitStrip{signCells, x, y, cellWidth, cellHeight, advance, source};
}

int32_t FNT_DrawNumber(DDSurface* surface, int32_t x, int32_t y, int32_t strip, int32_t value, int32_t digits,
                       int32_t useSignCells, int32_t zeroCell, int32_t padMode, int32_t keyed) {
  if (strip < 0 || strip >= kDigitStrips) return x;
  const DigitStrip& st = FNT_State.strips[strip];
  DDSurface* src = st.source ? *st.source : nullptr;
  auto cell = [&](int n) {
    if (!src) return;
    const int64_t left = int64_t{st.x} + int64_t{n} * st.cellWidth;
    const RECT r{static_cast<int32_t>(left), st.y, static_cast<int32_t>(left + st.cellWidth), st.y + st.cellHeight};
    DD_Blt(surface, x, y, src, &r, keyed);
  };
  if (zeroCell >= 0 && value == 0) {
    cell(19);
    x += st.advance;
  }
  int base = 0;
  if (useSignCells && st.signCells) base = value < 0 ? 20 : 10;
  // Widened before negating, because the smallest 32-bit value has no positive 32-bit counterpart.
  int64_t v = value;
  if (v < 0) v = -v;
  int64_t divisor = 1;
  for (int32_t i = 1; i < digits && divisor <= 1000000000; ++i) divisor *= 10;
  // A value wider than the digits asked for is drawn whole.
  while (v / divisor >= 10) divisor *= 10;
  bool drawn = false;
  while (divisor != 0) {
    const int d = static_cast<int>(v / divisor);
    v %= divisor;
    divisor /= 10;
    // A divisor of 0 marks the last digit, so the value 0 still draws one cell. For 42 in 4 digits
    // at x = 100 with advance 8, pad mode 1 draws at 116 and 124 and returns 132; mode 0 draws at
    // 100 and 108 and returns 116.
    if (d >= 1 || drawn || divisor == 0) {
      cell(base + d);
      drawn = true;
      if (padMode == 0 || padMode == 1) x += st.advance;
    } else if (padMode == 1) {
      x += st.advance;
    }
  }
  return x;
}
