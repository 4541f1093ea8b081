// Checks a screenshot of the game with the debug editor's mech list open:
// the dialog layout file (VELTRANE_DIALOG_LAYOUT) must show window 137
// captioned "メカ一覧" at (0, 505), and each of the first two rows of its
// list 1128 must hold ink: pixels far from the row's background.
//   editor_probe LAYOUT_FILE SHOT.xwd
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/xwd_files.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ifstream in(argv[1]);
  std::string line;
  bool window = false;
  long lx = 0, lw = 0, rowTop = 0, rowH = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    long tmpl = 0;
    s >> kind >> tmpl;
    if (kind == "window" && tmpl == 137) {
      long x, y, w, h;
      std::string caption;
      s >> x >> y >> w >> h;
      std::getline(s, caption);
      window = x == 0 && y == 505 && caption == " メカ一覧";
      if (!window) std::printf("mech list at (%ld, %ld) captioned '%s'\n", x, y, caption.c_str());
    } else if (kind == "control" && tmpl == 137) {
      long id, x, y, w, h, top, rh;
      s >> id >> x >> y >> w >> h >> top >> rh;
      if (id == 1128) lx = x, lw = w, rowTop = top, rowH = rh;
    }
  }
  if (!window || rowH <= 0) {
    std::printf("no mech list with rows in the layout\n");
    return 1;
  }
  testsupport::XwdShot shot;
  std::string why;
  if (!shot.Read(argv[2], why)) {
    std::printf("screenshot: %s\n", why.c_str());
    return 2;
  }
  for (int row = 0; row < 2; ++row) {
    // The row's background is its most common colour; ink is much darker or
    // (on a selected row) much lighter.
    std::map<int, long> counts;
    const long y0 = rowTop + row * rowH;
    for (long y = y0; y < y0 + rowH; ++y)
      for (long x = lx; x < lx + lw; ++x) {
        int p[3];
        if (shot.Pixel(x, y, p)) ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
      }
    int bg = 0;
    long best = -1;
    for (auto [c, n] : counts)
      if (n > best) best = n, bg = c;
    const int bgLuma = ((bg >> 16) & 255) + ((bg >> 8) & 255) + (bg & 255);
    long ink = 0;
    for (auto [c, n] : counts)
      if (std::abs(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) - bgLuma) > 240) ink += n;
    if (ink < 10) {
      std::printf("row %d of the mech list shows no text (%ld ink pixels)\n", row, ink);
      return 1;
    }
  }
  std::printf("the mech list shows at (0, 505) with its first rows written\n");
  return 0;
}
