// The multiply blitter (every channel x level / 32) and the noise blitter (a
// random brightening that favours green). Both write the destination without
// reading it.
#include <algorithm>

#include "engine/display/blit.h"
#include "engine/display/blit_kernel.h"
#include "platform/random.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

using blit::detail::F555;
using blit::detail::F565;
using blit::detail::Locked;

int DD_ClipMultiply(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& srcLeft, int32_t& srcTop,
                    int32_t limitWidth, int32_t limitHeight, const RECT* clip) {
  // A clip rect never reaches past the destination.
  int64_t left = 0, top = 0, right = limitWidth, bottom = limitHeight;
  if (clip) {
    left = std::max<int64_t>(clip->left, 0);
    top = std::max<int64_t>(clip->top, 0);
    right = std::min<int64_t>(clip->right, limitWidth);
    bottom = std::min<int64_t>(clip->bottom, limitHeight);
  }
  int64_t px = x, py = y, w = width, h = height, sl = srcLeft, st = srcTop;
  if (px + w < left || px >= right || py + h < top || py >= bottom) return 0;
  if (px < left) {
    w -= left - px;
    sl += left - px;
    px = left;
  }
  if (py < top) {
    h -= top - py;
    st += top - py;
    py = top;
  }
  if (px + w > right) w = right - px;
  if (py + h > bottom) h = bottom - py;
  x = static_cast<int32_t>(px);
  y = static_cast<int32_t>(py);
  width = static_cast<int32_t>(std::max<int64_t>(w, 0));
  height = static_cast<int32_t>(std::max<int64_t>(h, 0));
  srcLeft = static_cast<int32_t>(sl);
  srcTop = static_cast<int32_t>(st);
  return (w > 0 && h > 0) ? 1 : 0;
}

namespace {

// Each channel c becomes floor(c x level / 32) in place (565 green as 6 bits):
// red and blue in one product, green in another; no product reaches the next
// channel. Equal, pixel by pixel, to the two-pixel word form.
template <class F>
VT_ROW_CLONES void MultiplyRows(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int w, int h, uint32_t level,
                  uint32_t key) {
  constexpr uint32_t RB = F::RMask | F::BMask, G = F::GMask;
  for (int j = 0; j < h; ++j, d += dPitch, s += sPitch) {
    uint16_t* __restrict dr = d;
    const uint16_t* __restrict sr = s;
    if (key > 0xffff) {
      for (int i = 0; i < w; ++i) {
        const uint32_t p = sr[i];
        dr[i] = static_cast<uint16_t>((((p & RB) * level >> 5) & RB) | ((((p >> 5) & (G >> 5)) * level) & G));
      }
    } else {
      for (int i = 0; i < w; ++i) {
        const uint32_t p = sr[i];
        const uint16_t v =
            static_cast<uint16_t>((((p & RB) * level >> 5) & RB) | ((((p >> 5) & (G >> 5)) * level) & G));
        dr[i] = p == key ? dr[i] : v;
      }
    }
  }
}

// Cuts the source area to the source; a cut on the left or top moves the
// destination position with it.
bool ClampSource(int64_t& x, int64_t& y, int64_t& sl, int64_t& st, int64_t& w, int64_t& h, const BlitView& src) {
  if (sl < 0) {
    x -= sl;
    w += sl;
    sl = 0;
  }
  if (st < 0) {
    y -= st;
    h += st;
    st = 0;
  }
  w = std::min<int64_t>(w, src.width - sl);
  h = std::min<int64_t>(h, src.height - st);
  return w > 0 && h > 0 && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
}

// x % span for x in 0..32767 by one multiply (exact for spans below 2^17).
struct SmallMod {
  uint32_t span;
  uint64_t magic;
  explicit SmallMod(int32_t s) : span(static_cast<uint32_t>(s)), magic(0xffffffffull / span + 1) {}
  uint32_t operator()(uint32_t x) const {
    if (span > 0x7fff) return x;
    const uint32_t q = static_cast<uint32_t>((x * magic) >> 32);
    return x - q * span;
  }
};

// The generator's steps, taken two at a time from one state when a pixel
// needs two numbers (the sequence is the one plat::Rand() gives).
constexpr uint32_t kLcgA = 214013u, kLcgC = 2531011u;
constexpr uint32_t kLcgA2 = kLcgA * kLcgA, kLcgC2 = kLcgA * kLcgC + kLcgC;
inline uint32_t LcgValue(uint32_t state) { return (state >> 16) & 0x7fff; }

// Noise in two passes a row: the random offsets first (the generator's
// sequence is serial), then the brightening of the whole row, which
// vectorises.
template <class F>
VT_ROW_CLONES void NoiseRows(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int w, int h,
                             int32_t level, bool skipTransparent) {
  plat::Lcg& rng = plat::GameRandom();
  uint32_t state = rng.State();
  const SmallMod mod((level >> 3) + 1);
  const int32_t base = level >> 3, lift = level >> 4;
  int run = 0, runValue = 0;
  constexpr uint32_t others = 0xffffu & ~(F::RMask | F::GMask | F::BMask);
  constexpr int gShift = 5, rShift = F::RS == 11 ? 11 : 10;
  uint8_t vs[kStepTableSize];
  for (int j = 0; j < h; ++j, d += dPitch, s += sPitch) {
    for (int i0 = 0; i0 < w; i0 += kStepTableSize) {
      const int n = std::min(w - i0, kStepTableSize);
      const uint16_t* sp = s + i0;
      uint16_t* dp = d + i0;
      for (int i = 0; i < n; ++i) {
        vs[i] = 0;
        if (skipTransparent && sp[i] == 0) continue;
        int r;
        if (run == 0) {
          // r = rand() % span - lift; a run starts when the next rand() % 256 is 0.
          const uint32_t first = state * kLcgA + kLcgC;
          state = state * kLcgA2 + kLcgC2;
          r = static_cast<int>(mod(LcgValue(first))) - lift;
          if ((LcgValue(state) & 255) == 0) [[unlikely]] {
            state = state * kLcgA + kLcgC;
            runValue = r;
            run = static_cast<int>(LcgValue(state) & 7) + 16;
          }
        } else {
          r = runValue;
          --run;
        }
        vs[i] = static_cast<uint8_t>(std::min(31, r + base));  // never below 0 for levels of 0 or more
      }
      for (int i = 0; i < n; ++i) {
        const uint32_t p = sp[i];
        const int v = vs[i];
        const int k = std::max(0, v - 8);
        const int g = static_cast<int>((p & F::GMask) >> gShift);
        const int rc = static_cast<int>((p & F::RMask) >> rShift);
        const int bc = static_cast<int>(p & F::BMask);
        const int g2 = g + ((static_cast<int>(F::GreenMax) - g) * v >> 5);
        const int r2 = rc + ((31 - rc) * k >> 5);
        const int b2 = bc + ((31 - bc) * k >> 5);
        const uint16_t out = static_cast<uint16_t>((p & others) | (static_cast<uint32_t>(r2) << rShift) |
                                                   (static_cast<uint32_t>(g2) << gShift) | static_cast<uint32_t>(b2));
        dp[i] = (skipTransparent && p == 0) ? dp[i] : out;
      }
    }
  }
  rng.Seed(state);
}

}  // namespace

namespace blit {

int Multiply(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, int32_t srcLeft, int32_t srcTop,
             int32_t width, int32_t height, int32_t level, uint32_t key, const RECT* clip, bool wholeRows) {
  if (!dst.pixels || !src.pixels) return 0;
  int64_t px = x, py = y, sl = srcLeft, st = srcTop, w = width, h = height;
  if (!ClampSource(px, py, sl, st, w, h, src)) return 0;
  int32_t cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
  int32_t cw = static_cast<int32_t>(w), ch = static_cast<int32_t>(h);
  int32_t csl = static_cast<int32_t>(sl), cst = static_cast<int32_t>(st);
  // Bounded by the destination's width, never by its pitch.
  if (!DD_ClipMultiply(cx, cy, cw, ch, csl, cst, dst.width, dst.height, clip)) return 0;
  const uint32_t lv = static_cast<uint32_t>(std::clamp(level, 0, 31));
  // Pixels go in pairs; an odd last column is left as it was.
  const int n = wholeRows ? cw : (cw & ~1);
  uint16_t* d = dst.pixels + static_cast<ptrdiff_t>(cy) * dst.pitch + cx;
  const uint16_t* s = src.pixels + static_cast<ptrdiff_t>(cst) * src.pitch + csl;
  if (dst.is565) MultiplyRows<F565>(d, dst.pitch, s, src.pitch, n, ch, lv, key);
  else MultiplyRows<F555>(d, dst.pitch, s, src.pitch, n, ch, lv, key);
  return 1;
}

int Noise(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, const RECT* srcRect, int32_t level,
          bool skipTransparent) {
  if (!dst.pixels || !src.pixels) return 0;
  RECT s = srcRect ? *srcRect : RECT{0, 0, src.width, src.height};
  if (!DD_ClipBlt(dst.width, dst.height, nullptr, x, y, s, src.width, src.height, 0)) return 0;
  // Negative levels would divide by zero (-8..-1) or darken: taken as 0.
  level = std::max(level, 0);
  uint16_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch + x;
  const uint16_t* sp = src.pixels + static_cast<ptrdiff_t>(s.top) * src.pitch + s.left;
  const int w = s.right - s.left, h = s.bottom - s.top;
  if (dst.is565) NoiseRows<F565>(d, dst.pitch, sp, src.pitch, w, h, level, skipTransparent);
  else NoiseRows<F555>(d, dst.pitch, sp, src.pitch, w, h, level, skipTransparent);
  return 1;
}

}  // namespace blit

int DD_MultiplyPixels(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, int32_t srcLeft,
                      int32_t srcTop, int32_t width, int32_t height, int32_t level, uint32_t key, const RECT* clip) {
  return blit::Multiply(dst, x, y, src, srcLeft, srcTop, width, height, level, key, clip, false);
}

int32_t DD_BltMultiply(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, int32_t level,
                       uint32_t, int32_t keyed) {
  Locked lk(dst, src);
  if (!lk.ok) return 0;
  const BlitView sv = DD_ViewOf(lk.sd);
  const RECT a = srcRect ? *srcRect : RECT{0, 0, sv.width, sv.height};
  DD_MultiplyPixels(DD_ViewOf(lk.dd), x, y, sv, a.left, a.top, a.right - a.left, a.bottom - a.top, level,
                    keyed ? 0u : 0x10000u, nullptr);
  return 0;
}

int32_t DD_BltStretchMultiply(DDSurface* dst, const RECT* dstRect, DDSurface* src, const RECT* srcRect,
                              int32_t level, uint32_t mode, int32_t) {
  DDSurfaceDesc sd;
  if (DD_GetDesc(src, &sd) != 0) return 1;
  // The source area, cut to the source surface.
  RECT a = srcRect ? *srcRect : RECT{0, 0, sd.width, sd.height};
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, sd.width);
  a.bottom = std::min(a.bottom, sd.height);
  if (a.right <= a.left || a.bottom <= a.top) return 1;
  const int32_t w = a.right - a.left, h = a.bottom - a.top;
  DDSurface* tmp = DD_CreateSurface(w, h, 1);
  if (!tmp) return 1;
  {
    Locked lk(tmp, src);
    if (lk.ok) {
      // No key: transparent source pixels become black; every column is
      // drawn, an odd last one included.
      blit::Multiply(DD_ViewOf(lk.dd), 0, 0, DD_ViewOf(lk.sd), a.left, a.top, w, h, level, 0x10000u, nullptr,
                     true);
    }
  }
  DD_BltStretch(dst, dstRect, tmp, nullptr, mode & 3, 0);
  DD_ReleaseSurface(tmp);
  return 1;
}

int32_t DD_BltNoise(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, int32_t level,
                    int32_t skipTransparent) {
  Locked lk(dst, src);
  if (!lk.ok) return 1;
  blit::Noise(DD_ViewOf(lk.dd), x, y, DD_ViewOf(lk.sd), srcRect, level, skipTransparent != 0);
  return 1;
}
