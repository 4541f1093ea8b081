/*
 * Moves pictures between ".bmp" data, memory and 16-bit surfaces, and draws text from a glyph
 * sheet. Create and Load build the info block and the pixels in locals and move them into the
 * members only when nothing can fail any more, so a refused call keeps the picture held before.
 * Rows stay in the order in which they were stored, so the sign of height_ decides whether
 * StretchToSurface reads them bottom up. CaptureSurface goes the other way, filling a second
 * DibImage and taking over its buffers. DrawText needs an earlier Init and leaves clipping to
 * DrawRect.
 */
#include "adventure/images/dib_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "adventure/images/image_surface.h"
#include "platform/files.h"
#include "platform/bytes.h"

namespace {

using plat::le::Get16;
using plat::le::Put16;
using plat::le::Put32;

// Create and Load both ask this first. StretchToSurface relies on it: 1, 4 and 8 divide 8 evenly,
// so a small pixel never spans two bytes.
bool SupportedDepth(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The reader takes the fields one after the other, so the order of these statements is the file
// layout and must not change. It needs 40 bytes.
DibInfoHeader ParseInfo(plat::ByteReader& r) {
  DibInfoHeader h;
  h.size = r.U32();
  h.width = r.I32();
  h.height = r.I32();
  h.planes = r.U16();
  h.bitCount = r.U16();
  h.compression = r.U32();
  h.sizeImage = r.U32();
  h.xPelsPerMeter = r.I32();
  h.yPelsPerMeter = r.I32();
  h.clrUsed = r.U32();
  h.clrImportant = r.U32();
  return h;
}

// Writes to fixed offsets, the counterpart of ParseInfo; b must have room for 40 bytes.
void WriteInfo(uint8_t* b, const DibInfoHeader& h) {
  Put32(b + 0, h.size);
  Put32(b + 4, static_cast<uint32_t>(h.width));
  Put32(b + 8, static_cast<uint32_t>(h.height));
  Put16(b + 12, h.planes);
  Put16(b + 14, h.bitCount);
  Put32(b + 16, h.compression);
  Put32(b + 20, h.sizeImage);
  Put32(b + 24, static_cast<uint32_t>(h.xPelsPerMeter));
  Put32(b + 28, static_cast<uint32_t>(h.yPelsPerMeter));
  Put32(b + 32, h.clrUsed);
  Put32(b + 36, h.clrImportant);
}

// The most negative value cannot be negated, so Load checks the height against -kDibMaxSide before
// this is called.
int32_t AbsHeight(int32_t h) { return h < 0 ? -h : h; }

// A channel of a 16-bit pixel widened to 8 bits, and back.
struct Channel {
  uint16_t mask;
  uint8_t shift, loss;
};
// The low bits stay zero: a full 5-bit channel gives 31 << 3 = 248, not 255.
uint8_t Widen(uint16_t px, const Channel& c) { return static_cast<uint8_t>(((px & c.mask) >> c.shift) << c.loss); }

}  // namespace

// Negative arguments count as 0. A 24-bit row of 5 pixels has 120 bits: (120 + 31) / 32 = 4 words,
// so 16 bytes, of which the last is padding.
uint32_t DibStride(int32_t width, int32_t bitsPerPixel) {
  const uint64_t bits = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(bitsPerPixel, 0));
  return static_cast<uint32_t>((bits + 31) / 32 * 4);
}

DibImage::~DibImage() { Free(); }

// Leaves the object as it was when constructed, so Empty() is true again and a new Create or Load
// may follow.
void DibImage::Free() {
  info_.reset();
  pixels_.reset();
  paletteCount_ = 0;
  width_ = height_ = 0;
  size_ = stride_ = 0;
}

int DibImage::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width <= 0 || height <= 0 || width > kDibMaxSide || height > kDibMaxSide || !SupportedDepth(bitsPerPixel))
    return 0;
  const uint32_t stride = DibStride(width, bitsPerPixel);
  // Needs 64 bits: 32768 x 32768 at 32 bits is 131072 x 32768 = 2^32 bytes, which would wrap to 0
  // in 32 bits and pass the limit below.
  const uint64_t size = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (size > kDibMaxPixelBytes) return 0;
  std::unique_ptr<Info> info(new (std::nothrow) Info{});
  // The trailing parentheses zero the block. A failed allocation gives null here instead of an
  // exception, and whichever block did succeed is released on return.
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size]());
  if (!info || !pixels) return 0;
  DibInfoHeader& h = info->header;
  h.size = kDibInfoHeaderSize;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = static_cast<uint16_t>(bitsPerPixel);
  // The rows as stored, each raised to 4 bytes; not the width raised to 4
  // pixels, which overstates every 24-bit width that is not a multiple of 4.
  h.sizeImage = static_cast<uint32_t>(size);
  info_ = std::move(info);
  pixels_ = std::move(pixels);
  paletteCount_ = 0;
  width_ = width;
  height_ = height;
  size_ = static_cast<uint32_t>(size);
  stride_ = stride;
  return 1;
}

// Checks run from the headers to the pixels, and each size is tested before it is used to seek,
// allocate or read.
int DibImage::Load(FileStream& stream, const char* name) {
  const char* what = name ? name : "picture";
  auto refuse = [&](const char* why) {
    AdvDebugReport("%s: %s", what, why);
    return 0;
  };
  // Every later offset is added to this position, so the bitmap may begin anywhere in the stream.
  const uint64_t start = stream.Tell();
  // A size of 0xFFFFFFFF is taken as an unknown end; the bounds tests on offsets then pass, and
  // short data is caught by the reads and by Remaining.
  const uint64_t fileEnd = stream.Size() == 0xFFFFFFFFu ? UINT64_MAX : stream.Size();
  uint8_t fh[kDibFileHeaderSize];
  if (stream.Read(fh, sizeof fh) != sizeof fh) return refuse("shorter than a bitmap file header");
  plat::ByteReader file(fh, sizeof fh);
  const uint16_t type = file.U16();
  const uint32_t fileSize = file.U32();
  file.Skip(4);  // reserved
  const uint32_t offBits = file.U32();
  if (type != kDibFileType) return refuse("not a bitmap (no \"BM\")");
  uint8_t ih[kDibInfoHeaderSize];
  if (stream.Read(ih, sizeof ih) != sizeof ih) return refuse("truncated info header");
  plat::ByteReader infoHeader(ih, sizeof ih);
  DibInfoHeader h = ParseInfo(infoHeader);
  if (h.size < kDibInfoHeaderSize) return refuse("info header shorter than 40 bytes");
  if (h.width <= 0 || h.height == 0 || h.width > kDibMaxSide || h.height > kDibMaxSide || h.height < -kDibMaxSide)
    return refuse("picture size out of range");
  if (!SupportedDepth(h.bitCount)) return refuse("unsupported depth");
  if (h.compression != 0) return refuse("compressed pictures are not read");
  // A longer header (later versions of the format) is passed over.
  const uint64_t headerEnd = kDibFileHeaderSize + static_cast<uint64_t>(h.size);
  // A header of 124 bytes ends at 14 + 124 = 138, so the stream moves to start + 138, where the
  // palette begins.
  if (h.size > kDibInfoHeaderSize) {
    if (headerEnd > fileEnd - start || !stream.Seek(static_cast<int64_t>(start + headerEnd), 0))
      return refuse("truncated info header");
  }

  uint32_t count = h.clrUsed;
  if (h.bitCount < 16 && count == 0) {
    // The full table of the depth: 256 entries for 8 bits.
    count = 1u << h.bitCount;
    // Stored in the header too, so that it agrees with paletteCount_ and a saved copy states the
    // real number of entries.
    h.clrUsed = count;
  }
  if (count > kDibMaxPalette) return refuse("colours used beyond the 256 palette entries");
  // The pixels start at the file header's offset when it lies between the
  // headers and the end of the file (a gap after the palette is allowed);
  // otherwise right behind the palette.
  const bool offsetUsable = offBits >= headerEnd && offBits <= fileEnd - start;
  uint32_t readEntries = count;
  // The palette may not run into the pixels. With a 40-byte header and pixels at 118, (118 - 54) /
  // 4 = 16 entries are read even if 256 are declared; the others stay zero from Info{}, and
  // paletteCount_ still becomes 256.
  if (offsetUsable) readEntries = static_cast<uint32_t>(std::min<uint64_t>(count, (offBits - headerEnd) / 4));

  std::unique_ptr<Info> info(new (std::nothrow) Info{});
  if (!info) return refuse("out of memory");
  if (stream.Read(info->palette, readEntries * 4u) != readEntries * 4u) return refuse("truncated palette");

  const uint32_t stride = DibStride(h.width, h.bitCount);
  const uint64_t need = static_cast<uint64_t>(stride) * static_cast<uint64_t>(AbsHeight(h.height));
  if (need > kDibMaxPixelBytes) return refuse("pixel block too large");
  // The size the header claims (the image size, or the file size less the
  // pixel offset) must cover the rows that the width and height describe.
  uint64_t declared = h.sizeImage;
  // A header may leave the image size at 0 for plain rows; the size then comes from the file
  // header, and the test before the subtraction keeps it from wrapping.
  if (declared == 0) {
    if (fileSize < offBits) return refuse("file size below the pixel offset");
    declared = fileSize - offBits;
  }
  if (declared < need) return refuse("image size below stride x height");
  // Without a usable offset no seek is needed: the palette read has left the stream at the first
  // pixel.
  if (offsetUsable && !stream.Seek(static_cast<int64_t>(start + offBits), 0)) return refuse("bad pixel offset");
  // Tested before the allocation, so a short stream that claims a huge picture costs no memory.
  if (stream.Remaining() < need) return refuse("truncated pixels");
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[need]);
  if (!pixels) return refuse("out of memory");
  if (stream.Read(pixels.get(), need) != need) return refuse("truncated pixels");

  // The declared size may include bytes after the last row. From here on the header, size_ and the
  // buffer all describe just the rows.
  h.sizeImage = static_cast<uint32_t>(need);
  info->header = h;
  info_ = std::move(info);
  pixels_ = std::move(pixels);
  paletteCount_ = count;
  width_ = h.width;
  height_ = h.height;
  size_ = static_cast<uint32_t>(need);
  stride_ = stride;
  return 1;
}

int DibImage::LoadMember(PacArchive* archive, const char* name) {
  if (!name) return 0;
  FileStream s;
  if (!s.OpenMember(archive, name)) {
    AdvDebugReport("%s: member cannot be opened", name);
    return 0;
  }
  return Load(s, name);
}

// Rows are written as held, and the header keeps the sign of the height, so the picture loads the
// same way up.
int DibImage::SaveFile(const char* path) const {
  if (!info_ || !path) return 0;
  const uint32_t table = 4 * paletteCount_;
  const uint32_t offset = kDibFileHeaderSize + kDibInfoHeaderSize + table;
  // The vector starts zeroed, which leaves the four reserved bytes at offset 6 at 0.
  std::vector<uint8_t> out(static_cast<size_t>(offset) + size_);
  Put16(out.data(), kDibFileType);
  Put32(out.data() + 2, static_cast<uint32_t>(out.size()));
  Put32(out.data() + 10, offset);
  DibInfoHeader h = info_->header;
  // A loaded header may have been longer, but only its first 40 bytes were kept. Stating the old
  // size would make a reader skip into the palette.
  h.size = kDibInfoHeaderSize;
  WriteInfo(out.data() + kDibFileHeaderSize, h);
  std::memcpy(out.data() + kDibFileHeaderSize + kDibInfoHeaderSize, info_->palette, table);
  if (size_) std::memcpy(out.data() + offset, pixels_.get(), size_);
  if (!plat::fs::AtomicReplace(path, out.data(), out.size())) {
    AdvDebugReport("%s: the picture could not be written", path);
    return 0;
  }
  return 1;
}

int DibImage::StretchToSurface(DDSurface* surface, int32_t x, int32_t y) const {
  if (!info_ || !surface) return 0;
  DDSurfaceDesc d;
  if (DD_Lock(surface, &d) != 0) return 0;
  const PixelFormat f = PixelFormatOf(d);
  // The pitch is in bytes, while d.pixels counts 16-bit pixels.
  const int32_t pitch = d.pitch / 2;
  const int32_t rows = AbsHeight(height_);
  // The sum is taken in 64 bits because x near the top of its range would overflow. A picture
  // wholly outside gives x0 >= x1, draws nothing and still returns 1.
  const int32_t x0 = std::max(x, 0), x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + width_, d.width));
  const int32_t y0 = std::max(y, 0), y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + rows, d.height));
  const uint16_t bits = info_->header.bitCount;
  for (int32_t dy = y0; dy < y1; ++dy) {
    const int32_t r = dy - y;  // picture row from the top
    const int32_t stored = height_ > 0 ? rows - 1 - r : r;
    const uint8_t* row = pixels_.get() + static_cast<size_t>(stored) * stride_;
    uint16_t* out = d.pixels + static_cast<ptrdiff_t>(dy) * pitch;
    for (int32_t dx = x0; dx < x1; ++dx) {
      const int32_t c = dx - x;
      uint8_t red, green, blue;
      if (bits <= 8) {
        const uint32_t perByte = 8u / bits;
        const uint8_t byte = row[static_cast<uint32_t>(c) / perByte];
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 lies in byte 1 with
        // shift 8 - 4 x 2 = 0, the low half; pixel 2 has shift 4.
        const uint32_t shift = 8 - bits * (static_cast<uint32_t>(c) % perByte + 1);
        const uint8_t index = static_cast<uint8_t>((byte >> shift) & ((1u << bits) - 1));
        // An index beyond paletteCount_ still falls inside the 256-entry table and reads a zeroed
        // entry, black.
        const uint8_t* e = info_->palette[index];
        blue = e[0];
        green = e[1];
        red = e[2];
      } else if (bits == 16) {
        // 5 bits each, red highest, widened so that 31 stays full.
        const uint16_t v = Get16(row + 2 * c);
        auto wide = [](uint32_t five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
        red = wide((v >> 10) & 31);
        green = wide((v >> 5) & 31);
        blue = wide(v & 31);
      } else {
        // 24 or 32 bits; the fourth byte of a 32-bit pixel is ignored.
        const uint8_t* p = row + static_cast<size_t>(c) * (bits / 8);
        blue = p[0];
        green = p[1];
        red = p[2];
      }
      out[dx] = PackPixel(f, red, green, blue);
    }
  }
  DD_Unlock(surface);
  return 1;
}

int DibImage::CaptureSurface(DDSurface* surface) {
  DDSurfaceDesc d;
  if (!surface || DD_GetDesc(surface, &d) != 0) return 0;
  // The shot is made in a separate object, and before the lock, so a failure leaves this image
  // unchanged and the surface unlocked.
  DibImage shot;
  if (!shot.Create(d.width, d.height, 24)) return 0;
  if (DD_Lock(surface, &d) != 0) return 0;
  const PixelFormat f = PixelFormatOf(d);
  const Channel rc{f.redMask, f.redShift, f.redLoss}, gc{f.greenMask, f.greenShift, f.greenLoss},
      bc{f.blueMask, f.blueShift, f.blueLoss};
  for (int32_t y = 0; y < d.height; ++y) {
    const uint16_t* in = d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2);
    // Create set a positive height, so the surface's top row goes into the last stored row.
    uint8_t* row = shot.pixels_.get() + static_cast<size_t>(d.height - 1 - y) * shot.stride_;
    for (int32_t x = 0; x < d.width; ++x) {
      row[3 * x] = Widen(in[x], bc);
      row[3 * x + 1] = Widen(in[x], gc);
      row[3 * x + 2] = Widen(in[x], rc);
    }
  }
  DD_Unlock(surface);
  info_ = std::move(shot.info_);
  pixels_ = std::move(shot.pixels_);
  paletteCount_ = 0;
  width_ = shot.width_;
  height_ = shot.height_;
  size_ = shot.size_;
  stride_ = shot.stride_;
  return 1;
}

// Font sheets -------------------------------------------------------------------

int FontSheet::Init(ImageSurface* s, int32_t w, int32_t h, int32_t a) {
  // Nothing is checked or taken over; the sheet must outlive its use here.
  sheet = s;
  glyphWidth = w;
  glyphHeight = h;
  advance = a;
  return 1;
}

void FontSheet::DrawText(ImageSurface* dst, const char* text, int32_t x, int32_t y, int32_t mode,
                         int32_t level) const {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    // Plain char may be signed; without the cast a byte of 128 or more would be negative and pass
    // the test below.
    const uint8_t ch = static_cast<uint8_t>(*p);
    if (sheet && ch < 128) {
      // With 8 x 16 glyphs, 'A' (65) is column 1, row 4: left 8, top 64.
      const int32_t left = (ch % 16) * glyphWidth, top = (ch / 16) * glyphHeight;
      const RECT src{left, top, left + glyphWidth, top + glyphHeight};
      sheet->DrawRect(dst, x, y, &src, mode, level);
    }
    x += advance;
  }
}
