// Sheets of 24-bit pixels, black (transparent where colour-keyed) where
// nothing is drawn.
#include "tools/demo/effect_parts.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/effect_files.h"
#include "tests/support/image_files.h"

namespace demo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  int r, g, b;
};

struct Sheet {
  int width, height;
  std::vector<Rgb> px;
  Sheet(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), Rgb{0, 0, 0}) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y * width + x)] = c;
  }
  // ASCII text in cells w x h from (x, y), the glyph's grey scaling the colour.
  void Text(GlyphRenderer& glyphs, const char* text, int x, int y, int w, int h, Rgb c) {
    for (const char* t = text; *t != '\0'; ++t, x += w) {
      const GlyphImage g = glyphs.Render(static_cast<unsigned char>(*t), w, h);
      for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx)
          if (const int v = g.At(gx, gy); v >= 96) Set(x + gx, y + gy, {c.r * v / 255, c.g * v / 255, c.b * v / 255});
    }
  }
  Bytes Bmp() const {
    fixtures::BmpLayout l;
    l.width = width;
    l.height = height;
    for (const Rgb& c : px) {
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.g, 0, 255)));
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.r, 0, 255)));
    }
    return fixtures::MakeBmp(l);
  }
};

// "PUSH START" in soft cyan, added to the scene as it pulses.
Bytes PromptSheet(GlyphRenderer& glyphs) {
  Sheet s(192, 24);
  s.Text(glyphs, "PUSH START", 16, 2, 16, 20, {120, 220, 255});
  return s.Bmp();
}

// The heartbeat's point: bright green in the middle, dimmer round it.
Bytes BeatSheet() {
  Sheet s(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) s.Set(x, y, x == 1 && y == 1 ? Rgb{120, 255, 140} : Rgb{20, 110, 40});
  return s.Bmp();
}

// The letters of "GAMEOVER" one to a part, and the caption's rule that parts
// above and below them.
Bytes GameOverSheet(GlyphRenderer& glyphs) {
  const int part = testsupport::kGameOverPartSize;
  Sheet s(testsupport::kGameOverCaptionWidth, part + testsupport::kGameOverCaptionHeight);
  const char letters[] = "GAMEOVER";
  for (int i = 0; i < 8; ++i) {
    const char one[2] = {letters[i], '\0'};
    s.Text(glyphs, one, part * i + 8, 4, 48, 56, {240, 70, 50});
  }
  for (int x = 0; x < s.width; ++x) {
    const int edge = std::min(x, s.width - 1 - x);
    const int k = std::min(edge, 64) * 4;
    for (int y = 0; y < testsupport::kGameOverCaptionHeight; ++y) {
      const int v = y == 3 || y == 4 ? k : k / 3;
      s.Set(x, part + y, {v, v / 4, v / 6});
    }
  }
  return s.Bmp();
}

// Two diamonds, filled and outlined, in the closing scene's teal.
Bytes EmblemSheet() {
  Sheet s(96, 32);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const int d = std::abs(x - 24) * 32 / 24 + std::abs(y - 16) * 32 / 16;
        if (d > 32) continue;
        if (f == 0 || d > 26) s.Set(48 * f + x, y, {40 + 4 * (32 - d), 160 + 2 * (32 - d), 170});
      }
  return s.Bmp();
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> EffectParts(GlyphRenderer& glyphs) {
  return {{"PushStart.ani", testsupport::PushStartAniBytes()},
          {"PushStartSheet.bmp", PromptSheet(glyphs)},
          {"CardiacBeat.ani", testsupport::CardiacBeatAniBytes()},
          {"CardiacBeatSheet.bmp", BeatSheet()},
          {"GameOver.ani", testsupport::GameOverAniBytes()},
          {"GameOverSheet.bmp", GameOverSheet(glyphs)},
          {"Emblem.ani", testsupport::EmblemAniBytes()},
          {"EmblemSheet.bmp", EmblemSheet()}};
}

}  // namespace demo
