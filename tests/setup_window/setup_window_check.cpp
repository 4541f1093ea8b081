// Checks a screenshot of setup's launcher page: each of its three buttons'
// rectangles (from the dialog layout file) holds text, and the start button's
// text is drawn greyed (lighter than the install button's).
//   setup_window_check LAYOUT SHOT.xwd   exit 0 when it holds
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/xwd_files.h"

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};

Rect Find(const std::string& layout, int id) {
  std::ifstream in(layout);
  std::string line;
  Rect r;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string what;
    int tmpl = 0, cid = 0;
    Rect t;
    if (s >> what >> tmpl >> cid >> t.x >> t.y >> t.w >> t.h && what == "control" && tmpl == 103 && cid == id) {
      r = t;
      r.found = true;
    }
  }
  return r;
}

// Darkest luminance in the button's inner part (its frame left out) and the
// number of pixels clearly darker than the button's face.
void Ink(const testsupport::XwdShot& shot, const Rect& r, int* darkest, int* inked) {
  *darkest = 255;
  *inked = 0;
  const int mx = r.w / 6, my = r.h / 4;
  int face = 0;
  int rgb[3];
  if (shot.Pixel(r.x + mx, r.y + my, rgb)) face = (rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10;
  for (int y = r.y + my; y < r.y + r.h - my; ++y) {
    for (int x = r.x + mx; x < r.x + r.w - mx; ++x) {
      if (!shot.Pixel(x, y, rgb)) continue;
      const int lum = (rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10;
      if (lum < *darkest) *darkest = lum;
      if (lum < face - 40) ++*inked;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: setup_window_check LAYOUT SHOT.xwd\n");
    return 2;
  }
  testsupport::XwdShot shot;
  std::string why;
  if (!shot.Read(argv[2], why)) {
    std::fprintf(stderr, "setup_window_check: %s\n", why.c_str());
    return 1;
  }
  int darkest[3], inked[3];
  const int ids[3] = {1000, 1001, 1002};
  for (int i = 0; i < 3; ++i) {
    const Rect r = Find(argv[1], ids[i]);
    if (!r.found || r.w < 8 || r.h < 8) {
      std::fprintf(stderr, "button %d: no rectangle in the layout\n", ids[i]);
      return 1;
    }
    Ink(shot, r, &darkest[i], &inked[i]);
    std::printf("button %d at %d,%d %dx%d: darkest %d, %d inked pixels\n", ids[i], r.x, r.y, r.w, r.h, darkest[i],
                inked[i]);
    if (inked[i] < 10) {
      std::fprintf(stderr, "button %d holds no text\n", ids[i]);
      return 1;
    }
  }
  if (darkest[1] < darkest[0] + 30 || darkest[1] < darkest[2] + 30) {
    std::fprintf(stderr, "the start button is not greyed\n");
    return 1;
  }
  return 0;
}
