// Display device and 16-bit surfaces held in memory. The real and the headless
// backends share this code: both keep surfaces in memory and present through
// the window module (an SDL texture on the real backend, a recorded frame in
// headless). The headless controls (format, padding, failures, lost surfaces)
// act on either; only tests use them.
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/display_rows.h"

namespace plat::dd {

struct Surface {
  int32_t width = 0, height = 0;
  int32_t pitch = 0;  // bytes
  std::vector<uint16_t> mem;
  Memory memory = Memory::System;
  bool primary = false;
  bool is565 = true;
  bool lost = false;
  bool locked = false;
  bool hasKey = false;
  uint16_t keyLow = 0, keyHigh = 0;
  Clipper* clipper = nullptr;

  uint16_t* Row(int32_t y) { return mem.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch / 2); }
};

struct Clipper {
  int refs = 0;  // surfaces it is attached to
  bool released = false;
};

namespace {

struct Device {
  bool exists = false;
  bool fullscreen = false;
  int width = 0, height = 0;
  bool is565 = true;
};

struct Injection {
  int after = 0;
  int count = 0;
};

struct State {
  Device device;
  std::unordered_set<Surface*> surfaces;
  std::unordered_set<Clipper*> clippers;
  bool nextIs565 = true;
  int padding = 0;
  Injection inject[6];
};

State& S() {
  static State s;
  return s;
}

bool Fails(headless::Op op) {
  Injection& in = S().inject[static_cast<int>(op)];
  if (in.count <= 0) return false;
  if (in.after > 0) {
    --in.after;
    return false;
  }
  --in.count;
  return true;
}

bool Valid(Surface* s) { return s != nullptr && S().surfaces.count(s) != 0; }

Result NewSurface(int width, int height, Memory memory, bool primary, Surface** out) {
  *out = nullptr;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return InvalidParams;
  auto* s = new (std::nothrow) Surface;
  if (!s) return OutOfMemory;
  s->width = width;
  s->height = height;
  s->pitch = width * 2 + S().padding;
  s->memory = memory;
  s->primary = primary;
  s->is565 = S().device.is565;
  try {
    s->mem.assign(static_cast<size_t>(s->pitch / 2) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    delete s;
    return OutOfMemory;
  }
  S().surfaces.insert(s);
  *out = s;
  return Ok;
}

void FillDesc(const Surface& s, SurfaceDesc* d) {
  *d = SurfaceDesc{};
  d->width = s.width;
  d->height = s.height;
  d->pitch = s.pitch;
  d->redMask = s.is565 ? kRed565 : kRed555;
  d->greenMask = s.is565 ? kGreen565 : kGreen555;
  d->blueMask = s.is565 ? kBlue565 : kBlue555;
  d->memory = s.memory;
  d->primary = s.primary;
  d->hasColorKey = s.hasKey;
  d->colorKeyLow = s.keyLow;
  d->colorKeyHigh = s.keyHigh;
}

bool Inside(const Rect& r, const Surface& s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s.width &&
         r.bottom <= s.height;
}

void Present(Surface& primary) {
  plat::win::PresentFrame16(primary.mem.data(), primary.width, primary.height, primary.pitch, primary.is565);
}

// Colour-key test: low <= p <= high, as one unsigned compare (an empty range,
// high < low, keys nothing).
struct Key {
  uint16_t low = 0, span = 0;
  bool none = true;
  Key(bool keyed, uint16_t lo, uint16_t hi) : low(lo), span(static_cast<uint16_t>(hi - lo)), none(!keyed || hi < lo) {}
  bool Skips(uint16_t p) const { return static_cast<uint16_t>(p - low) <= span; }
};

// Copies one row of n pixels, keyed or not, forwards or mirrored (d[i] shows
// s[n - 1 - i]), at the widest vector width the processor has.
inline void CopyRow(uint16_t* __restrict d, const uint16_t* __restrict s, int n, const Key& key, bool reverse) {
  if (key.none) {
    if (reverse) rows::Reverse(d, s, n);
    else std::memcpy(d, s, static_cast<size_t>(n) * 2);
  } else {
    rows::Keyed(d, s, n, rows::KeyRange{key.low, key.span}, reverse);
  }
}

inline void ReverseRow(uint16_t* __restrict d, const uint16_t* __restrict s, int n) { rows::Reverse(d, s, n); }

// One stretched row: destination pixel i (counted from the rectangle's left,
// starting at i0) shows source column floor(i * S / D). Doubling and halving
// have loops of their own; other ratios step in 32.32 fixed point with the step
// rounded up, which gives exactly floor(i * S / D) while D < 65536.
inline void StretchRow(uint16_t* __restrict d, const uint16_t* __restrict s, int n, int64_t i0, int32_t sw,
                       int32_t dw, uint64_t step) {
  if (dw == 2 * sw) {
    int i = 0;
    const uint16_t* from = s + (i0 >> 1);
    if (i0 & 1) {
      d[0] = *from++;
      i = 1;
    }
    const int pairs = (n - i) / 2;
    uint16_t* to = d + i;
    for (int k = 0; k < pairs; ++k) {
      const uint16_t v = from[k];
      to[2 * k] = v;
      to[2 * k + 1] = v;
    }
    if ((n - i) & 1) to[2 * pairs] = from[pairs];
    return;
  }
  if (sw == 2 * dw) {
    const uint16_t* from = s + 2 * i0;
    for (int i = 0; i < n; ++i) d[i] = from[2 * i];
    return;
  }
  uint64_t pos = static_cast<uint64_t>(i0) * step;
  for (int i = 0; i < n; ++i, pos += step) d[i] = s[pos >> 32];
}

}  // namespace

// --- device -------------------------------------------------------------

Result CreateDevice(bool fullscreen, int width, int height, int depth) {
  if (S().device.exists) return Error;
  if (depth != 16) return Unsupported;
  if (width <= 0 || height <= 0) return InvalidParams;
  if (Fails(headless::Op::CreateDevice)) return Error;
  S().device = Device{true, fullscreen, width, height, S().nextIs565};
  plat::win::RepaintWhole();  // what the window shows belongs to the old device
  return Ok;
}

void ReleaseDevice() { S().device.exists = false; }
bool HasDevice() { return S().device.exists; }
bool DeviceIs565() { return S().device.is565; }
bool DeviceFullscreen() { return S().device.exists && S().device.fullscreen; }

Result CreatePrimary(Surface** out) {
  if (!out) return InvalidParams;
  *out = nullptr;
  if (!S().device.exists) return NoDevice;
  if (Fails(headless::Op::CreatePrimary)) return OutOfMemory;
  return NewSurface(S().device.width, S().device.height, Memory::Video, true, out);
}

Result CreateSurface(int width, int height, Memory memory, Surface** out) {
  if (!out) return InvalidParams;
  *out = nullptr;
  if (!S().device.exists) return NoDevice;
  if (Fails(headless::Op::CreateSurface)) return OutOfMemory;
  return NewSurface(width, height, memory, false, out);
}

void Release(Surface* s) {
  if (!Valid(s)) return;
  if (s->clipper) --s->clipper->refs;
  Clipper* c = s->clipper;
  S().surfaces.erase(s);
  delete s;
  if (c && c->released && c->refs == 0) {
    S().clippers.erase(c);
    delete c;
  }
}

Result CreateClipper(Clipper** out) {
  if (!out) return InvalidParams;
  *out = nullptr;
  if (!S().device.exists) return NoDevice;
  if (Fails(headless::Op::CreateClipper)) return Error;
  auto* c = new (std::nothrow) Clipper;
  if (!c) return OutOfMemory;
  S().clippers.insert(c);
  *out = c;
  return Ok;
}

void Release(Clipper* c) {
  if (!c || !S().clippers.count(c) || c->released) return;
  c->released = true;
  if (c->refs == 0) {
    S().clippers.erase(c);
    delete c;
  }
}

Result SetClipper(Surface* s, Clipper* c) {
  if (!Valid(s)) return InvalidParams;
  if (c && (!S().clippers.count(c) || c->released)) return InvalidParams;
  if (c && !s->primary) return Unsupported;
  Clipper* old = s->clipper;
  if (old == c) return Ok;
  s->clipper = c;
  if (c) ++c->refs;
  if (old) {
    --old->refs;
    if (old->released && old->refs == 0) {
      S().clippers.erase(old);
      delete old;
    }
  }
  return Ok;
}

Result GetDesc(Surface* s, SurfaceDesc* out) {
  if (!Valid(s) || !out) return InvalidParams;
  FillDesc(*s, out);
  return Ok;
}

Result Lock(Surface* s, SurfaceDesc* out) {
  if (!Valid(s) || !out) return InvalidParams;
  if (s->lost) return SurfaceLost;
  if (s->locked) return Busy;
  if (Fails(headless::Op::Lock)) return Error;
  FillDesc(*s, out);
  out->pixels = s->mem.data();
  s->locked = true;
  return Ok;
}

Result Unlock(Surface* s) {
  if (!Valid(s)) return InvalidParams;
  if (!s->locked) return NotLocked;
  s->locked = false;
  return Ok;
}

Result SetColorKey(Surface* s, uint16_t low, uint16_t high) {
  if (!Valid(s)) return InvalidParams;
  s->hasKey = true;
  s->keyLow = low;
  s->keyHigh = high;
  return Ok;
}

Result ClearColorKey(Surface* s) {
  if (!Valid(s)) return InvalidParams;
  s->hasKey = false;
  s->keyLow = s->keyHigh = 0;
  return Ok;
}

bool IsLost(Surface* s) { return Valid(s) && s->lost; }

Result Restore(Surface* s) {
  if (!Valid(s)) return InvalidParams;
  s->lost = false;
  return Ok;
}

// --- blits --------------------------------------------------------------

Result Blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint16_t fillValue) {
  if (!Valid(dst)) return InvalidParams;
  const bool fill = (flags & kBltColorFill) != 0;
  if (!fill && !Valid(src)) return InvalidParams;
  if (dst->lost || (!fill && src->lost)) return SurfaceLost;
  if (dst->locked || (!fill && src->locked)) return Busy;
  if (Fails(headless::Op::Blt)) return Error;

  const Rect full{0, 0, dst->width, dst->height};
  const Rect d = dstRect ? *dstRect : full;
  if (d.left >= d.right || d.top >= d.bottom) return InvalidRect;
  if (int64_t{d.right} - d.left > 65535 || int64_t{d.bottom} - d.top > 65535) return InvalidRect;
  if (!dst->clipper && !Inside(d, *dst)) return InvalidRect;
  // Visible part of the destination.
  const int32_t vl = std::max(d.left, 0), vt = std::max(d.top, 0);
  const int32_t vr = std::min(d.right, dst->width), vb = std::min(d.bottom, dst->height);

  if (fill) {
    for (int32_t y = vt; y < vb; ++y) rows::Fill(dst->Row(y) + vl, vr - vl, fillValue);
    if (dst->primary) Present(*dst);
    return Ok;
  }

  const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
  if (!Inside(s, *src)) return InvalidRect;
  if (vl >= vr || vt >= vb) return Ok;  // entirely clipped away

  const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
  const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
  const bool mirrorX = (flags & kBltMirrorLeftRight) != 0, mirrorY = (flags & kBltMirrorUpDown) != 0;
  const Key key((flags & kBltKeySrc) != 0 && src->hasKey, src->keyLow, src->keyHigh);

  // A source that overlaps the destination on the same surface is read from a copy.
  std::vector<uint16_t> copy;
  const uint16_t* sbase;
  size_t sstride;  // in pixels
  int32_t sx0, sy0;
  if (src == dst && s.left < vr && vl < s.right && s.top < vb && vt < s.bottom) {
    copy.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
    for (int32_t y = 0; y < sh; ++y)
      std::memcpy(&copy[static_cast<size_t>(y) * sw], src->Row(s.top + y) + s.left, static_cast<size_t>(sw) * 2);
    sbase = copy.data();
    sstride = static_cast<size_t>(sw);
    sx0 = sy0 = 0;
  } else {
    sbase = src->mem.data();
    sstride = static_cast<size_t>(src->pitch / 2);
    sx0 = s.left;
    sy0 = s.top;
  }

  if (dw == sw && dh == sh) {
    // Unscaled: destination column x shows source column x - d.left (mirrored: from the right).
    const int32_t n = vr - vl;
    for (int32_t y = vt; y < vb; ++y) {
      const int32_t row = mirrorY ? (dh - 1 - (y - d.top)) : (y - d.top);
      const uint16_t* srow = sbase + static_cast<size_t>(sy0 + row) * sstride + sx0;
      uint16_t* drow = dst->Row(y) + vl;
      if (!mirrorX) {
        CopyRow(drow, srow + (vl - d.left), n, key, false);
      } else {
        // Destination vl..vr-1 shows source columns dw-1-(vl-d.left) down to dw-1-(vr-1-d.left).
        CopyRow(drow, srow + (dw - (vr - d.left)), n, key, true);
      }
    }
  } else {
    // Nearest stretch: destination i of D shows source floor(i * S / D).
    const uint64_t step = ((static_cast<uint64_t>(sw) << 32) + static_cast<uint64_t>(dw) - 1) / static_cast<uint64_t>(dw);
    const int32_t n = vr - vl;
    const int64_t i0 = vl - d.left;
    std::vector<uint16_t> reversed(mirrorX ? static_cast<size_t>(sw) : 0);
    // Keyed: the row is stretched whole first and then copied with the key,
    // which the row copy does many pixels at a time without a branch each.
    std::vector<uint16_t> stretched(key.none ? 0 : static_cast<size_t>(n));
    int32_t lastRow = -1;
    for (int32_t y = vt; y < vb; ++y) {
      int32_t r = static_cast<int32_t>(static_cast<int64_t>(y - d.top) * sh / dh);
      if (mirrorY) r = sh - 1 - r;
      uint16_t* drow = dst->Row(y) + vl;
      if (r == lastRow) {
        // The same source row again.
        if (key.none) std::memcpy(drow, dst->Row(y - 1) + vl, static_cast<size_t>(n) * 2);
        else CopyRow(drow, stretched.data(), n, key, false);
        continue;
      }
      lastRow = r;
      const uint16_t* srow = sbase + static_cast<size_t>(sy0 + r) * sstride + sx0;
      if (mirrorX) {
        // Mirrored: sample the row reversed.
        ReverseRow(reversed.data(), srow, sw);
        srow = reversed.data();
      }
      if (key.none) {
        StretchRow(drow, srow, n, i0, sw, dw, step);
      } else {
        StretchRow(stretched.data(), srow, n, i0, sw, dw, step);
        CopyRow(drow, stretched.data(), n, key, false);
      }
    }
  }
  if (dst->primary) Present(*dst);
  return Ok;
}

Result BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (!Valid(dst) || !Valid(src)) return InvalidParams;
  if (dst->lost || src->lost) return SurfaceLost;
  if (dst->locked || src->locked) return Busy;
  if (Fails(headless::Op::Blt)) return Error;
  const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
  if (!Inside(s, *src)) return InvalidRect;
  const int32_t w = s.right - s.left, h = s.bottom - s.top;
  if (x < 0 || y < 0 || x > dst->width - w || y > dst->height - h) return InvalidRect;
  const Key key((flags & kBltFastSrcColorKey) != 0 && src->hasKey, src->keyLow, src->keyHigh);
  // Same surface: walk rows in the order that reads each source row before it
  // is overwritten; rows that overlap in place go through a copy.
  const bool upwards = src == dst && y > s.top;
  std::vector<uint16_t> row;
  for (int32_t i = 0; i < h; ++i) {
    const int32_t r = upwards ? h - 1 - i : i;
    const uint16_t* srow = src->Row(s.top + r) + s.left;
    uint16_t* drow = dst->Row(y + r) + x;
    if (src == dst && y == s.top) {
      row.assign(srow, srow + w);
      srow = row.data();
    }
    CopyRow(drow, srow, w, key, false);
  }
  if (dst->primary) Present(*dst);
  return Ok;
}

int LiveSurfaceCount() { return static_cast<int>(S().surfaces.size()); }

namespace headless {

void Reset() {
  S().nextIs565 = true;
  S().padding = 0;
  for (auto& in : S().inject) in = Injection{};
}

void SetFormat565(bool is565) { S().nextIs565 = is565; }

void SetPitchPadding(int bytes) { S().padding = std::clamp(bytes, 0, 4096) & ~1; }

void InjectFailure(Op op, int after, int count) {
  S().inject[static_cast<int>(op)] = Injection{std::max(after, 0), std::max(count, 0)};
}

void LoseAllSurfaces() {
  for (Surface* s : S().surfaces) s->lost = true;
}

}  // namespace headless

}  // namespace plat::dd
