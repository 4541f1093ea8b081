// The demo's HUD sheets: shapes, gradients and glyphs on 16-bit sheets whose
// pixel value 0 is the colour key. Every rectangle below is where the HUD
// code takes that piece from.
#include "tools/demo/battle_parts.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/support/sprite_files.h"

namespace demo {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, int k, int n) {
  if (n <= 0) return a;
  return {a.r + (b.r - a.r) * k / n, a.g + (b.g - a.g) * k / n, a.b + (b.b - a.b) * k / n};
}
Rgb Scale(Rgb c, int k, int n) {
  return {std::clamp(c.r * k / n, 0, 255), std::clamp(c.g * k / n, 0, 255), std::clamp(c.b * k / n, 0, 255)};
}

// A 565 sheet; drawn pixels never take the key value 0.
struct Sheet {
  int width, height;
  std::vector<uint16_t> px;
  Sheet(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), 0) {}
  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const uint16_t v = static_cast<uint16_t>((std::clamp(c.r, 0, 255) >> 3) << 11 | (std::clamp(c.g, 0, 255) >> 2) << 5 |
                                             (std::clamp(c.b, 0, 255) >> 3));
    px[static_cast<size_t>(y * width + x)] = v != 0 ? v : 0x0821;
  }
  bool Drawn(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && px[static_cast<size_t>(y * width + x)] != 0;
  }
  void Fill(int l, int t, int r, int b, Rgb c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  void VGradient(int l, int t, int r, int b, Rgb top, Rgb bottom) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, Mix(top, bottom, y - t, std::max(1, b - t - 1)));
  }
  void HGradient(int l, int t, int r, int b, Rgb left, Rgb right) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, Mix(left, right, x - l, std::max(1, r - l - 1)));
  }
  void Frame(int l, int t, int r, int b, Rgb c) {
    Fill(l, t, r, t + 1, c);
    Fill(l, b - 1, r, b, c);
    Fill(l, t, l + 1, b, c);
    Fill(r - 1, t, r, b, c);
  }
  std::vector<uint8_t> Grp() const {
    return fixtures::MakeSheet(width, height, [this](int x, int y) { return px[static_cast<size_t>(y * width + x)]; });
  }
};

// Glyph coverage of a code point in a w x h cell, stretched to sw x sh.
GlyphImage Glyph(GlyphRenderer& glyphs, char32_t c, int w, int h, int sw, int sh) {
  const GlyphImage g = glyphs.Render(c, w, h);
  GlyphImage out;
  out.width = sw;
  out.height = sh;
  out.grey.resize(static_cast<size_t>(sw * sh));
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) out.grey[static_cast<size_t>(y * sw + x)] = g.At(x * w / sw, y * h / sh);
  return out;
}

// Text of ASCII or CP932 bytes: each character in a cell of its own width
// (full-width w, half-width w / 2), inked where coverage is at least a third,
// in the colour the row gives (top to bottom of the cell); an optional
// outline around the ink.
int DrawText(Sheet& s, GlyphRenderer& glyphs, int x, int y, const std::string& text, int w, int h, Rgb top,
             Rgb bottom, const Rgb* outline = nullptr) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    uint32_t code = b;
    int cw = w / 2;
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size()) {
      code = static_cast<uint32_t>(b) << 8 | static_cast<uint8_t>(text[i + 1]);
      cw = w;
      i += 2;
    } else {
      ++i;
    }
    const char32_t cp = code < 0x80 ? static_cast<char32_t>(code) : Cp932ToCodePoint(code);
    const GlyphImage g = glyphs.Render(cp, cw, h);
    if (outline != nullptr)
      for (int gy = -1; gy <= h; ++gy)
        for (int gx = -1; gx <= cw; ++gx) {
          if (g.At(gx, gy) >= 85) continue;
          const bool edge = g.At(gx - 1, gy) >= 85 || g.At(gx + 1, gy) >= 85 || g.At(gx, gy - 1) >= 85 ||
                            g.At(gx, gy + 1) >= 85;
          if (edge) s.Set(x + gx, y + gy, *outline);
        }
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < cw; ++gx)
        if (g.At(gx, gy) >= 85) s.Set(x + gx, y + gy, Mix(top, bottom, gy, std::max(1, h - 1)));
    x += cw;
  }
  return x;
}

int TextWidth(const std::string& text, int w) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size()) {
      n += w;
      ++i;
    } else {
      n += w / 2;
    }
  }
  return n;
}

// The colour of each kind's face and plate: the demo's two kinds first.
Rgb KindColour(int row) {
  static const Rgb kColours[] = {{90, 150, 250}, {250, 110, 90}, {120, 220, 120}, {230, 200, 90}, {190, 120, 240}};
  return kColours[row % 5];
}

// --- "Parts.grp" -------------------------------------------------------------------

// Bar colours by bars left + 1 (rows 7k): the last bar red, then yellow,
// green, cyan, blue, violet, white, rose.
const Rgb kBarColours[9] = {{110, 30, 20},  {235, 60, 40},   {240, 200, 50}, {80, 220, 90},  {60, 200, 230},
                            {110, 120, 255}, {210, 120, 250}, {245, 245, 245}, {255, 170, 200}};

void Strip(Sheet& s, int top, Rgb c) {
  // Bright top edge, darker bottom: the bar reads as a tube.
  for (int y = 0; y < 7; ++y) {
    const Rgb row = y == 0 ? Mix(c, Rgb{255, 255, 255}, 1, 2) : Scale(c, 10 - y, 9);
    s.Fill(200, top + y, 330, top + y + 1, row);
  }
}

std::vector<uint8_t> PartsSheet(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster) {
  Sheet s(336, 368);
  // The frame (0, 0)-(184, 40): an outer rim, the face's box, the troughs of
  // the health and heat bars and of the special gauge; the rest shows the plate.
  const Rgb rim{150, 170, 220}, dark{14, 16, 26}, trough{60, 70, 100};
  s.Frame(0, 0, 184, 40, rim);
  s.Frame(0, 0, 40, 40, rim);
  s.Frame(39, 16, 171, 25, trough);
  s.Fill(40, 17, 170, 24, dark);
  s.Frame(39, 28, 171, 37, trough);
  s.Fill(40, 29, 170, 36, dark);
  s.Frame(168, 3, 181, 37, trough);
  s.Fill(169, 4, 180, 36, dark);
  // Plates: rows 40..80 the usual, 80..120 the flash of a hit.
  s.VGradient(0, 40, 184, 80, {40, 60, 110}, {10, 16, 36});
  s.VGradient(0, 80, 184, 120, {230, 240, 255}, {120, 150, 220});
  // Health strips (rows 7k), the drain (63), its part in the bar below (70),
  // heat in a combo (77), overheated (84) and rising (91).
  for (int k = 0; k < 9; ++k) Strip(s, 7 * k, kBarColours[k]);
  Strip(s, 63, {255, 245, 200});
  Strip(s, 70, {255, 150, 110});
  s.HGradient(200, 77, 330, 84, {160, 70, 20}, {255, 170, 60});
  s.HGradient(200, 84, 330, 91, {200, 20, 20}, {255, 90, 90});
  s.HGradient(200, 91, 330, 98, {30, 70, 160}, {110, 200, 255});
  // The chip that breaks off (drawn additively), and its dimmer second look.
  s.VGradient(200, 98, 330, 105, {255, 240, 200}, {255, 170, 90});
  s.VGradient(200, 105, 330, 112, {150, 90, 40}, {90, 40, 20});
  // Name labels: 84 x 8 at ((r / 24) x 84, (r mod 24) x 8 + 144).
  const Rgb white{250, 250, 250}, soft{190, 200, 230};
  for (size_t r = 0; r < roster.size() && r < 80; ++r) {
    if (roster[r].name.empty()) continue;
    const int lx = static_cast<int>(r / 24) * 84, ly = static_cast<int>(r % 24) * 8 + 144;
    DrawText(s, glyphs, lx + 1, ly, roster[r].name, 8, 8, white, soft);
  }
  // The battle menu's plate of a mech not yet named (252, 168)-(336, 176).
  s.HGradient(252, 168, 336, 176, {60, 70, 110}, {20, 24, 44});
  DrawText(s, glyphs, 252 + 14, 168, "UNKNOWN", 8, 8, soft, soft);
  // The label of an unlisted mech.
  DrawText(s, glyphs, 252 + 1, 328, "- ? - ? -", 8, 8, soft, soft);
  // Special gauge: 11 wide, filled from the bottom; gold when full.
  s.VGradient(228, 336, 239, 368, {140, 220, 255}, {30, 80, 200});
  s.VGradient(244, 336, 255, 368, {255, 250, 170}, {230, 150, 30});
  return s.Grp();
}

// --- "HitCnt.grp" ------------------------------------------------------------------

// A glow: the ink spread by r pixels, fading with distance.
void Glow(Sheet& s, const GlyphImage& g, int ox, int oy, int r, Rgb c) {
  for (int y = -r; y < g.height + r; ++y)
    for (int x = -r; x < g.width + r; ++x) {
      int best = r + 1;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (g.At(x + dx, y + dy) >= 85) best = std::min(best, std::max(std::abs(dx), std::abs(dy)));
      if (best <= r) s.Set(ox + x, oy + y, Scale(c, r + 1 - best, r + 1));
    }
}

std::vector<uint8_t> HitCntSheet(GlyphRenderer& glyphs) {
  Sheet s(232, 192);
  const Rgb outline{40, 20, 10};
  for (int d = 0; d < 10; ++d) {
    // Tall digits: rendered 20 x 36 and stretched to 20 x 58.
    const GlyphImage g = Glyph(glyphs, static_cast<char32_t>('0' + d), 20, 36, 20, 58);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        if (g.At(x, y) >= 85) {
          s.Set(20 * d + x, 3 + y, Mix(Rgb{255, 255, 230}, Rgb{255, 170, 40}, y, g.height));
        } else if (g.At(x - 1, y) >= 85 || g.At(x + 1, y) >= 85 || g.At(x, y - 1) >= 85 || g.At(x, y + 1) >= 85) {
          s.Set(20 * d + x, 3 + y, outline);
        }
      }
    Glow(s, g, 20 * d, 128 + 3, 2, {255, 120, 30});
  }
  // Labels at x 200..232: "HITS" (rows 0..32), "%" (32..64); glows 128.. and 160...
  const Rgb top{255, 250, 220}, bottom{255, 180, 60}, edge{40, 20, 10};
  DrawText(s, glyphs, 200, 10, "HITS", 16, 14, top, bottom, &edge);
  DrawText(s, glyphs, 204, 34, "%", 48, 28, top, bottom, &edge);
  for (int label = 0; label < 2; ++label)
    for (int y = 0; y < 32; ++y)
      for (int x = 200; x < 232; ++x)
        if (s.Drawn(x, 32 * label + y)) s.Set(x, 128 + 32 * label + y, {255, 120, 30});
  return s.Grp();
}

// --- "Practice.grp" ----------------------------------------------------------------

std::vector<uint8_t> PracticeSheet(GlyphRenderer& glyphs) {
  Sheet s(132, 52);
  // Digit strips: 6 x 9 cells, strip 1 at (0, 0) white, strip 2 at (60, 0) gold.
  for (int strip = 0; strip < 2; ++strip)
    for (int d = 0; d < 10; ++d) {
      const Rgb top = strip == 0 ? Rgb{255, 255, 255} : Rgb{255, 240, 150};
      const Rgb bottom = strip == 0 ? Rgb{190, 200, 230} : Rgb{240, 170, 60};
      DrawText(s, glyphs, 60 * strip + 6 * d, 0, std::string(1, static_cast<char>('0' + d)), 12, 9, top, bottom);
    }
  // Bars: a 1-pixel cap, then the strip brightening to its right end.
  s.HGradient(1, 12, 100, 17, {120, 60, 20}, {255, 200, 90});
  s.Fill(0, 12, 1, 17, {255, 255, 230});
  s.HGradient(1, 17, 100, 22, {120, 20, 30}, {255, 110, 120});
  s.Fill(0, 17, 1, 22, {255, 240, 240});
  // The backing strip under each row.
  s.Fill(104, 12, 120, 24, {20, 24, 44});
  // Separators (rows 24..28, the line in the top two): plain at x 0, the
  // heavier one closing a group at x 28; left end 16, middle 8, right end 4.
  for (int g = 0; g < 2; ++g) {
    const int x0 = 28 * g;
    const Rgb c = g == 0 ? Rgb{80, 90, 120} : Rgb{150, 170, 240};
    s.HGradient(x0, 24, x0 + 16, 26, Scale(c, 1, 4), c);
    s.Fill(x0 + 16, 24, x0 + 24, 26, c);
    s.HGradient(x0 + 24, 24, x0 + 28, 26, c, Scale(c, 1, 4));
  }
  // Button icons (8 x 12) for Z, X, C, plain at row 28 and tinted at row 40;
  // the special icon (12 x 12) at x 24.
  const char* keys = "ZXC";
  for (int tint = 0; tint < 2; ++tint) {
    const int y0 = 28 + 12 * tint;
    for (int b = 0; b < 3; ++b) {
      const Rgb face = tint == 0 ? Rgb{70, 90, 150} : Rgb{170, 60, 60};
      s.VGradient(8 * b, y0 + 1, 8 * b + 8, y0 + 11, Mix(face, Rgb{255, 255, 255}, 1, 3), face);
      s.Frame(8 * b, y0 + 1, 8 * b + 8, y0 + 11, Scale(face, 1, 2));
      const Rgb ink = tint == 0 ? Rgb{255, 255, 255} : Rgb{255, 220, 220};
      DrawText(s, glyphs, 8 * b + 1, y0 + 2, std::string(1, keys[b]), 12, 9, ink, ink);
    }
    const Rgb star = tint == 0 ? Rgb{255, 220, 80} : Rgb{255, 120, 100};
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        if (std::abs(x - 6) + std::abs(y - 6) <= 5) s.Set(24 + x, y0 + y, Mix(star, Rgb{255, 255, 255}, 6 - std::abs(y - 6), 8));
  }
  // Unit marks: "hit" (96, 28)-(112, 36) and "%" (112, 28)-(132, 36).
  const Rgb unit{180, 200, 240};
  DrawText(s, glyphs, 97, 28, "hit", 10, 8, unit, unit);
  DrawText(s, glyphs, 114, 28, "%", 10, 8, unit, unit);
  return s.Grp();
}

// --- "MekaPnl.grp" -----------------------------------------------------------------

std::vector<uint8_t> FaceSheet(const std::vector<fixtures::RosterRow>& roster) {
  Sheet s(480, 384);
  for (size_t r = 0; r < roster.size() && r < 80; ++r) {
    if (roster[r].name.empty()) continue;
    const int ox = static_cast<int>(r % 10) * 48 + 4, oy = static_cast<int>(r / 10) * 48 + 4;
    const Rgb c = KindColour(static_cast<int>(r));
    s.VGradient(ox, oy, ox + 40, oy + 40, Scale(c, 1, 3), Scale(c, 1, 8));
    // A helmet with a visor, the kind's colour.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const int dx = x - 20, dy = y - 22;
        if (dx * dx + dy * dy <= 15 * 15 && y < 36) s.Set(ox + x, oy + y, Mix(c, Rgb{255, 255, 255}, std::max(0, 20 - y), 40));
      }
    s.Fill(ox + 9, oy + 19, ox + 31, oy + 25, {20, 30, 40});
    s.HGradient(ox + 11, oy + 20, ox + 29, oy + 23, {80, 240, 255}, {20, 120, 200});
    s.Fill(ox + 12, oy + 33, ox + 28, oy + 40, Scale(c, 2, 3));
  }
  return s.Grp();
}

// --- "OpenCombat.grp" --------------------------------------------------------------

std::vector<uint8_t> OpenCombatSheet(GlyphRenderer& glyphs) {
  Sheet s(1120, 148);
  // The sliding bars (0, 0)-(1052, 12): bright at the middle row, fading at both ends.
  for (int x = 0; x < 1052; ++x) {
    const int fade = std::min({x, 1051 - x, 120});
    for (int y = 0; y < 12; ++y) {
      const int k = 6 - std::abs(y - 6);
      s.Set(x, y, Scale(Rgb{120, 200, 255}, k * fade, 6 * 120));
    }
  }
  // The banner (0, 12)-(640, 128): "OPEN COMBAT" with a glow, additively drawn.
  const std::string title = "OPEN COMBAT";
  const int cw = 48, ch = 80;
  int x = 320 - TextWidth(title, cw * 2) / 2;
  for (char c : title) {
    if (c != ' ') {
      const GlyphImage g = glyphs.Render(static_cast<char32_t>(c), cw, ch);
      Glow(s, g, x, 30, 3, {90, 60, 20});
      for (int y = 0; y < ch; ++y)
        for (int gx = 0; gx < cw; ++gx)
          if (g.At(gx, y) >= 85) s.Set(x + gx, 30 + y, Mix(Rgb{255, 255, 220}, Rgb{255, 140, 40}, y, ch));
    }
    x += cw;
  }
  // The number banner's letters (640 + 64k, 12..68) and digits (640 + 48d, 68..148).
  const std::string word = "STAGE";
  for (int k = 0; k < 5; ++k) {
    const GlyphImage g = glyphs.Render(static_cast<char32_t>(word[static_cast<size_t>(k)]), 64, 56);
    for (int y = 0; y < 56; ++y)
      for (int gx = 0; gx < 64; ++gx)
        if (g.At(gx, y) >= 85) s.Set(640 + 64 * k + gx, 12 + y, Mix(Rgb{200, 240, 255}, Rgb{60, 140, 255}, y, 56));
  }
  for (int d = 0; d < 10; ++d) {
    const GlyphImage g = glyphs.Render(static_cast<char32_t>('0' + d), 48, 80);
    for (int y = 0; y < 80; ++y)
      for (int gx = 0; gx < 48; ++gx)
        if (g.At(gx, y) >= 85) s.Set(640 + 48 * d + gx, 68 + y, Mix(Rgb{255, 255, 255}, Rgb{255, 200, 80}, y, 80));
  }
  return s.Grp();
}

}  // namespace

std::vector<DemoFile> BattleParts(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster) {
  return {
      {"Bmp/BatParts/Parts.grp", PartsSheet(glyphs, roster)},
      {"Bmp/BatParts/HitCnt.grp", HitCntSheet(glyphs)},
      {"Bmp/BatParts/Practice.grp", PracticeSheet(glyphs)},
      {"Bmp/BatParts/MekaPnl.grp", FaceSheet(roster)},
      {"Bmp/BatParts/OpenCombat.grp", OpenCombatSheet(glyphs)},
  };
}

}  // namespace demo
