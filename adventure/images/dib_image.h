// Device-independent bitmaps in the ".bmp" layout, and font sheets that draw
// single-byte text from a 16-column grid of glyphs.
//
// ".bmp" file, little-endian:
//   0   14  file header: "BM", u32 file size, two u16 reserved, u32 pixel offset
//   14  40  info header (DibInfoHeader)
//   54  4n  palette: n entries of blue, green, red, 0
//   ..      pixels: rows of stride bytes (a multiple of 4), bottom row first
//           unless the height is negative
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/services.h"

class FileStream;
class PacArchive;
class ImageSurface;

struct DibInfoHeader {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // negative: rows top first
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;  // 0: plain rows
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
static_assert(sizeof(DibInfoHeader) == 40);
static_assert(offsetof(DibInfoHeader, width) == 4);
static_assert(offsetof(DibInfoHeader, height) == 8);
static_assert(offsetof(DibInfoHeader, planes) == 12);
static_assert(offsetof(DibInfoHeader, bitCount) == 14);
static_assert(offsetof(DibInfoHeader, compression) == 16);
static_assert(offsetof(DibInfoHeader, sizeImage) == 20);
static_assert(offsetof(DibInfoHeader, clrUsed) == 32);
static_assert(offsetof(DibInfoHeader, clrImportant) == 36);

constexpr uint16_t kDibFileType = 19778;  // "BM"
constexpr uint32_t kDibFileHeaderSize = 14;
constexpr uint32_t kDibInfoHeaderSize = 40;
constexpr uint32_t kDibMaxPalette = 256;
// Largest side and pixel block a picture may claim.
constexpr int32_t kDibMaxSide = 32768;
constexpr uint32_t kDibMaxPixelBytes = 256u << 20;

// Bytes of one row: the row's bits raised to a whole number of 4-byte words.
uint32_t DibStride(int32_t width, int32_t bitsPerPixel);

class DibImage {
 public:
  // The info block: the header and room for the whole palette.
  struct Info {
    DibInfoHeader header;
    uint8_t palette[kDibMaxPalette][4];  // blue, green, red, 0
  };

  DibImage() = default;
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;
  virtual void Reserved() {}
  virtual ~DibImage();

  void Free();
  // A zero-filled image without palette; 0 (nothing changed) for a size of 0 or
  // less, beyond kDibMaxSide, or a depth other than 1, 4, 8, 16, 24 and 32.
  int Create(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Reads a ".bmp" from the stream's position. 0 for anything that is not a
  // whole plain picture (reported, with name when given); the image held
  // before is then kept.
  int Load(FileStream& stream, const char* name = nullptr);
  int LoadMember(PacArchive* archive, const char* name);
  // Writes the file through the atomic replace: 0 (reported, any previous file
  // kept) when there is no image or the file cannot be written whole.
  int SaveFile(const char* path) const;
  // Copies the whole picture at its own size to (x, y) of a 16-bit surface,
  // each channel packed by the surface's masks; clipped to the surface. 0
  // without image or when the surface cannot be locked.
  int StretchToSurface(DDSurface* surface, int32_t x, int32_t y) const;
  // A new 24-bit image of the surface's size holding its pixels (rows bottom
  // first, each channel widened to 8 bits by the surface's masks).
  int CaptureSurface(DDSurface* surface);

  bool Empty() const { return !info_; }
  const DibInfoHeader* Header() const { return info_ ? &info_->header : nullptr; }
  // The whole 256 x 4 table as bytes (a pointer to its first row would cover 4).
  const uint8_t* Palette() const { return info_ ? reinterpret_cast<const uint8_t*>(info_->palette) : nullptr; }
  uint8_t* Pixels() { return pixels_.get(); }
  const uint8_t* Pixels() const { return pixels_.get(); }
  uint32_t PaletteCount() const { return paletteCount_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }  // as stored: negative for rows top first
  uint32_t Size() const { return size_; }
  uint32_t Stride() const { return stride_; }

 private:
  std::unique_ptr<Info> info_;
  std::unique_ptr<uint8_t[]> pixels_;
  uint32_t paletteCount_ = 0;
  int32_t width_ = 0, height_ = 0;
  uint32_t size_ = 0;
  uint32_t stride_ = 0;
};

// Text from a picture of glyphs: byte ch is the cell at column ch mod 16, row
// ch / 16. The sheet is not owned.
class FontSheet {
 public:
  FontSheet() = default;
  virtual ~FontSheet() = default;
  int Init(ImageSurface* sheet, int32_t glyphWidth, int32_t glyphHeight, int32_t advance);
  // Draws each byte of the NUL-terminated text at (x, y) with DrawRect's mode
  // and level, then moves x on by the advance. Bytes 128 and above have no
  // glyph: nothing is drawn for them, the advance still applies.
  void DrawText(ImageSurface* dst, const char* text, int32_t x, int32_t y, int32_t mode, int32_t level) const;

  ImageSurface* sheet = nullptr;
  int32_t glyphWidth = 0, glyphHeight = 0;
  int32_t advance = 0;
};
