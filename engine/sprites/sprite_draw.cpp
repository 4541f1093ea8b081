/*
 * Turns sprite objects, or a bare pattern, into blits, and answers where their parts and boxes
 * lie. SPR_DrawList walks slot numbers and hands objects to the pattern drawer, the bitmap drawer
 * or their own callback. The two drawers find the surface, work out the mirrored and scaled
 * corner, and pass it to one of two dispatchers: one for plain copies at a point, one for
 * stretches into a rectangle. Mirroring and scaling act about the object's position, and a scale
 * of 256 is full size. Baking draws a task's pattern into a new bitmap and puts a bitmap object in
 * its place, so it has to run while the set is still loaded.
 */
#include "engine/sprites/sprite_draw.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/sprites/bitmap_table.h"
#include "engine/display/blit.h"
#include "engine/sprites/sprite_set.h"
#include "engine/tasks/task.h"

void (*SPR_DebugBox)(DDSurface* dst, const RECT& rect) = nullptr;

namespace {

// value * scale / 256 by an arithmetic shift, without overflow.
int32_t Scale(int64_t value, uint16_t scale) { return static_cast<int32_t>((value * scale) >> 8); }
// Stays in 64 bits so that PlaceBox can clamp afterwards. Like Scale it rounds down, not towards
// zero: at scale 128, 3 gives 1 but -3 gives -2.
int64_t ScaleWide(int64_t value, uint16_t scale) { return (value * scale) >> 8; }
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// Folds a bad slot number, an empty slot and an object of another type into one null, so callers
// need a single test before using fields that belong to one type.
SpriteObject* Typed(int32_t object, uint8_t type) {
  SpriteObject* o = SPR_GetObject(object);
  return o && o->type == type ? o : nullptr;
}

// The pattern an object shows now (its pattern offset added), or null.
const SpritePattern* CurrentPattern(const SpriteObject& o) {
  return SPR_GetPattern(o.set, static_cast<int>(o.pattern) + o.patternOffset);
}

// The sheet surface of a part, or null.
DDSurface* PartSurface(int set, const SpritePart& part) {
  // A part names its sheet by an index into the set's own bitmap list, which is turned into a
  // bitmap table number here. Both indices are checked first because they are used to read arrays.
  if (set < 0 || set >= kSpriteSetCount || part.bitmap >= kSetBitmapMax) return nullptr;
  return SPR_GetBitmapSurface(SPR_Sets[set].header.bitmaps[part.bitmap]);
}

// The part's destination corner, mirrored.
void MirroredCorner(const SpritePart& part, uint32_t flip, int32_t& dx, int32_t& dy) {
  // Mirroring about the object's position makes the negated far edge the new near edge: a part
  // from 10 to 30 starts at -30 when mirrored and still extends 20 to the right, to -10.
  dx = (flip & 1) ? -part.dst.right : part.dst.left;
  dy = (flip & 2) ? -part.dst.bottom : part.dst.top;
}

void DebugBox(DDSurface* dst, const RECT& r) {
  if (SPR_DebugBox) SPR_DebugBox(dst, r);
}

}  // namespace

// The order of the tests decides which effect wins when several bits are set, so moving a line
// changes how such modes draw. Effect blitters receive the whole mode word, which carries the
// mirror bits along.
int32_t SPR_BlitWithMode(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, uint32_t level,
                         uint16_t level2, BlitMode mode) {
  // level and level2 are read in different ways by different modes: as one signed 16-bit level
  // (0xFFF0 is -16), as a 16-bit colour, or as red and green in the two low bytes of level with a
  // signed blue in level2.
  const int32_t lv = static_cast<int16_t>(level & 0xFFFF);
  const uint16_t colour = static_cast<uint16_t>(level & 0xFFFF);
  const int32_t r = static_cast<int32_t>(level & 0xFF), g = static_cast<int32_t>((level >> 8) & 0xFF);
  const int32_t b = static_cast<int16_t>(level2);
  // Tested ahead of the others because it combines with BM_SILHOUETTE: the pair selects the
  // coloured half blit, which would be unreachable if BM_SILHOUETTE were tested first.
  if (mode & BM_HALF) {
    if (mode & BM_SILHOUETTE) return DD_BltHalfColor(dst, x, y, src, srcRect, colour, mode);
    return DD_BltHalf(dst, x, y, src, srcRect, mode, 1);
  }
  if (mode & BM_ADD) return DD_BltAdd(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_ADD_HALF) return DD_BltAddHalf(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_ADD_QUARTER) return DD_BltAddQuarter(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_SUB) return DD_BltSub(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_SUB_HALF) return DD_BltSubHalf(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_SUB_QUARTER) return DD_BltSubQuarter(dst, x, y, src, srcRect, mode, 1);
  if (mode & BM_MESH) return DD_BltMesh(dst, x, y, src, srcRect, lv, mode, 1);
  if (mode & BM_ALPHA) return DD_BltAlpha(dst, x, y, src, srcRect, lv, mode, 1);
  if (mode & BM_ADD_LEVEL) return DD_BltAddLevel(dst, x, y, src, srcRect, lv, mode, 1);
  if (mode & BM_SILHOUETTE) return DD_BltSilhouette(dst, x, y, src, srcRect, colour, mode);
  if (mode & BM_BRIGHT) return DD_BltBright(dst, x, y, src, srcRect, lv, mode, 1);
  // Opaque: no colour key and, at a point, no mirroring.
  if (mode & BM_OPAQUE) return DD_Blt(dst, x, y, src, srcRect, 0);
  // At a point, level2 is not a level for this mode: zero passes 1 as the last argument and any
  // other value passes 0. The stretched form passes 1 whatever level2 holds.
  if (mode & BM_MULTIPLY) return DD_BltMultiply(dst, x, y, src, srcRect, lv, mode, level2 == 0 ? 1 : 0);
  if (mode & BM_BRIGHT_RGB) return DD_BltBrightRGB(dst, x, y, src, srcRect, r, g, b, mode, 1);
  if (mode & BM_ALPHA_RGB) return DD_BltAlphaRGB(dst, x, y, src, srcRect, r, g, b, mode, 1);
  if (mode & BM_ADD_RGB) return DD_BltAddRGB(dst, x, y, src, srcRect, r, g, b, mode, 1);
  // Reached only when no effect bit is set, so the mirror bits are all that is left to honour.
  if (mode & (BM_MIRROR_X | BM_MIRROR_Y)) return DD_BltMirror(dst, x, y, src, srcRect, mode & 3, 1);
  return DD_Blt(dst, x, y, src, srcRect, 1);
}

// Keeps the same test order as SPR_BlitWithMode, so an object does not change effect when its
// scale moves away from 256. A new mode needs a line at the same place in both.
int32_t SPR_BlitScaledWithMode(DDSurface* dst, RECT* dstRect, DDSurface* src, const RECT* srcRect, uint32_t level,
                               uint16_t level2, BlitMode mode) {
  const int32_t lv = static_cast<int16_t>(level & 0xFFFF);
  const uint16_t colour = static_cast<uint16_t>(level & 0xFFFF);
  const int32_t r = static_cast<int32_t>(level & 0xFF), g = static_cast<int32_t>((level >> 8) & 0xFF);
  const int32_t b = static_cast<int16_t>(level2);
  if (mode & BM_HALF) {
    if (mode & BM_SILHOUETTE) return DD_BltStretchHalfColor(dst, dstRect, src, srcRect, colour, mode);
    return DD_BltStretchHalf(dst, dstRect, src, srcRect, mode, 1);
  }
  if (mode & BM_ADD) return DD_BltStretchAdd(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_ADD_HALF) return DD_BltStretchAddHalf(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_ADD_QUARTER) return DD_BltStretchAddQuarter(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_SUB) return DD_BltStretchSub(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_SUB_HALF) return DD_BltStretchSubHalf(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_SUB_QUARTER) return DD_BltStretchSubQuarter(dst, dstRect, src, srcRect, mode, 1);
  if (mode & BM_MESH) return DD_BltStretchMesh(dst, dstRect, src, srcRect, lv, mode, 1);
  if (mode & BM_ALPHA) return DD_BltStretchAlpha(dst, dstRect, src, srcRect, lv, mode, 1);
  if (mode & BM_ADD_LEVEL) return DD_BltStretchAddLevel(dst, dstRect, src, srcRect, lv, mode, 1);
  if (mode & BM_SILHOUETTE) return DD_BltStretchSilhouette(dst, dstRect, src, srcRect, colour, mode);
  if (mode & BM_BRIGHT) return DD_BltStretchBright(dst, dstRect, src, srcRect, lv, mode, 1);
  // Opaque: no colour key, but the stretch still mirrors.
  if (mode & BM_OPAQUE) return DD_BltStretch(dst, dstRect, src, srcRect, mode & 3, 0);
  if (mode & BM_MULTIPLY) return DD_BltStretchMultiply(dst, dstRect, src, srcRect, lv, mode, 1);
  if (mode & BM_BRIGHT_RGB) return DD_BltStretchBrightRGB(dst, dstRect, src, srcRect, r, g, b, mode, 1);
  if (mode & BM_ALPHA_RGB) return DD_BltStretchAlphaRGB(dst, dstRect, src, srcRect, r, g, b, mode, 1);
  if (mode & BM_ADD_RGB) return DD_BltStretchAddRGB(dst, dstRect, src, srcRect, r, g, b, mode, 1);
  // Needs no separate mirror case, since the plain stretch takes the two mirror bits itself.
  return DD_BltStretch(dst, dstRect, src, srcRect, mode & 3, 1);
}

int SPR_DrawPatternObject(DDSurface* dst, int32_t object) {
  const SpriteObject* o = Typed(object, SPR_TYPE_PATTERN);
  if (!o || !o->visible) return 0;
  // A pattern whose set is no longer loaded (an object the baking did not
  // reach) draws nothing.
  const SpritePattern* pat = CurrentPattern(*o);
  if (!pat) return 0;
  // The object's and the pattern's mirror bits cancel when both are set. This value only places
  // the parts; whether a part's pixels are mirrored also depends on the part's own bits, joined in
  // below.
  const uint32_t flip = (pat->mirror ^ o->blitMode) & 3;
  // z is height above the ground point, so a larger z moves the sprite up the screen.
  const int32_t baseY = o->y - o->z;
  for (size_t i = 0; i < pat->parts.size(); ++i) {
    const SpritePart& part = pat->parts[i];
    DDSurface* sheet = PartSurface(o->set, part);
    if (!sheet) continue;
    int32_t dx = 0, dy = 0;
    MirroredCorner(part, flip, dx, dy);
    BlitMode mode;
    // An effect on the object replaces the part's effect, and only the mirror bits are combined.
    // With blitMode 0x9 and part.mode 0x41 on an unmirrored pattern the result is 0x8: the add
    // stays, the part's alpha is dropped and the two mirrors cancel. With no effect on the object,
    // blitMode 0x1 gives 0x40, the part's own alpha.
    if (o->blitMode & ~3u)
      mode = o->blitMode ^ ((part.mode ^ pat->mirror) & 3u);
    else
      mode = part.mode ^ (pat->mirror & 3u) ^ (o->blitMode & 3u);
    const int32_t dw = Width(part.dst), dh = Height(part.dst);
    RECT drawn;
    // Full scale alone is not enough for the plain copy: a part may itself be stored with a
    // destination size that differs from its source, and then it has to be stretched.
    if (o->scaleX == 256 && o->scaleY == 256 && dw == Width(part.src) && dh == Height(part.src)) {
      const int32_t px = o->x + SPR_DrawOffsetX + dx, py = baseY + SPR_DrawOffsetY + dy;
      SPR_BlitWithMode(dst, px, py, sheet, &part.src, o->level, o->level2, mode);
      drawn = RECT{px, py, px + Width(part.src), py + Height(part.src)};
    } else {
      // The corner offset is scaled but the object's position is not, so parts draw together
      // towards that position. Right and bottom are built from the scaled size, which keeps a
      // part's size independent of how its corner rounds.
      drawn.left = o->x + SPR_DrawOffsetX + (o->scaleX == 256 ? dx : Scale(dx, o->scaleX));
      drawn.right = drawn.left + (o->scaleX == 256 ? dw : Scale(dw, o->scaleX));
      drawn.top = baseY + SPR_DrawOffsetY + (o->scaleY == 256 ? dy : Scale(dy, o->scaleY));
      drawn.bottom = drawn.top + (o->scaleY == 256 ? dh : Scale(dh, o->scaleY));
      // Has to come before the blit, which uses the rectangle and may trim it to the clip. The
      // outline drawn afterwards therefore shows what is left of it.
      if (o->centre) SPR_CentrePartRect(object, static_cast<int32_t>(i), &drawn);
      SPR_BlitScaledWithMode(dst, &drawn, sheet, &part.src, o->level, o->level2, mode);
    }
    DebugBox(dst, drawn);
  }
  return 1;
}

int SPR_DrawBitmapObject(DDSurface* dst, int32_t object) {
  const SpriteObject* o = Typed(object, SPR_TYPE_BITMAP);
  if (!o || !o->visible) return 0;
  DDSurface* src = SPR_GetBitmapSurface(o->bitmap);
  if (!src) return 0;
  RECT drawn;
  // width and height are the size to show and may differ from the source rectangle, in which case
  // the bitmap is stretched even at full scale.
  if (o->scaleX == 256 && o->scaleY == 256 && o->width == Width(o->src) && o->height == Height(o->src)) {
    const int32_t px = o->x + o->offsetX + SPR_DrawOffsetX, py = o->y + o->offsetY - o->z + SPR_DrawOffsetY;
    SPR_BlitWithMode(dst, px, py, src, &o->src, o->level, o->level2, o->blitMode);
    drawn = RECT{px, py, px + Width(o->src), py + Height(o->src)};
  } else {
    // The offset is scaled together with the size, so a baked bitmap shrinks towards the object's
    // position as its pattern would.
    drawn.left = o->x + SPR_DrawOffsetX + (o->scaleX == 256 ? o->offsetX : Scale(o->offsetX, o->scaleX));
    drawn.right = drawn.left + (o->scaleX == 256 ? o->width : Scale(o->width, o->scaleX));
    drawn.top = o->y - o->z + SPR_DrawOffsetY + (o->scaleY == 256 ? o->offsetY : Scale(o->offsetY, o->scaleY));
    drawn.bottom = drawn.top + (o->scaleY == 256 ? o->height : Scale(o->height, o->scaleY));
    if (o->centre) SPR_CentreBitmapRect(object, &drawn);
    SPR_BlitScaledWithMode(dst, &drawn, src, &o->src, o->level, o->level2, o->blitMode);
  }
  DebugBox(dst, drawn);
  return 1;
}

// List order is drawing order, so later entries cover earlier ones. Empty slots are passed over,
// and a null list draws nothing.
void SPR_DrawList(const int16_t* list) {
  if (!list) return;
  DDSurface* target = SPR_GetRenderTarget();
  for (; *list >= 0; ++list) {
    const int32_t i = *list;
    const SpriteObject* o = SPR_GetObject(i);
    if (!o) continue;
    switch (o->type) {
      case SPR_TYPE_PATTERN:
        if (target) SPR_DrawPatternObject(target, i);
        break;
      case SPR_TYPE_BITMAP:
        if (target) SPR_DrawBitmapObject(target, i);
        break;
      case SPR_TYPE_CALLBACK:
        // Callbacks run even without a render target, because they are given only the slot number
        // and not a surface.
        if (o->callback) o->callback(i);
        break;
      default:
        break;
    }
  }
}

// Needs the set loaded but no object, so no scale, level or object effect applies and the parts
// draw with their own modes.
void SPR_DrawPattern(DDSurface* dst, int32_t set, int32_t pattern, int32_t x, int32_t y) {
  const SpritePattern* pat = SPR_GetPattern(set, pattern);
  if (!pat) return;
  RECT bounds;
  SPR_GetPatternBounds(set, pattern, &bounds);
  for (const SpritePart& part : pat->parts) {
    DDSurface* sheet = PartSurface(set, part);
    if (!sheet) continue;
    int32_t dx = 0, dy = 0;
    MirroredCorner(part, pat->mirror, dx, dy);
    // Subtracting the bounds moves the whole pattern so that its leftmost and topmost edges land
    // on x, y. With bounds.left at -30, a part at -30 is drawn at x and one at -10 at x + 20.
    const int32_t px = x + dx - bounds.left, py = y + dy - bounds.top;
    const int32_t dw = Width(part.dst), dh = Height(part.dst);
    if (dw == Width(part.src) && dh == Height(part.src)) {
      SPR_BlitWithMode(dst, px, py, sheet, &part.src, 0, 0, part.mode);
    } else {
      RECT r{px, py, px + dw, py + dh};
      SPR_BlitScaledWithMode(dst, &r, sheet, &part.src, 0, 0, part.mode);
    }
  }
}

void SPR_GetPatternBounds(int32_t set, int32_t pattern, RECT* out) {
  if (!out) return;
  *out = RECT{0, 0, 0, 0};
  const SpritePattern* pat = SPR_GetPattern(set, pattern);
  if (!pat) return;
  for (size_t i = 0; i < pat->parts.size(); ++i) {
    const SpritePart& part = pat->parts[i];
    // Skipped just as SPR_DrawPattern skips it, so a part that cannot be drawn does not widen the
    // bounds.
    if (!PartSurface(set, part)) continue;
    int32_t dx = 0, dy = 0;
    MirroredCorner(part, pat->mirror, dx, dy);
    const RECT r{dx, dy, dx + Width(part.dst), dy + Height(part.dst)};
    if (i == 0) {
      *out = r;
    } else {
      if (r.left < out->left) out->left = r.left;
      if (r.top < out->top) out->top = r.top;
      if (r.right > out->right) out->right = r.right;
      if (r.bottom > out->bottom) out->bottom = r.bottom;
    }
  }
}

// A part of zero or more asks for that part, a negative one for the union of all parts. When 0 is
// returned, out is left as it was.
int SPR_GetPartRect(int32_t object, int32_t part, RECT* out, int scaled) {
  const SpriteObject* o = Typed(object, SPR_TYPE_PATTERN);
  if (!o || !out) return 0;
  const SpritePattern* pat = CurrentPattern(*o);
  if (!pat) return 0;
  auto one = [&](const SpritePart& p) {
    int32_t dx = 0, dy = 0;
    MirroredCorner(p, pat->mirror, dx, dy);
    const int32_t w = Width(p.dst), h = Height(p.dst);
    if (!scaled) return RECT{dx, dy, dx + w, dy + h};
    RECT r;
    r.left = Scale(dx, o->scaleX);
    r.right = r.left + Scale(w, o->scaleX);
    r.top = Scale(dy, o->scaleY);
    r.bottom = r.top + Scale(h, o->scaleY);
    return r;
  };
  if (part >= 0) {
    if (static_cast<size_t>(part) >= pat->parts.size()) return 0;
    *out = one(pat->parts[static_cast<size_t>(part)]);
    return 1;
  }
  *out = RECT{999, 999, -999, -999};
  for (const SpritePart& p : pat->parts) {
    const RECT r = one(p);
    if (r.left < out->left) out->left = r.left;
    if (r.top < out->top) out->top = r.top;
    if (r.right > out->right) out->right = r.right;
    if (r.bottom > out->bottom) out->bottom = r.bottom;
  }
  return 1;
}

// Built from the source rectangle and mirrored about zero: a source from 10 to 30 becomes -30 to
// -10. The unscaled size is taken first because the scaled right and bottom are computed from it.
int SPR_GetBitmapObjectRect(int32_t object, RECT* out, int scaled) {
  const SpriteObject* o = Typed(object, SPR_TYPE_BITMAP);
  if (!o || !out) return 0;
  const int32_t w = Width(o->src), h = Height(o->src);
  RECT r;
  r.left = (o->blitMode & 1) ? -o->src.right : o->src.left;
  r.top = (o->blitMode & 2) ? -o->src.bottom : o->src.top;
  r.right = r.left + w;
  r.bottom = r.top + h;
  if (scaled) {
    r.left = Scale(r.left, o->scaleX);
    r.right = r.left + Scale(w, o->scaleX);
    r.top = Scale(r.top, o->scaleY);
    r.bottom = r.top + Scale(h, o->scaleY);
  }
  *out = r;
  return 1;
}

void SPR_CentrePartRect(int32_t object, int32_t part, RECT* rect) {
  const SpriteObject* o = Typed(object, SPR_TYPE_PATTERN);
  if (!o || !rect) return;
  const SpritePattern* pat = CurrentPattern(*o);
  if (!pat || part < 0 || static_cast<size_t>(part) >= pat->parts.size()) return;
  const SpritePart& p = pat->parts[static_cast<size_t>(part)];
  // Half the size lost to scaling is added to both edges, which keeps the size and restores the
  // middle. A part 40 wide at scale 128 is drawn 20 wide and moves by (40 - 20) >> 1 = 10, so 0 to
  // 20 becomes 10 to 30. When enlarged, the shift is negative.
  const int32_t sx = (Width(p.src) - Scale(Width(p.dst), o->scaleX)) >> 1;
  const int32_t sy = (Height(p.src) - Scale(Height(p.dst), o->scaleY)) >> 1;
  rect->left += sx;
  rect->right += sx;
  rect->top += sy;
  rect->bottom += sy;
}

void SPR_CentreBitmapRect(int32_t object, RECT* rect) {
  const SpriteObject* o = Typed(object, SPR_TYPE_BITMAP);
  if (!o || !rect) return;
  RECT scaled;
  SPR_GetBitmapObjectRect(object, &scaled, 1);
  const int32_t sx = (o->width - Width(scaled)) >> 1;
  const int32_t sy = (o->height - Height(scaled)) >> 1;
  rect->left += sx;
  rect->right += sx;
  rect->top += sy;
  rect->bottom += sy;
}

// A pattern object is represented by its first part alone. Callback objects have no rectangle and
// leave out untouched, as does a failed lookup, so the caller should set it beforehand.
void SPR_GetBounds(int32_t object, RECT* out) {
  const SpriteObject* o = SPR_GetObject(object);
  if (!o || !out) return;
  if (o->type == SPR_TYPE_PATTERN) {
    if (!SPR_GetPartRect(object, 0, out, 1)) return;
    if (o->centre) SPR_CentrePartRect(object, 0, out);
  } else if (o->type == SPR_TYPE_BITMAP) {
    SPR_GetBitmapObjectRect(object, out, 1);
    if (o->centre) SPR_CentreBitmapRect(object, out);
  }
}

namespace {

// A box as stored, mirrored and scaled as the object shows it.
RECT PlaceBox(const SpriteObject& o, const RECT& b) {
  const bool mx = (o.blitMode & 1) != 0, my = (o.blitMode & 2) != 0;
  const int64_t bl = b.left, bt = b.top, br = b.right, bb = b.bottom;
  int64_t l, t, r, btm;
  if (o.scaleX != 256) {
    // Mirroring swaps the edges: a box from 10 to 30 at scale 128 becomes -15 to -5. Each edge is
    // scaled by itself, not as left plus width, so a box inside another one stays inside it after
    // rounding. SPR_GetSetBoxBounds relies on that.
    l = ScaleWide(mx ? -br : bl, o.scaleX);
    r = ScaleWide(mx ? -bl : br, o.scaleX);
  } else {
    l = mx ? -br : bl;
    r = l + (br - bl);
  }
  if (o.scaleY != 256) {
    t = ScaleWide(my ? -bb : bt, o.scaleY);
    btm = ScaleWide(my ? -bt : bb, o.scaleY);
  } else {
    t = my ? -bb : bt;
    btm = t + (bb - bt);
  }
  return RECT{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(btm)};
}

}  // namespace

int SPR_GetBox(int32_t object, int32_t box, RECT* out) {
  const SpriteObject* o = Typed(object, SPR_TYPE_PATTERN);
  if (!o || !out || box < 0 || box >= kPatternBoxes) return 0;
  const SpritePattern* pat = CurrentPattern(*o);
  if (!pat) return 0;
  // Boxes are read as stored (a box no hit test uses may hold anything), so
  // they are measured in 64 bits and the result is kept within 32.
  *out = PlaceBox(*o, pat->boxes[box]);
  return 1;
}

// Boxes are united as stored, before any mirroring or scaling, so one result serves every object
// of the set once SPR_PlaceBox has placed it. out is written only when a box was found.
int SPR_GetSetBoxBounds(int set, uint32_t boxMask, RECT* out) {
  if (!out || set < 0 || set >= kSpriteSetCount || !SPR_Sets[set].loaded) return 0;
  bool any = false;
  RECT u{};
  for (const SpritePattern& p : SPR_Sets[set].patterns)
    for (uint32_t m = boxMask; m != 0; m &= m - 1) {
      const int box = std::countr_zero(m);
      // Bits come lowest first, m &= m - 1 clearing the one just handled, so the rest of the mask
      // is out of range as well.
      if (box >= kPatternBoxes) break;
      const RECT& b = p.boxes[box];
      if (b.right <= b.left || b.bottom <= b.top) continue;
      // The first box is copied, not united, since the zeroed start value would pull the origin
      // into the result.
      if (!any) {
        u = b;
        any = true;
      } else {
        u = RECT{std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right), std::max(u.bottom, b.bottom)};
      }
    }
  if (any) *out = u;
  return any ? 1 : 0;
}

int SPR_PlaceBox(int32_t object, const RECT& stored, RECT* out) {
  const SpriteObject* o = Typed(object, SPR_TYPE_PATTERN);
  if (!o || !out) return 0;
  *out = PlaceBox(*o, stored);
  return 1;
}

void SPR_BakeTaskSprite(int32_t task) {
  TASK* t = TASK_Get(task);
  if (!t || !t->disp) return;
  TaskDisplay* d = t->disp;
  const SpriteObject* o = Typed(d->sprite, SPR_TYPE_PATTERN);
  if (!o) return;
  // Copied by value because SPR_FreeObject deletes the record, and the pattern, position and
  // effects are still needed below.
  const SpriteObject noted = *o;
  SPR_FreeObject(&d->sprite);
  RECT bounds;
  SPR_GetPatternBounds(noted.set, noted.pattern, &bounds);
  // The task gives up a bitmap it held before, so that reference is not lost.
  SPR_ReleaseBitmap(&d->bitmap);
  // If this fails, SPR_CreateBitmapObject refuses the number and the task ends up with sprite -1.
  d->bitmap = SPR_CreateBitmap(Width(bounds), Height(bounds), 0);
  if (DDSurface* s = SPR_GetBitmapSurface(d->bitmap)) SPR_DrawPattern(s, noted.set, noted.pattern, 0, 0);
  // The slot released above guarantees that one is free; it need not be the same one, as the
  // lowest free slot is taken.
  const int32_t slot = SPR_FindFreeObject();
  d->sprite = slot;
  if (slot < 0) return;
  if (!SPR_CreateBitmapObject(slot, task, noted.priority, noted.x, noted.y, d->bitmap, nullptr)) {
    d->sprite = -1;
    return;
  }
  SpriteObject* b = SPR_Objects[slot];
  // The pattern was drawn with its bounds at 0, 0 of the bitmap, so the bounds' corner becomes the
  // offset that puts it back in place: with bounds.left at -30 the bitmap starts at x - 30.
  b->offsetX = bounds.left;
  b->offsetY = bounds.top;
  b->blitMode = noted.blitMode;
  b->level = noted.level;
  b->level2 = noted.level2;
  b->centre = noted.centre;
}

// Call this before the set is unloaded, since baking still reads its patterns and sheets. Baking
// does not change the task links, so the list can be walked meanwhile. Only disp->sprite is
// examined.
void SPR_BakeSetUsers(int32_t set) {
  if (!TASK_PoolReady()) return;
  for (int32_t i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    TASK* t = TASK_DATA.rec[i];
    if (!t->disp) continue;
    const SpriteObject* o = Typed(t->disp->sprite, SPR_TYPE_PATTERN);
    if (o && o->set == set) SPR_BakeTaskSprite(i);
  }
}
