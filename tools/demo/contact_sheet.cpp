// Puts screenshots side by side into one PNG picture, each at half size, so
// that a failed real-window check leaves everything it saw in one file.
//   veltrane_contact_sheet OUT.png IN.ppm...
// The inputs are binary PPM pictures (P6, 8 bits a channel) of one size; they
// fill a grid of up to four columns, row by row, in the order given. A bad
// input (not such a picture, or of another size than the first) is named on
// stderr and the status is 1; nothing is written then.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace {

constexpr int kColumns = 4;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
};

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One decimal number of a PPM header, after blanks and "#" comments; -1 when
// there is none or it is out of range.
int HeaderNumber(plat::ByteReader& r) {
  while (r.Ok() && !r.AtEnd()) {
    const uint8_t c = *r.Here();
    if (IsSpace(c)) {
      r.Skip(1);
    } else if (c == '#') {
      while (r.Ok() && !r.AtEnd() && *r.Here() != '\n') r.Skip(1);
    } else {
      break;
    }
  }
  int value = 0, digits = 0;
  while (r.Ok() && !r.AtEnd() && *r.Here() >= '0' && *r.Here() <= '9') {
    value = value * 10 + (r.U8() - '0');
    if (++digits > 5) return -1;
  }
  return digits > 0 ? value : -1;
}

bool ReadPpm(const std::string& path, Picture& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be opened";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::ByteReader r(bytes.data(), bytes.size());
  if (r.U8() != 'P' || r.U8() != '6') {
    why = "is not a binary PPM picture (P6)";
    return false;
  }
  const int w = HeaderNumber(r), h = HeaderNumber(r), maxval = HeaderNumber(r);
  if (w <= 0 || h <= 0 || maxval <= 0 || w > 16384 || h > 16384) {
    why = "has no valid PPM header (width, height, maximum)";
    return false;
  }
  if (maxval > 255) {
    why = "has 16-bit channels; only 8-bit ones are read";
    return false;
  }
  // One blank ends the header; the pixels follow.
  if (r.AtEnd() || !IsSpace(r.U8())) {
    why = "has no valid PPM header (width, height, maximum)";
    return false;
  }
  const size_t size = static_cast<size_t>(w) * h * 3;
  const std::span<const uint8_t> px = r.Span(size);
  if (px.size() != size) {
    why = "holds fewer pixels than its header says (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  out.width = w, out.height = h;
  out.rgb.resize(size);
  for (size_t i = 0; i < size; ++i) out.rgb[i] = static_cast<uint8_t>(std::min(px[i] * 255 / maxval, 255));
  return true;
}

// Half size: each pixel the mean of the (up to) 2x2 pixels it stands for.
Picture Half(const Picture& p) {
  Picture h;
  h.width = (p.width + 1) / 2, h.height = (p.height + 1) / 2;
  h.rgb.resize(static_cast<size_t>(h.width) * h.height * 3);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0, n = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const int sx = 2 * x + dx, sy = 2 * y + dy;
            if (sx >= p.width || sy >= p.height) continue;
            sum += p.rgb[(static_cast<size_t>(sy) * p.width + sx) * 3 + c];
            ++n;
          }
        h.rgb[(static_cast<size_t>(y) * h.width + x) * 3 + c] = static_cast<uint8_t>((sum + n / 2) / n);
      }
  return h;
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// An 8-bit RGB PNG of the picture, rows unfiltered; empty when zlib fails.
std::vector<uint8_t> EncodePng(const Picture& p) {
  const size_t stride = static_cast<size_t>(p.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * p.height);
  for (int y = 0; y < p.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), p.rgb.begin() + static_cast<ptrdiff_t>(y * stride),
               p.rgb.begin() + static_cast<ptrdiff_t>((y + 1) * stride));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(p.width));
  Put32(header, static_cast<uint32_t>(p.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.png IN.ppm...\n", argv[0]);
    return 2;
  }
  std::vector<Picture> cells;
  int width = 0, height = 0;
  for (int i = 2; i < argc; ++i) {
    Picture p;
    std::string why;
    if (!ReadPpm(argv[i], p, why)) {
      std::fprintf(stderr, "contact sheet: %s %s\n", argv[i], why.c_str());
      return 1;
    }
    if (i == 2) {
      width = p.width, height = p.height;
    } else if (p.width != width || p.height != height) {
      std::fprintf(stderr, "contact sheet: %s is %dx%d, not %dx%d as %s\n", argv[i], p.width, p.height, width,
                   height, argv[2]);
      return 1;
    }
    cells.push_back(Half(p));
  }

  const int n = static_cast<int>(cells.size());
  const int columns = std::min(n, kColumns), rows = (n + columns - 1) / columns;
  const int cw = cells[0].width, ch = cells[0].height;
  Picture sheet;
  sheet.width = columns * cw, sheet.height = rows * ch;
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0);
  for (int k = 0; k < n; ++k) {
    const int ox = (k % columns) * cw, oy = (k / columns) * ch;
    for (int y = 0; y < ch; ++y)
      std::copy_n(cells[k].rgb.begin() + static_cast<ptrdiff_t>(y) * cw * 3, cw * 3,
                  sheet.rgb.begin() + (static_cast<ptrdiff_t>(oy + y) * sheet.width + ox) * 3);
  }

  const std::vector<uint8_t> png = EncodePng(sheet);
  if (png.empty()) {
    std::fprintf(stderr, "contact sheet: the picture could not be packed\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "contact sheet: %s could not be written\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
