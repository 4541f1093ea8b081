/*
 * Turns ".bmp" and ".grp" pictures into 16-bit surfaces and carries the pixels of a surface
 * through a block of memory. A reader fetches the file into a byte vector, a parser checks the
 * header and sizes against the bytes present and fills a DibBlock or GrpImage, and a draw routine
 * clips the picture and converts it row by row to the 565 or 555 layout of the locked surface. The
 * draw routines index the picture data without checking it again, so their input has to come from
 * a successful parse. In 8-bit pictures index 255 becomes pixel 0 and a real colour that packs to
 * 0 becomes 1, which keeps the two apart. Failures come back as 0 or null.
 */
#include "engine/display/image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/display/pack.h"
#include "engine/shell/utility.h"
#include "platform/files.h"
#include "platform/bytes.h"

namespace {

using plat::le::Get16;
using plat::le::Get32;
using plat::le::Put32;

// The case folding touches s alone, so tail must be given in lower case: "A.GRP" matches ".grp"
// with ignoreCase, while "A.BMP" does not match ".bmp" without it.
bool EndsWith(std::string_view s, std::string_view tail, bool ignoreCase) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (ignoreCase && a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The two fixed packing formulas of the image converters.
inline uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  // Drops the low 3, 2 and 3 bits of r, g and b: 255, 128, 8 gives 0xf800 | 0x0400 | 1 = 0xfc01.
  return static_cast<uint16_t>(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3));
}
inline uint16_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
  // Green keeps five bits here and bit 15 stays clear: 255, 128, 8 gives 0x7c00 | 0x0200 | 1 =
  // 0x7e01.
  return static_cast<uint16_t>(((r & 0xf8) << 7) | ((g & 0xf8) << 2) | (b >> 3));
}
inline uint16_t Pack(bool is565, uint32_t r, uint32_t g, uint32_t b) {
  return is565 ? Pack565(r, g, b) : Pack555(r, g, b);
}

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// Size of a ".grp" body for its header, 0 for an unknown depth.
uint64_t GrpBodySize(uint16_t depth, uint64_t pixels) {
  switch (depth) {
    // One index byte per pixel, then 256 palette entries of three bytes: 10 x 10 pixels take 100 +
    // 768 = 868 bytes.
    case 8: return pixels + 768;
    case 15:
    case 16: return pixels * 2;
    case 24: return pixels * 3;
    default: return 0;
  }
}

// The part of an image of imgW x imgH that lands in a surface of dstW x dstH
// at x, y: the source rect is cut to the image, then clipped against the
// surface's own bounds. False when nothing is left.
bool ClipImage(int32_t dstW, int32_t dstH, int32_t imgW, int32_t imgH, int32_t& x, int32_t& y, const RECT* src,
               RECT& s) {
  if (src) {
    s = *src;
    // A source rect that starts left of the image moves the destination right by the missing
    // columns, so the remaining pixels keep their places: left -5 at x 10 becomes left 0 at x 15.
    if (s.left < 0) {
      const int64_t nx = int64_t{x} - s.left;
      if (nx >= dstW) return false;
      x = static_cast<int32_t>(nx);
      s.left = 0;
    }
    if (s.top < 0) {
      const int64_t ny = int64_t{y} - s.top;
      if (ny >= dstH) return false;
      y = static_cast<int32_t>(ny);
      s.top = 0;
    }
    s.right = std::min(s.right, imgW);
    s.bottom = std::min(s.bottom, imgH);
  } else {
    s = RECT{0, 0, imgW, imgH};
  }
  // Also catches inverted rects and those that lie wholly outside the image, whose edges have
  // crossed after the cuts above.
  if (s.left >= s.right || s.top >= s.bottom) return false;
  // Horizontal, then vertical; 64-bit so that extreme positions cannot wrap.
  if (x >= dstW) return false;
  // Columns left of the surface are skipped in the source: x -3 with left 0 becomes x 0 with left
  // 3. The limit at s.right keeps the result in 32 bits, and the test below then finds the rect
  // empty.
  if (x < 0) {
    s.left = static_cast<int32_t>(std::min<int64_t>(int64_t{s.left} - x, s.right));
    x = 0;
  }
  // Cuts the right edge to the room left in the surface: x 600 in a 640 wide surface with source 0
  // to 100 leaves 0 to 40.
  if (int64_t{x} + (s.right - s.left) > dstW) s.right = s.left - x + dstW;
  if (s.left >= s.right) return false;
  if (y >= dstH) return false;
  if (y < 0) {
    s.top = static_cast<int32_t>(std::min<int64_t>(int64_t{s.top} - y, s.bottom));
    y = 0;
  }
  if (int64_t{y} + (s.bottom - s.top) > dstH) s.bottom = s.top - y + dstH;
  return s.top < s.bottom;
}

// Locks the surface, clips and calls row(dstRow, imageRow, firstColumn, count) for each row.
template <typename RowFn>
void DrawImage(DDSurface* surface, int32_t x, int32_t y, int32_t imgW, int32_t imgH, const RECT* src, RowFn row) {
  DDSurfaceDesc desc;
  // A surface that cannot be locked is left undrawn, and the caller is not told.
  if (DD_Lock(surface, &desc) != plat::dd::Ok) return;
  RECT s;
  if (ClipImage(desc.width, desc.height, imgW, imgH, x, y, src, s)) {
    const bool is565 = DD_Is565(desc);
    const int32_t n = s.right - s.left;
    for (int32_t r = s.top; r < s.bottom; ++r) {
      // The pitch counts bytes and may be larger than width * 2, so the row is found in bytes
      // first; x is added after the cast and counts pixels. ClipImage has made x and y
      // non-negative by now.
      auto* d = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(desc.pixels) +
                                            static_cast<size_t>(y + r - s.top) * static_cast<size_t>(desc.pitch)) +
                x;
      row(d, r, s.left, n, is565);
    }
  }
  // Runs for an empty clip result too, since the lock was taken before clipping to learn the
  // surface size.
  DD_Unlock(surface);
}

}  // namespace

// --- ".bmp" ------------------------------------------------------------

int DD_ParseBmp(const uint8_t* data, size_t size, DibBlock& out) {
  // Cleared first, so each failing return leaves an empty block, which DD_DrawDibToSurface
  // ignores.
  out = DibBlock{};
  plat::ByteReader file(data, size);
  const uint16_t type = file.U16();
  const uint32_t bfSize = file.U32();
  file.Skip(4);  // reserved
  const uint32_t bfOffBits = file.U32();
  if (!file.Ok() || type != ('B' | ('M' << 8))) return 0;
  // The size in the file header sets the end of the block; bytes after it are ignored. The lower
  // limit of 54 also keeps the subtraction below from wrapping.
  if (bfSize < kFileHeader + kInfoHeader || bfSize > size) return 0;
  // The block after the file header, as far as the file header says.
  const size_t blkSize = bfSize - kFileHeader;
  const std::span<const uint8_t> block = file.Span(blkSize);
  plat::ByteReader info(block);
  const uint32_t biSize = info.U32();
  const int32_t width = info.I32();
  const int32_t height = info.I32();
  info.Skip(2);  // planes
  const uint16_t bitCount = info.U16();
  const uint32_t compression = info.U32();
  info.Skip(12);  // image size, resolution
  const uint32_t clrUsed = info.U32();
  if (!file.Ok() || !info.Ok()) return 0;
  if (biSize < kInfoHeader || biSize > blkSize) return 0;
  const uint8_t* blk = block.data();
  // A negative height means rows stored top-down in this format. Such files are refused, because
  // the draw routine counts rows from the bottom.
  if (width <= 0 || height <= 0) return 0;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return 0;
  if (compression != 0 && compression != 3) return 0;  // only uncompressed bits (and bit-field masks)
  uint64_t tableCount = 0, tableBytes = 0;
  if (compression == 3) {
    // Room for three 4-byte masks after the header. They are not a palette, so tableCount stays 0.
    tableBytes = 12;
  } else if (clrUsed) {
    tableCount = clrUsed;
    // The count is 64-bit, so a count of 0x40000000 gives 2^32 bytes and fails the size test
    // below, where 32-bit arithmetic would wrap to 0.
    tableBytes = tableCount * 4;
  } else if (bitCount <= 8) {
    tableCount = uint64_t{1} << bitCount;
    tableBytes = tableCount * 4;
  }
  const uint64_t tableEnd = uint64_t{biSize} + tableBytes;
  if (tableEnd > blkSize) return 0;
  // The first test keeps the subtraction from wrapping; the second demands that the pixel bits
  // start after the colour table.
  if (bfOffBits < kFileHeader || bfOffBits - kFileHeader < tableEnd) return 0;
  const uint64_t bitsOffset = bfOffBits - kFileHeader;
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes for 9 bytes of colour.
  const uint64_t stride = (uint64_t{bitCount} * static_cast<uint64_t>(width) + 31) / 32 * 4;
  const uint64_t bitsSize = stride * static_cast<uint64_t>(height);
  // Comparing the offset first keeps blkSize - bitsOffset from going below zero. The product above
  // cannot overflow: a row is under 2^33 bytes and the height under 2^31.
  if (bitsOffset > blkSize || bitsSize > blkSize - bitsOffset) return 0;
  try {
    out.data.assign(blk, blk + blkSize);
  } catch (const std::bad_alloc&) {
    out = DibBlock{};
    return 0;
  }
  out.width = width;
  out.height = height;
  out.bitCount = bitCount;
  // Offsets count from the info header, as the 14-byte file header is not copied. Both casts below
  // fit, since offset and stride were bounded by a block size that came from a 32-bit field.
  out.tableOffset = biSize;
  out.tableCount = compression == 3 ? 0 : static_cast<uint32_t>(tableCount);
  out.bitsOffset = static_cast<uint32_t>(bitsOffset);
  out.stride = static_cast<uint32_t>(stride);
  return 1;
}

int DD_ReadBmpFile(std::string_view path, DibBlock& out) {
  out = DibBlock{};
  if (!EndsWith(path, ".bmp", false)) return 0;
  // Relative names are taken from the start-up folder.
  const std::string name(path);
  // The std::string copy supplies the terminator that %s needs and a string_view may lack.
  const char* full = SYS_MakePath("%s", name.c_str());
  if (!*full) return 0;
  std::vector<uint8_t> file;
  if (!plat::fs::ReadExpanded(full, file)) return 0;
  return DD_ParseBmp(file.data(), file.size(), out);
}

void DD_DrawDibToSurface(DDSurface* surface, int32_t x, int32_t y, const DibBlock& dib, const RECT* src) {
  if (dib.data.empty() || dib.width <= 0 || dib.height <= 0) return;
  const uint8_t* table = dib.data.data() + dib.tableOffset;
  const uint8_t* bits = dib.data.data() + dib.bitsOffset;
  const uint32_t count = dib.tableCount;
  DrawImage(surface, x, y, dib.width, dib.height, src,
            [&](uint16_t* d, int32_t r, int32_t c0, int32_t n, bool is565) {
              // Stored rows run bottom-up: with height 100, image row 0 is stored row 99.
              const uint8_t* row = bits + static_cast<size_t>(dib.height - 1 - r) * dib.stride;
              switch (dib.bitCount) {
                case 8:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint32_t idx = row[c0 + i];
                    if (idx == 255) {
                      d[i] = 0;
                      continue;
                    }
                    uint16_t p = 0;
                    if (idx < count) {
                      // Table entries are four bytes in the order B, G, R, reserved, hence the
                      // reversed arguments to Pack.
                      const uint8_t* e = table + idx * 4;
                      p = Pack(is565, e[2], e[1], e[0]);
                    }
                    d[i] = p ? p : 1;  // an index outside the table shows as black
                  }
                  break;
                case 16:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint16_t p = Get16(row + 2 * static_cast<size_t>(c0 + i));
                    // Widens 555 to 565 by moving red and green up one bit, with the new lowest
                    // green bit 0: 0x7fff becomes 0xffdf. Bit 15 of the source falls out in the
                    // cast.
                    d[i] = is565 ? static_cast<uint16_t>((p & 0x1f) | ((p >> 5) << 6)) : p;
                  }
                  break;
                case 24:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint8_t* px = row + 3 * static_cast<size_t>(c0 + i);
                    // Black stays 0 at this depth; the change from 0 to 1 belongs to the 8-bit
                    // case.
                    d[i] = Pack(is565, px[2], px[1], px[0]);
                  }
                  break;
                default:
                  break;  // other depths leave the destination unchanged
              }
            });
}

// --- ".grp" ------------------------------------------------------------

int GRP_Parse(const uint8_t* data, size_t size, GrpImage& out) {
  GRP_Free(out);
  plat::ByteReader r(data, size);
  char magic[3];
  r.Bytes(magic, 3);
  const uint16_t depth = r.U16();
  const int32_t width = r.I32();
  const int32_t height = r.I32();
  if (!r.Ok() || magic[0] != 'G' || magic[1] != 'R') return 0;
  // A third letter of '2' marks a packed body; with another letter the body is read as raw bytes.
  const bool packed = magic[2] == '2';
  if (width <= 0 || height <= 0) return 0;
  const uint64_t body = GrpBodySize(depth, static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
  // Body sizes are computed in 64 bits, where two positive 32-bit sides times 3 cannot overflow.
  // The limit matches the 32-bit raw size of a packed stream.
  if (body == 0 || body > UINT32_MAX) return 0;
  const std::span<const uint8_t> rest = r.Span(r.Remaining());
  const uint8_t* in = rest.data();
  const size_t left = rest.size();
  if (!packed) {
    if (left < body) return 0;
  } else {
    // The stream must unpack to exactly the body, and its tokens (at most 32
    // bytes each) must be able to produce it before anything is allocated.
    plat::ByteReader head(rest);
    const uint32_t raw = head.U32(), tokens = head.U32();
    if (!head.Ok()) return 0;
    // For 100 x 100 pixels of 16 bits the body is 20000 bytes, so at least 625 tokens and 79 flag
    // bytes must be present. The subtraction cannot wrap, because head has just read 8 bytes.
    if (raw != body || body > uint64_t{tokens} * 32 || (uint64_t{tokens} + 7) / 8 > left - 8) return 0;
  }
  try {
    out.body.assign(static_cast<size_t>(body), 0);
  } catch (const std::bad_alloc&) {
    GRP_Free(out);
    return 0;
  }
  if (!packed) {
    std::memcpy(out.body.data(), in, static_cast<size_t>(body));
  } else if (!PACK_Unpack(in, left, out.body.data(), out.body.size(), nullptr, nullptr)) {
    // Decoding may have filled part of the body before it failed, so the whole image is dropped.
    GRP_Free(out);
    return 0;
  }
  // Set last, so a failed parse leaves zero sizes and an empty body.
  out.depth = depth;
  out.width = width;
  out.height = height;
  return 1;
}

// The largest picture file read (a 4096 x 4096 16-bit picture with room).
constexpr size_t kMaxImageFileSize = size_t{64} << 20;

// Unlike DD_ReadBmpFile, this accepts the extension in either case and passes the path on without
// SYS_MakePath.
int GRP_Load(std::string_view path, GrpImage& out) {
  GRP_Free(out);
  if (!EndsWith(path, ".grp", true)) return 0;
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(path, file, kMaxImageFileSize)) return 0;
  return GRP_Parse(file.data(), file.size(), out);
}

void GRP_Free(GrpImage& image) { image = GrpImage{}; }

void GRP_DrawToSurface(DDSurface* surface, int32_t x, int32_t y, const GrpImage& image, const RECT* src) {
  if (image.body.empty() || image.width <= 0 || image.height <= 0) return;
  const uint8_t* px = image.pixels();
  const uint8_t* pal = image.palette();
  const size_t w = static_cast<size_t>(image.width);
  DrawImage(surface, x, y, image.width, image.height, src,
            [&](uint16_t* d, int32_t r, int32_t c0, int32_t n, bool is565) {
              // Rows are tight and run top to bottom, so a pixel's position is simply r * width +
              // column, with no padding and no flip.
              const size_t first = static_cast<size_t>(r) * w + static_cast<size_t>(c0);
              switch (image.depth) {
                case 8:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint32_t idx = px[first + i];
                    if (idx == 255) {
                      d[i] = 0;
                      continue;
                    }
                    const uint8_t* e = pal + idx * 3;
                    // The palette holds R, G, B, while the 24-bit pixels further down are stored
                    // B, G, R.
                    const uint16_t p = Pack(is565, e[0], e[1], e[2]);
                    d[i] = p ? p : 1;
                  }
                  break;
                case 15:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint16_t p = Get16(px + 2 * (first + i));
                    const uint16_t v = is565 ? static_cast<uint16_t>((p & 0x1f) | ((p >> 5) << 6)) : p;
                    // On a 565 surface 0x8000 loses its one set bit in the conversion and would
                    // become 0; it is stored as 1 so that a non-zero source pixel never turns into
                    // 0.
                    d[i] = (p && !v) ? 1 : v;
                  }
                  break;
                case 16:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint16_t p = Get16(px + 2 * (first + i));
                    // Narrows 565 to 555 by dropping the lowest green bit: 0xffff becomes 0x7fff.
                    // 0x0020 has just that bit, comes out as 0 and is then raised to 1.
                    const uint16_t v = is565 ? p : static_cast<uint16_t>(((p >> 1) & 0x7fe0) | (p & 0x1f));
                    d[i] = (p && !v) ? 1 : v;
                  }
                  break;
                case 24:
                  for (int32_t i = 0; i < n; ++i) {
                    const uint8_t* q = px + 3 * (first + i);
                    const uint16_t v = Pack(is565, q[2], q[1], q[0]);
                    // A dark colour such as 7, 3, 7 packs to 0 and becomes 1; pure 0, 0, 0 stays
                    // 0.
                    d[i] = ((q[0] | q[1] | q[2]) && !v) ? 1 : v;
                  }
                  break;
                default:
                  break;
              }
            });
}

// --- surfaces from files ---------------------------------------------------

DDSurface* DD_LoadGrpSurface(std::string_view name, int videoMemory, int32_t* width, int32_t* height) {
  GrpImage image;
  if (!GRP_Load(name, image)) return nullptr;
  // The sizes are written before the surface is created, so they may be set although the result is
  // null.
  if (width) *width = image.width;
  if (height) *height = image.height;
  // The flag is inverted: DD_CreateSurface asks for system memory, the caller for video memory.
  DDSurface* s = DD_CreateSurface(image.width, image.height, videoMemory ? 0 : 1);
  if (s) GRP_DrawToSurface(s, 0, 0, image, nullptr);
  GRP_Free(image);
  return s;
}

DDSurface* DD_LoadImageSurface(std::string_view name, int videoMemory, int32_t* width, int32_t* height) {
  // Names must fit the classic 260-byte path buffer with its terminator; a
  // longer one is refused rather than cut to another name.
  if (name.size() >= 260) return nullptr;
  // Names without a lower-case ".bmp" go to the ".grp" loader, which refuses other extensions;
  // "A.BMP" therefore yields null.
  if (!EndsWith(name, ".bmp", false)) return DD_LoadGrpSurface(name, videoMemory, width, height);
  DibBlock dib;
  if (!DD_ReadBmpFile(name, dib)) return nullptr;
  if (width) *width = dib.width;
  if (height) *height = dib.height;
  DDSurface* s = DD_CreateSurface(dib.width, dib.height, videoMemory ? 0 : 1);
  if (s) DD_DrawDibToSurface(s, 0, 0, dib, nullptr);
  return s;
}

// --- backups ---------------------------------------------------------------

SurfaceBackup* DD_SaveSurface(DDSurface* surface) {
  if (!surface) return nullptr;
  DDSurfaceDesc desc;
  if (DD_Lock(surface, &desc) != plat::dd::Ok) return nullptr;
  // Two bytes per pixel; padding that the pitch adds is left out, so the backup does not depend on
  // this surface's pitch.
  const size_t rowBytes = static_cast<size_t>(desc.width) * 2;
  auto* b = new (std::nothrow) SurfaceBackup;
  if (b) {
    try {
      b->data.assign(16 + rowBytes * static_cast<size_t>(desc.height), 0);
    } catch (const std::bad_alloc&) {
      delete b;
      b = nullptr;
    }
  }
  // Both allocation failures, of the struct and of its data, arrive here, and the lock must be
  // undone before leaving.
  if (!b) {
    DD_Unlock(surface);
    return nullptr;
  }
  uint8_t* p = b->data.data();
  Put32(p, static_cast<uint32_t>(desc.width));
  Put32(p + 4, static_cast<uint32_t>(desc.height));
  Put32(p + 8, desc.memory == plat::dd::Memory::System ? 1 : 0);
  // Keys are 16-bit on the way back, so 0xffffffff cannot be mistaken for one; DD_RestoreSurface
  // reads it as -1.
  Put32(p + 12, desc.hasColorKey ? desc.colorKeyLow : 0xffffffffu);
  const auto* src = reinterpret_cast<const uint8_t*>(desc.pixels);
  for (int32_t y = 0; y < desc.height; ++y)
    std::memcpy(p + 16 + rowBytes * static_cast<size_t>(y), src + static_cast<size_t>(y) * desc.pitch, rowBytes);
  DD_Unlock(surface);
  return b;
}

DDSurface* DD_RestoreSurface(SurfaceBackup*& backup) {
  if (!backup) return nullptr;
  plat::ByteReader r(backup->data);
  const uint32_t w = r.U32(), h = r.U32(), sys = r.U32();
  const int32_t key = r.I32();
  if (!r.Ok()) return nullptr;
  const uint8_t* p = backup->data.data();
  // The data must match the header exactly. The reader has already taken 16 bytes, so the
  // subtraction cannot wrap, and the width limit keeps the row size within 31 bits.
  if (w == 0 || h == 0 || w > INT32_MAX / 2 || uint64_t{w} * 2 * h != backup->data.size() - 16) return nullptr;
  DDSurface* s = DD_CreateSurface(static_cast<int32_t>(w), static_cast<int32_t>(h), sys == 1 ? 1 : 0);
  if (!s) return nullptr;
  if (key != -1) DD_SetColorKey(s, static_cast<uint16_t>(key));
  DDSurfaceDesc desc;
  if (DD_Lock(s, &desc) != plat::dd::Ok) {
    DD_ReleaseSurface(s);  // the backup stays for another attempt
    return nullptr;
  }
  const size_t rowBytes = size_t{w} * 2;
  auto* dst = reinterpret_cast<uint8_t*>(desc.pixels);
  // Rows are placed by the new surface's pitch, which may differ from that of the saved one.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * desc.pitch, p + 16 + rowBytes * y, rowBytes);
  DD_Unlock(s);
  // Freed after the copy has succeeded; the earlier returns leave the caller's backup in place.
  DD_FreeBackup(backup);
  return s;
}

// Accepts a null backup, and clearing the reference makes a second call harmless.
void DD_FreeBackup(SurfaceBackup*& backup) {
  delete backup;
  backup = nullptr;
}
