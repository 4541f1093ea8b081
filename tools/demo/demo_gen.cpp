// Writes the demo game folder: the archives the adventure start-up opens,
// fonts rendered from a TrueType font, pictures drawn from shapes and
// gradients, synthesised sounds and the scenarios assembled from their
// sources. Every byte follows from the inputs, so two runs write the same
// folder.
//
//   veltrane_demo_gen OUT_FOLDER FONT_FILE SCENARIO_SOURCE...
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "adventure/settings/info_tables.h"
#include "engine/shell/utility.h"
#include "engine/sound/sound_effect.h"
#include "engine/text/font.h"
#include "tests/support/action_list.h"
#include "tests/support/adventure_data.h"
#include "tests/support/battle_files.h"
#include "tests/support/chapter_fixtures.h"
#include "tests/support/cpu_files.h"
#include "tests/support/equipment_files.h"
#include "tests/support/map_files.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/ani_files.h"
#include "tests/support/font_files.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/screen_fixtures.h"
#include "tests/support/movie_files.h"
#include "tests/support/title_files.h"
#include "tests/support/script_assembler.h"
#include "tests/support/sound_files.h"
#include "tests/support/sprite_files.h"
#include "platform/debug.h"
#include "tools/demo/battle_parts.h"
#include "tools/demo/hell_parts.h"
#include "tools/demo/battle_menu_parts.h"
#include "tools/demo/effect_parts.h"
#include "tools/demo/glyphs.h"
#include "tools/demo/menu_parts.h"
#include "tools/demo/voices.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  int r, g, b;
};

// A 24-bit picture drawn in memory, written as a ".bmp".
struct Picture {
  int width, height;
  std::vector<Rgb> px;
  Picture(int w, int h, Rgb fill = {0, 0, 0}) : width(w), height(h), px(static_cast<size_t>(w * h), fill) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y * width + x)] = c;
  }
  void Fill(int l, int t, int r, int b, Rgb c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  // A vertical gradient from `top` to `bottom` over the rectangle.
  void Gradient(int l, int t, int r, int b, Rgb top, Rgb bottom) {
    const int h = std::max(1, b - t - 1);
    for (int y = t; y < b; ++y) {
      const int k = y - t;
      const Rgb c{top.r + (bottom.r - top.r) * k / h, top.g + (bottom.g - top.g) * k / h,
                  top.b + (bottom.b - top.b) * k / h};
      for (int x = l; x < r; ++x) Set(x, y, c);
    }
  }
  void Frame(int l, int t, int r, int b, Rgb c) {
    Fill(l, t, r, t + 1, c);
    Fill(l, b - 1, r, b, c);
    Fill(l, t, l + 1, b, c);
    Fill(r - 1, t, r, b, c);
  }
  void Disc(int cx, int cy, int radius, Rgb c) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Set(x, y, c);
  }
  Bytes Bmp() const {
    fixtures::BmpLayout l;
    l.width = width;
    l.height = height;
    l.bitCount = 24;
    for (const Rgb& c : px) {
      l.pixels.push_back(static_cast<uint8_t>(c.b));
      l.pixels.push_back(static_cast<uint8_t>(c.g));
      l.pixels.push_back(static_cast<uint8_t>(c.r));
    }
    return fixtures::MakeBmp(l);
  }
};

uint16_t Pack565(Rgb c) {
  return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// --- text ------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every character of CP932 text: bytes below 0x80 and single-byte katakana as
// themselves, double-byte characters as lead << 8 | trail.
std::set<uint32_t> CharactersOf(const std::string& cp932) {
  std::set<uint32_t> codes;
  for (size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<uint8_t>(cp932[i]);
    if (b < 0x80 || (b >= 0xA0 && b <= 0xDF)) {
      codes.insert(b);
    } else if (i + 1 < cp932.size()) {
      codes.insert(static_cast<uint32_t>(b) << 8 | static_cast<uint8_t>(cp932[i + 1]));
      ++i;
    }
  }
  return codes;
}

// --- fonts -----------------------------------------------------------------

// The adventure's 2-bit message font of half width w and height h holding
// the characters given and the printable ASCII ones.
Bytes AdvFont(demo::GlyphRenderer& glyphs, uint32_t w, uint32_t h, const std::set<uint32_t>& characters) {
  std::vector<uint32_t> codes;
  std::map<uint32_t, demo::GlyphImage> images;
  std::set<uint32_t> all = characters;
  for (uint32_t c = 0x20; c < 0x7F; ++c) all.insert(c);
  for (uint32_t code : all) {
    if (code < 0x20) continue;
    const char32_t cp = demo::Cp932ToCodePoint(code);
    if (cp == 0) continue;
    const int cellW = static_cast<int>(code < 0x100 ? w : 2 * w);
    images[code] = glyphs.Render(cp, cellW, static_cast<int>(h));
    codes.push_back(code);
  }
  // Value 3 is the glyph's body, 2 and 1 its edge: the pixels beside the
  // body (2) and those only diagonally beside it (1), which the shaded and
  // two-colour styles draw in the edge colour.
  return fixtures::MakeAdvFnt(w, h, codes, [&](uint32_t code, int row, int column) {
    const auto it = images.find(code);
    if (it == images.end()) return 0;
    auto body = [&g = it->second](int x, int y) { return g.At(x, y) >= 100; };
    if (body(column, row)) return 3;
    if (body(column - 1, row) || body(column + 1, row) || body(column, row - 1) || body(column, row + 1)) return 2;
    if (body(column - 1, row - 1) || body(column + 1, row - 1) || body(column - 1, row + 1) || body(column + 1, row + 1))
      return 1;
    return 0;
  });
}

// The engine's 1-bit font of W x H: every glyph the engine's tables index
// that the TrueType font has.
Bytes EngineFont(demo::GlyphRenderer& glyphs, int w, int h) {
  std::map<int, uint32_t> half, full;  // glyph index -> code
  // The lookups report every code outside the tables; those reports are
  // expected here and kept out of the build's output.
  plat::debugcapture::Enable(true);
  for (uint32_t b = 0x20; b < 0x100; ++b) {
    if (b >= 0x80 && b < 0xA0) continue;
    if (b > 0xDF) continue;
    const int i = FNT_HalfGlyph(static_cast<uint8_t>(b));
    if (i >= 0 && i < kHalfGlyphs && !half.count(i)) half[i] = b;
  }
  for (uint32_t lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const uint32_t code = lead << 8 | trail;
      const int i = FNT_FullGlyph(static_cast<uint16_t>(code));
      if (i >= 0 && i < kFullGlyphs && i != kFullFallbackGlyph && !full.count(i)) full[i] = code;
    }
  }
  plat::debugcapture::Take();
  plat::debugcapture::Enable(false);
  std::map<std::pair<bool, int>, demo::GlyphImage> cache;
  return fixtures::MakeFnt(w, h, [&](bool isFull, int index, int row) -> uint32_t {
    const auto& table = isFull ? full : half;
    const auto it = table.find(index);
    if (it == table.end()) return 0;
    auto key = std::make_pair(isFull, index);
    auto c = cache.find(key);
    if (c == cache.end()) {
      const char32_t cp = demo::Cp932ToCodePoint(it->second);
      c = cache.emplace(key, glyphs.Render(cp, isFull ? w : w / 2, h)).first;
    }
    uint32_t bits = 0;
    for (int x = 0; x < c->second.width; ++x)
      if (c->second.At(x, row) >= 128) bits |= 1u << x;
    return bits;
  });
}

// --- pictures --------------------------------------------------------------

// The message window's frame pieces: sequence 0 holds one frame a tick.
//   0, 1  drawn at the window's growing corner (a small diamond and its glow)
//   2, 3  the top-left bracket and its glow
//   4, 5  the name plate's backdrop and its underline (above the window)
//   6, 7  the bottom-right bracket and its glow
//   8     the read mark
void MessageFrame(Bytes& ani, Bytes& sheet) {
  Picture p(256, 96);
  const Rgb edge{120, 230, 200}, glow{40, 110, 90};
  // Name plate backdrop: 0..199 x 0..29.
  p.Gradient(0, 0, 200, 30, {30, 90, 120}, {10, 30, 50});
  p.Frame(0, 0, 200, 30, edge);
  // Underline: 0..199 x 32..33.
  p.Fill(0, 32, 200, 34, edge);
  // Brackets 24 x 24 at (0, 40) and (24, 40); glows at (48, 40), (72, 40).
  p.Fill(0, 40, 24, 43, edge);
  p.Fill(0, 40, 3, 64, edge);
  p.Fill(24 + 21, 40, 48, 64, edge);
  p.Fill(24, 61, 48, 64, edge);
  p.Fill(48, 40, 72, 46, glow);
  p.Fill(72, 58, 96, 64, glow);
  // Diamond and glow: 16 x 16 at (96, 40) and (112, 40).
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (std::abs(x - 8) + std::abs(y - 8) <= 6) p.Set(96 + x, 40 + y, edge);
  p.Disc(120, 48, 7, glow);
  // Read mark: 10 x 10 at (128, 40).
  p.Disc(133, 45, 4, {250, 220, 90});
  sheet = p.Bmp();

  fixtures::AniSpec s;
  s.sheet = "Message.bmp";
  s.frames = {
      {96, 40, 16, 16, 8, 8},     // 0 diamond, centred
      {112, 40, 16, 16, 8, 8},    // 1 its glow
      {0, 40, 24, 24, 4, 4},      // 2 top-left bracket
      {48, 40, 24, 24, 4, 4},     // 3 its glow
      {0, 0, 200, 30, -27, 32},   // 4 name plate backdrop, above the window
      {0, 32, 200, 2, -27, 2},    // 5 its underline
      {24, 40, 24, 24, 20, 20},   // 6 bottom-right bracket
      {72, 40, 24, 24, 20, 20},   // 7 its glow
      {128, 40, 10, 10, 0, 0},    // 8 read mark
  };
  std::vector<fixtures::AniKey> keys;
  for (uint32_t f = 0; f < 9; ++f) keys.push_back({f, 1});
  s.sequences = {keys};
  ani = fixtures::MakeAni(s);
}

// The cursor marks: sequence 0 the voice mark, 1 the click mark, 2 the skip
// mark; five frames of four ticks each.
void CursorMarks(Bytes& ani, Bytes& sheet) {
  Picture p(80, 48);
  fixtures::AniSpec s;
  s.sheet = "Cursor.bmp";
  for (int seq = 0; seq < 3; ++seq) {
    std::vector<fixtures::AniKey> keys;
    for (int f = 0; f < 5; ++f) {
      const int x = f * 16, y = seq * 16;
      const Rgb c = seq == 0 ? Rgb{90, 200, 250} : seq == 1 ? Rgb{250, 230, 120} : Rgb{250, 120, 120};
      if (seq == 1) {
        for (int k = 0; k < 7; ++k) p.Fill(x + 4 + k / 2, y + 3 + k + f / 2, x + 12 - k / 2, y + 4 + k + f / 2, c);
      } else {
        p.Disc(x + 8, y + 8, 3 + f % 3, c);
      }
      s.frames.push_back({x, y, 16, 16, 0, 0});
      keys.push_back({static_cast<uint32_t>(seq * 5 + f), 4});
    }
    s.sequences.push_back(keys);
  }
  sheet = p.Bmp();
  ani = fixtures::MakeAni(s);
}

// The mouse cursor set: five shapes (an arrow in five tints), each one
// pattern and one step.
void MouseCursor(Bytes& set, Bytes& sheet) {
  const int w = 16 * 5, h = 16;
  sheet = fixtures::MakeSheet(w, h, [](int x, int y) -> uint16_t {
    const int shape = x / 16, cx = x % 16;
    const bool ink = cx <= y && cx + y / 2 < 14 && y < 15;
    if (!ink) return 0;
    const bool rim = cx == 0 || cx == y || cx + y / 2 == 13 || y == 14;
    const Rgb fill[5] = {{250, 250, 250}, {250, 220, 120}, {120, 220, 250}, {200, 250, 160}, {250, 160, 200}};
    return Pack565(rim ? Rgb{16, 16, 16} : fill[shape]);
  });
  fixtures::SprSpec s;
  s.names = {"Cursor"};
  for (int shape = 0; shape < 5; ++shape) {
    s.patterns.push_back(fixtures::OnePart({0, 0, 16, 16}, {shape * 16, 0, shape * 16 + 16, 16}));
    s.anims[shape] = {{static_cast<uint16_t>(shape), 1}};
  }
  set = fixtures::MakeSpr(s);
}


// A sheet of the 128 ASCII glyphs, 16 a row, each cell w x h, in one colour
// over the black colour key.
Bytes AsciiSheet(demo::GlyphRenderer& glyphs, int w, int h, Rgb ink) {
  Picture p(16 * w, 8 * h);
  for (uint32_t c = 0x21; c < 0x7F; ++c) {
    const demo::GlyphImage g = glyphs.Render(c, w, h);
    const int ox = static_cast<int>(c % 16) * w, oy = static_cast<int>(c / 16) * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (g.At(x, y) >= 96) p.Set(ox + x, oy + y, ink);
  }
  return p.Bmp();
}

// The debug font: glyphs "!" to "~" in one row of 8 x 8 cells (16-bit ".grp").
Bytes DebugFont(demo::GlyphRenderer& glyphs) {
  std::vector<demo::GlyphImage> cells;
  for (uint32_t c = 33; c <= 126; ++c) cells.push_back(glyphs.Render(c, 8, 8));
  return fixtures::MakeSheet(8 * static_cast<int>(cells.size()), 8, [&](int x, int y) -> uint16_t {
    return cells[static_cast<size_t>(x / 8)].At(x % 8, y) >= 96 ? Pack565({250, 250, 250}) : 0;
  });
}


// A face of 48 x 48 for the message window: a round face on a gradient,
// eyes and a mouth that follow the expression (1 calm, 2 serious, 3 glad).
Bytes FacePicture(int expression) {
  Picture p(48, 48);
  p.Gradient(0, 0, 48, 48, {40, 80, 130}, {10, 20, 40});
  p.Disc(24, 30, 20, {70, 50, 40});      // hair
  p.Disc(24, 27, 15, {250, 215, 180});   // face
  p.Fill(9, 12, 39, 18, {70, 50, 40});   // fringe
  const int eye = expression == 2 ? 1 : 2;
  p.Fill(16, 24, 20, 24 + eye, {30, 30, 60});
  p.Fill(28, 24, 32, 24 + eye, {30, 30, 60});
  if (expression == 3) {
    for (int x = 18; x < 31; ++x) p.Set(x, 37 - (x - 24) * (x - 24) / 16, {180, 60, 60});  // a smile
  } else {
    p.Fill(20, 35, 29, 36, {180, 60, 60});
  }
  p.Frame(0, 0, 48, 48, {120, 230, 200});
  return p.Bmp();
}

// The loading notice, shown at the bottom right while a battle is made: a
// fading bar under "NOW LOADING".
Bytes LoadingPicture(demo::GlyphRenderer& glyphs) {
  Picture p(176, 28);
  for (int x = 0; x < 176; ++x) p.Fill(x, 24, x + 1, 27, {20 + x / 2, 90 + x / 3, 110 + x / 2});
  const std::string text = "NOW LOADING";
  for (size_t i = 0; i < text.size(); ++i) {
    const demo::GlyphImage g = glyphs.Render(static_cast<unsigned char>(text[i]), 16, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 16; ++x)
        if (g.At(x, y) >= 96) p.Set(static_cast<int>(i) * 15 + x + 4, y + 2, {200, 240, 230});
  }
  return p.Bmp();
}

// --- sounds ----------------------------------------------------------------

// The samples of a tone of `ms` milliseconds at 22050 Hz, 16-bit mono: a sine
// sweeping from f0 to f1 Hz under a short attack and a linear fade.
Bytes TonePcm(double f0, double f1, int ms, double level) {
  const uint32_t rate = 22050;
  const uint32_t frames = rate * static_cast<uint32_t>(ms) / 1000;
  Bytes pcm;
  double phase = 0;
  for (uint32_t k = 0; k < frames; ++k) {
    const double t = static_cast<double>(k) / frames;
    const double f = f0 + (f1 - f0) * t;
    phase += 2 * M_PI * f / rate;
    const double env = std::min(1.0, k / 200.0) * (1 - t);
    const auto v = static_cast<int16_t>(std::lround(std::sin(phase) * env * level * 32767));
    pcm.push_back(static_cast<uint8_t>(v & 0xFF));
    pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return pcm;
}

// The tone as a WAVE file.
Bytes Tone(double f0, double f1, int ms, double level = 0.35) {
  return testsupport::MakeWav({}, TonePcm(f0, f1, ms, level));
}

// The music track: eight bars of a square-ish arpeggio over a bass line.
Bytes MusicTrack() {
  const uint32_t rate = 22050;
  const double notes[8] = {220.0, 261.6, 329.6, 392.0, 349.2, 293.7, 246.9, 196.0};
  const uint32_t step = rate / 4;  // a quarter of a second a note
  Bytes pcm;
  double a = 0, bass = 0;
  for (uint32_t k = 0; k < step * 32; ++k) {
    const uint32_t n = k / step;
    const double f = notes[(n * 3) % 8] * (n % 2 ? 2 : 1);
    const double fb = notes[(n / 4) % 8] / 2;
    a += 2 * M_PI * f / rate;
    bass += 2 * M_PI * fb / rate;
    const double within = static_cast<double>(k % step) / step;
    const double v = 0.18 * std::tanh(3 * std::sin(a)) * (1 - within * 0.7) + 0.22 * std::sin(bass);
    const auto s = static_cast<int16_t>(std::lround(v * 32767));
    pcm.push_back(static_cast<uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return testsupport::MakeWav({}, pcm);
}


// --- the battle's files ------------------------------------------------------

// A mech kind's sheet: six poses of 64 x 80 (stand, walk, jump, attack, hit,
// down) drawn as a gradient body, a head, arms and legs in the kind's colour.
Bytes MechSheet(Rgb body) {
  const int w = 64, h = 80;
  return fixtures::MakeSheet(w * 6, h, [=](int x, int y) -> uint16_t {
    const int pose = x / w, px = x % w;
    const int lean = pose == 1 ? 4 : pose == 4 ? -6 : 0;
    const int lift = pose == 2 ? 10 : pose == 5 ? -30 : 0;
    const int cx = 32 + lean, by = 78 - lift;
    auto shade = [&](int k) {
      return Pack565({std::min(255, body.r * k / 8), std::min(255, body.g * k / 8), std::min(255, body.b * k / 8)});
    };
    if (pose == 5) {  // knocked down: the body lies along the ground
      if (y >= 60 && y < 76 && px >= 4 && px < 60) return shade(4 + (y - 60) / 4);
      return 0;
    }
    if (std::abs(px - cx) <= 8 && y >= by - 76 && y < by - 60) return shade(9);            // head
    if (std::abs(px - cx) <= 14 && y >= by - 60 && y < by - 30) return shade(5 + (y - (by - 60)) / 10);  // body
    if (y >= by - 30 && y < by && (std::abs(px - cx + 7) <= 4 || std::abs(px - cx - 7) <= 4)) return shade(4);  // legs
    const int reach = pose == 3 ? 28 : 18;
    if (y >= by - 56 && y < by - 50 && px > cx && px <= cx + reach) return shade(7);   // arm
    return 0;
  });
}

// The actions the mech task and the skills play, and the pose each shows:
// 6 standing, 7..10 the walk's four steps (footfalls on 8 and 10), 24 and 25
// the dash, 26..28 airborne, falling and landing, 1 and 2 hurt and tumbling,
// 4 down and 5 getting up, 48 hovering; the skills' own actions strike.
constexpr int kMeleeAction = 30, kShotAction = 31, kBulletAction = 10;
int PoseOf(int action) {
  switch (action) {
    case 7: case 9: case 24: case 25: return 1;
    case 26: case 27: case 28: return 2;
    case kMeleeAction: case kShotAction: return 3;
    case 1: case 2: case 5: return 4;
    case 4: return 5;
    default: return 0;
  }
}

// The kind's sprite set: one sheet, and for each pose eight patterns, one a
// direction sector (0 down, then 45 degrees on each: 2 left, 6 right). The
// sheet faces right; the sectors toward the left show it mirrored. Box 0 is
// the attack reference, box 4 the body's height, box 13 its footprint on the
// ground and, on the striking pose, box 2 the blow in front of the body.
Bytes MechSet(const std::string& stem) {
  fixtures::SprSpec s;
  s.names = {stem};
  for (int pose = 0; pose < 6; ++pose)
    for (int sector = 0; sector < 8; ++sector) {
      const bool left = sector >= 1 && sector <= 3;
      fixtures::SprPattern p =
          fixtures::OnePart({-32, -80, 32, 0}, {pose * 64, 0, pose * 64 + 64, 80}, 0, left ? 1 : 0);
      p.duration = 1;
      p.boxes[0] = RECT{-16, -76, 16, 0};
      p.boxes[4] = pose == 5 ? RECT{-28, -20, 28, 0} : RECT{-14, -76, 14, 0};
      p.boxes[13] = RECT{-14, -8, 14, 8};
      if (pose == 3) {
        // The blow lands 40 pixels ahead along the sector's direction.
        const int angle = sector * 45 + 90;
        const int32_t cx = MTH_Cos(angle) * 40 / 65536, cy = MTH_Sin(angle) * 40 / 65536;
        p.boxes[2] = RECT{cx - 14, cy - 12, cx + 14, cy + 12};
      }
      s.patterns.push_back(p);
    }
  for (int action = 0; action < 64; ++action)
    s.anims[action] = {{static_cast<uint16_t>(PoseOf(action) * 8), 4}};
  return fixtures::MakeSpr(s);
}

// The default equipment's skills beyond the blow and the shot (record
// numbers of their first grade), with the names and costs the result board
// shows.
struct EquippedSkill {
  int base;
  const char* name;
  int cost;
};
constexpr EquippedSkill kEquippedSkills[] = {
    {12, "キック", 24},   {69, "ダッシュ斬り", 40}, {99, "ミサイル", 60}, {168, "バリア", 90},
    {6, "アッパー", 30},  {78, "レーザー", 75},    {51, "ブレード", 45}, {96, "ボム", 66},
    {102, "ビーム", 80},  {135, "必殺技", 120},     {192, "ライフル", 36},
};
constexpr int kEquippedRecords = 195;

// The kind's skills: a blow of one phase that hits once and knocks the
// victim back, and a shot that fires a volley of three bullets. The player's
// kind (roster row 0) keeps each skill in three grades, three records a
// skill: the blow is skill 0 and the shot skill 3, the numbers its default
// equipment gives the near Z and X buttons. The computer's kind has the two.
Bytes MechSkills(bool graded) {
  fixtures::WazRecord melee(demo::ToCp932("パンチ"));
  melee.Order({0});
  fixtures::WazPhase blow;
  blow.Put8(0, 0);          // no chain change
  blow.Put16(154, 900);     // power
  blow.Put8(161, 4);        // re-hit delay and hit-stop
  blow.Put8(162, 1);        // one hit on characters
  blow.Put8(163, 254);      // none on weapons
  blow.Put8(199, 1);        // recoil away from the attacker
  blow.Put8(201, 10);       // for ten frames
  blow.Put16(204, 1024);    // 4 pixels a frame
  blow.Put16(208, 64);
  fixtures::WazFrame f;
  f.Wait(16, 16).Action(kMeleeAction);
  f.Put8(9, 2);             // timed as a loop for the wait
  f.Put32(12, 1 << 2);      // attack box 2
  blow.frames = {f};
  melee.phases = {blow};

  fixtures::WazRecord shot(demo::ToCp932("ショット"));
  shot.Order({0});
  shot.Put8(41, 1);         // a shot skill
  fixtures::WazPhase fire;
  fire.Put8(0, 0);
  fire.Put16(240, 0);       // bullet type 0
  fire.Put16(254, 3);       // three bullets
  fire.Put16(262, 6), fire.Put16(264, 6);  // one every seven frames
  fire.Put16(292, 44), fire.Put16(294, 44);  // from the chest
  fire.Put8(247, 8 | 64);   // the height for every bullet of the volley
  fixtures::WazFrame g;
  g.Wait(30, 30).Action(kShotAction);
  g.Put8(8, 8);             // fire the volley
  g.Put8(9, 2);
  fire.frames = {g};
  shot.phases = {fire};
  if (!graded) return fixtures::MakeWaz({melee, shot});
  // The rest of the default equipment, named and costed for the result
  // board: blows in three grades a skill; the records between them unnamed.
  std::vector<fixtures::WazRecord> records = {melee, melee, melee, shot, shot, shot};
  for (int base = 6; base < kEquippedRecords; base += 3) {
    fixtures::WazRecord r = melee;
    std::string name;
    int cost = 0;
    for (const EquippedSkill& e : kEquippedSkills)
      if (e.base == base) name = demo::ToCp932(e.name), cost = e.cost;
    std::memset(r.bytes.data(), 0, 40);
    std::memcpy(r.bytes.data(), name.data(), std::min<size_t>(name.size(), 39));
    if (cost > 0) r.Put16(42, cost);
    for (int g = 0; g < 3; ++g) records.push_back(r);
  }
  return fixtures::MakeWaz(records);
}

// The bullet table: type 0 flies at 8 pixels a frame, hits once and ends at
// a wall.
Bytes BulletTable() {
  fixtures::WazRecord r(demo::ToCp932("たま"));
  r.Order({0});
  fixtures::WazPhase p;
  p.Put16(38, 8), p.Put16(40, 8);  // speed: initial
  p.Put16(42, 8), p.Put16(44, 8);  // final
  p.Put8(16, 99);                  // a wall ends it
  for (size_t k = 1; k <= 4; ++k) p.Put8(k, 0);
  p.Put16(154, 250);
  p.Put8(161, 2);
  p.Put8(162, 1);
  p.Put8(163, 254);
  fixtures::WazFrame f;
  f.Wait(120, 120).Action(kBulletAction);
  f.Put8(9, 2);
  f.Put32(12, 1 << 2);
  p.frames = {f};
  r.phases = {p};
  return fixtures::MakeTama({r});
}

// The effect set: one sheet of four sparks, a bullet and the lock-on
// sight's two reticles (near and far). Every effect animation bursts through
// the spark sizes; the bullet's action shows the bullet with its hit box, the
// sight's actions their reticles (drawn additively over the target).
constexpr int kSightNearAction = 116, kSightFarAction = 117;
Bytes EffectSet(Bytes& sheet) {
  sheet = fixtures::MakeSheet(160, 40, [](int x, int y) -> uint16_t {
    if (x >= 80) {
      // A ring with four ticks pointing inwards, 40 x 40.
      const bool near = x < 120;
      const int cx = x - (near ? 100 : 140), cy = y - 20, d = cx * cx + cy * cy;
      const bool ring = d >= 15 * 15 && d <= 17 * 17;
      const bool tick = (std::abs(cx) <= 1 && std::abs(cy) >= 8 && std::abs(cy) <= 19) ||
                        (std::abs(cy) <= 1 && std::abs(cx) >= 8 && std::abs(cx) <= 19);
      if (!ring && !tick) return 0;
      return near ? Pack565({250, 90, 60}) : Pack565({90, 230, 120});
    }
    if (y >= 16) return 0;
    const int cell = x / 16, cx = cell * 16 + 8;
    if (cell == 4) {
      const int d = (x - cx) * (x - cx) + (y - 8) * (y - 8);
      return d <= 9 ? Pack565({255, 255, 230}) : d <= 30 ? Pack565({120, 230, 255}) : 0;
    }
    const int r = 2 + 2 * cell;
    return (x - cx) * (x - cx) + (y - 8) * (y - 8) <= r * r ? Pack565({255, 230 - 40 * cell, 120}) : 0;
  });
  fixtures::SprSpec s;
  s.names = {"Effect"};
  for (int k = 0; k < 48; ++k) {
    fixtures::SprPattern p;
    if (k == 5 || k == 6) {
      const int left = k == 5 ? 80 : 120;
      p = fixtures::OnePart({-20, -20, 20, 20}, {left, 0, left + 40, 40});
    } else {
      const int cell = k == 4 ? 4 : k % 4;
      p = fixtures::OnePart({-8, -8, 8, 8}, {16 * cell, 0, 16 * cell + 16, 16});
    }
    p.boxes[2] = RECT{-6, -6, 6, 6};
    p.boxes[4] = RECT{-4, -8, 4, 0};
    p.boxes[13] = RECT{-4, -4, 4, 4};
    s.patterns.push_back(p);
  }
  for (int a = 0; a < 256; ++a) s.anims[a] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  s.anims[kBulletAction] = {{4, 4}};
  s.anims[kSightNearAction] = {{5, 4}};
  s.anims[kSightFarAction] = {{6, 4}};
  return fixtures::MakeSpr(s);
}


// The stage: 80 x 30 chips of 16 pixels, seen from the side. The sky (rows
// 0..19, chips 0..7 from top to bottom, with two floating blocks) is the
// back wall; the floor is a band of earth (rows 21..28) behind a grass edge
// (row 20) and in front of rock (row 29). Mechs walk on the floor band: y is
// depth there and height is drawn upwards. The sky, the grass edge, the rock
// and the outer columns are solid (attribute A bit 0); the floor is not.
void StageMap(Bytes& map, Bytes& chips, bool menuField = false) {
  chips = fixtures::MakeSheet(16 * 8, 16 * 2, [](int x, int y) -> uint16_t {
    const int chip = (y / 16) * 8 + x / 16, cx = x % 16, cy = y % 16;
    if (chip < 8) {
      const int k = chip * 16 + cy;  // 0..127 down the sky
      return Pack565({40 + k / 2, 80 + k / 2, 160 + k / 3});
    }
    if (chip == 8) return cy < 4 ? Pack565({90, 200 - cy * 10, 70}) : Pack565({120, 85, 50});
    if (chip == 9) return Pack565({110 - (cx * cy) % 13, 80 - (cx + cy) % 9, 50});
    if (chip == 10) return Pack565({90 + (cx ^ cy) % 16, 90 + (cx ^ cy) % 16, 100});
    const bool rim = cx == 0 || cy == 0 || cx == 15 || cy == 15;
    return Pack565(rim ? Rgb{60, 60, 70} : Rgb{150, 150, 170});
  });
  fixtures::MapSpec m;
  m.chipSheet = "Bmp\\Map\\Demo";
  // The header holds the map's size in pixels.
  m.width = 80 * 16;
  m.height = 30 * 16;
  m.areas[0] = RECT{0, 0, 80 * 16, 30 * 16};
  m.backdrops[0] = RECT{0, 0, 640, 480};
  m.spawnPoints[0] = {160, 400};
  m.spawnPoints[1] = {480, 400};
  if (menuField) m.placementPoints[0] = {640, 400};
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 80; ++x) {
      uint16_t chip;
      if (y < 20) {
        chip = static_cast<uint16_t>(y * 8 / 20);
        if ((y == 15 || y == 16) && (x % 40 == 20 || x % 40 == 21)) chip = 11;  // floating blocks
      } else {
        chip = y == 20 ? 8 : y < 29 ? 9 : 10;
      }
      const bool floor = y >= 21 && y <= 28 && x >= 1 && x <= 78;
      m.chips.push_back(chip);
      m.attrA.push_back(floor ? 0 : 1);
      m.attrB.push_back(0);
    }
  map = fixtures::MakeMap(m);
}

// The computer's program: two bars of health; it walks up to its opponent,
// holds near it and now and then wanders; near, its pattern strikes with
// the blow (skill 0).
Bytes ComputerProgram() {
  fixtures::CpuFile f;
  f.Value(0, 1).Value(1, 0);  // one bar beyond the first
  auto open = [] {
    fixtures::CpuBehaviorImage b;
    b.Cond().Chance(1000).Exclude(0, 0).Distance(0, 99999);
    return b;
  };
  fixtures::CpuBehaviorImage approach = open();
  approach.Motion(1).Movement(1).Flags(2).Speed(3).Timing(0, 60).PatternChance(40);
  approach.Cond().Distance(60, 9999);
  fixtures::CpuBehaviorImage hold = open();
  hold.Motion(0).Timing(0, 20).PatternChance(200);
  hold.Cond().Distance(0, 60).Chance(600);
  fixtures::CpuBehaviorImage wander = open();
  wander.Motion(1).Movement(0).Flags(2).Speed(2).Timing(10, 40).PatternChance(20);
  wander.Cond().Chance(150);
  f.behaviors = {approach, hold, wander};
  fixtures::CpuPatternImage pattern;
  fixtures::CpuStepImage step;
  step.Waza(0).Count(0, 30);
  step.Cond().Chance(500).Distance(0, 70).Exclude(0, 0x300);
  pattern.steps = {step};
  f.patterns = {pattern};
  return fixtures::MakeCpu(f);
}

// --- encyclopedia, galleries, music room ------------------------------------

// The two encyclopedia entries (the first of two pages), in CP932.
struct DemoEntry {
  int32_t face;
  std::string name;
  std::array<std::string, 4> pages;
};
std::vector<DemoEntry> DemoEntries() {
  return {{0, demo::ToCp932("アオバ"),
           {demo::ToCp932("青い機体。@n軽くて素早く、接近戦が得意です。"),
            demo::ToCp932("二ページ目。@n整備記録はまだありません。"), "", ""}},
          {1, demo::ToCp932("アカネ"), {demo::ToCp932("赤い機体。@nコンピューターが操ります。"), "", "", ""}}};
}

// A full-screen picture behind a gallery or the music room, or a gallery
// picture: a gradient with a frame.
Bytes BackdropPicture(Rgb top, Rgb bottom) {
  Picture p(640, 480);
  p.Gradient(0, 0, 640, 480, top, bottom);
  p.Frame(8, 8, 632, 472, {200, 200, 200});
  return p.Bmp();
}

// --- chapter card, chapter end, flow chart --------------------------------------

// The demo's one chapter and its three scenes (the greeting, the fight, the
// close), in CP932.
testsupport::ChapterFlowRecord DemoChapter() {
  return {"Demo00", demo::ToCp932("第1章"), demo::ToCp932("出会い"), demo::ToCp932("はじまりの日"), 0, 0, 4, {-1, -1, -1}};
}
std::vector<testsupport::FlowRecord> DemoScenes() {
  return {{1, demo::ToCp932("ミナトのあいさつ"), 0, 0, 0, {1, -1, -1, -1, -1}},
          {2, demo::ToCp932("はじめての戦い"), 1, 0, 0, {2, -1, -1, -1, -1}},
          {3, demo::ToCp932("戦いのあと"), 2, 0, 0, {-1, -1, -1, -1, -1}}};
}

// Draws a glyph's ink into the picture: levels from 96 up in the colour.
void Ink(Picture& p, const demo::GlyphImage& g, int left, int top, Rgb colour) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y) >= 96) p.Set(left + x, top + y, colour);
}

// The chapter card's animation: the label "CHAPTER 1" (frame 0, 120 x 24 at
// the sheet's foot) and the title's three characters (48 x 48 each), all
// with their hot spots at their centres.
void ChapterCard(demo::GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(160, 80);
  const std::string label = "CHAPTER 1";
  for (size_t i = 0; i < label.size(); ++i)
    Ink(p, glyphs.Render(static_cast<unsigned char>(label[i]), 13, 22), static_cast<int>(i) * 13 + 2, 54,
        {120, 220, 255});
  const char32_t title[] = {U'出', U'会', U'い'};
  for (int k = 0; k < 3; ++k) Ink(p, glyphs.Render(title[k], 48, 48), 48 * k, 0, {230, 240, 255});
  sheet = p.Bmp();
  fixtures::AniSpec s;
  s.sheet = "Demo00.bmp";
  s.frames = {{0, 52, 120, 26, 60, 13}, {0, 0, 48, 48, 24, 24}, {48, 0, 48, 48, 24, 24}, {96, 0, 48, 48, 24, 24}};
  s.sequences = {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}};
  ani = fixtures::MakeAni(s);
}

// The chapter's end picture: "END OF CHAPTER 1" in a frame.
Bytes ChapterEndPicture(demo::GlyphRenderer& glyphs) {
  Picture p(240, 40);
  p.Frame(0, 0, 240, 40, {90, 160, 200});
  p.Frame(2, 2, 238, 38, {40, 80, 110});
  const std::string text = "END OF CHAPTER 1";
  for (size_t i = 0; i < text.size(); ++i)
    Ink(p, glyphs.Render(static_cast<unsigned char>(text[i]), 14, 24), static_cast<int>(i) * 14 + 8, 8,
        {220, 235, 255});
  return p.Bmp();
}

// "Hex2.ani": one hexagon cell (12 x 24, pointed at its top and bottom) with its hot
// spot at its centre.
void HexCell(Bytes& ani, Bytes& sheet) {
  Picture p(12, 24);
  for (int y = 0; y < 24; ++y) {
    const int half = std::min(5, (23 - std::abs(y * 2 - 23)) / 3);  // 0 at the points, 5 along the sides
    for (int x = 5 - half; x < 7 + half; ++x) {
      const bool rim = y == 0 || y == 23 || x == 5 - half || x == 6 + half;
      p.Set(x, y, rim ? Rgb{60, 200, 230} : Rgb{12, 50, 70});
    }
  }
  sheet = p.Bmp();
  fixtures::AniSpec s;
  s.sheet = "Hex2.bmp";
  s.frames = {{0, 0, 12, 24, 6, 12}};
  s.sequences = {{{0, 1}}};
  ani = fixtures::MakeAni(s);
}

// "Flow.ani": the current node's two markers (8 x 16 triangles pointing at
// it) and the four scene icons (12 x 12).
void FlowMarks(Bytes& ani, Bytes& sheet) {
  Picture p(64, 16);
  for (int y = 0; y < 16; ++y) {
    const int reach = 8 - std::abs(y * 2 - 15) / 2;
    for (int x = 0; x < reach; ++x) {
      p.Set(x, y, {250, 220, 90});       // left marker, pointing right
      p.Set(15 - x, y, {250, 220, 90});  // right marker, pointing left
    }
  }
  p.Disc(22, 6, 4, {240, 240, 240});
  p.Fill(30, 2, 38, 10, {240, 240, 240});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (std::abs(x - 6) + std::abs(y - 6) <= 5) p.Set(40 + x, y, {240, 240, 240});
  p.Fill(53, 1, 55, 11, {240, 240, 240});
  p.Fill(49, 5, 59, 7, {240, 240, 240});
  sheet = p.Bmp();
  fixtures::AniSpec s;
  s.sheet = "Flow.bmp";
  s.frames = {{0, 0, 8, 16, 4, 8},    {8, 0, 8, 16, 4, 8},    {16, 0, 12, 12, 6, 6},
              {28, 0, 12, 12, 6, 6}, {40, 0, 12, 12, 6, 6}, {52, 0, 12, 12, 6, 6}};
  s.sequences = {{{0, 1}, {1, 1}}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}};
  ani = fixtures::MakeAni(s);
}

void ChapterFiles(demo::GlyphRenderer& glyphs, std::map<std::string, std::vector<std::pair<std::string, Bytes>>>& rows) {
  Bytes ani, sheet;
  ChapterCard(glyphs, ani, sheet);
  rows["Chapter"].push_back({"Demo00.ani", ani});
  rows["Chapter"].push_back({"Demo00.bmp", sheet});
  rows["Chapter"].push_back({"Demo00_end.bmp", ChapterEndPicture(glyphs)});
  HexCell(ani, sheet);
  rows["Bmp_adv"].push_back({"Hex2.ani", ani});
  rows["Bmp_adv"].push_back({"Hex2.bmp", sheet});
  FlowMarks(ani, sheet);
  rows["Bmp_adv"].push_back({"Flow.ani", ani});
  rows["Bmp_adv"].push_back({"Flow.bmp", sheet});
  // The jingle: a rising figure of three tones that loops under the noise.
  Bytes jingle = TonePcm(392.0, 392.0, 300, 0.3);
  for (const Bytes& t : {TonePcm(523.3, 523.3, 300, 0.3), TonePcm(659.3, 784.0, 600, 0.3)})
    jingle.insert(jingle.end(), t.begin(), t.end());
  rows["Se_Adv"].push_back({"Chapter03.wav", testsupport::MakeWav({}, jingle)});
}

// The info-table rows of these screens; other tables keep their one zero row.
Bytes ScreenTable(const char* member, size_t recordSize) {
  Bytes out;
  auto append = [&out](const Bytes& row) { out.insert(out.end(), row.begin(), row.end()); };
  if (std::strcmp(member, "DatabaseInfo.dat") == 0) {
    for (const DemoEntry& e : DemoEntries()) append(testsupport::DatabaseInfoRowBytes(e.face, e.name, e.pages));
  } else if (std::strcmp(member, "CGInfo.dat") == 0) {
    append(testsupport::CgInfoRowBytes({1, 2}));
  } else if (std::strcmp(member, "SceneInfo.dat") == 0) {
    append(testsupport::SceneInfoRowBytes({0, 0, 0, 0}, demo::ToCp932("はじまり"), {1}));
  } else if (std::strcmp(member, "VisualInfo.dat") == 0) {
    // Rows 1 and 2 the gallery's pictures, 914 the title's backdrop, 916 to
    // 918 the screens' backdrops.
    out.assign(recordSize * (testsupport::kGalleryBackgroundFirst + 3), 0);
    auto put = [&out, recordSize](size_t row, const std::string& base) {
      const Bytes r = testsupport::VisualInfoRowBytes(base);
      std::copy(r.begin(), r.end(), out.begin() + static_cast<std::ptrdiff_t>(row * recordSize));
    };
    put(1, "Cg001.bmp");
    put(2, "Cg002.bmp");
    put(914, "Title.bmp");
    for (int32_t row = testsupport::kGalleryBackgroundFirst; row < testsupport::kGalleryBackgroundFirst + 3; ++row)
      put(static_cast<size_t>(row), testsupport::GalleryBackgroundName(row));
  } else if (std::strcmp(member, "ChapterFlowInfo.dat") == 0) {
    append(testsupport::ChapterFlowInfoRecordBytes(DemoChapter()));
  } else if (std::strcmp(member, "FlowInfo.dat") == 0) {
    for (const testsupport::FlowRecord& r : DemoScenes()) append(testsupport::FlowInfoRecordBytes(r));
  } else if (std::strcmp(member, "BGMInfo.dat") == 0) {
    append(testsupport::BgmInfoRowBytes("Demo01.wav", 0));
    append(testsupport::BgmInfoRowBytes("Demo02.wav", -1));
  } else if (std::strcmp(member, "ItemInfo.dat") == 0) {
    // The options' collected-item lines: names in the kinds' colours.
    struct Item {
      uint32_t kind;
      const char *name, *description, *hint;
    };
    const Item items[] = {
        {0, "照準補正", "射撃の照準が少しだけ安定する", "訓練場で何かが見つかるかもしれない"},
        {1, "古い鍵", "倉庫の扉を開けられる", "倉庫番が持っているらしい"},
        {2, "予備燃料", "ダッシュの持続時間が伸びる", "格納庫の奥を調べてみよう"},
        {3, "通信記録", "誰かの声が残されている", "通信室に何かが残されている"},
        {4, "記念章", "勝利の記念に贈られた章", "最初の戦いに勝つこと"},
    };
    for (const Item& i : items)
      append(testsupport::ItemInfoRowBytes(i.kind, demo::ToCp932(i.name), demo::ToCp932(i.description),
                                           demo::ToCp932(i.hint)));
  }
  return out;
}

// The result board's "SkillUp.ani" over "SkillUp.bmp": bands, section
// labels, row frames and the panel plate (sequence 0), the hexagon pieces
// (1), the flash bars (2), the right-hand labels (3), the experience gauge
// (4), the lowest-cost mark (5), the digits and the sign (6), the level
// marks (7), the leave hint (8) and the leave picture (9).
void ResultBoard(demo::GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(640, 344);
  auto text = [&](int x, int y, const std::string& t, int w, int h, Rgb ink) {
    for (size_t i = 0; i < t.size(); ++i) {
      const demo::GlyphImage g = glyphs.Render(static_cast<unsigned char>(t[i]), w, h);
      for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx)
          if (g.At(gx, gy) >= 96) p.Set(x + static_cast<int>(i) * (w - 1) + gx, y + gy, ink);
    }
  };
  const Rgb edge{90, 200, 230}, ink{220, 250, 255};
  std::vector<fixtures::AniFrame> frames;
  std::vector<std::vector<fixtures::AniKey>> seqs(10);
  auto add = [&](int seq, fixtures::AniFrame f) {
    seqs[static_cast<size_t>(seq)].push_back({static_cast<uint32_t>(frames.size()), 1});
    frames.push_back(f);
  };
  // Sequence 0.
  p.Gradient(0, 0, 640, 40, {20, 60, 120}, {5, 15, 40});
  p.Fill(0, 38, 640, 40, edge);
  text(16, 10, "BATTLE RESULT", 16, 20, ink);
  add(0, {0, 0, 640, 40, 0, 0});
  p.Gradient(0, 40, 640, 52, {10, 50, 70}, {2, 10, 20});
  p.Fill(0, 40, 640, 41, edge);
  add(0, {0, 40, 640, 12, 0, 0});
  const char* sections[4] = {"NEAR", "FAR", "MOVE", "ARMS"};
  for (int i = 0; i < 4; ++i) {
    p.Gradient(72 * i, 52, 72 * i + 70, 76, {30, 100, 140}, {10, 30, 60});
    p.Frame(72 * i, 52, 72 * i + 70, 76, edge);
    text(72 * i + 6, 56, sections[i], 12, 16, ink);
    add(0, {72 * i, 52, 70, 24, 0, 0});
  }
  for (int i = 0; i < 3; ++i) {
    const int fx = i == 2 ? 0 : 300 * i, fy = i == 2 ? 106 : 76;
    p.Frame(fx, fy, fx + 300, fy + 30, {40 + 30 * i, 120, 150});
    p.Fill(fx, fy + 29, fx + 300, fy + 30, edge);
    add(0, {fx, fy, 300, 30, 0, 0});
  }
  p.Gradient(300, 106, 620, 134, {20, 40, 60}, {8, 16, 24});
  add(0, {300, 106, 320, 28, 0, 0});  // 9 the panel plate
  p.Gradient(0, 136, 200, 164, {60, 60, 20}, {20, 20, 5});
  add(0, {0, 136, 200, 28, 0, 0});  // 10 the level-up glow
  for (int k = 11; k < 16; ++k) add(0, {200, 136, 8, 8, 0, 0});
  for (int k = 16; k < 23; ++k) {
    p.Fill(220, 136 + 5 * (k - 16), 260, 140 + 5 * (k - 16), edge);
    add(0, {220, 136 + 5 * (k - 16), 40, 4, 0, 0});
  }
  // Sequence 1: hexagon outline, its light, the glow and the cell.
  auto hexagon = [&](int cx, int cy, int r, Rgb c, bool filled) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) {
        const int d = std::max(std::abs(x) * 2 + std::abs(y), std::abs(y) * 2);
        if (filled ? d <= 2 * r : (d <= 2 * r && d >= 2 * r - 3)) p.Set(cx + x, cy + y, c);
      }
  };
  hexagon(12, 182, 11, {40, 90, 110}, false);
  hexagon(36, 182, 11, {90, 220, 250}, false);
  hexagon(60, 182, 11, {60, 140, 100}, true);
  hexagon(84, 182, 11, {30, 80, 120}, true);
  for (int k = 0; k < 4; ++k) add(1, {24 * k, 170, 24, 24, 12, 12});
  // Sequence 2: the flash bars.
  for (int k = 0; k < 7; ++k) {
    p.Fill(100, 170 + 5 * k, 140, 174 + 5 * k, {140, 230, 250});
    add(2, {100, 170 + 5 * k, 40, 4, 0, 0});
  }
  // Sequence 3: the right-hand labels.
  const char* right[4] = {"EXP", "COST", "LEVEL", "SKILL"};
  for (int k = 0; k < 4; ++k) {
    text(150 * k + 4, 212, right[k], 12, 16, {120, 200, 230});
    add(3, {150 * k, 210, 150, 20, 0, 0});
  }
  // Sequence 4: the experience gauge.
  for (int x = 0; x < 129; ++x) p.Fill(x, 232, x + 1, 256, {40 + x, 120 + x / 2, 250 - x});
  add(4, {0, 232, 129, 24, 0, 0});
  // Sequence 5: the lowest-cost mark.
  p.Frame(130, 232, 170, 244, {250, 220, 90});
  text(133, 233, "MIN", 12, 11, {250, 220, 90});
  add(5, {130, 232, 40, 12, 0, 0});
  // Sequence 6: the digits 0..9 and the sign.
  for (int k = 0; k < 11; ++k) {
    text(180 + 8 * k, 232, k < 10 ? std::string(1, static_cast<char>('0' + k)) : "-", 9, 9, {250, 250, 160});
    add(6, {180 + 8 * k, 232, 8, 9, 0, 0});
  }
  // Sequence 7: the level marks (a grade gained, the top grade).
  text(272, 232, "UP!", 16, 16, {250, 160, 90});
  add(7, {270, 232, 50, 16, 0, 0});
  text(322, 232, "MAX", 16, 16, {250, 90, 200});
  add(7, {320, 232, 50, 16, 0, 0});
  // Sequence 8: the leave hint.
  text(382, 232, "ESC: LEAVE", 16, 18, {200, 230, 250});
  add(8, {380, 232, 250, 20, 0, 0});
  // Sequence 9: the leave picture, centred.
  p.Gradient(0, 258, 330, 342, {30, 50, 90}, {10, 15, 30});
  p.Frame(0, 258, 330, 342, edge);
  text(30, 286, "LEAVE THE RUN?", 20, 24, ink);
  add(9, {0, 258, 330, 84, 165, 42});
  sheet = p.Bmp();
  fixtures::AniSpec a;
  a.sheet = "SkillUp.bmp";
  a.frames = frames;
  a.sequences = seqs;
  ani = fixtures::MakeAni(a);
}

// The title screen, its attract card and the dive, logout and abort
// transitions: animations and pictures in the adventure pictures, their
// sounds with the adventure sounds, the title's backdrop (VisualInfo row
// 914) with the event pictures.
void TitleFiles(std::map<std::string, std::vector<std::pair<std::string, Bytes>>>& rows) {
  for (auto& [name, bytes] : testsupport::TitleMembers()) {
    if (name == "Database02.wav") continue;  // the database's own is there already
    const bool sound = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
    rows[sound ? "Se_Adv" : "Bmp_adv"].push_back({name, std::move(bytes)});
  }
  rows["Visual"].push_back({"Title.bmp", BackdropPicture({20, 30, 80}, {0, 0, 10})});
  // The opening movie: two seconds, a colour a second, over a tone; the
  // encoders are bit-exact, so the folder keeps its bytes.
  testsupport::MovieSpec opening;
  opening.frames = 50;
  opening.hold = 25;
  opening.toneHz = 330;
  Bytes movie = testsupport::MpegMovieBytes(opening);
  if (movie.empty()) {
    std::fprintf(stderr, "the opening movie cannot be encoded (FFmpeg's mpeg1video and mp2 encoders)\n");
    std::exit(1);
  }
  rows["Movie"].push_back({"Opening.mpg", std::move(movie)});
}

void ScreenFiles(std::map<std::string, std::vector<std::pair<std::string, Bytes>>>& rows) {
  rows["Bmp_adv"].push_back({"Database.ani", testsupport::DatabaseAniBytes()});
  rows["Bmp_adv"].push_back({"DatabaseFace.ani", testsupport::DatabaseFaceAniBytes()});
  rows["Bmp_adv"].push_back({"CGMode.Ani", testsupport::CgModeAniBytes()});
  rows["Bmp_adv"].push_back({"SoundMode.Ani", testsupport::SoundModeAniBytes()});
  rows["Bmp_adv"].push_back({"Config.ani", testsupport::ConfigAniBytes()});
  rows["Bmp_adv"].push_back({"Staffroll1.ani", testsupport::StaffRollAniBytes(1)});
  rows["Bmp_adv"].push_back({"Staffroll2.ani", testsupport::StaffRollAniBytes(2)});
  rows["Bmp_adv"].push_back({"ENDING2_01.ANI", testsupport::EndingTitleAniBytes()});
  rows["Bmp_adv"].push_back({"Hex.ani", testsupport::HexCellAniBytes()});
  rows["Bmp_adv"].push_back({"0101.ani", testsupport::BinaryDigitsAniBytes()});
  rows["Bmp_adv"].push_back({"Hex4.bmp", testsupport::EndingPictureBmpBytes(32, 32)});
  rows["Bmp_adv"].push_back({"EndPicture.bmp", testsupport::EndingPictureBmpBytes(320, 240)});
  for (int n = 1; n <= 3; ++n)
    rows["Bmp_adv"].push_back({"Shindan" + std::to_string(n) + ".ani", testsupport::DiagnosisAniBytes(n)});
  for (int i = 1; i <= 3; ++i)
    rows["Se_Adv"].push_back({"Diagnosis0" + std::to_string(i) + ".wav", Tone(660.0 + 110 * i, 520.0 + 60 * i, 120)});
  rows["Bmp_adv"].push_back({"Ranking.ani", testsupport::RankingAniBytes()});
  rows["Se_Adv"].push_back({"Ranking.wav", Tone(990.0, 1320.0, 60)});
  rows["Bmp_adv"].push_back({"SelectMenu.ani", testsupport::SelectMenuAniBytes()});
  rows["Bmp_adv"].push_back({"SelectMenuSheet.bmp", testsupport::SheetBmpBytes(128, 64)});
  for (const auto& sheet : testsupport::ScreenSheets()) rows["Bmp_adv"].push_back(sheet);
  for (int i = 1; i <= 3; ++i)
    rows["Se_Adv"].push_back({"Database0" + std::to_string(i) + ".wav", Tone(880.0 - 110 * i, 660.0 + 90 * i, 90)});
  rows["Visual"].push_back({"Cg001.bmp", BackdropPicture({40, 90, 160}, {10, 20, 40})});
  rows["Visual"].push_back({"Cg002.bmp", BackdropPicture({160, 60, 50}, {30, 10, 10})});
  for (int32_t row = testsupport::kGalleryBackgroundFirst; row < testsupport::kGalleryBackgroundFirst + 3; ++row)
    rows["Visual"].push_back({testsupport::GalleryBackgroundName(row),
                              BackdropPicture({20, 40 + 20 * (row % 3), 60}, {0, 0, 10})});
  for (int n = 1; n <= 2; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", n);
    rows["Thumbnail"].push_back({name, testsupport::ThumbnailBmpBytes(n)});
  }
  rows["Thumbnail"].push_back({"Thum_Nodata.bmp", testsupport::NoDataThumbnailBmpBytes()});
}

// The equipment screen: its animation over a sheet, and the detail texts of
// the player's skills (record number / 3) and of the rifle (weapon 0).
void EquipmentFiles(std::map<std::string, std::vector<std::pair<std::string, Bytes>>>& rows) {
  rows["Bmp_adv"].push_back({"Equipment.ani", testsupport::EquipmentAniBytes()});
  rows["Bmp_adv"].push_back({"EquipmentSheet.bmp", testsupport::SheetBmpBytes(256, 64)});
  std::vector<std::string> texts(85);
  texts[0] = demo::ToCp932("パンチ：近くの相手を殴り飛ばす。");
  texts[1] = demo::ToCp932("ショット：弾を三発撃つ。");
  for (const EquippedSkill& e : kEquippedSkills) {
    const size_t record = e.base >= 192 ? static_cast<size_t>(64 + e.base - 192) : static_cast<size_t>(e.base / 3);
    texts[record] = demo::ToCp932(std::string(e.name) + "：デモの技。");
  }
  rows["Table"].push_back({"EquipmentInfo.dat", testsupport::EquipmentInfoBytes(texts)});
}

// --- the folder ------------------------------------------------------------

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The scenario compiled from a source file: "title.txt" gives "Title.bin".
std::string ScenarioName(const std::filesystem::path& source) {
  std::string stem = source.stem().string();
  if (!stem.empty()) stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
  return stem + ".bin";
}

void Generate(const std::filesystem::path& out, const std::string& fontFile, const std::vector<std::string>& sources) {
  demo::GlyphRenderer glyphs(fontFile);
  std::map<std::string, std::vector<std::pair<std::string, Bytes>>> rows;
  for (const std::string& row : testsupport::AdventureArchiveRows()) rows[row];

  // The scenarios, and every character their texts use for the fonts.
  std::set<uint32_t> characters;
  std::vector<std::string> scenarios;
  for (const std::string& source : sources) {
    const std::string text = demo::ToCp932(ReadText(source));
    characters.merge(CharactersOf(text));
    scenarios.push_back(ScenarioName(source));
    rows["Script"].push_back({scenarios.back(), testsupport::AssembleScriptBytes(text)});
  }

  for (const DemoEntry& e : DemoEntries()) {
    characters.merge(CharactersOf(e.name));
    for (const std::string& page : e.pages) characters.merge(CharactersOf(page));
  }
  characters.merge(CharactersOf(demo::ToCp932("はじまり終了")));
  const testsupport::ChapterFlowRecord chapter = DemoChapter();
  for (const std::string& t : {chapter.heading, chapter.title, chapter.subtitle}) characters.merge(CharactersOf(t));
  for (const testsupport::FlowRecord& r : DemoScenes()) characters.merge(CharactersOf(r.text));
  for (const EquippedSkill& e : kEquippedSkills) characters.merge(CharactersOf(demo::ToCp932(e.name)));
  characters.merge(CharactersOf(demo::ToCp932("パンチショット")));
  characters.merge(CharactersOf(demo::MenuFontTexts()));

  const std::pair<const char*, uint32_t> fonts[] = {{"g0612.fnt", 6}, {"g0816.fnt", 8}, {"g1224.fnt", 12},
                                                    {"g1632.fnt", 16}};
  for (const auto& [name, w] : fonts) rows["Font"].push_back({name, AdvFont(glyphs, w, 2 * w, characters)});

  Bytes ani, sheet;
  MessageFrame(ani, sheet);
  rows["Bmp_adv"].push_back({"Message.ani", ani});
  rows["Bmp_adv"].push_back({"Message.bmp", sheet});
  rows["Bmp_adv"].push_back({"Loading.bmp", LoadingPicture(glyphs)});
  for (auto& member : demo::MenuParts(glyphs)) rows["Bmp_adv"].push_back(std::move(member));
  for (auto& member : demo::EffectParts(glyphs)) rows["Bmp_adv"].push_back(std::move(member));
  CursorMarks(ani, sheet);
  rows["Bmp_adv"].push_back({"Cursor.ani", ani});
  rows["Bmp_adv"].push_back({"Cursor.bmp", sheet});
  ResultBoard(glyphs, ani, sheet);
  rows["Bmp_adv"].push_back({"SkillUp.ani", ani});
  rows["Bmp_adv"].push_back({"SkillUp.bmp", sheet});
  rows["Se_Adv"].push_back({"SkillUp1.wav", Tone(1200.0, 1400.0, 40, 0.2)});
  rows["Se_Adv"].push_back({"SkillUp2.wav", Tone(660.0, 1320.0, 400)});

  // The info tables: one zero record each but the music table's first row.
  for (int id = 0; id < kInfoTableCount; ++id) {
    const InfoTableDesc& d = InfoTable(id);
    Bytes record = ScreenTable(d.member, d.recordSize);
    if (record.empty()) record.assign(d.recordSize, 0);
    if (std::strcmp(d.member, "ScriptInfo.dat") == 0) {
      // A row a scenario, so that each has its scenario number.
      record.assign(d.recordSize * scenarios.size(), 0);
      for (size_t i = 0; i < scenarios.size(); ++i)
        std::memcpy(record.data() + i * d.recordSize, scenarios[i].c_str(), std::min(scenarios[i].size(), d.recordSize - 1));
    }
    rows["Table"].push_back({d.member, record});
  }
  rows["Font"].push_back({"Font8.bmp", AsciiSheet(glyphs, 16, 16, {240, 240, 240})});
  rows["Font"].push_back({"Font1.bmp", AsciiSheet(glyphs, 8, 8, {240, 240, 240})});
  // Faces: the expression code's first, fifth and sixth characters name the
  // picture ("@fM00001" shows "M01.bmp").
  for (int e = 1; e <= 3; ++e) rows["Face"].push_back({"M0" + std::to_string(e) + ".bmp", FacePicture(e)});
  rows["Bgm"].push_back({"Demo01.wav", MusicTrack()});
  rows["Bgm"].push_back({"Demo02.wav", Tone(330.0, 440.0, 1500, 0.25)});
  ScreenFiles(rows);
  TitleFiles(rows);
  EquipmentFiles(rows);
  ChapterFiles(glyphs, rows);

  // System sounds: nine short chimes.
  for (int i = 1; i <= 9; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "System%02d.wav", i);
    rows["Se_Adv"].push_back({name, Tone(440.0 + 60.0 * i, 660.0 + 80.0 * i, 120 + 10 * i)});
  }

  for (const auto& [row, members] : rows) {
    testsupport::PacWriter pac;
    for (const auto& m : members) pac.Add(m.first, m.second);
    WriteBytes(out / (row + ".pac"), pac.Build());
  }

  // The engine's own files.
  WriteBytes(out / "Dat" / "Fnt10x10.fnt", EngineFont(glyphs, 10, 10));
  WriteBytes(out / "Dat" / "Fnt12x12.fnt", EngineFont(glyphs, 12, 12));
  WriteBytes(out / "Dat" / "Fnt16x16.fnt", EngineFont(glyphs, 16, 16));
  Bytes set;
  MouseCursor(set, sheet);
  WriteBytes(out / "Bmp" / "Cursor" / "Cursor.spr", set);
  WriteBytes(out / "Bmp" / "Cursor" / "Cursor.grp", sheet);
  WriteBytes(out / "Bmp" / "DebugEft.grp", DebugFont(glyphs));

  // Every sound effect of the engine's table: a short sweep whose pitch
  // follows the row, and the placeholder sound.
  std::set<std::string> effects;
  for (int id = 0; id < kSeRows; ++id) {
    const std::string name = kSeInitialTable[id].name;
    if (name.empty() || !effects.insert(name).second) continue;
    const double f = 200.0 + 37.0 * (id % 40);
    WriteBytes(out / "SE" / (name + ".wav"), Tone(f, f * (id % 2 ? 0.5 : 1.5), 90));
  }
  WriteBytes(out / "SE" / "Ganbare.wav", Tone(523.3, 784.0, 200));
  WriteBytes(out / "Wav" / "Ganbare.wav", Tone(523.3, 784.0, 200));
  // The fight-opening banner's own sound, played on a channel by name.
  WriteBytes(out / "SE" / "OpenCombat.wav", Tone(392.0, 1174.7, 300));

  // The battle's files: the roster of the two kinds of the fight and, at
  // row 14, the battle menu's opponent; their sprite sets, sheets, skills
  // and pilots' faces; the effect set.
  // The extra mode's stages 0, 1 and 3 send rows 65, 22 and 23, 30, 28, 35;
  // the continuous mode's first stages rows 10, 58, 11 and 61 (the first of
  // its enemy pool, with their costs).
  const std::pair<int, std::pair<const char*, Rgb>> kinds[] = {
      {0, {"Demo01", {90, 150, 250}}},  {1, {"Demo02", {250, 110, 90}}},  {14, {"Demo03", {120, 220, 120}}},
      {65, {"Demo04", {200, 200, 90}}}, {22, {"Demo05", {200, 90, 200}}}, {23, {"Demo06", {90, 200, 200}}},
      {30, {"Demo07", {160, 160, 160}}}, {28, {"Demo08", {240, 150, 60}}}, {35, {"Demo09", {110, 90, 220}}},
      {10, {"Demo10", {220, 200, 90}}},  {58, {"Demo11", {90, 220, 220}}},  {11, {"Demo12", {220, 120, 220}}},
      {61, {"Demo13", {170, 170, 170}}}};
  std::vector<fixtures::RosterRow> roster(66);
  roster[0].name = demo::ToCp932("アオバ");
  roster[1].name = demo::ToCp932("アカネ");
  roster[14].name = demo::ToCp932("ミドリ");
  roster[0].face = 0;
  roster[1].face = 1;
  roster[14].face = 2;
  roster[1].range = 2;
  roster[14].range = 3;
  for (const auto& [row, kind] : kinds) {
    const std::string stem = kind.first;
    roster[static_cast<size_t>(row)].stem = stem;
    WriteBytes(out / "Bmp" / "Meka" / (stem + ".spr"), MechSet(stem));
    WriteBytes(out / "Bmp" / "Meka" / (stem + ".grp"), MechSheet(kind.second));
    WriteBytes(out / "Dat" / "Waza" / (stem + ".waz"), MechSkills(row == 0));
  }
  roster[10].reward = 12;
  roster[58].reward = 14;
  roster[11].reward = 16;
  roster[61].reward = 18;
  WriteBytes(out / "Dat" / "Meka.dat", fixtures::MakeRoster(roster));
  // The debug editor's names of the sprite actions, by kind and for the
  // effect set.
  const std::vector<std::string> mechActions = {"/ sprite actions", "stand", "walk", "dash", "jump", "fall",
                                                "land", "guard", "hit", "down", "rise", "strike"};
  for (const auto& [row, kind] : kinds)
    WriteBytes(out / "Dat" / "ActList" / (std::string(kind.first) + ".txt"), fixtures::MakeActionList(mechActions));
  WriteBytes(out / "Dat" / "ActList" / "ｴﾌｪｸﾄ.txt",
             fixtures::MakeActionList({"/ effect actions", "smoke", "spark", "shot", "hit_small", "hit_large"}));
  for (const demo::DemoFile& f :
       demo::BattleVoices({"Demo01", "Demo02", "Demo03", "Demo04", "Demo05", "Demo06", "Demo07", "Demo08", "Demo09"}))
    WriteBytes(out / f.path, f.bytes);
  for (const demo::DemoFile& f : demo::BattleParts(glyphs, roster)) WriteBytes(out / f.path, f.bytes);
  for (const demo::DemoFile& f : demo::BattleMenuParts(glyphs, roster)) WriteBytes(out / f.path, f.bytes);
  for (const auto& [row, kind] : kinds)
    WriteBytes(out / "Dat" / "Cpu" / (std::string(kind.first) + ".cpu"), ComputerProgram());
  WriteBytes(out / "Dat" / "Waza" / "Tama.dat", BulletTable());
  Bytes map, chips;
  StageMap(map, chips);
  WriteBytes(out / "Bmp" / "Map" / "Demo.map", map);
  WriteBytes(out / "Bmp" / "Map" / "Demo.grp", chips);
  // The battle menu's field: the same stage with its first placement point
  // in the middle of the floor.
  StageMap(map, chips, true);
  WriteBytes(out / "Bmp" / "Map" / "09_01_00.map", map);
  // The continuous mode's first two maps (its stages 0 to 5).
  WriteBytes(out / "Bmp" / "Map" / "00_00_00.map", map);
  WriteBytes(out / "Bmp" / "Map" / "01_02_23.map", map);
  // The extra mode's pictures and the maps of its stages 0, 1 and 3 (the
  // same field); the other stages' maps are missing, so they are refused.
  for (const demo::DemoFile& f : demo::HellParts(glyphs)) WriteBytes(out / f.path, f.bytes);
  for (const char* stage : {"11_00_00", "10_00_00", "00_00_00"})
    WriteBytes(out / "Bmp" / "Map" / (std::string(stage) + ".map"), map);
  const Bytes effectSet = EffectSet(sheet);
  WriteBytes(out / "Bmp" / "Effect" / "Effect.spr", effectSet);
  WriteBytes(out / "Bmp" / "Effect" / "Effect.grp", sheet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER FONT_FILE SCENARIO_SOURCE...\n", argv[0]);
    return 2;
  }
  try {
    Generate(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
