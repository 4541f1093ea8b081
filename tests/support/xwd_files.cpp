/*
 * Loads a whole screenshot into memory and decodes single pixels on demand. Read takes the
 * big-endian header fields into the struct and checks them against the data's size. Pixel relies
 * on those fields without checking them again, so call it only after Read has returned true.
 */
#include "tests/support/xwd_files.h"

#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The 8-bit value of a channel of a pixel.
int Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the shift loop below would never find one.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  // Adding max / 2 rounds to nearest: mask 0xF800 gives max 31, so a field of 16 becomes (4080 +
  // 15) / 31 = 132.
  return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

bool XwdShot::Read(const char* path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  data.assign(std::istreambuf_iterator<char>(in), {});
  if (data.size() < 100) return why = "too short for an xwd header", false;
  const uint8_t* h = data.data();
  const uint32_t headerSize = Be32(h), version = Be32(h + 4), format = Be32(h + 8);
  width = Be32(h + 16);
  height = Be32(h + 20);
  byteOrder = Be32(h + 28);
  bitsPerPixel = Be32(h + 44);
  bytesPerLine = Be32(h + 48);
  redMask = Be32(h + 56);
  greenMask = Be32(h + 60);
  blueMask = Be32(h + 64);
  const uint32_t colours = Be32(h + 76);
  if (version != 7 || format != 2) return why = "not a ZPixmap xwd file of version 7", false;
  if (bitsPerPixel != 32 && bitsPerPixel != 24 && bitsPerPixel != 16)
    return why = "unsupported bits per pixel " + std::to_string(bitsPerPixel), false;
  // The pixels follow the header and a colour table of 12 bytes an entry; 64-bit sums keep large
  // header values from wrapping.
  pixelsAt = uint64_t{headerSize} + uint64_t{colours} * 12;
  if (width == 0 || height == 0 || pixelsAt + uint64_t{bytesPerLine} * height > data.size() ||
      uint64_t{bytesPerLine} * 8 < uint64_t{width} * bitsPerPixel)
    return why = "image data shorter than its header says", false;
  return true;
}

bool XwdShot::Pixel(int64_t x, int64_t y, int out[3]) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    out[0] = out[1] = out[2] = -1;
    return false;
  }
  const size_t bytes = bitsPerPixel / 8;
  const uint8_t* p = data.data() + pixelsAt + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * bytes;
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) {
    const uint32_t b = p[i];
    // Bytes 34 12 give 0x1234 when byteOrder is 0, otherwise 0x3412.
    v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
  }
  out[0] = Channel(v, redMask);
  out[1] = Channel(v, greenMask);
  out[2] = Channel(v, blueMask);
  return true;
}

}  // namespace testsupport
