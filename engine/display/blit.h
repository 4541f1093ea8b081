// Blitters: the two clippers, the hardware blits (plain, mirrored, stretched),
// the software effect family (stipple, blend slices, add, subtract, tints,
// brightness), and the multiply and noise blitters.
//
// Pixels are 16-bit, 565 or 555, decided per blit from the destination's green
// mask. Mirroring is bit 0 (left-right) and bit 1 (top-bottom) of the mode
// word; every other bit of it is ignored here. Keyed blits skip source pixels
// equal to 0, the transparent value of the whole engine.
#pragma once
#include <cstdint>
#include <span>

#include "engine/display/display.h"

// ---------------------------------------------------------------------------
// Tables.

// 96 slices of [destination channel][source channel], 5-bit channels:
// 0 keep (0 where the source is 0), 1..30 alpha k/32, 31 copy, 32..95 additive
// with k = slice - 32.
constexpr int kBlendSlices = 96;
extern uint8_t BlendTable[kBlendSlices][32][32];
// Stipple levels 1..14 (entry 0 unused): 8 row bytes, bit n = column bit n.
extern const uint8_t StipplePatterns[15][8];
// Source advance in bytes after each destination column of a scaled blit.
constexpr int kStepTableSize = 2048;
extern int32_t StepTable[kStepTableSize];

// DD_BuildBlendTables() is declared with the display device (it runs it once).
// Fills the first min(destination width, table size) entries.
void DD_BuildStepTable(std::span<int32_t> table, int32_t dstWidth, int32_t srcWidth);

// ---------------------------------------------------------------------------
// Clipping. The bounds are the clip rect cut to the destination size, or the
// whole destination. The source rect is first cut to the source size (the
// destination position moves with a cut that lands on its left or top edge,
// so the remaining pixels stay where they were). Both return 1 when something
// is left to draw.

int DD_ClipBlt(int32_t dstWidth, int32_t dstHeight, const RECT* clip, int32_t& x, int32_t& y, RECT& src,
               int32_t srcWidth, int32_t srcHeight, uint32_t mirror);
int DD_ClipBlt(const DDSurfaceDesc& dst, const RECT* clip, int32_t& x, int32_t& y, RECT& src,
               const DDSurfaceDesc& srcDesc, uint32_t mirror);
// Trims the destination rect to the bounds and the source in proportion.
int DD_ClipStretch(int32_t dstWidth, int32_t dstHeight, const RECT* clip, RECT& dst, RECT& src,
                   int32_t srcWidth, int32_t srcHeight, uint32_t mirror);
int DD_ClipStretch(const DDSurfaceDesc& dst, const RECT* clip, RECT& dstRect, RECT& src,
                   const DDSurfaceDesc& srcDesc, uint32_t mirror);

// ---------------------------------------------------------------------------
// Hardware blits (performed by the display). 0 when clipped away, else the
// display's result (0 on success). Null source rect: the whole source.

int32_t DD_Blt(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, int32_t keyed);
int32_t DD_BltMirror(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* srcRect, uint32_t mirror,
                     int32_t keyed);
// The caller's rects are copied, never changed; null means the whole surface.
int32_t DD_BltStretch(DDSurface* dst, const RECT* dstRect, DDSurface* src, const RECT* srcRect, uint32_t mirror,
                      int32_t keyed);

// ---------------------------------------------------------------------------
// Software blits over plain pixel views: the effect family runs on these, and
// tests and benchmarks drive them directly.

struct BlitView {
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;  // in pixels
  int32_t width = 0, height = 0;
  bool is565 = true;
};
// A view of a locked surface.
BlitView DD_ViewOf(const DDSurfaceDesc& locked);

namespace blit {

enum class Kind : uint8_t {
  None,        // draws nothing
  Copy,        // d = s (what the hardware blit draws)
  Mesh,        // stipple, level 1..14
  Slices,      // each channel through its own blend slice, destination read
  FadeSlices,  // each channel through its own slice against a fixed 0 or 31
  Half,
  Add,
  AddHalf,
  AddQuarter,
  Sub,
  SubHalf,
  SubQuarter,
  Colour,      // silhouette: d = colour
  HalfColour,  // d = half of d and colour
  Darken,      // level 1..30
  Lighten,     // amount 1..31
};

struct Effect {
  Kind kind = Kind::None;
  int32_t level = 0;         // Mesh level, Darken level, Lighten amount
  uint16_t colour = 0;       // Colour, HalfColour
  uint8_t slice[3] = {};     // red, green, blue slices (Slices, FadeSlices)
  uint8_t fixedDst[3] = {};  // FadeSlices: the destination value each channel blends against
};

// The effect a member draws at a level; Kind::Copy stands for the hardware
// blit, Kind::None for nothing. Out-of-range levels and slices are clamped.
Effect Stipple(int32_t level);
Effect Alpha(int32_t level);
Effect AddLevel(int32_t level);
Effect Table(int32_t slice);
Effect TableRGB(int32_t r, int32_t g, int32_t b);
Effect AlphaRGB(int32_t r, int32_t g, int32_t b);
Effect AddRGB(int32_t r, int32_t g, int32_t b);
Effect Fade(int32_t level);
Effect Bright(int32_t level, bool scaled);
Effect BrightRGB(int32_t r, int32_t g, int32_t b);
Effect Darken(int32_t level);
Effect Lighten(int32_t amount);
Effect Simple(Kind kind, uint16_t colour = 0);

// Positioned frame: clips against clip (null: the destination's bounds),
// mirrors, skips source 0 when keyed. Returns 1 when something was drawn.
int Draw(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, const RECT* srcRect, uint32_t mirror,
         bool keyed, const RECT* clip, const Effect& e);
// Scaled frame: dstRect is trimmed in place by the clipping. At most
// kStepTableSize columns are drawn.
int DrawStretch(const BlitView& dst, RECT& dstRect, const BlitView& src, const RECT* srcRect, uint32_t mirror,
                bool keyed, const RECT* clip, const Effect& e);

// Multiply of the source area into dst at x, y, each channel x level / 32
// (level clamped to 0..31); pixels equal to key are skipped (0x10000: no key).
// Pairs of pixels are computed as one word; an odd last column is left
// untouched unless wholeRows. Clipped to clip or to the destination's bounds.
int Multiply(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, int32_t srcLeft, int32_t srcTop,
             int32_t width, int32_t height, int32_t level, uint32_t key, const RECT* clip, bool wholeRows);

// Noise brightening of the source area into dst at x, y (clipped to the
// destination), drawing with the game's random generator.
int Noise(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, const RECT* srcRect, int32_t level,
          bool skipTransparent);

}  // namespace blit

// ---------------------------------------------------------------------------
// Effect members. Positioned: (destination, x, y, source, source rect or
// null, extra arguments, mode word, keyed). Scaled: (destination, destination
// rect, source, source rect or null, ...): the destination rect is trimmed in
// place. They clip against the display's clip rectangle and return 0, or at
// the neutral levels the hardware blit's result.

#define VT_POS_ARGS DDSurface *dst, int32_t x, int32_t y, DDSurface *src, const RECT *srcRect
#define VT_STR_ARGS DDSurface *dst, RECT *dstRect, DDSurface *src, const RECT *srcRect

int32_t DD_BltMesh(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchMesh(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltAlpha(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAlpha(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltAddLevel(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAddLevel(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltTable(VT_POS_ARGS, int32_t slice, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchTable(VT_STR_ARGS, int32_t slice, uint32_t mode, int32_t keyed);
int32_t DD_BltHalf(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchHalf(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltAdd(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAdd(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltAddHalf(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAddHalf(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltAddQuarter(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAddQuarter(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltSub(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchSub(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltSubHalf(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchSubHalf(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltSubQuarter(VT_POS_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchSubQuarter(VT_STR_ARGS, uint32_t mode, int32_t keyed);
int32_t DD_BltSilhouette(VT_POS_ARGS, uint16_t colour, uint32_t mode);
int32_t DD_BltStretchSilhouette(VT_STR_ARGS, uint16_t colour, uint32_t mode);
int32_t DD_BltHalfColor(VT_POS_ARGS, uint16_t colour, uint32_t mode);
int32_t DD_BltStretchHalfColor(VT_STR_ARGS, uint16_t colour, uint32_t mode);
int32_t DD_BltFade(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchFade(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltBright(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchBright(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltDarken(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchDarken(VT_STR_ARGS, int32_t level, uint32_t mode, int32_t keyed);
int32_t DD_BltLighten(VT_POS_ARGS, int32_t amount, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchLighten(VT_STR_ARGS, int32_t amount, uint32_t mode, int32_t keyed);
int32_t DD_BltBrightRGB(VT_POS_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchBrightRGB(VT_STR_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltAlphaRGB(VT_POS_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAlphaRGB(VT_STR_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltAddRGB(VT_POS_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchAddRGB(VT_STR_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltTableRGB(VT_POS_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);
int32_t DD_BltStretchTableRGB(VT_STR_ARGS, int32_t r, int32_t g, int32_t b, uint32_t mode, int32_t keyed);

// ---------------------------------------------------------------------------
// Multiply and noise.

// Clipped to the destination surface only (not the clip rectangle); mirror
// bits are not honoured. Returns 0.
int32_t DD_BltMultiply(VT_POS_ARGS, int32_t level, uint32_t mode, int32_t keyed);
// Through a temporary surface and a hardware stretch: opaque (transparent
// source pixels show black), mirror bits honoured. Returns 1.
int32_t DD_BltStretchMultiply(DDSurface* dst, const RECT* dstRect, DDSurface* src, const RECT* srcRect,
                              int32_t level, uint32_t mode, int32_t keyed);
// Locked-pixel form of the multiply (pitches in pixels); 1 when drawn.
int DD_MultiplyPixels(const BlitView& dst, int32_t x, int32_t y, const BlitView& src, int32_t srcLeft,
                      int32_t srcTop, int32_t width, int32_t height, int32_t level, uint32_t key, const RECT* clip);
int DD_ClipMultiply(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& srcLeft, int32_t& srcTop,
                    int32_t limitWidth, int32_t limitHeight, const RECT* clip);
// Returns 1.
int32_t DD_BltNoise(VT_POS_ARGS, int32_t level, int32_t skipTransparent);

#undef VT_POS_ARGS
#undef VT_STR_ARGS
