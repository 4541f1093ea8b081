/*
 * Turns 16-bit pictures (565 or 555) into the pixel layout of a 2- or 4-byte target, scaled by
 * nearest neighbour. Fit places the picture centred with its aspect kept, FillBars blacks out what
 * lies around that place, and ChangeTracker::Changes reports which picture rectangles differ from
 * its stored copy. Draw takes such a picture rectangle, maps it to target pixels with Project and
 * converts row by row through tables from FormatFor or AVX2 kernels. Project and Draw rely on the
 * same rounding rule, so a partial redraw lands on exactly the pixels a full one would give. The
 * cached Format and Draw's row buffers are static, so drawing must stay on one thread.
 */
#include "platform/display_present.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELTRANE_PRESENT_X86 1
#endif

namespace plat::dd::present {

using plat::win::Rect;

namespace {

struct Channel {
  int shift = 0, bits = 0;
};

// Strips the trailing zeros to get the shift, then counts the ones; a bit still left means the
// mask has a gap. 0x07e0 gives shift 5 and bits 6. On failure c is left as it was.
bool ChannelOf(uint32_t mask, Channel* c) {
  if (mask == 0) return false;
  int shift = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  int bits = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
  if (mask != 0 || bits > 8) return false;  // not contiguous, or wider than the picture can fill
  *c = Channel{shift, bits};
  return true;
}

// A channel of `from` bits widened to 8 by repeating its top bits, then cut
// to the target's width.
uint32_t Widen(uint32_t v, int from, const Channel& to) {
  // Five-bit 16 becomes 128, then 128 | 4 = 132; a 5-bit target cuts that back to 16, so equal
  // widths lose nothing.
  uint32_t v8 = v << (8 - from);
  for (int have = from; have < 8; have += from) v8 |= v8 >> from;
  v8 &= 0xffu;
  return (v8 >> (8 - to.bits)) << to.shift;
}

// The conversion of one source format to one target format as two tables by
// the pixel's low and high byte: every target bit copies one source bit, so
// the two halves combine by OR.
struct Format {
  // These five fields double as the cache key that FormatFor compares, so anything else that
  // influences the tables must join them.
  bool is565 = true;
  uint32_t red = 0, green = 0, blue = 0;
  int bytesPerPixel = 4;
  // 8-bit channels in a 4-byte pixel: the vector kernels apply.
  bool wide = false;
  int redShift = 0, greenShift = 0, blueShift = 0;
  std::array<uint32_t, 256> lo{}, hi{};

  uint32_t Convert(uint16_t p) const { return lo[p & 0xffu] | hi[p >> 8]; }
};

// Keeps a single entry: a call with another format or target layout rebuilds the tables in place,
// which also changes what earlier returned references see.
const Format& FormatFor(bool is565, const Target& t) {
  static Format f;
  static bool made = false;
  if (made && f.is565 == is565 && f.red == t.redMask && f.green == t.greenMask && f.blue == t.blueMask &&
      f.bytesPerPixel == t.bytesPerPixel)
    return f;
  made = true;
  f.is565 = is565;
  f.red = t.redMask;
  f.green = t.greenMask;
  f.blue = t.blueMask;
  f.bytesPerPixel = t.bytesPerPixel;
  Channel r, g, b;
  // The results are not checked because masks are expected to have passed Supported; a refused
  // mask leaves bits at 0, and Widen then contributes nothing.
  ChannelOf(t.redMask, &r);
  ChannelOf(t.greenMask, &g);
  ChannelOf(t.blueMask, &b);
  f.wide = t.bytesPerPixel == 4 && r.bits == 8 && g.bits == 8 && b.bits == 8;
  f.redShift = r.shift;
  f.greenShift = g.shift;
  f.blueShift = b.shift;
  auto full = [&](uint32_t p) {
    const uint32_t rv = is565 ? (p >> 11) & 31u : (p >> 10) & 31u;
    const uint32_t gv = is565 ? (p >> 5) & 63u : (p >> 5) & 31u;
    const uint32_t bv = p & 31u;
    return Widen(rv, 5, r) | Widen(gv, is565 ? 6 : 5, g) | Widen(bv, 5, b);
  };
  // Green of 565 straddles both bytes. For 0x07e0 the low byte gives 28 and the high byte 227, and
  // 28 | 227 = 255, the same as widening 63 in one go.
  for (uint32_t i = 0; i < 256; ++i) {
    f.lo[i] = full(i);
    f.hi[i] = full(i << 8);
  }
  return f;
}

void ConvertScalar(uint32_t* __restrict d, const uint16_t* __restrict s, int n, const Format& f) {
  for (int i = 0; i < n; ++i) d[i] = f.Convert(s[i]);
}

void Convert2xScalar(uint32_t* __restrict d, const uint16_t* __restrict s, int n, const Format& f) {
  for (int i = 0; i < n; ++i) d[2 * i] = d[2 * i + 1] = f.Convert(s[i]);
}

#if defined(VELTRANE_PRESENT_X86)

// Eight 16-bit pixels to eight 32-bit pixels with 8-bit channels.
__attribute__((target("avx2"))) inline __m256i Convert8(__m128i px, const Format& f) {
  const __m256i p = _mm256_cvtepu16_epi32(px);
  const __m256i five = _mm256_set1_epi32(31);
  __m256i r, g;
  if (f.is565) {
    r = _mm256_and_si256(_mm256_srli_epi32(p, 11), five);
    g = _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(63));
    // Same widening as Widen (6 bits: v << 2 | v >> 4). The two must agree bit for bit, since the
    // scalar code finishes the rows these vectors start.
    g = _mm256_or_si256(_mm256_slli_epi32(g, 2), _mm256_srli_epi32(g, 4));
  } else {
    r = _mm256_and_si256(_mm256_srli_epi32(p, 10), five);
    g = _mm256_and_si256(_mm256_srli_epi32(p, 5), five);
    g = _mm256_or_si256(_mm256_slli_epi32(g, 3), _mm256_srli_epi32(g, 2));
  }
  __m256i b = _mm256_and_si256(p, five);
  r = _mm256_or_si256(_mm256_slli_epi32(r, 3), _mm256_srli_epi32(r, 2));
  b = _mm256_or_si256(_mm256_slli_epi32(b, 3), _mm256_srli_epi32(b, 2));
  // The shifts are known only at run time, so they go through the form that takes its count from a
  // register.
  const __m256i out = _mm256_or_si256(_mm256_sll_epi32(r, _mm_cvtsi32_si128(f.redShift)),
                                      _mm256_sll_epi32(g, _mm_cvtsi32_si128(f.greenShift)));
  return _mm256_or_si256(out, _mm256_sll_epi32(b, _mm_cvtsi32_si128(f.blueShift)));
}

__attribute__((target("avx2"))) void ConvertAvx2(uint32_t* __restrict d, const uint16_t* __restrict s, int n,
                                                 const Format& f) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        Convert8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), f));
  // The last 0 to 7 pixels go through the tables, so nothing is read or written past n.
  ConvertScalar(d + i, s + i, n - i, f);
}

__attribute__((target("avx2"))) void Convert2xAvx2(uint32_t* __restrict d, const uint16_t* __restrict s, int n,
                                                   const Format& f) {
  // Each converted pixel is written twice: the first permutation doubles pixels 0 to 3, the second
  // 4 to 7, making 16 outputs from 8 inputs.
  const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = Convert8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), f);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i), _mm256_permutevar8x32_epi32(c, first));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i + 8), _mm256_permutevar8x32_epi32(c, second));
  }
  Convert2xScalar(d + 2 * i, s + i, n - i, f);
}

#endif

bool Vector(rows::Simd level, const Format& f) {
#if defined(VELTRANE_PRESENT_X86)
  // The Avx512 level uses the AVX2 kernels too. Any other level, or a target without three 8-bit
  // channels in 4 bytes, falls back to the tables.
  return f.wide && (level == rows::Simd::Avx2 || level == rows::Simd::Avx512) && rows::Available(level);
#else
  (void)level;
  (void)f;
  return false;
#endif
}

void Convert(uint32_t* d, const uint16_t* s, int n, const Format& f, bool vector) {
#if defined(VELTRANE_PRESENT_X86)
  if (vector) return ConvertAvx2(d, s, n, f);
#endif
  (void)vector;
  ConvertScalar(d, s, n, f);
}

void Convert2x(uint32_t* d, const uint16_t* s, int n, const Format& f, bool vector) {
#if defined(VELTRANE_PRESENT_X86)
  if (vector) return Convert2xAvx2(d, s, n, f);
#endif
  (void)vector;
  Convert2xScalar(d, s, n, f);
}

// Source index of destination index i of the nearest rule (D >= 1).
inline int64_t Source(int64_t i, int64_t s, int64_t d) { return i * s / d; }
// First destination index whose source is at least a.
inline int64_t FirstShowing(int64_t a, int64_t s, int64_t d) { return (a * d + s - 1) / s; }

// The pitch counts bytes, so the step is made on a byte pointer before casting back to pixels.
const uint16_t* PictureRow(const Picture& p, int y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p.pixels) +
                                           static_cast<size_t>(y) * static_cast<size_t>(p.pitch));
}

uint8_t* TargetRow(const Target& t, int y) { return t.pixels + static_cast<size_t>(y) * static_cast<size_t>(t.pitch); }

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

// Accepts only non-empty, contiguous, non-overlapping masks of at most 8 bits that fit the pixel
// size. Overlap matters because channels are joined by OR, and the size because Draw narrows
// converted values to 16 bits for 2-byte targets.
bool Supported(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  Channel c;
  if (bytesPerPixel != 2 && bytesPerPixel != 4) return false;
  if (!ChannelOf(redMask, &c) || !ChannelOf(greenMask, &c) || !ChannelOf(blueMask, &c)) return false;
  const uint64_t limit = bytesPerPixel == 2 ? 0xffffu : 0xffffffffu;
  return (uint64_t{redMask} | greenMask | blueMask) <= limit && (redMask & greenMask) == 0 &&
         (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
}

// Compares the aspects by cross-multiplying in 64 bits, which avoids fractions. A 640x480 picture
// in a 1920x1080 area is limited by height: h = 1080, w = 1080 * 640 / 480 = 1440, x = 240. Sizes
// below 1 count as 1, so the result is never empty.
Rect Fit(int cw, int ch, int pictureW, int pictureH) {
  cw = std::max(cw, 1);
  ch = std::max(ch, 1);
  const int64_t pw = std::max(pictureW, 1), ph = std::max(pictureH, 1);
  int w, h;
  if (int64_t{cw} * ph <= int64_t{ch} * pw) {
    w = cw;
    h = static_cast<int>(std::max<int64_t>(1, cw * ph / pw));
  } else {
    h = ch;
    w = static_cast<int>(std::max<int64_t>(1, ch * pw / ph));
  }
  // When the spare space is odd, the extra pixel goes to the right or the bottom.
  const int x = (cw - w) / 2, y = (ch - h) / 2;
  return Rect{x, y, x + w, y + h};
}

// Each edge becomes the first target index showing that source index, so adjacent source
// rectangles meet without gap or overlap. With 3 columns over 5 targets the sources are 0, 0, 1,
// 1, 2, and source column 1 maps to 2 up to 4. When shrinking, the result can be empty: at 4 to 2,
// column 1 is not shown at all.
Rect Project(const Rect& src, const Rect& place, int pictureW, int pictureH) {
  const int64_t dw = place.right - place.left, dh = place.bottom - place.top;
  if (dw <= 0 || dh <= 0 || pictureW <= 0 || pictureH <= 0) return Rect{};
  return Rect{static_cast<int32_t>(place.left + FirstShowing(src.left, pictureW, dw)),
              static_cast<int32_t>(place.top + FirstShowing(src.top, pictureH, dh)),
              static_cast<int32_t>(place.left + FirstShowing(src.right, pictureW, dw)),
              static_cast<int32_t>(place.top + FirstShowing(src.bottom, pictureH, dh))};
}

Rect Draw(const Target& t, const Rect& place, const Picture& p, const Rect& src) {
  return Draw(t, place, p, src, rows::Best());
}

// Returns the target rectangle actually written, or an empty one if there is nothing to draw. The
// target's layout must satisfy Supported, which is not checked here. The source is clipped to the
// picture before projection and the result to the target after it, so place may extend past the
// target.
Rect Draw(const Target& t, const Rect& place, const Picture& p, const Rect& srcIn, rows::Simd level) {
  if (!t.pixels || !p.pixels || p.width <= 0 || p.height <= 0) return Rect{};
  const Rect src = Intersect(srcIn, Rect{0, 0, p.width, p.height});
  if (Empty(src)) return Rect{};
  const Rect out = Intersect(Project(src, place, p.width, p.height), Rect{0, 0, t.width, t.height});
  if (Empty(out)) return Rect{};
  const Format& f = FormatFor(p.is565, t);
  const bool vector = Vector(level, f);
  const int64_t sw = p.width, sh = p.height;
  const int64_t dw = place.right - place.left, dh = place.bottom - place.top;
  const int n = out.right - out.left;
  // Destination columns out.left.. start at index i0 of the picture's span.
  const int64_t i0 = out.left - place.left;
  // Only the span from the first to the last visible source column is converted; temp and columns
  // are both indexed relative to c0.
  const int64_t c0 = Source(i0, sw, dw), c1 = Source(i0 + n - 1, sw, dw) + 1;  // source columns used
  const int cols = static_cast<int>(c1 - c0);

  static std::vector<uint32_t> temp;  // main thread only
  static std::vector<int32_t> columns;
  // At 1x and 2x in width a 4-byte row is written straight to the target, with no intermediate
  // buffer. The height ratio plays no part in this choice.
  const bool direct = f.bytesPerPixel == 4 && (dw == sw || dw == 2 * sw);
  if (!direct) {
    temp.resize(static_cast<size_t>(cols));
    // Each destination column's source column (from c0), by an exact running
    // quotient: i * sw = q * dw + rem.
    columns.resize(static_cast<size_t>(n));
    // For sw = 3, dw = 5, i0 = 0 the remainder runs 0, 3, 1, 4, 2 and the columns come out 0, 0,
    // 1, 1, 2, matching Source without a division per pixel. When shrinking, one step may advance
    // q several times, hence the inner loop.
    int64_t q = Source(i0, sw, dw), rem = i0 * sw - q * dw;
    for (int i = 0; i < n; ++i) {
      columns[static_cast<size_t>(i)] = static_cast<int32_t>(q - c0);
      rem += sw;
      while (rem >= dw) {
        rem -= dw;
        ++q;
      }
    }
  }

  // No source row is -1, so the first row is always converted and the copy below never reads a row
  // above out.top.
  int64_t lastRow = -1;
  for (int y = out.top; y < out.bottom; ++y) {
    const int64_t r = Source(y - place.top, sh, dh);
    uint8_t* drow = TargetRow(t, y) + static_cast<size_t>(out.left) * static_cast<size_t>(f.bytesPerPixel);
    // The same source row with the same columns gives identical pixels, so the target row just
    // written is copied. This reads back from target memory.
    if (r == lastRow) {
      std::memcpy(drow, TargetRow(t, y - 1) + static_cast<size_t>(out.left) * static_cast<size_t>(f.bytesPerPixel),
                  static_cast<size_t>(n) * static_cast<size_t>(f.bytesPerPixel));
      continue;
    }
    lastRow = r;
    const uint16_t* srow = PictureRow(p, static_cast<int>(r)) + c0;
    auto* d32 = reinterpret_cast<uint32_t*>(drow);
    if (direct && dw == sw) {
      Convert(d32, srow, n, f, vector);
      continue;
    }
    if (direct) {
      // Doubled: an odd first column is the second copy of its pixel.
      int done = 0, from = 0;
      // With i0 = 3 and n = 4, srow starts at source column 1: its second copy is written alone,
      // column 2 fills one pair, and the first copy of column 3 ends the row.
      if (i0 & 1) {
        d32[0] = f.Convert(srow[0]);
        done = 1;
        from = 1;
      }
      const int pairs = (n - done) / 2;
      Convert2x(d32 + done, srow + from, pairs, f, vector);
      done += 2 * pairs;
      if (done < n) d32[done] = f.Convert(srow[from + pairs]);
      continue;
    }
    Convert(temp.data(), srow, cols, f, vector);
    if (f.bytesPerPixel == 4 && dw % sw == 0) {
      // A whole factor k: runs of k copies (the first one cut where the
      // rectangle starts inside a run).
      const int64_t k = dw / sw;
      int64_t at = i0;
      for (int i = 0; i < n;) {
        const uint32_t v = temp[static_cast<size_t>(at / k - c0)];
        // With k = 3 and i0 = 4 the first run has 3 - 1 = 2 pixels left of source column 1; the
        // last run is cut to what remains of n.
        const int run = static_cast<int>(std::min<int64_t>(k - at % k, n - i));
        std::fill_n(d32 + i, run, v);
        i += run;
        at += run;
      }
      continue;
    }
    const int32_t* col = columns.data();
    if (f.bytesPerPixel == 4) {
      for (int i = 0; i < n; ++i) d32[i] = temp[static_cast<size_t>(col[i])];
    } else {
      auto* d16 = reinterpret_cast<uint16_t*>(drow);
      for (int i = 0; i < n; ++i) d16[i] = static_cast<uint16_t>(temp[static_cast<size_t>(col[i])]);
    }
  }
  return out;
}

// Zero bytes are black under any channel masks, so no conversion is needed. The part inside place
// is left untouched, as are the padding bytes past the row's width.
void FillBars(const Target& t, const Rect& place) {
  if (!t.pixels) return;
  const Rect in = Intersect(place, Rect{0, 0, t.width, t.height});
  const size_t bpp = static_cast<size_t>(t.bytesPerPixel);
  for (int y = 0; y < t.height; ++y) {
    uint8_t* row = TargetRow(t, y);
    // An empty intersection must be caught here, since its edges could give negative lengths
    // below.
    if (Empty(in) || y < in.top || y >= in.bottom) {
      std::memset(row, 0, static_cast<size_t>(t.width) * bpp);
      continue;
    }
    std::memset(row, 0, static_cast<size_t>(in.left) * bpp);
    std::memset(row + static_cast<size_t>(in.right) * bpp, 0, static_cast<size_t>(t.width - in.right) * bpp);
  }
}

// Compares the picture with the copy kept from earlier calls and brings that copy up to date, so
// each change is reported once and the caller must act on the rectangles it gets. Unchanged or
// unusable pictures give an empty list; whole may be null.
std::vector<Rect> ChangeTracker::Changes(const Picture& p, bool* whole) {
  if (whole) *whole = false;
  std::vector<Rect> out;
  if (!p.pixels || p.width <= 0 || p.height <= 0) return out;
  const size_t w = static_cast<size_t>(p.width);
  // With no usable copy, or one of another size or format, comparison is meaningless: everything
  // is stored and one full rectangle returned.
  if (!valid_ || width_ != p.width || height_ != p.height || is565_ != p.is565) {
    valid_ = true;
    width_ = p.width;
    height_ = p.height;
    is565_ = p.is565;
    last_.resize(w * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y) std::memcpy(&last_[static_cast<size_t>(y) * w], PictureRow(p, y), w * 2);
    if (whole) *whole = true;
    out.push_back(Rect{0, 0, p.width, p.height});
    return out;
  }
  for (int y = 0; y < p.height; ++y) {
    const uint16_t* row = PictureRow(p, y);
    uint16_t* kept = &last_[static_cast<size_t>(y) * w];
    if (std::memcmp(row, kept, w * 2) == 0) continue;
    // The row is known to differ somewhere, which is what stops both scans below without a bounds
    // check.
    int l = 0, r = p.width;
    while (row[l] == kept[l]) ++l;
    while (row[r - 1] == kept[r - 1]) --r;
    // Pixels outside l to r already match, so copying the span makes the whole row current.
    std::memcpy(kept + l, row + l, static_cast<size_t>(r - l) * 2);
    // Touching rows grow one band that spans both extents: changes at 10 to 12 in row 4 and 30 to
    // 31 in row 5 give left 10, top 4, right 31, bottom 6.
    if (!out.empty() && out.back().bottom == y) {
      Rect& band = out.back();
      band.left = std::min(band.left, l);
      band.right = std::max(band.right, r);
      band.bottom = y + 1;
    } else {
      out.push_back(Rect{l, y, r, y + 1});
    }
  }
  // Too many bands: merge the two neighbours with the smallest gap between them.
  while (out.size() > kMaxRects) {
    size_t best = 0;
    // Bands are in top-to-bottom order, so only neighbours need comparing; on equal gaps the upper
    // pair wins.
    for (size_t i = 1; i + 1 < out.size(); ++i)
      if (out[i + 1].top - out[i].bottom < out[best + 1].top - out[best].bottom) best = i;
    Rect& a = out[best];
    const Rect& b = out[best + 1];
    // The union also covers the unchanged rows between the two, which costs some redrawing but
    // loses no change. It must be taken before the erase, which invalidates b.
    a = Rect{std::min(a.left, b.left), a.top, std::max(a.right, b.right), b.bottom};
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  return out;
}

}  // namespace plat::dd::present
