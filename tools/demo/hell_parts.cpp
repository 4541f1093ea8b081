// The demo's extra-mode pictures: shapes, gradients and glyphs on 16-bit
// sheets whose pixel value 0 is the colour key. Every rectangle below is
// where the mode takes that piece from.
#include "tools/demo/hell_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/sprite_files.h"

namespace demo {
namespace {

struct Rgb {
  int r, g, b;
};

// Steps k of n from a to b, multiplying before the integer division so small steps are not lost:
// 90 to 20 at 1 of 2 gives 55. A non-positive n yields a.
Rgb Mix(Rgb a, Rgb b, int k, int n) {
  if (n <= 0) return a;
  return {a.r + (b.r - a.r) * k / n, a.g + (b.g - a.g) * k / n, a.b + (b.b - a.b) * k / n};
}

// A 565 sheet; drawn pixels never take the key value 0.
struct Sheet {
  int width, height;
  std::vector<uint16_t> px;
  Sheet(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), 0) {}
  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Packs five, six and five bits after clamping: {250, 210, 90} becomes 31, 52 and 11, that is
    // 0xFE8B.
    const uint16_t v = static_cast<uint16_t>((std::clamp(c.r, 0, 255) >> 3) << 11 | (std::clamp(c.g, 0, 255) >> 2) << 5 |
                                             (std::clamp(c.b, 0, 255) >> 3));
    // Very dark colours such as {4, 2, 4} also pack to 0 and would turn transparent, so they
    // become the lowest step of each channel instead.
    px[static_cast<size_t>(y * width + x)] = v != 0 ? v : 0x0821;
  }
  // Right and bottom are exclusive, as in a RECT, so neighbouring rectangles can share an edge
  // value without overlapping.
  void Fill(int l, int t, int r, int b, Rgb c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  // Dividing by the row count less one makes the last row exactly the bottom colour; the minimum
  // of 1 covers a single row.
  void VGradient(int l, int t, int r, int b, Rgb top, Rgb bottom) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, Mix(top, bottom, y - t, std::max(1, b - t - 1)));
  }
  // The one-pixel border lies inside the rectangle, so it never spills onto a neighbouring piece,
  // but it must be drawn after the filling.
  void Frame(int l, int t, int r, int b, Rgb c) {
    Fill(l, t, r, t + 1, c);
    Fill(l, b - 1, r, b, c);
    Fill(l, t, l + 1, b, c);
    Fill(r - 1, t, r, b, c);
  }
  // A framed panel with a vertical gradient.
  void Panel(const RECT& r, Rgb top, Rgb bottom, Rgb edge) {
    VGradient(r.left, r.top, r.right, r.bottom, top, bottom);
    Frame(r.left, r.top, r.right, r.bottom, edge);
  }
  std::vector<uint8_t> Grp() const {
    return fixtures::MakeSheet(width, height, [this](int x, int y) { return px[static_cast<size_t>(y * width + x)]; });
  }
};

// ASCII text, each character in a cell of w x h pixels, inked where the
// coverage is at least a third, shaded from top to bottom.
void Text(Sheet& s, GlyphRenderer& glyphs, int x, int y, const std::string& text, int w, int h, Rgb top, Rgb bottom) {
  for (char ch : text) {
    // Going through unsigned char keeps a byte above 127 from becoming a huge code point by sign
    // extension.
    const GlyphImage g = glyphs.Render(static_cast<char32_t>(static_cast<unsigned char>(ch)), w, h);
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx)
        if (g.At(gx, gy) >= 85) s.Set(x + gx, y + gy, Mix(top, bottom, gy, std::max(1, h - 1)));
    x += w;
  }
}

constexpr Rgb kWhite{250, 250, 250}, kGold{250, 210, 90}, kDeep{20, 30, 60}, kSteel{90, 110, 150}, kEdge{200, 220, 255};

// The places of the sprite set's patterns on its sheet.
struct Piece {
  RECT r;
};
// Both MenuSet and MenuSheet take their rectangles from here, so a piece moved here moves in the
// set and on the sheet together. The rectangles for k from 0 to 33 do not overlap and fit the 1024
// x 640 sheet; keep both true when adding one.
Piece PatternPiece(int k) {
  if (k <= 5) return {{120 * k, 0, 120 * k + 120, 150}};
  switch (k) {
    case 6: return {{0, 150, 480, 250}};
    case 7: return {{1000, 0, 1024, 350}};
    case 8: return {{480, 150, 520, 174}};
    case 9: return {{520, 150, 552, 166}};
    case 10: return {{560, 150, 740, 190}};
    case 17: return {{384, 250, 448, 282}};
    case 18: return {{448, 250, 588, 266}};
    case 19: return {{448, 270, 588, 286}};
    case 20: return {{600, 250, 760, 310}};
    case 21: return {{760, 250, 920, 270}};
    case 29: return {{900, 384, 996, 456}};
    case 30: return {{500, 460, 548, 508}};
    case 31: return {{560, 460, 800, 508}};
    case 32: return {{800, 460, 1000, 500}};
    case 33: return {{0, 460, 300, 508}};
    default: break;
  }
  if (k >= 11 && k <= 16) return {{64 * (k - 11), 250, 64 * (k - 11) + 64, 314}};
  const int c = k - 22;  // mech panel frames by class 0..6
  // Five panels to a row: k = 27 gives c = 5, so the piece starts the second row at (0, 384) and
  // ends at (180, 448).
  return {{180 * (c % 5), 320 + 64 * (c / 5), 180 * (c % 5) + 180, 384 + 64 * (c / 5)}};
}

std::vector<uint8_t> MenuSet() {
  fixtures::SprSpec spec;
  // The same stem as hell_Parts.grp in HellParts, the sheet that the source rectangles refer to.
  spec.names = {"hell_Parts"};
  for (int k = 0; k < 34; ++k) {
    const RECT r = PatternPiece(k).r;
    // The first rectangle is the piece's size moved to the origin, the second its place on the
    // sheet; equal sizes keep the two in step.
    spec.patterns.push_back(fixtures::OnePart(RECT{0, 0, r.right - r.left, r.bottom - r.top}, r));
    // Animation k shows just pattern k, so the two numberings are the same.
    spec.anims[k] = {{static_cast<uint16_t>(k), 8}};
  }
  return fixtures::MakeSpr(spec);
}

std::vector<uint8_t> MenuSheet(GlyphRenderer& glyphs) {
  Sheet s(1024, 640);
  const Rgb guideTops[6] = {{80, 140, 220}, {220, 120, 80}, {90, 200, 120}, {200, 90, 200}, {220, 200, 80}, {90, 200, 210}};
  for (int k = 0; k < 34; ++k) {
    const RECT r = PatternPiece(k).r;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (k <= 5) {
      s.Panel(r, guideTops[k], kDeep, kEdge);
      // A 40 x 40 digit at offset (40, 55) sits in the middle of the 120 x 150 piece.
      Text(s, glyphs, r.left + 40, r.top + 55, std::to_string(k + 1), 40, 40, kWhite, guideTops[k]);
    } else if (k == 7) {
      s.Panel(r, kDeep, kSteel, kEdge);
    } else if (k >= 11 && k <= 16) {
      // Green drops by 30 a piece, from 230 at k = 11 to 80 at k = 16, so the six differ in colour
      // too.
      s.Panel(r, {250, 230 - 30 * (k - 11), 80}, {120, 60, 20}, kWhite);
      Text(s, glyphs, r.left + 20, r.top + 16, std::string(1, static_cast<char>('E' - (k - 11))), 24, 32, kWhite, kGold);
    } else if (k >= 22 && k <= 28) {
      // There are seven panels but six colours, so the remainder makes k = 28 reuse the first one
      // rather than read past the array.
      s.Panel(r, Mix(kSteel, guideTops[(k - 22) % 6], 1, 2), kDeep, kEdge);
      s.Frame(r.left + 33, r.top + 7, r.left + 83, r.top + 57, kWhite);
    } else {
      s.Panel(r, kSteel, kDeep, kEdge);
    }
    // Pieces without a case below, such as 6, 29 and 30, stay without a label.
    const char* label = nullptr;
    switch (k) {
      case 8: label = "OK"; break;
      case 9: label = "NEW"; break;
      case 10: label = "STAGE"; break;
      case 17: label = "BACK"; break;
      case 18: label = "^"; break;
      case 19: label = "v"; break;
      case 20: label = "EXTRA"; break;
      case 21: label = "SELECT"; break;
      case 31: label = "RESULT"; break;
      case 32: label = "REWARD"; break;
      case 33: label = "OPEN"; break;
      default: break;
    }
    if (label != nullptr) {
      // Letters are at most 28 high and two thirds as wide, then narrowed to fit the piece with
      // four pixels free at each side. "BACK" on the 64 x 32 piece has ch = 28 and cw = 18, but 56
      // / 4 limits each cell to 14.
      const int ch = std::min(h - 4, 28), cw = ch * 2 / 3;
      Text(s, glyphs, r.left + 4, r.top + (h - ch) / 2, label, std::min(cw, (w - 8) / static_cast<int>(std::string(label).size())), ch,
           kWhite, kGold);
    }
  }
  return s.Grp();
}

std::vector<uint8_t> MessageSheet(GlyphRenderer& glyphs) {
  // The height ends exactly with the last strip: st = 34 starts at 108 * 8 = 864 and is 24 high,
  // giving 888.
  Sheet s(276, (3 * 34 + 6) * 8 + 24);
  // The sum of x and y modulo 12 makes diagonal stripes that continue without a seam when this 12
  // x 12 square is repeated.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) s.Set(x, y, (x + y) % 12 < 6 ? Rgb{200, 60, 40} : Rgb{40, 20, 20});
  s.Panel(RECT{0, 24, 276, 48}, {70, 70, 80}, {30, 30, 40}, {120, 120, 130});
  Text(s, glyphs, 8, 26, "- LOCKED -", 12, 20, {160, 160, 170}, {110, 110, 120});
  for (int st = 0; st < 35; ++st) {
    // Strips are 24 apart and the first starts at 48, directly below the locked strip.
    const int y = (3 * st + 6) * 8;
    s.Panel(RECT{0, y, 276, y + 24}, kSteel, kDeep, kEdge);
    char line[24];
    std::snprintf(line, sizeof line, "CHALLENGE %02d", st + 1);
    Text(s, glyphs, 8, y + 2, line, 12, 20, kWhite, kGold);
  }
  return s.Grp();
}

std::vector<uint8_t> NumberSheet(GlyphRenderer& glyphs) {
  // The width comes from the middle strip: ten digits of 20, "%" at 200 and two letters of 26 from
  // 220 end at 272.
  Sheet s(272, 76);
  for (int d = 0; d < 10; ++d) {
    const std::string digit(1, static_cast<char>('0' + d));
    Text(s, glyphs, 12 * d, 0, digit, 12, 17, kWhite, kEdge);         // strip 3
    Text(s, glyphs, 20 * d, 20, digit, 20, 36, kWhite, kGold);        // strip 4
    // The digits start at 36 to leave room for the "No" panel drawn below.
    Text(s, glyphs, 36 + 12 * d, 56, digit, 12, 20, kWhite, kEdge);   // strip 5
  }
  Text(s, glyphs, 200, 20, "%", 20, 36, kWhite, kGold);
  Text(s, glyphs, 220, 20, "pt", 26, 36, kWhite, kGold);
  s.Panel(RECT{0, 56, 36, 76}, kGold, {150, 100, 30}, kWhite);
  Text(s, glyphs, 4, 58, "No", 14, 16, kDeep, kDeep);
  return s.Grp();
}

std::vector<uint8_t> Background() {
  Sheet s(640, 480);
  s.VGradient(0, 0, 640, 480, {30, 40, 90}, {10, 10, 30});
  // One-pixel lines every 32 rows are drawn over the gradient, so they must come after it.
  for (int y = 0; y < 480; y += 32) s.Fill(0, y, 640, y + 1, {50, 60, 120});
  return s.Grp();
}

std::vector<uint8_t> ThumbSheet() {
  Sheet s(200, 400);
  // Two caps of 4 rows enclose a 16-row body, making a 24 x 24 piece; the rest of the sheet stays
  // at the key value.
  s.Fill(140, 352, 164, 356, kEdge);
  s.VGradient(140, 356, 164, 372, kGold, {180, 120, 40});
  s.Fill(140, 372, 164, 376, kEdge);
  return s.Grp();
}

}  // namespace

std::vector<DemoFile> HellParts(GlyphRenderer& glyphs) {
  return {
      {"Bmp/Hell/Menu.spr", MenuSet()},
      {"Bmp/Hell/hell_Parts.grp", MenuSheet(glyphs)},
      {"Bmp/Hell/MenuMsg.grp", MessageSheet(glyphs)},
      {"Bmp/Hell/Num.grp", NumberSheet(glyphs)},
      {"Bmp/Hell/hell_Bg.grp", Background()},
      {"Bmp/Hell/hell_Menu01.grp", ThumbSheet()},
  };
}

}  // namespace demo
