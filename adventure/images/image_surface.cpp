/*
 * Draws 16-bit images onto one another, fills shapes in them and shares loaded ones. DrawRect
 * clips once and then hands the remaining rectangle to an engine blitter or, for effects done
 * here, to PixelLoop or MaskBlend, which trust those coordinates. Colour arithmetic goes through
 * the channel masks of the surface, so no fixed bit layout is assumed. Once BuildEdgeMask has run,
 * plain copies and alpha draws in DrawRect switch to MaskBlend. A lock held through Lock is
 * remembered in pixels, and methods that lock for themselves must respect it. ImageCache hands out
 * counted pointers, each Acquire to be matched by one Release.
 */
#include "adventure/images/image_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "adventure/images/dib_image.h"
#include "adventure/files/pac_archive.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// The size AttachScreen assumes for the screen without asking; the drawing methods still cut to
// the size the surface itself reports.
constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;

// Counts the zero bits below the mask: 0xF800 gives 11. An empty mask gives 0, and testing it in
// the loop keeps the loop from running forever.
uint8_t ShiftOf(uint16_t mask) {
  uint8_t s = 0;
  while (mask && !(mask & 1)) {
    mask = static_cast<uint16_t>(mask >> 1);
    ++s;
  }
  return s;
}
// The bits a channel lacks to reach 8: 0x07E0 has six set, so 2. An empty mask loses all 8, and
// the channel then reads and packs as 0.
uint8_t LossOf(uint16_t mask) { return static_cast<uint8_t>(8 - std::min(8, __builtin_popcount(mask))); }

// One channel of a format: native value, 8-bit value, and packing back.
struct Chan {
  uint16_t mask;
  uint8_t shift, loss;
  // The channel's own range, 0 to 31 for five bits.
  uint32_t Native(uint16_t px) const { return (px & mask) >> shift; }
  uint32_t Wide(uint16_t px) const { return Native(px) << loss; }
  // Too large a value is cut by the mask, not saturated, so it cannot spill into the next channel
  // but comes out wrong; callers keep v in range.
  uint16_t FromNative(uint32_t v) const { return static_cast<uint16_t>((v << shift) & mask); }
  // The limit of 255 makes sums saturate: 300 becomes 255, then 31 in a 5-bit channel.
  uint16_t FromWide(uint32_t v) const { return FromNative(std::min<uint32_t>(v, 255) >> loss); }
};
struct Chans {
  Chan r, g, b;
  explicit Chans(const PixelFormat& f)
      : r{f.redMask, f.redShift, f.redLoss}, g{f.greenMask, f.greenShift, f.greenLoss},
        b{f.blueMask, f.blueShift, f.blueLoss} {}
  uint16_t Wide(uint32_t red, uint32_t green, uint32_t blue) const {
    return static_cast<uint16_t>(r.FromWide(red) | g.FromWide(green) | b.FromWide(blue));
  }
  // s x k / 32 + d x (32 - k) / 32 on every native channel.
  uint16_t Blend(uint16_t s, uint16_t d, uint32_t k) const {
    // Both shares round down separately, so equal pixels may lose a step: 31 and 31 at k = 10 give
    // 9 + 21 = 30. k must not exceed 32, or 32 - k wraps around.
    auto one = [&](const Chan& c) { return c.FromNative(c.Native(s) * k / 32 + c.Native(d) * (32 - k) / 32); };
    return static_cast<uint16_t>(one(r) | one(g) | one(b));
  }
};

// The destination's clip rectangle cut to its surface.
RECT Bounds(const RECT& clip, int32_t width, int32_t height) {
  // A clip rectangle outside the surface gives left >= right or top >= bottom; callers must test
  // for that before they draw.
  return RECT{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width),
              std::min(clip.bottom, height)};
}

// Both surfaces locked (one lock when they are the same) for a pixel loop.
struct LockedPair {
  DDSurface* dst;
  DDSurface* src;
  DDSurfaceDesc dd{}, sd{};
  bool ok = false;
  // Check ok before using D or S. When the second lock fails the first is given back here, because
  // the destructor does nothing unless ok is set.
  LockedPair(DDSurface* d, DDSurface* s) : dst(d), src(s) {
    if (DD_Lock(d, &dd) != 0) return;
    if (s == d) {
      // Drawing an image onto itself shares one lock, and the destructor then unlocks just once.
      sd = dd;
    } else if (DD_Lock(s, &sd) != 0) {
      DD_Unlock(d);
      return;
    }
    ok = true;
  }
  ~LockedPair() {
    if (!ok) return;
    if (src != dst) DD_Unlock(src);
    DD_Unlock(dst);
  }
  // A copy would unlock the surfaces a second time.
  LockedPair(const LockedPair&) = delete;
  LockedPair& operator=(const LockedPair&) = delete;
  // The pitch is in bytes and is halved to step in pixels. Coordinates are not checked.
  uint16_t* D(int32_t x, int32_t y) const { return dd.pixels + static_cast<ptrdiff_t>(y) * (dd.pitch / 2) + x; }
  const uint16_t* S(int32_t x, int32_t y) const {
    return sd.pixels + static_cast<ptrdiff_t>(y) * (sd.pitch / 2) + x;
  }
};

}  // namespace

// Derives everything from the masks: a green mask of 0x07E0 gives shift 5 and loss 2, one of
// 0x03E0 shift 5 and loss 3. DibImage packs and widens with the same values.
PixelFormat PixelFormatOf(const DDSurfaceDesc& d) {
  PixelFormat f;
  f.redMask = d.redMask;
  f.greenMask = d.greenMask;
  f.blueMask = d.blueMask;
  f.redShift = ShiftOf(d.redMask);
  f.greenShift = ShiftOf(d.greenMask);
  f.blueShift = ShiftOf(d.blueMask);
  f.redLoss = LossOf(d.redMask);
  f.greenLoss = LossOf(d.greenMask);
  f.blueLoss = LossOf(d.blueMask);
  return f;
}

// Construction ------------------------------------------------------------------

ImageSurface::ImageSurface(int32_t w, int32_t h, int32_t key) { Create(w, h, key); }

// The address of the caller's pointer is kept, not the surface, so that variable must outlive this
// image.
ImageSurface::ImageSurface(DDSurface** screen) { AttachScreen(screen); }

ImageSurface::~ImageSurface() { Release(); }

// Brings the image back to its empty state, from which Create and AttachScreen start. The order
// matters: Unlock needs the surface, so it runs before the bitmap is released and the slot
// cleared. An attached screen has no bitmap id and is left alone.
void ImageSurface::Release() {
  if (pixels) Unlock();
  if (owned && bitmapId >= 0) SPR_ReleaseBitmap(&bitmapId);
  bitmapId = -1;
  surfaceSlot = nullptr;
  width = height = 0;
  clip = RECT{};
  colorKey = 0;
  owned = 1;
  edgeMask.reset();
  maskWidth = maskHeight = 0;
}

// The old picture goes first, along with its edge mask and clip, so a failure leaves an empty
// image.
int ImageSurface::Create(int32_t w, int32_t h, int32_t key) {
  Release();
  const int32_t id = SPR_CreateBitmap(w, h, 0);
  if (id < 0) return 0;
  bitmapId = id;
  surfaceSlot = &SPR_BitmapTable[id].surface;
  owned = 1;
  width = w;
  height = h;
  clip = RECT{0, 0, w, h};
  colorKey = key;
  // The key colour set on the surface is 0 whatever key was passed; the blits here only look at
  // whether colorKey is nonzero, to switch keying on.
  DD_SetColorKey(Surface(), 0);
  return 1;
}

// The file is decoded before Create releases anything, so an unreadable picture keeps the present
// one. The height may be negative for rows stored top first, hence the absolute value.
int ImageSurface::LoadBitmap(ArchiveGroup* archive, const char* name, int32_t key) {
  DibImage dib;
  if (!dib.LoadMember(archive, name)) return 0;
  const int32_t h = dib.Height() < 0 ? -dib.Height() : dib.Height();
  if (!Create(dib.Width(), h, key)) return 0;
  dib.StretchToSurface(Surface(), 0, 0);
  return 1;
}

void ImageSurface::AttachScreen(DDSurface** screen) {
  Release();
  surfaceSlot = screen;
  owned = 0;
  width = kScreenWidth;
  height = kScreenHeight;
  clip = RECT{0, 0, kScreenWidth, kScreenHeight};
  colorKey = 0;
}

void ImageSurface::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Stored as given, even if it reaches beyond the surface; each drawing method cuts it when it
  // draws.
  clip = RECT{left, top, right, bottom};
}

// Null resets the clip to the whole image.
void ImageSurface::SetClipRc(const RECT* rect) { clip = rect ? *rect : RECT{0, 0, width, height}; }

// Blits ---------------------------------------------------------------------------

int ImageSurface::Draw(ImageSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level) {
  const RECT whole{0, 0, width, height};
  return DrawRect(dst, x, y, &whole, mode, level);
}

// Returns 0 when nothing was drawn: no destination or surface, everything clipped away, an unknown
// mode or a failed blit or lock. The meaning of level changes with the mode: a strength, a packed
// colour, or nothing.
int ImageSurface::DrawRect(ImageSurface* dst, int32_t x, int32_t y, const RECT* srcRect, int32_t mode,
                           int32_t level) {
  if (!dst) return 0;
  DDSurface* s = Surface();
  DDSurface* d = dst->Surface();
  DDSurfaceDesc sd, dd;
  if (!s || !d || DD_GetDesc(s, &sd) != 0 || DD_GetDesc(d, &dd) != 0) return 0;
  // The engine's clipper: the source rectangle is first cut to the source
  // surface (a cut at its left or top moves the point along, so the remaining
  // pixels keep their place), then against the destination's clip rectangle
  // cut to its surface.
  RECT src = srcRect ? *srcRect : RECT{0, 0, sd.width, sd.height};
  // Clipping moves these together with src. A source left of -4 drawn at x = 20 becomes left 0 at
  // x = 24.
  int32_t cx = x, cy = y;
  if (!DD_ClipBlt(dd, &dst->clip, cx, cy, src, sd, 0)) return 0;
  const int32_t keyed = colorKey ? 1 : 0;

  switch (mode) {
    case kDrawCopy:
      // 32 is full strength, so only the edge pixels are blended with what lies below.
      if (edgeMask) return MaskBlend(dst, cx, cy, src, 32);
      {
        // The same size as the clipped source, so Blt does not scale.
        const RECT to{cx, cy, cx + (src.right - src.left), cy + (src.bottom - src.top)};
        return plat::dd::Blt(d, &to, s, &src, keyed ? uint32_t{plat::dd::kBltKeySrc} : 0u) == plat::dd::Ok;
      }
    case kDrawSilhouette:
      // Here level is the 16-bit colour of the silhouette.
      DD_BltSilhouette(d, cx, cy, s, &src, static_cast<uint16_t>(level), 0);
      return 1;
    case kDrawStipple:
      DD_BltMesh(d, cx, cy, s, &src, level / 16, 0, keyed);
      return 1;
    case kDrawDarken:
      // Level 256 is plain (31), not the first step lighter.
      DD_BltFade(d, cx, cy, s, &src, std::min(level / 8, 31), 0, keyed);
      return 1;
    case kDrawBrighten:
      // Continues the darkening scale above its plain step of 31: level 0 changes nothing, level
      // 64 gives 39.
      DD_BltBright(d, cx, cy, s, &src, level / 8 + 31, 0, keyed);
      return 1;
    case kDrawAlpha:
      if (edgeMask) {
        if (level < 1) return 0;
        // Maps 1 to 255 onto 0 to 31 and anything from 256 up onto 32: level 128 blends at 16 of
        // 32, one half.
        return MaskBlend(dst, cx, cy, src, level >= 256 ? 32 : level / 8);
      }
      DD_BltAlpha(d, cx, cy, s, &src, level / 8, 0, keyed);
      return 1;
    case kDrawAdditive:
      DD_BltAddLevel(d, cx, cy, s, &src, level / 8, 0, keyed);
      return 1;
    case kDrawSubtractive:
      DD_BltSub(d, cx, cy, s, &src, 0, keyed);
      return 1;
    case kDrawGlitch:
      DD_BltNoise(d, cx, cy, s, &src, level, keyed);
      return 1;
    case kDrawBrightRGB:
    case kDrawAddRGB:
    case kDrawAlphaRGB: {
      const Chans ch(PixelFormatOf(dd));
      const uint16_t v = static_cast<uint16_t>(level);
      // In these modes level is a packed colour whose channels act as three separate strengths.
      // Going through 8 bits puts them all on 0 to 31, even a 6-bit green: 63 widens to 252, and
      // 252 / 8 = 31.
      const int32_t rl = static_cast<int32_t>(ch.r.Wide(v) / 8), gl = static_cast<int32_t>(ch.g.Wide(v) / 8),
                    bl = static_cast<int32_t>(ch.b.Wide(v) / 8);
      if (mode == kDrawBrightRGB) DD_BltBrightRGB(d, cx, cy, s, &src, rl, gl, bl, 0, keyed);
      if (mode == kDrawAddRGB) DD_BltAddRGB(d, cx, cy, s, &src, rl, gl, bl, 0, keyed);
      if (mode == kDrawAlphaRGB) DD_BltAlphaRGB(d, cx, cy, s, &src, rl, gl, bl, 0, keyed);
      return 1;
    }
    case kDrawScanLines:
    case kDrawWarmGrey:
    case kDrawDimTint:
      return PixelLoop(dst, cx, cy, src, mode, level);
    default:
      return 0;
  }
}

int ImageSurface::PixelLoop(ImageSurface* dst, int32_t x, int32_t y, const RECT& src, int32_t mode,
                            int32_t level) {
  // The coordinates must already be clipped; neither loop below tests them.
  LockedPair lk(dst->Surface(), Surface());
  if (!lk.ok) return 0;
  // The destination's format is used for source pixels too, so both surfaces must share one
  // layout.
  const Chans ch(PixelFormatOf(lk.dd));
  const int32_t w = src.right - src.left, h = src.bottom - src.top;
  const bool keyed = colorKey != 0;
  for (int32_t row = 0; row < h; ++row) {
    const uint16_t* in = lk.S(src.left, src.top + row);
    uint16_t* out = lk.D(x, y + row);
    if (mode == kDrawScanLines) {
      // Every third row brighter; green a little stronger than red and blue.
      const int32_t bLevel = std::clamp(row % 3 == 0 ? level / 4 : level / 8, 0, 31);
      // At level 64 the bright rows scale green by 16/32 and the others by 8/32, red and blue by
      // 14/32 and 6/32. Rows count from the clipped top, so the pattern starts at the first
      // visible row.
      const uint32_t bk = static_cast<uint32_t>(bLevel), ak = static_cast<uint32_t>(std::max(bLevel - 2, 0));
      for (int32_t i = 0; i < w; ++i) {
        const uint16_t v = in[i];
        out[i] = static_cast<uint16_t>(ch.r.FromNative(ch.r.Native(v) * ak / 32) |
                                       ch.g.FromNative(ch.g.Native(v) * bk / 32) |
                                       ch.b.FromNative(ch.b.Native(v) * ak / 32));
      }
      continue;
    }
    for (int32_t i = 0; i < w; ++i) {
      const uint16_t v = in[i];
      // With keying on, 0 is the transparent colour and leaves the destination as it is.
      if (keyed && v == 0) continue;
      uint16_t o;
      if (mode == kDrawWarmGrey) {
        const uint32_t g = (ch.r.Wide(v) + ch.g.Wide(v) + ch.b.Wide(v)) / 3;
        // Blue is held at 200/256 of the grey, which gives the warm tone: a grey of 248 gets blue
        // 193.
        o = ch.Wide(g, g, g * 200 / 256);
        // A dark pixel may round down to 0, which counts as transparent when the result is drawn
        // with keying later; the smallest visible value keeps it solid.
        if (o == 0 && v != 0) o = keyed ? ch.Wide(8, 8, 8) : 1;
      } else {
        // Half the red feeds both red and green, and the source's green is not used: red 248 and
        // blue 248 give 124, 124, 155.
        const uint32_t half = ch.r.Wide(v) / 2;
        o = ch.Wide(half, half, ch.b.Wide(v) * 160 / 256);
        if (o == 0 && v != 0) o = 1;
      }
      out[i] = o;
    }
  }
  return 1;
}

// Blends by the edge mask, at a strength from 0 to 32. The rectangle must already be clipped.
int ImageSurface::MaskBlend(ImageSurface* dst, int32_t x, int32_t y, const RECT& src, int32_t strength) {
  LockedPair lk(dst->Surface(), Surface());
  if (!lk.ok) return 0;
  const Chans ch(PixelFormatOf(lk.dd));
  const int32_t w = src.right - src.left, h = src.bottom - src.top;
  const uint32_t k = static_cast<uint32_t>(std::clamp(strength, 0, 32));
  for (int32_t row = 0; row < h; ++row) {
    const int32_t sy = src.top + row;
    const uint16_t* in = lk.S(src.left, sy);
    uint16_t* out = lk.D(x, y + row);
    for (int32_t i = 0; i < w; ++i) {
      const uint16_t v = in[i];
      // Zero pixels are skipped here whether or not the image has a colour key.
      if (v == 0) continue;
      const int32_t sx = src.left + i;
      // The mask is addressed by source position, so a partly clipped draw still meets the right
      // cells. Pixels beyond the mask count as inner ones.
      const uint32_t m = (sx < maskWidth && sy < maskHeight)
                             ? edgeMask[static_cast<size_t>(sy) * static_cast<size_t>(maskWidth) + sx]
                             : 0;
      // Full strength: the mask value itself (0 an inner pixel, copied); below
      // it the mask scaled by the strength.
      uint32_t e;
      // An edge value of 16 blends at 16 of 32 at full strength, and at 16 x 16 / 32 = 8 when the
      // strength is 16; inner pixels then use 16.
      if (k >= 32) e = m ? m : 32;
      else e = m ? m * k / 32 : k;
      out[i] = e >= 32 ? v : ch.Blend(v, out[i], e);
    }
  }
  return 1;
}

int ImageSurface::DrawStretch(ImageSurface* dst, const RECT* dstRect, const RECT* srcRect, int32_t mode,
                              int32_t level) {
  if (!dst) return 0;
  DDSurface* s = Surface();
  DDSurface* d = dst->Surface();
  DDSurfaceDesc dd;
  if (!s || !d || DD_GetDesc(d, &dd) != 0) return 0;
  RECT to = dstRect ? *dstRect : RECT{0, 0, dd.width, dd.height};
  const RECT* from = srcRect;
  // The blitters clip to the global rectangle: narrow it to the destination's
  // clip for this blit.
  const RECT saved = g_Display.clip;
  const RECT c = Bounds(dst->clip, dd.width, dd.height);
  // Cutting against the present global clip as well means that this blit never draws outside a
  // limit set by others.
  const RECT narrowed{std::max(saved.left, c.left), std::max(saved.top, c.top), std::min(saved.right, c.right),
                      std::min(saved.bottom, c.bottom)};
  // Returning is fine here because the global clip has not been changed yet.
  if (narrowed.left >= narrowed.right || narrowed.top >= narrowed.bottom) return 0;
  g_Display.clip = narrowed;
  const int32_t keyed = colorKey ? 1 : 0;
  // The cases set this instead of returning, so that every path, the unknown mode included,
  // reaches the line that restores the global clip.
  int drawn = 1;
  switch (mode) {
    case kDrawCopy:
      DD_BltStretch(d, &to, s, from, 0, keyed);
      break;
    case kDrawDarken:
      DD_BltStretchFade(d, &to, s, from, std::min(level / 8, 31), 0, keyed);
      break;
    case kDrawBrighten:
      // One routine serves both directions: steps below 31 darken, steps above brighten.
      DD_BltStretchFade(d, &to, s, from, level / 8 + 31, 0, keyed);
      break;
    case kDrawAlpha:
      DD_BltStretchAlpha(d, &to, s, from, level / 8, 0, keyed);
      break;
    case kDrawAdditive:
      DD_BltStretchAddLevel(d, &to, s, from, level / 8, 0, keyed);
      break;
    default:
      drawn = 0;
  }
  g_Display.clip = saved;
  return drawn;
}

// Fills ---------------------------------------------------------------------------

void ImageSurface::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int32_t mode,
                            int32_t level) {
  DDSurface* s = Surface();
  DDSurfaceDesc desc;
  if (!s || DD_GetDesc(s, &desc) != 0) return;
  // x1 and y1 are exclusive. Reversed or empty rectangles fall out at the test on area below.
  const RECT c = Bounds(clip, desc.width, desc.height);
  if (x1 < c.left || y1 < c.top || x0 >= c.right || y0 >= c.bottom) return;
  const RECT area{std::max(x0, c.left), std::max(y0, c.top), std::min(x1, c.right), std::min(y1, c.bottom)};
  if (area.left >= area.right || area.top >= area.bottom) return;
  // An opaque fill needs no mixing, so it goes to the engine without a lock. This also keeps alpha
  // levels below 256 in the loop, where 32 - a stays positive.
  if (mode == kDrawCopy || (mode == kDrawAlpha && level >= 256)) {
    DD_FillRect(s, &area, colour);
    return;
  }
  if ((mode != kDrawAlpha && mode != kDrawAdditive && mode != kDrawGlitch) || level <= 0) return;
  DDSurfaceDesc d;
  if (DD_Lock(s, &d) != 0) return;
  const Chans ch(PixelFormatOf(d));
  const uint32_t a = static_cast<uint32_t>(level / 8);
  const uint32_t cr = ch.r.Wide(colour), cg = ch.g.Wide(colour), cb = ch.b.Wide(colour);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint16_t* row = d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2);
    for (int32_t x = area.left; x < area.right; ++x) {
      uint16_t& p = row[x];
      if (mode == kDrawAlpha) {
        // At level 128, a is 16: a channel of 10 under a colour of 30 becomes 5 + 15 = 20.
        auto one = [&](const Chan& k) { return k.FromNative(k.Native(p) * (32 - a) / 32 + k.Native(colour) * a / 32); };
        p = static_cast<uint16_t>(one(ch.r) | one(ch.g) | one(ch.b));
      } else if (mode == kDrawAdditive) {
        const uint32_t l = static_cast<uint32_t>(level);
        // Added in 8-bit values so that FromWide can saturate: 200 + 248 x 128 / 256 = 324 is
        // stored as 255 cut to the channel's bits.
        p = ch.Wide(ch.r.Wide(p) + cr * l / 256, ch.g.Wide(p) + cg * l / 256, ch.b.Wide(p) + cb * l / 256);
      } else {
        // Noise ignores the colour, and level only has to be positive. One random number is drawn
        // per visible pixel, and green gets twice the value of red and blue.
        const uint32_t v = static_cast<uint32_t>(plat::Rand() % 128);
        p = ch.Wide(v, 2 * v, v);
      }
    }
  }
  DD_Unlock(s);
}

void ImageSurface::FillRectRc(const RECT& r, uint16_t colour, int32_t mode, int32_t level) {
  FillRect(r.left, r.top, r.right, r.bottom, colour, mode, level);
}

// Goes through FillRect, so it clears only the part inside the present clip.
void ImageSurface::Clear() { FillRect(0, 0, width, height, 0, kDrawCopy, 0); }

void ImageSurface::FillRectScanlines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colourA,
                                     uint16_t colourB, int32_t mode, int32_t level) {
  // Alpha is the only mode supported; others return without drawing.
  if (mode != kDrawAlpha || level <= 0) return;
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  if (!s || DD_GetDesc(s, &d) != 0) return;
  const RECT c = Bounds(clip, d.width, d.height);
  if (x1 < c.left || y1 < c.top || x0 >= c.right || y0 >= c.bottom) return;
  const RECT area{std::max(x0, c.left), std::max(y0, c.top), std::min(x1, c.right), std::min(y1, c.bottom)};
  if (area.left >= area.right || area.top >= area.bottom) return;
  if (DD_Lock(s, &d) != 0) return;
  const Chans ch(PixelFormatOf(d));
  // Limited to 32, where the colours cover fully; more would make 32 - a wrap.
  const uint32_t a = static_cast<uint32_t>(std::min(level / 8, 32));
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Alternation starts at the clipped top. If y0 = -1 is cut to 0, the first visible row takes
    // colourA, though uncut it would have had colourB.
    const uint16_t colour = ((y - area.top) & 1) ? colourB : colourA;
    uint16_t* row = d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2);
    for (int32_t x = area.left; x < area.right; ++x) {
      uint16_t& p = row[x];
      auto one = [&](const Chan& k) { return k.FromNative(k.Native(p) * (32 - a) / 32 + k.Native(colour) * a / 32); };
      p = static_cast<uint16_t>(one(ch.r) | one(ch.g) | one(ch.b));
    }
  }
  DD_Unlock(s);
}

void ImageSurface::FillRectScanlinesRc(const RECT& r, uint16_t a, uint16_t b, int32_t mode, int32_t level) {
  FillRectScanlines(r.left, r.top, r.right, r.bottom, a, b, mode, level);
}

void ImageSurface::DrawHLine(int32_t x0, int32_t x1, int32_t y, uint16_t colour, int32_t mode, int32_t level) {
  // x1 is exclusive, as in FillRect.
  FillRect(x0, y, x1, y + 1, colour, mode, level);
}

void ImageSurface::DrawVLine(int32_t x, int32_t y0, int32_t y1, uint16_t colour, int32_t mode, int32_t level) {
  FillRect(x, y0, x + 1, y1, colour, mode, level);
}

void ImageSurface::FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int32_t mode,
                             int32_t level) {
  FillRect(x0, y0, x1, y0 + 1, colour, mode, level);
  FillRect(x0, y1 - 1, x1, y1, colour, mode, level);
  // The sides leave out the first and last row. When the frame is at least 2 pixels in both
  // directions, its corners are thus not blended twice in the alpha and additive modes.
  FillRect(x0, y0 + 1, x0 + 1, y1 - 1, colour, mode, level);
  FillRect(x1 - 1, y0 + 1, x1, y1 - 1, colour, mode, level);
}

void ImageSurface::FrameRectRc(const RECT& r, uint16_t colour, int32_t mode, int32_t level) {
  FrameRect(r.left, r.top, r.right, r.bottom, colour, mode, level);
}

// Walks the outline, keeps the leftmost and rightmost x of each row and fills between them. A
// notch in the side of a concave shape is therefore filled over. Level and mode do not exist here:
// the colour is written as it is.
void ImageSurface::FillPolygon(const POINT* points, int32_t count, uint16_t colour) {
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  if (!points || count < 1 || !s || DD_GetDesc(s, &d) != 0) return;
  const RECT c = Bounds(clip, d.width, d.height);
  if (c.left >= c.right || c.top >= c.bottom) return;
  int32_t minY = points[0].y, maxY = points[0].y;
  for (int32_t i = 1; i < count; ++i) {
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  // Only rows inside the clip rectangle keep a span.
  const int32_t top = std::max(minY, c.top), bottom = std::min(maxY, c.bottom - 1);
  if (top > bottom) return;
  const size_t rows = static_cast<size_t>(bottom - top + 1);
  // A row no edge visits keeps left at c.right and right at c.left, an inverted span that the fill
  // loop skips.
  std::vector<int64_t> left(rows, c.right), right(rows, c.left);
  auto visit = [&](int64_t x, int64_t y) {
    if (y < top || y > bottom) return;
    const size_t r = static_cast<size_t>(y - top);
    left[r] = std::min(left[r], x);
    right[r] = std::max(right[r], x);
  };
  for (int32_t i = 0; i < count; ++i) {
    const POINT& p = points[i];
    // The modulo closes the shape from the last point to the first; a single point becomes an edge
    // of length 0 and is visited once.
    const POINT& q = points[(i + 1) % count];
    // 64 bits, because the difference of two 32-bit coordinates can overflow.
    const int64_t dx = int64_t{q.x} - p.x, dy = int64_t{q.y} - p.y;
    const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool alongX = ax >= ay;
    const int64_t longer = alongX ? ax : ay, shorter = alongX ? ay : ax;
    int64_t x = p.x, y = p.y, err = 0;
    for (int64_t k = 0; k <= longer; ++k) {
      visit(x, y);
      if (alongX) x += sx; else y += sy;
      err += shorter;
      // Steps along the longer axis and moves the other when the error reaches half. From (0,0) to
      // (4,2) the threshold is 2, and the points are (0,0), (1,1), (2,1), (3,2), (4,2).
      if (err >= (longer + 1) / 2 && shorter) {
        if (alongX) y += sy; else x += sx;
        err -= longer;
      }
    }
  }
  // Locked only after the spans are known, so the walk and its allocations hold no lock.
  if (DD_Lock(s, &d) != 0) return;
  for (size_t r = 0; r < rows; ++r) {
    const int64_t l = std::max<int64_t>(left[r], c.left), rr = std::min<int64_t>(right[r], c.right - 1);
    if (l > rr) continue;
    uint16_t* row = d.pixels + static_cast<ptrdiff_t>(top + static_cast<int32_t>(r)) * (d.pitch / 2);
    // The span includes its right end, hence the + 1; unlike in FillRect, points on the right and
    // bottom outline are drawn.
    std::fill(row + l, row + rr + 1, colour);
  }
  DD_Unlock(s);
}

// Pixels --------------------------------------------------------------------------

int ImageSurface::Lock() {
  DDSurface* s = Surface();
  // Locks do not nest: a second call returns 0, and its caller must not Unlock, as that would end
  // the first holder's lock.
  if (!s || pixels) return 0;
  DDSurfaceDesc d;
  if (DD_Lock(s, &d) != 0) return 0;
  pixels = d.pixels;
  // Kept in pixels, not bytes, so callers index with y * pitch + x.
  pitch = d.pitch / 2;
  return 1;
}

void ImageSurface::Unlock() {
  // Without a held lock this does nothing, so calling it twice does no harm.
  if (!pixels) return;
  if (DDSurface* s = Surface()) DD_Unlock(s);
  pixels = nullptr;
  pitch = 0;
}

void ImageSurface::SetPixel(int32_t x, int32_t y, uint16_t colour) {
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  // The limit is the surface, not the clip rectangle.
  if (!s || DD_GetDesc(s, &d) != 0 || x < 0 || y < 0 || x >= d.width || y >= d.height) return;
  // Uses a lock already held and leaves it in place. Otherwise each call locks and unlocks, so
  // hold a Lock around many pixels.
  if (pixels) {
    pixels[static_cast<ptrdiff_t>(y) * pitch + x] = colour;
    return;
  }
  if (!Lock()) return;
  pixels[static_cast<ptrdiff_t>(y) * pitch + x] = colour;
  Unlock();
}

int ImageSurface::ReadPixels(uint16_t* buffer, int32_t w, int32_t h) {
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  // Copies the top left w x h pixels into a buffer packed at w per row. A size beyond the surface
  // is refused, not cut.
  if (!buffer || !s || DD_GetDesc(s, &d) != 0 || w <= 0 || h <= 0 || w > d.width || h > d.height) return 0;
  // Refuses while Lock is held, since this method takes its own.
  if (pixels || DD_Lock(s, &d) != 0) return 0;
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(buffer + static_cast<size_t>(y) * w, d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2),
                static_cast<size_t>(w) * 2);
  DD_Unlock(s);
  return 1;
}

int ImageSurface::WritePixels(const uint16_t* buffer, int32_t w, int32_t h) {
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  // The mirror of ReadPixels, with the same limits. Values are stored in the surface's own format
  // without conversion, and neither the clip nor the colour key applies.
  if (!buffer || !s || DD_GetDesc(s, &d) != 0 || w <= 0 || h <= 0 || w > d.width || h > d.height) return 0;
  if (pixels || DD_Lock(s, &d) != 0) return 0;
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2), buffer + static_cast<size_t>(y) * w,
                static_cast<size_t>(w) * 2);
  DD_Unlock(s);
  return 1;
}

// Finds stair steps in the outline of the nonzero pixels and gives the pixels along them a blend
// weight, so that MaskBlend softens them. The mask is a snapshot: after the pixels change it must
// be built again. On failure the earlier mask stays.
int ImageSurface::BuildEdgeMask() {
  DDSurface* s = Surface();
  DDSurfaceDesc d;
  if (!s || pixels || DD_Lock(s, &d) != 0) return 0;
  const int32_t w = d.width, h = d.height;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Zeroed, because 0 marks an inner pixel that is drawn at the full strength.
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[n]());
  if (!mask) {
    DD_Unlock(s);
    return 0;
  }
  const int32_t rowPitch = d.pitch / 2;
  auto opaque = [&](int32_t x, int32_t y) {
    // Positions outside the image count as transparent.
    return x >= 0 && y >= 0 && x < w && y < h && d.pixels[static_cast<ptrdiff_t>(y) * rowPitch + x] != 0;
  };
  // Runs along an edge from p (opaque) whose neighbour p + o is transparent.
  auto trace = [&](int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t dx, int32_t dy) {
    // The offset to the transparent side stays the same along the run, which ends where the pixel
    // turns transparent or its neighbour turns opaque, after 8 pixels at most.
    const int32_t ox = qx - px, oy = qy - py;
    int32_t runLength = 1;
    for (int32_t step = 1; step <= 7; ++step) {
      const int32_t nx = px + dx * step, ny = py + dy * step;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) break;
      if (!opaque(nx, ny) || opaque(nx + ox, ny + oy)) break;
      ++runLength;
    }
    for (int32_t k = 0; k < runLength; ++k) {
      // Weights rise away from the corner: a run of 3 gets 64, 128 and 192. The longest, 8, ends
      // at 227, so the value fits a byte.
      const uint32_t v = 256u * static_cast<uint32_t>(k + 1) / static_cast<uint32_t>(runLength + 1);
      uint8_t& cell = mask[static_cast<size_t>(py + dy * k) * static_cast<size_t>(w) + (px + dx * k)];
      // Where runs cross, the smaller weight wins; a 0 cell has none yet and is always filled.
      if (cell != 0 && cell <= v) continue;
      cell = static_cast<uint8_t>(v);
    }
  };
  constexpr int32_t kUp[2] = {0, -1}, kDown[2] = {0, 1}, kLeft[2] = {-1, 0}, kRight[2] = {1, 0};
  for (int32_t y = 0; y + 1 < h; ++y) {
    for (int32_t x = 0; x + 1 < w; ++x) {
      const bool tl = opaque(x, y), tr = opaque(x + 1, y), bl = opaque(x, y + 1), br = opaque(x + 1, y + 1);
      const int count = tl + tr + bl + br;
      const bool diagonal = count == 2 && ((tl && br) || (tr && bl));
      // Only an outer corner (one opaque pixel of the 2 x 2 window) or two pixels touching
      // diagonally start runs. Straight edges and inner corners add nothing themselves.
      if (count != 1 && !diagonal) continue;
      if (tl) {
        // Each opaque corner starts two runs away from the window's centre, one per transparent
        // neighbour: here upwards beside the right neighbour, then leftwards above the lower one.
        trace(x, y, x + 1, y, kUp[0], kUp[1]);
        trace(x, y, x, y + 1, kLeft[0], kLeft[1]);
      }
      if (tr) {
        trace(x + 1, y, x, y, kUp[0], kUp[1]);
        trace(x + 1, y, x + 1, y + 1, kRight[0], kRight[1]);
      }
      if (bl) {
        trace(x, y + 1, x + 1, y + 1, kDown[0], kDown[1]);
        trace(x, y + 1, x, y, kLeft[0], kLeft[1]);
      }
      if (br) {
        trace(x + 1, y + 1, x, y + 1, kDown[0], kDown[1]);
        trace(x + 1, y + 1, x + 1, y, kRight[0], kRight[1]);
      }
    }
  }
  DD_Unlock(s);
  // Brings the weights to MaskBlend's scale of 32: 128 becomes 16. The smallest, 28, becomes 3, so
  // no edge pixel turns into an inner one.
  for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>(mask[i] / 8);
  edgeMask = std::move(mask);
  maskWidth = w;
  maskHeight = h;
  return 1;
}

// The image cache -------------------------------------------------------------------

ImageCache::~ImageCache() { Clear(); }

// Drops every image whatever its count, so pointers from Acquire are invalid afterwards.
void ImageCache::Clear() { entries_.clear(); }

ImageSurface* ImageCache::Acquire(ArchiveGroup* archive, const char* name, int32_t colorKey) {
  if (!name) return nullptr;
  for (Entry& e : entries_) {
    // Only archive and name identify an entry. A hit returns the image with the key of its first
    // load, and colorKey is ignored.
    if (e.archive == archive && PacNameEquals(e.name, name)) {
      ++e.refs;
      return e.surface.get();
    }
  }
  std::unique_ptr<ImageSurface> surface(new (std::nothrow) ImageSurface);
  // A failed load leaves no entry, so the next request tries again.
  if (!surface || !surface->LoadBitmap(archive, name, colorKey)) return nullptr;
  // Taken before the move empties the local pointer; the surface itself stays at the same address.
  ImageSurface* out = surface.get();
  entries_.push_back(Entry{std::move(surface), archive, name, 1});
  return out;
}

void ImageCache::Release(ImageSurface* surface) {
  if (!surface) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->surface.get() != surface) continue;
    // The last reference destroys the image. The loop must end here, because erase invalidates the
    // iterator.
    if (--it->refs <= 0) entries_.erase(it);
    return;
  }
}

// 0 means that the cache does not hold this surface.
int32_t ImageCache::References(const ImageSurface* surface) const {
  for (const Entry& e : entries_)
    if (e.surface.get() == surface) return e.refs;
  return 0;
}
