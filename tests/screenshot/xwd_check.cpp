// Checks a screenshot of the X display (an "xwd -root" file) against the
// program's test picture: every probe of game/test_picture.h is looked up where
// the window shows it (the 640 x 480 picture scaled to fit the screen with its
// aspect kept, centred) and compared with the colour expected there.
//
//   xwd_check FILE.xwd      check a screenshot; exit 0 when every probe matches
//   xwd_check --font PATH   write the solid 10 x 10 "FNT" font the picture's
//                           text is drawn with
//   xwd_check --adventure DIR  write the archives the adventure start-up
//                           opens (tests/support/adventure_data.h) into DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/test_picture.h"
#include "tests/support/adventure_data.h"
#include "tests/support/font_files.h"

namespace {

constexpr int kPictureW = 640, kPictureH = 480;
constexpr int kTolerance = 12;  // per 8-bit channel

struct Shot {
  uint32_t width = 0, height = 0, bitsPerPixel = 0, bytesPerLine = 0, byteOrder = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  std::vector<uint8_t> data;
  size_t pixelsAt = 0;
};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool Read(const char* path, Shot& s, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  s.data.assign(std::istreambuf_iterator<char>(in), {});
  if (s.data.size() < 100) return why = "too short for an xwd header", false;
  const uint8_t* h = s.data.data();
  const uint32_t headerSize = Be32(h), version = Be32(h + 4), format = Be32(h + 8);
  s.width = Be32(h + 16);
  s.height = Be32(h + 20);
  s.byteOrder = Be32(h + 28);
  s.bitsPerPixel = Be32(h + 44);
  s.bytesPerLine = Be32(h + 48);
  s.redMask = Be32(h + 56);
  s.greenMask = Be32(h + 60);
  s.blueMask = Be32(h + 64);
  const uint32_t colours = Be32(h + 76);
  if (version != 7 || format != 2) return why = "not a ZPixmap xwd file of version 7", false;
  if (s.bitsPerPixel != 32 && s.bitsPerPixel != 24 && s.bitsPerPixel != 16)
    return why = "unsupported bits per pixel " + std::to_string(s.bitsPerPixel), false;
  s.pixelsAt = uint64_t{headerSize} + uint64_t{colours} * 12;
  if (s.width == 0 || s.height == 0 || s.pixelsAt + uint64_t{s.bytesPerLine} * s.height > s.data.size() ||
      uint64_t{s.bytesPerLine} * 8 < uint64_t{s.width} * s.bitsPerPixel)
    return why = "image data shorter than its header says", false;
  return true;
}

// The 8-bit value of a channel of a pixel.
int Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

void Rgb(const Shot& s, uint32_t x, uint32_t y, int out[3]) {
  const size_t bytes = s.bitsPerPixel / 8;
  const uint8_t* p = s.data.data() + s.pixelsAt + size_t{y} * s.bytesPerLine + size_t{x} * bytes;
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) {
    const uint32_t b = p[i];
    v |= s.byteOrder == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
  }
  out[0] = Channel(v, s.redMask);
  out[1] = Channel(v, s.greenMask);
  out[2] = Channel(v, s.blueMask);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--font") == 0) {
    const std::vector<uint8_t> font = fixtures::MakeFnt(10, 10, fixtures::SolidGlyph);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    return out ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--adventure") == 0) return testsupport::WriteAdventureData(argv[2]) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: xwd_check FILE.xwd | --font PATH | --adventure DIR\n");
    return 2;
  }
  Shot s;
  std::string why;
  if (!Read(argv[1], s, why)) {
    std::fprintf(stderr, "xwd_check: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  // Where the window shows the picture: scaled to fit, centred.
  uint32_t w, h;
  if (uint64_t{s.width} * kPictureH <= uint64_t{s.height} * kPictureW) {
    w = s.width;
    h = static_cast<uint32_t>(uint64_t{s.width} * kPictureH / kPictureW);
  } else {
    h = s.height;
    w = static_cast<uint32_t>(uint64_t{s.height} * kPictureW / kPictureH);
  }
  const uint32_t ox = (s.width - w) / 2, oy = (s.height - h) / 2;
  std::printf("screen %ux%u, picture shown at %u,%u as %ux%u\n", s.width, s.height, ox, oy, w, h);

  int failures = 0, background[3];
  auto screen = [&](int px, int py, int out[3]) {
    // The centre of the picture pixel on the screen.
    const uint32_t sx = ox + static_cast<uint32_t>((2 * px + 1) * uint64_t{w} / (2 * kPictureW));
    const uint32_t sy = oy + static_cast<uint32_t>((2 * py + 1) * uint64_t{h} / (2 * kPictureH));
    Rgb(s, sx, sy, out);
  };
  auto expect = [&](int px, int py, const test_picture::Box& b, bool inside) {
    int c[3];
    screen(px, py, c);
    const int want[3] = {b.r, b.g, b.b};
    bool same = true;
    for (int k = 0; k < 3; ++k) same = same && std::abs(c[k] - want[k]) <= kTolerance;
    if (same != inside) {
      ++failures;
      std::printf("probe %d,%d: %d %d %d, %s %d %d %d\n", px, py, c[0], c[1], c[2], inside ? "expected" : "unexpected",
                  want[0], want[1], want[2]);
    }
  };
  screen(test_picture::kBackgroundX, test_picture::kBackgroundY, background);
  std::vector<test_picture::Box> boxes(std::begin(test_picture::kBoxes), std::end(test_picture::kBoxes));
  boxes.push_back(test_picture::kTextBox);
  for (const test_picture::Box& b : boxes) {
    // Corners and centre inside, and the pixels just outside each edge.
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    for (auto [x, y] : {std::pair{b.left, b.top}, std::pair{b.right - 1, b.bottom - 1}, std::pair{cx, cy},
                        std::pair{b.left, b.bottom - 1}, std::pair{b.right - 1, b.top}})
      expect(x, y, b, true);
    for (auto [x, y] : {std::pair{b.left - 1, cy}, std::pair{b.right, cy}, std::pair{cx, b.top - 1},
                        std::pair{cx, b.bottom}})
      expect(x, y, b, false);
  }
  // The background is none of the picture's colours.
  const test_picture::Box bg{0, 0, 0, 0, static_cast<uint8_t>(background[0]), static_cast<uint8_t>(background[1]),
                             static_cast<uint8_t>(background[2])};
  for (const test_picture::Box& b : boxes) expect((b.left + b.right) / 2, (b.top + b.bottom) / 2, bg, false);
  std::printf("%s: %d probe(s) failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
