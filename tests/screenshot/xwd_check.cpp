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
#include <string>
#include <vector>

#include "game/test_picture.h"
#include "tests/support/adventure_data.h"
#include "tests/support/font_files.h"
#include "tests/support/xwd_files.h"

namespace {

constexpr int kPictureW = 640, kPictureH = 480;
constexpr int kTolerance = 12;  // per 8-bit channel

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
  testsupport::XwdShot s;
  std::string why;
  if (!s.Read(argv[1], why)) {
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
    s.Pixel(sx, sy, out);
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
