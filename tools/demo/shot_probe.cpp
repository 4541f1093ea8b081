// Probes a screenshot of the demo's greeting in the real window (an
// "xwd -root" file of a 640 x 480 display, 32 bits a pixel): the message
// window's fill, the name plate's backdrop, the face and the ink of the first
// line's glyphs must be where the greeting puts them.
//
//   veltrane_shot_probe FILE.xwd    exit 0 when every probe holds
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct Shot {
  uint32_t width = 0, height = 0, bytesPerLine = 0, byteOrder = 0;
  size_t pixelsAt = 0;
  std::vector<uint8_t> data;
  Rgb At(int x, int y) const {
    const size_t at = pixelsAt + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height ||
        at + 4 > data.size())
      return {-1, -1, -1};
    const uint8_t* p = &data[at];
    const uint32_t v = byteOrder == 0 ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                      : Be32(p);
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }
};

bool Read(const char* path, Shot& s) {
  std::ifstream in(path, std::ios::binary);
  s.data.assign(std::istreambuf_iterator<char>(in), {});
  if (s.data.size() < 100) return false;
  const uint8_t* h = s.data.data();
  const uint32_t headerSize = Be32(h), bitsPerPixel = Be32(h + 44), colours = Be32(h + 76);
  s.width = Be32(h + 16);
  s.height = Be32(h + 20);
  s.byteOrder = Be32(h + 28);
  s.bytesPerLine = Be32(h + 48);
  s.pixelsAt = size_t{headerSize} + size_t{colours} * 12;
  return bitsPerPixel == 32 && s.pixelsAt + size_t{s.bytesPerLine} * s.height <= s.data.size();
}

}  // namespace

int main(int argc, char** argv) {
  Shot s;
  if (argc != 2 || !Read(argv[1], s) || s.width != 640 || s.height != 480) {
    std::fprintf(stderr, "shot_probe: %s is not a 640 x 480 screenshot of 32-bit pixels\n", argc > 1 ? argv[1] : "?");
    return 2;
  }
  int failed = 0;
  auto expect = [&failed](bool ok, const char* what, Rgb c) {
    if (ok) return;
    std::fprintf(stderr, "shot_probe: %s (%d, %d, %d)\n", what, c.r, c.g, c.b);
    ++failed;
  };
  // The window's green fill under the text.
  const Rgb fill = s.At(320, 440);
  expect(fill.g > 20 && fill.g > fill.r && fill.g > fill.b, "no window fill at (320, 440)", fill);
  // The name plate's blue backdrop above the window.
  const Rgb plate = s.At(90, 312);
  expect(plate.b > 40 && plate.b > plate.r, "no name plate at (90, 312)", plate);
  // The face's skin inside its frame.
  const Rgb face = s.At(72, 370);
  expect(face.r > 200 && face.g > 160 && face.b > 120, "no face at (72, 370)", face);
  // Glyph ink along the first line of text.
  int ink = 0;
  for (int y = 348; y < 368; ++y)
    for (int x = 106; x < 320; ++x) {
      const Rgb c = s.At(x, y);
      if (c.r > 150 && c.g > 150) ++ink;
    }
  expect(ink > 100, "too little glyph ink on the first line", {ink, 0, 0});
  return failed == 0 ? 0 : 1;
}
