// The software effect blitters: blend tables, stipple patterns, the positioned
// and scaled frames, the per-pixel rules and the DD_Blt* members.
#include <algorithm>
#include <type_traits>

#include "engine/display/blit.h"
#include "engine/display/blit_kernel.h"

#if defined(__GNUC__) && !defined(__clang__)
// The row loops are written for the vectoriser; -O2 alone leaves them scalar.
#pragma GCC optimize("O3")
#endif

// Draws the software blits: a source image combined with the destination pixel by pixel, at its
// own size or scaled, in 565 or 555. Each DD_Blt member turns its arguments into an Effect and
// hands it to Positioned or Stretched, which pass plain copies to the hardware and otherwise lock
// both surfaces and call Draw or DrawStretch. Those clip, describe the job in a Walk, and let
// RunFormat, Run and Dispatch turn pixel format, effect, keying and mirroring into template
// arguments, so that WalkRows runs without per-pixel decisions on them. Scaled blits share two
// per-thread buffers, whose size limits the width drawn.
uint8_t BlendTable[kBlendSlices][32][32];

// Run clamps the level to 1..14 before indexing, so entry 0 is never picked. The row byte is
// chosen by the rows still to draw plus a phase, and the bit by the column counter of MeshMasks,
// both modulo 8.
const uint8_t StipplePatterns[15][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x11},
    {0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11},
    {0x00, 0x44, 0x00, 0x55, 0x00, 0x44, 0x00, 0x55},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x00, 0x55, 0x22, 0x55, 0x00, 0x55, 0x22, 0x55},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0x88, 0x55, 0xaa, 0x55, 0x88, 0x55, 0xaa, 0x55},
    {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55},
    {0xaa, 0xdd, 0xaa, 0x7f, 0xaa, 0xdd, 0xaa, 0x7f},
    {0xaa, 0xdd, 0xaa, 0xff, 0xaa, 0xdd, 0xaa, 0xff},
    {0xaa, 0xff, 0xaa, 0xff, 0xaa, 0xff, 0xaa, 0xff},
    {0xaa, 0xff, 0xbb, 0xff, 0xaa, 0xff, 0xbb, 0xff},
    {0xee, 0xff, 0xbb, 0xff, 0xee, 0xff, 0xbb, 0xff},
    {0xee, 0xff, 0xff, 0xff, 0xee, 0xff, 0xff, 0xff},
};

// The row loops here compute these values rather than look them up, so a change to a rule must be
// repeated in CoefOf, OpBlend and OpAdditive or table and blits will disagree.
void DD_BuildBlendTables() {
  for (int n = 0; n < kBlendSlices; ++n) {
    for (int d = 0; d < 32; ++d) {
      for (int s = 0; s < 32; ++s) {
        int v;
        // Slice 0 is not a plain blend with weight 0: it keeps the destination channel but forces
        // it to 0 where the source channel is 0.
        if (n == 0) {
          v = s ? d : 0;
        } else if (n < 31) {
          // With n = 16, d = 10 and s = 5 the product is -80, which shifts to -3, not -2, giving
          // 7. The arithmetic forms below round the same way.
          v = d + (((s - d) * n) >> 5);  // arithmetic shift: floor
          // A set source channel never blends down to 0. For example n = 1, d = 0, s = 1 gives 0
          // from the shift and is raised to 1.
          if (s && v == 0) v = 1;
        } else if (n == 31) {
          v = s;
        } else {
          // Slice 48 has k = 16: d = 20 and s = 31 give 20 + 15 = 35, cut to 31.
          v = std::min(31, d + ((s * (n - 32)) >> 5));
        }
        BlendTable[n][d][s] = static_cast<uint8_t>(v);
      }
    }
  }
}

// The descriptor's pitch is in bytes while views step in 16-bit pixels, hence the halving. The
// view only borrows the pixels, so it must not outlive the lock.
BlitView DD_ViewOf(const DDSurfaceDesc& locked) {
  return BlitView{locked.pixels, locked.pitch / 2, locked.width, locked.height, DD_Is565(locked)};
}

namespace blit {

using detail::F555;
using detail::F565;
using detail::RunRow;

// --- effects at a level ----------------------------------------------------

namespace {

// Clamps before narrowing to a byte; otherwise a slice such as 256 would wrap to 0 and select
// another rule.
Effect SlicesEffect(int r, int g, int b) {
  Effect e;
  e.kind = Kind::Slices;
  e.slice[0] = static_cast<uint8_t>(std::clamp(r, 0, kBlendSlices - 1));
  e.slice[1] = static_cast<uint8_t>(std::clamp(g, 0, kBlendSlices - 1));
  e.slice[2] = static_cast<uint8_t>(std::clamp(b, 0, kBlendSlices - 1));
  return e;
}

// Fade of one channel at level 0..62: darker through slice L against 0 below
// 32, toward 31 through slice 62 - L above.
void FadeChannel(Effect& e, int c, int level) {
  // Example: level 46 takes slice 16 against 31, so a source channel of 10 becomes 31 + floor(-21
  // * 16 / 32) = 20. Level 31 gives slice 31, the unchanged source, and both ends, 0 and 62, land
  // on slice 0 with a fixed value of 0 or 31.
  level = std::clamp(level, 0, 62);
  if (level < 32) {
    e.slice[c] = static_cast<uint8_t>(level);
    e.fixedDst[c] = 0;
  } else {
    e.slice[c] = static_cast<uint8_t>(62 - level);
    e.fixedDst[c] = 31;
  }
}

}  // namespace

// The colour is used only by Colour and HalfColour; slices and level stay 0 for the caller to fill
// in where the kind needs them.
Effect Simple(Kind kind, uint16_t colour) {
  Effect e;
  e.kind = kind;
  e.colour = colour;
  return e;
}

// The two ends leave the pattern table: nothing drawn at 0 and below, a full copy from 15 up.
Effect Stipple(int32_t level) {
  if (level <= 0) return Simple(Kind::None);
  if (level >= 15) return Simple(Kind::Copy);
  Effect e = Simple(Kind::Mesh);
  e.level = level;
  return e;
}

// Level 31 and above become Copy, so the members can use the hardware blit instead of locking the
// surfaces.
Effect Alpha(int32_t level) {
  if (level <= 0) return Simple(Kind::None);
  if (level >= 31) return Simple(Kind::Copy);
  return SlicesEffect(level, level, level);
}

Effect AddLevel(int32_t level) {
  if (level <= 0) return Simple(Kind::None);
  // Levels 1..63 map to slices 33..95. Capping the level first also keeps the sum from overflowing
  // for huge levels.
  const int s = 32 + std::min(level, 63);
  return SlicesEffect(s, s, s);
}

// Takes the slice as it is, without the shortcuts of Alpha: slice 0 still draws with its zeroing
// rule, and slice 31 copies in software rather than through the hardware.
Effect Table(int32_t slice) { return SlicesEffect(slice, slice, slice); }
Effect TableRGB(int32_t r, int32_t g, int32_t b) { return SlicesEffect(r, g, b); }

// The clamp to 31 keeps a large level from running on into the additive slices, which start at 32.
// A channel at level 0 uses slice 0, so it goes to 0 where the source channel is 0.
Effect AlphaRGB(int32_t r, int32_t g, int32_t b) {
  return SlicesEffect(std::clamp(r, 0, 31), std::clamp(g, 0, 31), std::clamp(b, 0, 31));
}

// A channel at level 0 gets slice 32, which adds nothing and leaves that destination channel's
// value alone.
Effect AddRGB(int32_t r, int32_t g, int32_t b) {
  return SlicesEffect(32 + std::clamp(r, 0, 63), 32 + std::clamp(g, 0, 63), 32 + std::clamp(b, 0, 63));
}

// Only levels 1..30 and 32..61 reach FadeChannel, so the slices are 1..30 and Run can use the
// lighter OpBlend. The solid ends are drawn as Colour, which skips source 0 whatever keyed says.
Effect Fade(int32_t level) {
  if (level == 31) return Simple(Kind::Copy);
  if (level <= 0) return Simple(Kind::Colour, 0);
  if (level >= 62) return Simple(Kind::Colour, 0xffff);
  Effect e = Simple(Kind::FadeSlices);
  for (int c = 0; c < 3; ++c) FadeChannel(e, c, level);
  return e;
}

// Has no shortcuts, since the channels may differ. A single channel at 0 or 62 yields slice 0,
// which sends all three through the general OpSlices form.
Effect BrightRGB(int32_t r, int32_t g, int32_t b) {
  Effect e = Simple(Kind::FadeSlices);
  FadeChannel(e, 0, r);
  FadeChannel(e, 1, g);
  FadeChannel(e, 2, b);
  return e;
}

// The level counts what is kept: Run subtracts 31 - level from the source channels, so a lower
// level is darker.
Effect Darken(int32_t level) {
  Effect e = Simple(Kind::Darken);
  e.level = level;
  return e;
}

Effect Lighten(int32_t amount) {
  Effect e = Simple(Kind::Lighten);
  e.level = amount;
  return e;
}

// Level 31 is neutral, with subtraction below and addition above: level 40 becomes Lighten(9).
Effect Bright(int32_t level, bool scaled) {
  if (level == 31) return Simple(Kind::Copy);
  if (level <= 0) return Simple(Kind::Colour, 0);
  if (level <= 30) return Darken(level);
  if (level <= 61) return Lighten(level - 31);
  // The two frames end differently. Lighten(31) still brightens source 0 pixels when unkeyed,
  // while Colour leaves them undrawn.
  return scaled ? Simple(Kind::Colour, 0xffff) : Lighten(31);
}

// --- per-pixel rules -------------------------------------------------------

namespace {

// A blend slice as arithmetic, equal to its BlendTable entries:
// v = d + floor((s * ks - d * kd) / 32), at most 31; then 1 where the source
// is set and v is 0 (fix), or 0 where the source is 0 (zero).
struct SliceCoef {
  // ks and kd are separate so that one formula covers blending, where both are equal, and adding,
  // where kd is 0 and the destination is kept whole. fix and zero are 0 or 1 and serve as bit
  // masks in SliceValue.
  int16_t ks = 0, kd = 0, fix = 0, zero = 0, fixedDst = 0;
};

// fixedDst is read only by the Fixed form of OpSlices; other callers pass 0.
SliceCoef CoefOf(int slice, int fixedDst) {
  SliceCoef c;
  c.fixedDst = static_cast<int16_t>(fixedDst);
  if (slice == 0) {
    // With both weights 0 the formula returns d, and the zero flag then clears it where the source
    // is 0.
    c.zero = 1;
  } else if (slice < 31) {
    c.ks = c.kd = static_cast<int16_t>(slice);
    c.fix = 1;
  } else if (slice == 31) {
    // A weight of 32 cancels the shift by 5 exactly: d + (32s - 32d) / 32 = s.
    c.ks = c.kd = 32;
  } else {
    c.ks = static_cast<int16_t>(slice - 32);
  }
  return c;
}

// The corrections are written as masks and selects to suit the vectoriser. Sixteen bits are enough
// because the largest product is 31 * 63 = 1953. No lower clamp is needed: kd is at most 32, so no
// more than d is taken away.
[[gnu::always_inline]] inline uint16_t SliceValue(uint16_t s, uint16_t d, const SliceCoef& c) {
  int16_t v = static_cast<int16_t>(d + static_cast<int16_t>(static_cast<int16_t>(s * c.ks - d * c.kd) >> 5));
  v = std::min<int16_t>(v, 31);
  v = static_cast<int16_t>(v | (c.fix & (s != 0) & (v == 0)));
  v = (c.zero & (s == 0)) ? int16_t{0} : v;
  return static_cast<uint16_t>(v);
}

template <class F>
struct OpCopy {
  // kReads tells whether the result depends on the destination argument. It must be true for any
  // operator that uses d.
  static constexpr bool kReads = false;
  uint16_t operator()(uint16_t s, uint16_t) const { return s; }
};

// The stipple: its row pattern byte and column counter change along the
// walk, so it has a row function of its own.
struct OpMesh {
  // Per pattern row, the draw mask of sixteen consecutive destination
  // columns (two periods of the pattern), built once a blit.
  uint16_t masks[8][16];
};

// Column counter of destination column k: w - k in source order, k + 1 when
// the row runs mirrored. Bit (counter & 7) of the row byte draws the pixel.
OpMesh MeshMasks(const uint8_t* pattern, int w, bool mirror) {
  // Sixteen columns hold two full periods of 8, so MeshRow can restart its mask index at each
  // block of sixteen without breaking the pattern.
  OpMesh op;
  for (int q = 0; q < 8; ++q)
    for (int j = 0; j < 16; ++j) {
      // The counter may go negative on narrow blits, and the mask by 7 still wraps it correctly: w
      // = 5, j = 6 gives -1, which selects bit 7. With w = 10, column 0 uses bit 2.
      const int c = mirror ? j + 1 : w - j;
      op.masks[q][j] = ((pattern[q] >> (c & 7)) & 1) ? 0xffff : 0;
    }
  return op;
}

// Selects between source and destination with a full-word mask, so skipped pixels are written back
// unchanged. With Rev, s must point at the last source pixel of the row. Source and destination
// rows must not overlap, as __restrict promises.
template <bool Keyed, bool Rev>
[[gnu::always_inline]] inline void MeshRow(uint16_t* __restrict d, const uint16_t* __restrict s, int w,
                                           const uint16_t* __restrict m) {
  int k = 0;
  // The fixed inner count of sixteen matches the mask array and gives the vectoriser a known
  // length.
  for (; k + 16 <= w; k += 16) {
    for (int j = 0; j < 16; ++j) {
      const uint16_t sv = Rev ? s[-(k + j)] : s[k + j], dv = d[k + j];
      const uint16_t keep = Keyed ? static_cast<uint16_t>(m[j] & (sv ? 0xffff : 0)) : m[j];
      d[k + j] = static_cast<uint16_t>((sv & keep) | (dv & ~keep));
    }
  }
  // The tail begins at a multiple of sixteen, so j restarts at 0 and stays in step with the
  // pattern.
  for (int j = 0; k < w; ++k, ++j) {
    const uint16_t sv = Rev ? s[-k] : s[k], dv = d[k];
    const uint16_t keep = Keyed ? static_cast<uint16_t>(m[j] & (sv ? 0xffff : 0)) : m[j];
    d[k] = static_cast<uint16_t>((sv & keep) | (dv & ~keep));
  }
}

// The general form, for mixes of slice kinds or for slice 0. Green is cut to five bits in both
// formats to match the range of the blend slices. With Fixed, each channel blends against its
// constant and the destination is not consulted.
template <class F, bool Fixed>
struct OpSlices {
  static constexpr bool kReads = !Fixed;
  SliceCoef r, g, b;
  uint16_t operator()(uint16_t s, uint16_t d) const {
    const uint16_t sr = (s >> F::RS) & 31, sg = (s >> F::GS) & 31, sb = s & 31;
    const uint16_t dr = Fixed ? r.fixedDst : (d >> F::RS) & 31;
    const uint16_t dg = Fixed ? g.fixedDst : (d >> F::GS) & 31;
    const uint16_t db = Fixed ? b.fixedDst : d & 31;
    return static_cast<uint16_t>((SliceValue(sr, dr, r) << F::RS) | (SliceValue(sg, dg, g) << F::GS) |
                                 SliceValue(sb, db, b));
  }
};

// Slices of one kind on the three channels (each with its own k): lighter
// than the general form above, which covers every mix of kinds.
template <class F, class Op>
[[gnu::always_inline]] inline uint16_t PerChannel(uint16_t s, uint16_t d, const Op& op) {
  const uint16_t r = op.template Chan<0>((s >> F::RS) & 31, (d >> F::RS) & 31);
  const uint16_t g = op.template Chan<1>((s >> F::GS) & 31, (d >> F::GS) & 31);
  const uint16_t b = op.template Chan<2>(s & 31, d & 31);
  return static_cast<uint16_t>((r << F::RS) | (g << F::GS) | b);
}

// Slices 1..31: d + floor((s - d) x k / 32) with k = 32 for slice 31 (the
// source), 1 where the source is set and that is 0.
template <class F, bool Fixed>
struct OpBlend {
  static constexpr bool kReads = !Fixed;
  int16_t k[3];
  uint16_t fixedDst[3] = {};
  template <int C>
  [[gnu::always_inline]] uint16_t Chan(uint16_t sc, uint16_t dc) const {
    // Replacing dc here lets fades share the blend formula while the destination pixel goes
    // unused.
    if constexpr (Fixed) dc = fixedDst[C];
    // The difference is taken in int, so it may be negative. The result stays between source and
    // destination, which is why there is no clamp to 31 here.
    int16_t v = static_cast<int16_t>(dc + static_cast<int16_t>(static_cast<int16_t>((sc - dc) * k[C]) >> 5));
    v = static_cast<int16_t>(v | ((sc != 0) & (v == 0)));
    return static_cast<uint16_t>(v);
  }
  uint16_t operator()(uint16_t s, uint16_t d) const { return PerChannel<F>(s, d, *this); }
};

// Slices 32..95: min(31, d + floor(s x k / 32)).
template <class F>
struct OpAdditive {
  static constexpr bool kReads = true;
  uint16_t k[3];
  template <int C>
  [[gnu::always_inline]] uint16_t Chan(uint16_t sc, uint16_t dc) const {
    // The product is at most 31 * 63 = 1953, so the unsigned 16-bit sum cannot wrap before the
    // minimum is taken.
    return std::min<uint16_t>(31, static_cast<uint16_t>(dc + static_cast<uint16_t>((sc * k[C]) >> 5)));
  }
  uint16_t operator()(uint16_t s, uint16_t d) const { return PerChannel<F>(s, d, *this); }
};

bool AllIn(const uint8_t (&v)[3], int lo, int hi) {
  return v[0] >= lo && v[0] <= hi && v[1] >= lo && v[1] <= hi && v[2] >= lo && v[2] <= hi;
}
// Slice 31 means a copy, but a weight of 31 would leave a 1/32 share of the destination; 32 makes
// the shift exact.
int16_t BlendK(uint8_t slice) { return static_cast<int16_t>(slice == 31 ? 32 : slice); }

template <class F>
struct OpHalf {
  static constexpr bool kReads = true;
  // ((s & M1) + (d & M1)) >> 1: the lowest bit of every channel is clear, so
  // halving each term first gives the same value in 16 bits.
  uint16_t operator()(uint16_t s, uint16_t d) const {
    return static_cast<uint16_t>(((s & F::M1) >> 1) + ((d & F::M1) >> 1));
  }
};

template <class F, int Shift>
[[gnu::always_inline]] inline uint32_t Scaled(uint32_t s) {
  if constexpr (Shift == 0) return s & F::M1;
  if constexpr (Shift == 1) return (s & F::M2) >> 1;
  return (s & F::M4) >> 2;
}

// Saturating add of all channels at once through the guard bits.
template <class F, int Shift>
struct OpAdd {
  static constexpr bool kReads = true;
  uint16_t operator()(uint16_t s, uint16_t d) const {
    // Example for blue: 24 + 16 = 40 sets the guard bit, 32. Then 32 - (32 >> 5) = 31 fills the
    // field, and M1, which drops the lowest bit, leaves 30. The sum needs 32 bits because the top
    // channel can carry past bit 15.
    const uint32_t t = Scaled<F, Shift>(s) + (d & F::M1);
    const uint32_t k = t & F::G;
    return static_cast<uint16_t>(((k - (k >> 5)) | t) & F::M1);
  }
};

// Subtract clamped at 0 through the guard bits; the lowest bit of each
// destination channel is never subtracted.
template <class F, int Shift>
struct OpSub {
  static constexpr bool kReads = true;
  uint16_t operator()(uint16_t s, uint16_t d) const {
    // Example for blue: 5 - 8 becomes (5 | 32) - 8 = 29. The guard bit was borrowed, so b is 32
    // and b - (b >> 5) = 31 clears the field to 0. A channel that does not borrow keeps its guard
    // bit and its difference.
    const uint32_t t = (d | F::G) - Scaled<F, Shift>(s);
    const uint32_t b = ~t & F::G;
    return static_cast<uint16_t>(t & ~(b - (b >> 5)));
  }
};

// Ignores both pixels; the shape of the silhouette comes from keying alone, which Run forces on
// for this kind.
template <class F>
struct OpColour {
  static constexpr bool kReads = false;
  uint16_t colour;
  uint16_t operator()(uint16_t, uint16_t) const { return colour; }
};

template <class F>
struct OpHalfColour {
  static constexpr bool kReads = true;
  // Computed once in Run, so each pixel needs only the destination's half and one addition.
  uint16_t half;  // (colour & M1) >> 1
  uint16_t operator()(uint16_t, uint16_t d) const { return static_cast<uint16_t>(((d & F::M1) >> 1) + half); }
};

// Spreads one amount over the three channels, with red starting at bit 11 or 10 by format. M1 then
// clears the lowest channel bits to keep the guard positions free, so an amount of 11 acts on blue
// as 10.
template <class F>
uint32_t Grey(uint32_t v) {
  if constexpr (F::RS == 11) return (v | v << 6 | v << 11) & F::M1;
  return (v | v << 5 | v << 10) & F::M1;
}

template <class F>
struct OpDarken {
  static constexpr bool kReads = false;
  // The packed amount to subtract, from Grey. It is applied to the source by the same guard-bit
  // method as OpSub, and the destination is simply replaced.
  uint32_t k;
  uint16_t operator()(uint16_t s, uint16_t) const {
    const uint32_t t = (s | F::G) - k;
    const uint32_t b = ~t & F::G;
    return static_cast<uint16_t>(t & ~(b - (b >> 5)));
  }
};

template <class F>
struct OpLighten {
  static constexpr bool kReads = false;
  // The packed amount to add, from Grey. The sum saturates like OpAdd, but with the source in the
  // destination's place.
  uint32_t k;
  uint16_t operator()(uint16_t s, uint16_t) const {
    const uint32_t t = (s & F::M1) + k;
    const uint32_t g = t & F::G;
    return static_cast<uint16_t>(((g - (g >> 5)) | t) & F::M1);
  }
};

// --- frames ----------------------------------------------------------------

// One blit's walk: h rows of w pixels. dst points at the leftmost pixel of
// the first destination row to draw; dstStep is +pitch or -pitch (mirrored
// top-bottom). Positioned: the source rows are src + j * srcPitch. Scaled:
// cols holds the source column of each destination column and the source row
// follows the accumulator over srcRows.
struct Walk {
  uint16_t* dst;
  ptrdiff_t dstStep;
  const uint16_t* src;
  ptrdiff_t srcPitch;
  int w, h;
  const int32_t* cols = nullptr;  // scaled only
  int srcRows = 0;                // scaled only: clipped source height
  int meshPhase = 0;              // stipple: p
};

// Both buffers belong to the thread, so blits on different threads do not disturb each other.
// Their contents last for one scaled blit, and DrawStretch caps the width to their size.
thread_local uint16_t t_rowBuffer[kStepTableSize];
thread_local int32_t t_columns[kStepTableSize];

// r is the number of rows left, counted down from the height. Only the stipple uses it and the
// phase; for the other operators a row's position has no effect.
template <bool Keyed, bool Rev, class Op>
[[gnu::always_inline]] inline void Row(uint16_t* d, const uint16_t* s, int w, int r, int phase, const Op& op) {
  if constexpr (std::is_same_v<Op, OpMesh>) {
    MeshRow<Keyed, Rev>(d, s, w, op.masks[(r + phase) & 7]);
  } else {
    RunRow<Keyed, Rev>(d, s, w, op);
  }
}

// Rows are drawn left to right; a mirrored row reads its source from the
// right (positioned) or gathers it in reverse (scaled).
template <bool Keyed, bool Mirror, class Op>
VT_ROW_CLONES void WalkRows(const Walk& wk, const Op& op) {
  uint16_t* d = wk.dst;
  uint16_t* const buf = t_rowBuffer;
  if (!wk.cols) {
    const uint16_t* s = wk.src;
    for (int j = 0; j < wk.h; ++j) {
      if constexpr (Mirror) {
        // The source pointer starts on the row's last pixel, since the reversed row steps
        // backwards from it.
        Row<Keyed, true>(d, s + wk.w - 1, wk.w, wk.h - j, wk.meshPhase, op);
      } else {
        Row<Keyed, false>(d, s, wk.w, wk.h - j, wk.meshPhase, op);
      }
      d += wk.dstStep;
      s += wk.srcPitch;
    }
    return;
  }
  // Scaled: gather the sampled source row once for every run of destination
  // rows that show it.
  const int32_t* const cols = wk.cols;
  const int D = wk.h, S = wk.srcRows, w = wk.w;
  // An integer walk with no division: output row j shows source row ceil(j * S / D) - 1, or 0 for
  // the first. With D = 4 and S = 2 the rows are 0, 0, 0, 1. The index stays below S for every row
  // drawn.
  int64_t acc = D;
  // Starting gathered at -1 forces the first row to be sampled. When enlarging, repeated rows then
  // reuse the buffer.
  int srcRow = 0, gathered = -1;
  for (int j = 0; j < wk.h; ++j) {
    if (srcRow != gathered) {
      const uint16_t* s = wk.src + srcRow * wk.srcPitch;
      if constexpr (Mirror) {
        // The columns are already reversed in the buffer, so the row function below always runs
        // forward; reversing there too would undo the mirror.
        for (int i = 0; i < w; ++i) buf[i] = s[cols[w - 1 - i]];
      } else {
        for (int i = 0; i < w; ++i) buf[i] = s[cols[i]];
      }
      gathered = srcRow;
    }
    Row<Keyed, false>(d, buf, w, wk.h - j, 0, op);
    d += wk.dstStep;
    // When shrinking, this loop steps over several source rows at once; when enlarging, it often
    // does not run and the same row is shown again.
    while (acc < S) {
      acc += D;
      ++srcRow;
    }
    acc -= S;
  }
}

// Turns the two run-time flags into template arguments once per blit, giving each operator four
// specialised row loops.
template <class Op>
void Dispatch(const Walk& wk, bool keyed, bool mirrorX, const Op& op) {
  if (keyed) {
    if (mirrorX) WalkRows<true, true>(wk, op); else WalkRows<true, false>(wk, op);
  } else {
    if (mirrorX) WalkRows<false, true>(wk, op); else WalkRows<false, false>(wk, op);
  }
}

template <class F>
void Run(const Walk& wk, bool keyed, bool mirrorX, const Effect& e) {
  switch (e.kind) {
    case Kind::None:
      return;
    case Kind::Copy:
      return Dispatch(wk, keyed, mirrorX, OpCopy<F>{});
    case Kind::Mesh:
      // The mirror flag is passed here as well because the column counter runs the other way in a
      // mirrored row, for scaled blits too.
      return Dispatch(wk, keyed, mirrorX, MeshMasks(StipplePatterns[std::clamp(e.level, 1, 14)], wk.w, mirrorX));
    case Kind::Slices:
      // The lighter operators need all three slices of one kind. Slice 0 belongs to neither range,
      // so a single 0 falls through to the general form.
      if (AllIn(e.slice, 1, 31)) {
        return Dispatch(wk, keyed, mirrorX,
                        OpBlend<F, false>{{BlendK(e.slice[0]), BlendK(e.slice[1]), BlendK(e.slice[2])}});
      }
      if (AllIn(e.slice, 32, 95)) {
        return Dispatch(wk, keyed, mirrorX,
                        OpAdditive<F>{{static_cast<uint16_t>(e.slice[0] - 32), static_cast<uint16_t>(e.slice[1] - 32),
                                       static_cast<uint16_t>(e.slice[2] - 32)}});
      }
      return Dispatch(wk, keyed, mirrorX,
                      OpSlices<F, false>{CoefOf(e.slice[0], 0), CoefOf(e.slice[1], 0), CoefOf(e.slice[2], 0)});
    case Kind::FadeSlices:
      if (AllIn(e.slice, 1, 31)) {
        return Dispatch(wk, keyed, mirrorX,
                        OpBlend<F, true>{{BlendK(e.slice[0]), BlendK(e.slice[1]), BlendK(e.slice[2])},
                                         {e.fixedDst[0], e.fixedDst[1], e.fixedDst[2]}});
      }
      return Dispatch(wk, keyed, mirrorX,
                      OpSlices<F, true>{CoefOf(e.slice[0], e.fixedDst[0]), CoefOf(e.slice[1], e.fixedDst[1]),
                                        CoefOf(e.slice[2], e.fixedDst[2])});
    case Kind::Half:
      return Dispatch(wk, keyed, mirrorX, OpHalf<F>{});
    case Kind::Add:
      return Dispatch(wk, keyed, mirrorX, OpAdd<F, 0>{});
    case Kind::AddHalf:
      return Dispatch(wk, keyed, mirrorX, OpAdd<F, 1>{});
    case Kind::AddQuarter:
      return Dispatch(wk, keyed, mirrorX, OpAdd<F, 2>{});
    case Kind::Sub:
      return Dispatch(wk, keyed, mirrorX, OpSub<F, 0>{});
    case Kind::SubHalf:
      return Dispatch(wk, keyed, mirrorX, OpSub<F, 1>{});
    case Kind::SubQuarter:
      return Dispatch(wk, keyed, mirrorX, OpSub<F, 2>{});
    case Kind::Colour:
      // Keying is forced on: without it these two kinds would paint the whole rectangle instead of
      // the shape of the source.
      return Dispatch(wk, true, mirrorX, OpColour<F>{e.colour});
    case Kind::HalfColour:
      return Dispatch(wk, true, mirrorX, OpHalfColour<F>{static_cast<uint16_t>((e.colour & F::M1) >> 1)});
    case Kind::Darken:
      return Dispatch(wk, keyed, mirrorX, OpDarken<F>{Grey<F>(static_cast<uint32_t>(31 - e.level))});
    case Kind::Lighten:
      return Dispatch(wk, keyed, mirrorX, OpLighten<F>{Grey<F>(static_cast<uint32_t>(e.level))});
  }
}

// Only the destination's format is consulted, so the source must hold pixels of the same format.
void RunFormat(bool is565, const Walk& wk, bool keyed, bool mirrorX, const Effect& e) {
  if (is565) Run<F565>(wk, keyed, mirrorX, e); else Run<F555>(wk, keyed, mirrorX, e);
}

RECT Whole(const BlitView& v) { return RECT{0, 0, v.width, v.height}; }

}  // namespace

int Draw(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, const RECT* srcRect, uint32_t mirror,
         bool keyed, const RECT* clip, const Effect& e) {
  if (e.kind == Kind::None || !dst.pixels || !src.pixels) return 0;
  RECT s = srcRect ? *srcRect : Whole(src);
  // x, y and s are adjusted in place by the clipper. Everything below must use the clipped values,
  // as they place the first pixel inside both surfaces.
  if (!DD_ClipBlt(dst.width, dst.height, clip, x, y, s, src.width, src.height, mirror)) return 0;
  Walk wk{};
  wk.w = s.right - s.left;
  wk.h = s.bottom - s.top;
  // For a top-bottom mirror the first source row goes to the lowest destination row and the walk
  // climbs with a negative step.
  const int row = (mirror & 2) ? y + wk.h - 1 : y;
  wk.dst = dst.pixels + static_cast<ptrdiff_t>(row) * dst.pitch + x;
  wk.dstStep = (mirror & 2) ? -static_cast<ptrdiff_t>(dst.pitch) : dst.pitch;
  wk.src = src.pixels + static_cast<ptrdiff_t>(s.top) * src.pitch + s.left;
  wk.srcPitch = src.pitch;
  // Keeps the stipple from crawling. In an unmirrored blit, pattern row plus column counter then
  // has the same parity as the destination's x + y, so moving the image or clipping it by one
  // pixel does not swap the odd and even positions.
  wk.meshPhase = ((wk.h + wk.w + x + y) & 1) ? 1 : 0;
  RunFormat(dst.is565, wk, keyed, mirror & 1, e);
  return 1;
}

int DrawStretch(const BlitView& dst, RECT& dstRect, const BlitView& src, const RECT* srcRect, uint32_t mirror,
                bool keyed, const RECT* clip, const Effect& e) {
  if (e.kind == Kind::None || !dst.pixels || !src.pixels) return 0;
  RECT s = srcRect ? *srcRect : Whole(src);
  if (!DD_ClipStretch(dst.width, dst.height, clip, dstRect, s, src.width, src.height, mirror)) return 0;
  const int fullW = dstRect.right - dstRect.left;
  const int sw = s.right - s.left;
  Walk wk{};
  // The cap limits the columns drawn, not the scale: the steps below still use fullW, so a very
  // wide blit is cut off rather than squeezed.
  wk.w = std::min(fullW, kStepTableSize);
  wk.h = dstRect.bottom - dstRect.top;
  wk.srcRows = s.bottom - s.top;
  // Column i shows source column ceil(i * sw / fullW) - 1 (0 for i = 0).
  int64_t acc = fullW;
  int32_t col = 0;
  for (int i = 0; i < wk.w; ++i) {
    t_columns[i] = col;
    while (acc < sw) {
      acc += fullW;
      ++col;
    }
    acc -= sw;
  }
  wk.cols = t_columns;
  const int row = (mirror & 2) ? dstRect.bottom - 1 : dstRect.top;
  // In a mirrored blit the first source columns appear at the right, so a capped width keeps the
  // right edge. Uncapped, both cases give dstRect.left.
  const int left = (mirror & 1) ? dstRect.right - wk.w : dstRect.left;
  wk.dst = dst.pixels + static_cast<ptrdiff_t>(row) * dst.pitch + left;
  wk.dstStep = (mirror & 2) ? -static_cast<ptrdiff_t>(dst.pitch) : dst.pitch;
  wk.src = src.pixels + static_cast<ptrdiff_t>(s.top) * src.pitch + s.left;
  wk.srcPitch = src.pitch;
  RunFormat(dst.is565, wk, keyed, mirror & 1, e);
  return 1;
}

}  // namespace blit

// --- the members -------------------------------------------------------------

namespace {

using blit::detail::Locked;

// Shared end of the positioned members. A result of 0 covers a software draw, an empty effect, a
// failed lock and a blit clipped away alike, so callers cannot tell them apart.
int32_t Positioned(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, uint32_t mode,
                   int32_t keyed, const blit::Effect& e) {
  if (e.kind == blit::Kind::None) return 0;
  // A copy leaves before the locks are taken, as the display performs it. The mode is cut to its
  // two mirror bits.
  if (e.kind == blit::Kind::Copy) return DD_BltMirror(dst, x, y, src, srcRect, mode & 3, keyed);
  // Locked first, clipped by the frame: a blit clipped away unlocks at once.
  Locked lk(dst, src);
  if (!lk.ok) return 0;
  blit::Draw(DD_ViewOf(lk.dd), x, y, DD_ViewOf(lk.sd), srcRect ? srcRect : nullptr, mode, keyed != 0,
             &g_Display.clip, e);
  return 0;
}

// As Positioned, for a destination rectangle, which must be given: null draws nothing, even for a
// copy.
int32_t Stretched(DDSurface* dst, RECT* dstRect, DDSurface* src, const RECT* srcRect, uint32_t mode,
                  int32_t keyed, const blit::Effect& e) {
  if (e.kind == blit::Kind::None || !dstRect) return 0;
  // On this path the caller's dstRect is left as it was; only DrawStretch trims it in place.
  if (e.kind == blit::Kind::Copy) return DD_BltStretch(dst, dstRect, src, srcRect, mode & 3, keyed);
  Locked lk(dst, src);
  if (!lk.ok) return 0;
  blit::DrawStretch(DD_ViewOf(lk.dd), *dstRect, DD_ViewOf(lk.sd), srcRect, mode, keyed != 0, &g_Display.clip, e);
  return 0;
}

}  // namespace

#define POS DDSurface *dst, int32_t x, int32_t y, DDSurface *src, const RECT *srcRect
#define STR DDSurface *dst, RECT *dstRect, DDSurface *src, const RECT *srcRect
// Expands to a whole return statement and picks up the parameters by name, so a member using P or
// S must have both mode and keyed in its signature.
#define P(e) return Positioned(dst, x, y, src, srcRect, mode, keyed, e)
#define S(e) return Stretched(dst, dstRect, src, srcRect, mode, keyed, e)

int32_t DD_BltMesh(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::Stipple(level)); }
int32_t DD_BltStretchMesh(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::Stipple(level)); }
int32_t DD_BltAlpha(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::Alpha(level)); }
int32_t DD_BltStretchAlpha(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::Alpha(level)); }
int32_t DD_BltAddLevel(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::AddLevel(level)); }
int32_t DD_BltStretchAddLevel(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::AddLevel(level)); }
// Reaches any of the 96 slices directly, so a caller can choose between blending and adding by
// number alone.
int32_t DD_BltTable(POS, int32_t slice, uint32_t mode, int32_t keyed) { P(blit::Table(slice)); }
int32_t DD_BltStretchTable(STR, int32_t slice, uint32_t mode, int32_t keyed) { S(blit::Table(slice)); }
int32_t DD_BltHalf(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::Half)); }
int32_t DD_BltStretchHalf(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::Half)); }
int32_t DD_BltAdd(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::Add)); }
int32_t DD_BltStretchAdd(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::Add)); }
int32_t DD_BltAddHalf(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::AddHalf)); }
int32_t DD_BltStretchAddHalf(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::AddHalf)); }
int32_t DD_BltAddQuarter(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::AddQuarter)); }
int32_t DD_BltStretchAddQuarter(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::AddQuarter)); }
int32_t DD_BltSub(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::Sub)); }
int32_t DD_BltStretchSub(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::Sub)); }
int32_t DD_BltSubHalf(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::SubHalf)); }
int32_t DD_BltStretchSubHalf(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::SubHalf)); }
int32_t DD_BltSubQuarter(POS, uint32_t mode, int32_t keyed) { P(blit::Simple(blit::Kind::SubQuarter)); }
int32_t DD_BltStretchSubQuarter(STR, uint32_t mode, int32_t keyed) { S(blit::Simple(blit::Kind::SubQuarter)); }
int32_t DD_BltFade(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::Fade(level)); }
int32_t DD_BltStretchFade(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::Fade(level)); }
// The flag differs between this member and the scaled one: from level 62 up, this one adds the
// largest amount and the scaled one paints solid 0xffff.
int32_t DD_BltBright(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::Bright(level, false)); }
int32_t DD_BltStretchBright(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::Bright(level, true)); }
int32_t DD_BltDarken(POS, int32_t level, uint32_t mode, int32_t keyed) { P(blit::Darken(level)); }
int32_t DD_BltStretchDarken(STR, int32_t level, uint32_t mode, int32_t keyed) { S(blit::Darken(level)); }
int32_t DD_BltLighten(POS, int32_t amount, uint32_t mode, int32_t keyed) { P(blit::Lighten(amount)); }
int32_t DD_BltStretchLighten(STR, int32_t amount, uint32_t mode, int32_t keyed) { S(blit::Lighten(amount)); }
int32_t DD_BltBrightRGB(POS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  P(blit::BrightRGB(r, g, b));
}
int32_t DD_BltStretchBrightRGB(STR, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  S(blit::BrightRGB(r, g, b));
}
int32_t DD_BltAlphaRGB(POS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  P(blit::AlphaRGB(r, g, b));
}
int32_t DD_BltStretchAlphaRGB(STR, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  S(blit::AlphaRGB(r, g, b));
}
int32_t DD_BltAddRGB(POS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  P(blit::AddRGB(r, g, b));
}
int32_t DD_BltStretchAddRGB(STR, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  S(blit::AddRGB(r, g, b));
}
int32_t DD_BltTableRGB(POS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  P(blit::TableRGB(r, g, b));
}
int32_t DD_BltStretchTableRGB(STR, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed) {
  S(blit::TableRGB(r, g, b));
}

// Silhouette and 50 percent colour always skip source 0.
int32_t DD_BltSilhouette(POS, uint16_t colour, uint32_t mode) {
  // Calls Positioned directly because there is no keyed parameter for P to pick up; the literal 1
  // takes its place.
  return Positioned(dst, x, y, src, srcRect, mode, 1, blit::Simple(blit::Kind::Colour, colour));
}
int32_t DD_BltStretchSilhouette(STR, uint16_t colour, uint32_t mode) {
  return Stretched(dst, dstRect, src, srcRect, mode, 1, blit::Simple(blit::Kind::Colour, colour));
}
int32_t DD_BltHalfColor(POS, uint16_t colour, uint32_t mode) {
  return Positioned(dst, x, y, src, srcRect, mode, 1, blit::Simple(blit::Kind::HalfColour, colour));
}
int32_t DD_BltStretchHalfColor(STR, uint16_t colour, uint32_t mode) {
  // The colour goes in unhalved; Run halves it for the destination's format, which is not known
  // until the surfaces are locked.
  return Stretched(dst, dstRect, src, srcRect, mode, 1, blit::Simple(blit::Kind::HalfColour, colour));
}

#undef POS
#undef STR
#undef P
#undef S
