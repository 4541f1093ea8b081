// Clipping and the blits the display performs itself.
#include <algorithm>

#include "engine/display/blit.h"

namespace {

struct Bounds {
  int64_t left, top, right, bottom;
};

// A clip reaching past the surface is cut to it: 600..700 on a width of 640 gives 600..640. One
// wholly outside comes back with its edges crossed, which both axis clippers answer with false.
Bounds BoundsOf(int32_t dstWidth, int32_t dstHeight, const RECT* clip) {
  if (!clip) return {0, 0, dstWidth, dstHeight};
  return {std::max<int64_t>(clip->left, 0), std::max<int64_t>(clip->top, 0),
          std::min<int64_t>(clip->right, dstWidth), std::min<int64_t>(clip->bottom, dstHeight)};
}

// One axis of the point clipper. pos is the destination coordinate, lo/hi the
// source span, limit the source size.
bool ClipBltAxis(int64_t& pos, int64_t& lo, int64_t& hi, int64_t limit, int64_t boundLo, int64_t boundHi,
                 bool mirrored) {
  // The source never reaches outside its surface; a cut whose pixels would
  // have landed on the leading destination edge moves the position along.
  if (lo < 0) {
    // Unmirrored, the low end of the source lands first: lo = -4 at pos 100 starts at 104.
    // Mirrored, it lands last, so pos stays; the cut at hi below is the reverse case.
    if (!mirrored) pos += -lo;
    lo = 0;
  }
  if (hi > limit) {
    if (mirrored) pos += hi - limit;
    hi = limit;
  }
  if (pos >= boundHi) return false;
  // The end of the source to cut depends on the mirroring. A 32 pixel row at pos -10 with a bound
  // of 0 keeps source 10..32 unmirrored but 0..22 mirrored, where the high end falls on the
  // leading edge.
  if (!mirrored) {
    if (pos < boundLo) {
      lo += boundLo - pos;
      pos = boundLo;
    }
    if (pos + (hi - lo) > boundHi) hi = lo - pos + boundHi;
  } else {
    if (pos < boundLo) {
      hi -= boundLo - pos;
      pos = boundLo;
    }
    if (pos + (hi - lo) > boundHi) lo = hi - boundHi + pos;
  }
  // A row wholly before boundLo ends here: 32 pixels at pos -40 push lo to 40, past hi.
  return lo < hi;
}

// One axis of the rect-to-rect clipper; the source is trimmed in proportion
// to the destination (scale taken from the rects as given).
bool ClipStretchAxis(int64_t& dlo, int64_t& dhi, int64_t& slo, int64_t& shi, int64_t limit, int64_t boundLo,
                     int64_t boundHi, bool mirrored) {
  // Both lengths are kept from before any cut; measured again after one, rounding would change the
  // scale for the cuts that follow.
  const int64_t dw = dhi - dlo, sw = shi - slo;
  // An empty destination has no scale (and would divide by zero below).
  if (dw <= 0 || dhi <= boundLo || sw <= 0) return false;
  if (slo < 0) {
    // Source pixels outside the surface become destination pixels, rounded toward zero: with slo =
    // -4, a 16 pixel source drawn 32 wide loses 4 * 32 / 16 = 8.
    const int64_t n = -slo * dw / sw;
    if (!mirrored) dlo += n; else dhi -= n;
    slo = 0;
  }
  if (shi > limit) {
    const int64_t n = (shi - limit) * dw / sw;
    if (!mirrored) dhi -= n; else dlo += n;
    shi = limit;
  }
  if (dlo < boundLo) {
    // The other direction: 10 pixels cut from a 64 wide destination showing 32 source pixels trim
    // 10 * 32 / 64 = 5. A cut worth less than one source pixel trims nothing.
    const int64_t n = (boundLo - dlo) * sw / dw;
    if (!mirrored) slo += n; else shi -= n;
    dlo = boundLo;
  }
  if (dhi > boundHi) {
    const int64_t n = (dhi - boundHi) * sw / dw;
    if (!mirrored) shi -= n; else slo += n;
    dhi = boundHi;
  }
  return dlo < dhi && slo < shi;
}

// Clamps where a plain cast would wrap: a position moved past INT32_MAX stays at the far end
// instead of turning negative.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

RECT WholeOf(const DDSurfaceDesc& d) { return RECT{0, 0, d.width, d.height}; }

}  // namespace

int32_t StepTable[kStepTableSize];

// Spreads srcWidth over dstWidth columns with integers alone. Each entry holds twice the source
// steps of its column, and acc carries the remainder to the next. A width of 2 from 5 gives 4, 4;
// a width of 4 from 2 gives 0, 0, 2, 0.
void DD_BuildStepTable(std::span<int32_t> table, int32_t dstWidth, int32_t srcWidth) {
  const int64_t d = dstWidth, s = srcWidth;
  // Columns past the table's end are dropped. A dstWidth of zero or less runs no round at all,
  // which keeps the while loop below from adding zero for ever.
  const int64_t n = std::min<int64_t>(dstWidth, static_cast<int64_t>(table.size()));
  int64_t acc = d;
  for (int64_t i = 0; i < n; ++i) {
    int32_t steps = 0;
    while (acc < s) {
      acc += d;
      ++steps;
    }
    acc -= s;
    table[i] = steps * 2;
  }
}

int DD_ClipBlt(int32_t dstWidth, int32_t dstHeight, const RECT* clip, int32_t& x, int32_t& y, RECT& src,
               int32_t srcWidth, int32_t srcHeight, uint32_t mirror) {
  const Bounds b = BoundsOf(dstWidth, dstHeight, clip);
  int64_t px = x, py = y, l = src.left, t = src.top, r = src.right, bo = src.bottom;
  // Bit 0 of mirror turns the columns, bit 1 the rows. If the first axis fails the second is not
  // run, yet all values are written back, so after a result of 0 the caller's x, y and src may be
  // only partly clipped.
  const bool ok = ClipBltAxis(px, l, r, srcWidth, b.left, b.right, mirror & 1) &&
                  ClipBltAxis(py, t, bo, srcHeight, b.top, b.bottom, mirror & 2);
  x = Narrow(px);
  y = Narrow(py);
  src = RECT{Narrow(l), Narrow(t), Narrow(r), Narrow(bo)};
  return ok ? 1 : 0;
}

int DD_ClipBlt(const DDSurfaceDesc& dst, const RECT* clip, int32_t& x, int32_t& y, RECT& src,
               const DDSurfaceDesc& srcDesc, uint32_t mirror) {
  return DD_ClipBlt(dst.width, dst.height, clip, x, y, src, srcDesc.width, srcDesc.height, mirror);
}

int DD_ClipStretch(int32_t dstWidth, int32_t dstHeight, const RECT* clip, RECT& dst, RECT& src, int32_t srcWidth,
                   int32_t srcHeight, uint32_t mirror) {
  const Bounds b = BoundsOf(dstWidth, dstHeight, clip);
  int64_t dl = dst.left, dt = dst.top, dr = dst.right, db = dst.bottom;
  int64_t sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
  const bool ok = ClipStretchAxis(dl, dr, sl, sr, srcWidth, b.left, b.right, mirror & 1) &&
                  ClipStretchAxis(dt, db, st, sb, srcHeight, b.top, b.bottom, mirror & 2);
  dst = RECT{Narrow(dl), Narrow(dt), Narrow(dr), Narrow(db)};
  src = RECT{Narrow(sl), Narrow(st), Narrow(sr), Narrow(sb)};
  return ok ? 1 : 0;
}

int DD_ClipStretch(const DDSurfaceDesc& dst, const RECT* clip, RECT& dstRect, RECT& src,
                   const DDSurfaceDesc& srcDesc, uint32_t mirror) {
  return DD_ClipStretch(dst.width, dst.height, clip, dstRect, src, srcDesc.width, srcDesc.height, mirror);
}

int32_t DD_Blt(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, int32_t keyed) {
  DDSurfaceDesc dd, sd;
  if (int32_t r = DD_GetDesc(dst, &dd)) return r;
  if (int32_t r = DD_GetDesc(src, &sd)) return r;
  RECT s = srcRect ? *srcRect : WholeOf(sd);
  // A blit that is clipped away completely counts as success.
  if (!DD_ClipBlt(dd, &g_Display.clip, x, y, s, sd, 0)) return 0;
  if (!g_Display.fullScreen && dst == g_Display.primary) {
    // The primary's clipper is obeyed by Blt only.
    const RECT d{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    return plat::dd::Blt(dst, &d, src, &s, keyed ? uint32_t{plat::dd::kBltKeySrc} : 0u);
  }
  return plat::dd::BltFast(dst, x, y, src, &s, keyed ? uint32_t{plat::dd::kBltFastSrcColorKey} : uint32_t{plat::dd::kBltFastNoColorKey});
}

int32_t DD_BltMirror(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, uint32_t mirror,
                     int32_t keyed) {
  if ((mirror & 0xff) == 0) return DD_Blt(dst, x, y, src, srcRect, keyed);
  DDSurfaceDesc dd, sd;
  if (int32_t r = DD_GetDesc(dst, &dd)) return r;
  if (int32_t r = DD_GetDesc(src, &sd)) return r;
  RECT s = srcRect ? *srcRect : WholeOf(sd);
  if (!DD_ClipBlt(dd, &g_Display.clip, x, y, s, sd, mirror)) return 0;
  // Built from the clipped source, so both rects have the same size and Blt does not scale.
  const RECT d{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
  uint32_t flags = keyed ? uint32_t{plat::dd::kBltKeySrc} : 0u;
  if (mirror & 1) flags |= plat::dd::kBltMirrorLeftRight;
  if (mirror & 2) flags |= plat::dd::kBltMirrorUpDown;
  return plat::dd::Blt(dst, &d, src, &s, flags);
}

int32_t DD_BltStretch(DDSurface* dst, const RECT* dstRect, DDSurface* src, const RECT* srcRect, uint32_t mirror,
                      int32_t keyed) {
  DDSurfaceDesc dd, sd;
  if (int32_t r = DD_GetDesc(dst, &dd)) return r;
  if (int32_t r = DD_GetDesc(src, &sd)) return r;
  RECT d = dstRect ? *dstRect : WholeOf(dd);
  RECT s = srcRect ? *srcRect : WholeOf(sd);
  // The clipper needs the same mirror bits that become flags below; otherwise it would trim the
  // wrong side of the source.
  if (!DD_ClipStretch(dd, &g_Display.clip, d, s, sd, mirror)) return 0;
  uint32_t flags = keyed ? uint32_t{plat::dd::kBltKeySrc} : 0u;
  if (mirror & 1) flags |= plat::dd::kBltMirrorLeftRight;
  if (mirror & 2) flags |= plat::dd::kBltMirrorUpDown;
  return plat::dd::Blt(dst, &d, src, &s, flags);
}
