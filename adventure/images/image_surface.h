// The adventure side's drawing surface and its picture cache.
//
// An ImageSurface holds one entry of the bitmap table (an off-screen 16-bit
// surface it owns), or is a view of the 640x480 render target that it does not
// own. As the source of DrawRect it draws in one of the eighteen modes below
// (ImageDrawMode) with a level of 0..256 (256 full strength); 2, 3, 7 and 18
// on draw nothing. Blits are clipped to the destination's clip rectangle and
// to both surfaces; the engine's blitters clip to the global clip rectangle as
// well.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"

class PacArchive;
using ArchiveGroup = PacArchive;  // one of the adventure's archive groups

// Drawing modes of DrawRect; DrawStretch takes copy, darken, brighten, alpha
// and additive, FillRect copy, alpha, additive and glitch (green noise).
enum ImageDrawMode : int32_t {
  kDrawCopy = 0,          // plain, or colour-keyed when the source's flag is set; soft edges with an edge mask
  kDrawSilhouette = 1,    // the source's opaque pixels in the colour given as level
  kDrawStipple = 4,       // stipple transparency
  kDrawDarken = 5,        // from black (level 0) to plain (256)
  kDrawBrighten = 6,      // from plain (level 0) to white (256)
  kDrawAlpha = 8,         // alpha blend (edge mask honoured)
  kDrawAdditive = 9,
  kDrawSubtractive = 10,
  kDrawGlitch = 11,       // copy with random row offsets
  kDrawScanLines = 12,    // scan-line copy: destination not read, no colour key
  kDrawBrightRGB = 13,    // per-channel brightness, additive and alpha: the level is a
  kDrawAddRGB = 14,       //   pixel whose channels, widened to 8 bits and divided by 8,
  kDrawAlphaRGB = 15,     //   are the three channel levels
  kDrawWarmGrey = 16,
  kDrawDimTint = 17,
};

// The channel layout of a locked or described surface (from its masks).
PixelFormat PixelFormatOf(const DDSurfaceDesc& desc);
// 8-bit red, green and blue packed by a format.
inline uint16_t PackPixel(const PixelFormat& f, uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> f.redLoss) << f.redShift) | ((g >> f.greenLoss) << f.greenShift) |
                               ((b >> f.blueLoss) << f.blueShift));
}

class ImageSurface {
 public:
  ImageSurface() = default;
  ImageSurface(int32_t width, int32_t height, int32_t colorKey);
  // A view of the render target held in *screen (the display's by default).
  explicit ImageSurface(DDSurface** screen);
  ImageSurface(const ImageSurface&) = delete;
  ImageSurface& operator=(const ImageSurface&) = delete;
  virtual ~ImageSurface();

  // Releases what it held, then takes a new blank bitmap of that size; clip :=
  // the whole surface. 1, or 0 (and empty) when no bitmap could be had.
  int Create(int32_t width, int32_t height, int32_t colorKey);
  // A ".bmp" member of the archive into a new surface of its size. 1 or 0
  // (empty) when the member is missing or not a readable picture.
  int LoadBitmap(ArchiveGroup* archive, const char* name, int32_t colorKey);
  // Releases, then views the 640x480 render target: clip 0,0,640,480, no key,
  // not owned.
  void AttachScreen(DDSurface** screen = &g_Display.renderTarget);
  // Gives an owned bitmap back and frees the edge mask; the object is empty.
  void Release();
  void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The rectangle, or the whole surface for none.
  void SetClipRc(const RECT* rect = nullptr);

  // The surface now held (the bitmap entry's or the render target), or null.
  DDSurface* Surface() const { return surfaceSlot ? *surfaceSlot : nullptr; }
  bool IsEmpty() const { return Surface() == nullptr; }

  // Blits with this surface as the source. 1 when something was drawn.
  int DrawRect(ImageSurface* dst, int32_t x, int32_t y, const RECT* srcRect, int32_t mode, int32_t level);
  int Draw(ImageSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level);
  // Scaled: copy, darken, brighten, alpha and additive only; null rectangles
  // mean whole surfaces.
  int DrawStretch(ImageSurface* dst, const RECT* dstRect, const RECT* srcRect, int32_t mode, int32_t level);

  // Fills with this surface as the destination; right and bottom exclusive.
  // Modes: copy (solid), alpha (256 solid), additive, glitch (green noise).
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int32_t mode, int32_t level);
  void FillRectRc(const RECT& rect, uint16_t colour, int32_t mode, int32_t level);
  void Clear();
  // Alpha only: rows alternating colour A (first row) and colour B.
  void FillRectScanlines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colourA, uint16_t colourB,
                         int32_t mode, int32_t level);
  void FillRectScanlinesRc(const RECT& rect, uint16_t colourA, uint16_t colourB, int32_t mode, int32_t level);
  void DrawHLine(int32_t x0, int32_t x1, int32_t y, uint16_t colour, int32_t mode, int32_t level);
  void DrawVLine(int32_t x, int32_t y0, int32_t y1, uint16_t colour, int32_t mode, int32_t level);
  // Top and bottom rows, then the side columns between them: no pixel twice.
  void FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int32_t mode, int32_t level);
  void FrameRectRc(const RECT& rect, uint16_t colour, int32_t mode, int32_t level);
  // One span per row from the leftmost to the rightmost edge pixel, clipped.
  void FillPolygon(const POINT* points, int32_t count, uint16_t colour);

  // Locks the whole surface: pixels and pitch (in pixels) are valid until
  // Unlock. 0 when there is no surface or it cannot be locked.
  int Lock();
  void Unlock();
  // Outside the surface nothing is stored.
  void SetPixel(int32_t x, int32_t y, uint16_t colour);
  // The top-left width x height pixels to and from a packed buffer; 0 (nothing
  // copied) when the size exceeds the surface or the lock fails.
  int ReadPixels(uint16_t* buffer, int32_t width, int32_t height);
  int WritePixels(const uint16_t* buffer, int32_t width, int32_t height);
  // Coverage 0..31 per pixel along the stair steps of the opaque shape.
  int BuildEdgeMask();
  const uint8_t* EdgeMask() const { return edgeMask.get(); }

  DDSurface** surfaceSlot = nullptr;  // &entry.surface of the bitmap table, or the render target variable
  int32_t bitmapId = -1;              // -1 when none is owned
  int32_t width = 0, height = 0;
  RECT clip{};
  int32_t colorKey = 0;  // non-zero: pixels 0 are transparent when this is a blit source
  int32_t owned = 1;
  uint16_t* pixels = nullptr;  // while locked
  int32_t pitch = 0;           // in pixels, while locked
  std::unique_ptr<uint8_t[]> edgeMask;
  int32_t maskWidth = 0, maskHeight = 0;

 private:
  // The own pixel loops of scan lines, warm grey and dim tint, and the
  // edge-mask blend at a strength of 0..32 (32: the mask copy). The rectangle
  // is clipped.
  int PixelLoop(ImageSurface* dst, int32_t x, int32_t y, const RECT& src, int32_t mode, int32_t level);
  int MaskBlend(ImageSurface* dst, int32_t x, int32_t y, const RECT& src, int32_t strength);
};

// Pictures shared by the screens, one surface per (archive, member name), the
// names compared ignoring case; counted references.
class ImageCache {
 public:
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  virtual ~ImageCache();

  void Clear();
  // The cached surface with one more reference (the key flag of a later call
  // is ignored), or a newly loaded one with count 1; null when it cannot load.
  ImageSurface* Acquire(ArchiveGroup* archive, const char* name, int32_t colorKey);
  // One reference less; the surface goes at 0. Unknown pointers are ignored.
  void Release(ImageSurface* surface);

  size_t Count() const { return entries_.size(); }
  // The references held on a cached surface; 0 when it is not cached.
  int32_t References(const ImageSurface* surface) const;

 private:
  struct Entry {
    std::unique_ptr<ImageSurface> surface;
    ArchiveGroup* archive = nullptr;
    std::string name;
    int32_t refs = 0;
  };
  std::vector<Entry> entries_;
};
