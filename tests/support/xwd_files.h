// Reader of the screenshots "xwd -root" writes (ZPixmap, version 7, 16, 24 or
// 32 bits a pixel), for the checks that look at the real display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct XwdShot {
  uint32_t width = 0, height = 0, bitsPerPixel = 0, bytesPerLine = 0, byteOrder = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  size_t pixelsAt = 0;
  std::vector<uint8_t> data;

  // Reads FILE; false, with the reason in `why`, when it is no screenshot of
  // a supported kind or shorter than its header says.
  bool Read(const char* path, std::string& why);
  // The 8-bit red, green and blue of pixel (x, y); false (and -1 each)
  // outside the picture.
  bool Pixel(int64_t x, int64_t y, int out[3]) const;
};

}  // namespace testsupport
