// The demo's battle-menu pictures: shapes and gradients on 16-bit sheets
// whose pixel value 0 is the colour key; every rectangle is where the menu
// takes that piece from.
#include "tools/demo/battle_menu_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

void Text(Sheet& s, GlyphRenderer& glyphs, int x, int y, const std::string& ascii, int w, int h, Rgb c) {
  for (char ch : ascii) {
    const GlyphImage g = glyphs.Render(static_cast<char32_t>(static_cast<unsigned char>(ch)), w, h);
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx)
        if (g.At(gx, gy) >= 85) s.Set(x + gx, y + gy, c);
    x += w;
  }
}

// A 32 x 24 triangle pointing up or down.
void Arrow(Sheet& s, int ox, int oy, bool up) {
  for (int y = 0; y < 14; ++y) {
    const int row = up ? y : 13 - y;
    for (int x = 16 - y; x < 16 + y; ++x) s.Set(ox + x, oy + 5 + row, Mix({255, 240, 160}, {230, 140, 40}, y, 13));
  }
}

// A corner of the highlight: strokes along the tile's middle toward its
// inner sides (dx, dy: 1 toward the right / bottom).
void Corner(Sheet& s, int ox, int oy, int dx, int dy) {
  const Rgb c{120, 200, 255};
  for (int i = 0; i < 12; ++i) {
    const bool h = dx > 0 ? i >= 5 : i <= 6;
    const bool v = dy > 0 ? i >= 5 : i <= 6;
    if (h) s.Fill(ox + i, oy + 5, ox + i + 1, oy + 7, c);
    if (v) s.Fill(ox + 5, oy + i, ox + 7, oy + i + 1, c);
  }
}

std::vector<uint8_t> MenuSheet(GlyphRenderer& glyphs) {
  Sheet s(296, 168);
  // The row plate (0, 0)-(184, 56): a dark panel, its portrait box at 0..48.
  s.VGradient(0, 0, 184, 56, {40, 56, 110}, {12, 18, 44});
  s.Frame(0, 0, 184, 56, {90, 120, 200});
  s.Frame(0, 4, 48, 52, {140, 170, 240});
  // The pilot plate (0, 56)-(184, 112): only the face's box at 136..184.
  s.VGradient(132, 58, 184, 110, {30, 40, 80}, {10, 14, 30});
  s.Frame(132, 58, 184, 110, {140, 170, 240});
  // The skill plate (0, 112)-(184, 136) and the command plate (0, 136)-(172, 168).
  s.HGradient(0, 112, 184, 136, {50, 60, 130}, {14, 16, 40});
  s.Frame(0, 112, 184, 136, {100, 120, 210});
  s.HGradient(0, 136, 172, 168, {120, 40, 40}, {20, 8, 8});
  s.Frame(0, 136, 172, 168, {200, 90, 90});
  // The portrait's glow (184, 0)-(232, 48), added under the portrait.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int d = std::abs(x - 24) + std::abs(y - 24);
      if (d < 30) s.Set(184 + x, y, Mix({90, 140, 255}, {0, 0, 8}, d, 30));
    }
  // The description's label (184, 48)-(228, 56).
  Text(s, glyphs, 186, 48, "DATA", 8, 8, {200, 220, 255});
  // The edge tile (232, 0)-(240, 12): a dash of a dotted column.
  s.Fill(234, 2, 238, 8, {110, 150, 230});
  // The line tiles (248, 0)-(260, 4) and (248, 7)-(260, 10).
  s.HGradient(248, 0, 260, 2, {160, 190, 255}, {60, 80, 160});
  s.HGradient(248, 2, 260, 4, {40, 50, 110}, {20, 24, 60});
  s.HGradient(248, 7, 260, 10, {150, 150, 255}, {60, 60, 140});
  // The arrows (232, 12)-(264, 36) up and (232, 36)-(264, 60) down.
  Arrow(s, 232, 12, true);
  Arrow(s, 232, 36, false);
  // The highlight: corners at (232, 60), (252, 60), (232, 80), (252, 80),
  // its horizontal tile (244, 60)-(252, 72) and vertical tile (232, 72)-(244, 80).
  Corner(s, 232, 60, 1, 1);
  Corner(s, 252, 60, -1, 1);
  Corner(s, 232, 80, 1, -1);
  Corner(s, 252, 80, -1, -1);
  s.Fill(244, 65, 252, 67, {120, 200, 255});
  s.Fill(237, 72, 239, 80, {120, 200, 255});
  // Scroll bars: the track's and the thumb's top cap, middle and bottom cap,
  // for the mech list (rows 0..24) and the skill list (24..48).
  for (int set = 0; set < 2; ++set) {
    const int top = set * 24;
    for (int part = 0; part < 3; ++part) {
      const int y0 = top + part * 8;
      s.Fill(268, y0, 276, y0 + 8, {20, 26, 50});
      s.Fill(267, y0, 268, y0 + 8, {70, 90, 150});
      s.Fill(276, y0, 277, y0 + 8, {70, 90, 150});
      s.HGradient(282, y0, 294, y0 + 8, {110, 160, 255}, {50, 80, 200});
    }
    s.Fill(267, top, 277, top + 1, {70, 90, 150});
    s.Fill(267, top + 23, 277, top + 24, {70, 90, 150});
    s.Fill(282, top, 294, top + 1, {200, 230, 255});
    s.Fill(282, top + 23, 294, top + 24, {30, 50, 140});
  }
  return s.Grp();
}

std::vector<uint8_t> Background() {
  Sheet s(640, 480);
  s.VGradient(0, 0, 640, 480, {16, 20, 44}, {4, 6, 16});
  for (int x = 0; x < 640; x += 32) s.Fill(x, 0, x + 1, 480, {24, 34, 70});
  for (int y = 0; y < 480; y += 32) s.Fill(0, y, 640, y + 1, {24, 34, 70});
  return s.Grp();
}

// A pilot's face: a round head with hair in the kind's colour.
void Face(Sheet& s, int ox, int oy, Rgb hair) {
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int dx = x - 24, dy = y - 26;
      if (dx * dx + dy * dy > 16 * 16) continue;
      s.Set(ox + x, oy + y, y < 18 ? hair : Rgb{240, 200, 170});
    }
  s.Fill(ox + 16, oy + 24, ox + 20, oy + 28, {30, 30, 40});
  s.Fill(ox + 28, oy + 24, ox + 32, oy + 28, {30, 30, 40});
}

std::vector<uint8_t> PilotSheet(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster) {
  Sheet s(288, 192);
  static const Rgb kHair[] = {{60, 110, 230}, {230, 80, 70}, {90, 200, 100}, {220, 190, 80}, {170, 100, 230}};
  for (const fixtures::RosterRow& r : roster) {
    const int face = static_cast<int8_t>(r.face & 0xFF);
    if (r.name.empty() || face < 0 || face == 19) continue;
    Face(s, face % 6 * 48, face / 6 * 48, kHair[face % 5]);
  }
  // The unknown face (48, 144)-(96, 192).
  s.VGradient(52, 148, 92, 188, {50, 50, 70}, {20, 20, 30});
  Text(s, glyphs, 64, 156, "?", 16, 24, {200, 200, 220});
  return s.Grp();
}

}  // namespace

std::vector<DemoFile> BattleMenuParts(GlyphRenderer& glyphs, const std::vector<fixtures::RosterRow>& roster) {
  return {
      {"Bmp/Menu/Menu.grp", MenuSheet(glyphs)},
      {"Bmp/Menu/BatMenu_Bg.grp", Background()},
      {"Bmp/BatParts/PilotPnl.grp", PilotSheet(glyphs, roster)},
  };
}

}  // namespace demo
