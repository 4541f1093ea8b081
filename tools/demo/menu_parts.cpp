// The story menus' pictures: 24-bit sheets drawn from shapes, gradients and
// glyphs, black where nothing is drawn (the animations that are colour-keyed
// show nothing there), and the ".ani" files that cut them into frames.
#include "tools/demo/menu_parts.h"

#include <algorithm>
#include <cstdlib>

#include "adventure/state/game_state.h"
#include "screens/config/config_texts.h"
#include "screens/menubar/menu_texts.h"
#include "screens/savemenu/save_texts.h"
#include "tests/support/ani_files.h"
#include "tests/support/image_files.h"

namespace demo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  int r, g, b;
};

struct Picture {
  int width, height;
  std::vector<Rgb> px;
  Picture(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), Rgb{0, 0, 0}) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y * width + x)] = c;
  }
  void Fill(int l, int t, int r, int b, Rgb c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  void Gradient(int l, int t, int r, int b, Rgb top, Rgb bottom) {
    const int h = std::max(1, b - t - 1);
    for (int y = t; y < b; ++y) {
      const int k = y - t;
      Fill(l, y, r, y + 1,
           {top.r + (bottom.r - top.r) * k / h, top.g + (bottom.g - top.g) * k / h, top.b + (bottom.b - top.b) * k / h});
    }
  }
  void Frame(int l, int t, int r, int b, Rgb c) {
    Fill(l, t, r, t + 1, c);
    Fill(l, b - 1, r, b, c);
    Fill(l, t, l + 1, b, c);
    Fill(r - 1, t, r, b, c);
  }
  // UTF-8 text from (x, y) in cells `size` high (half as wide for single
  // bytes); its advance.
  int Text(GlyphRenderer& glyphs, const std::string& utf8, int x, int y, int size, Rgb c) {
    const std::string sjis = ToCp932(utf8);
    int cx = x;
    for (size_t i = 0; i < sjis.size(); ++i) {
      auto b = static_cast<uint8_t>(sjis[i]);
      uint32_t code = b;
      const bool pair = (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
      if (pair && i + 1 < sjis.size()) code = uint32_t{b} << 8 | static_cast<uint8_t>(sjis[++i]);
      const int w = pair ? size : size / 2;
      const GlyphImage g = glyphs.Render(Cp932ToCodePoint(code), w, size);
      for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx)
          if (g.At(gx, gy) >= 110) Set(cx + gx, y + gy, c);
      cx += w;
    }
    return cx - x;
  }
  Bytes Bmp() const {
    fixtures::BmpLayout l;
    l.width = width;
    l.height = height;
    l.bitCount = 24;
    for (const Rgb& c : px) {
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.g, 0, 255)));
      l.pixels.push_back(static_cast<uint8_t>(std::clamp(c.r, 0, 255)));
    }
    return fixtures::MakeBmp(l);
  }
};

constexpr Rgb kEdge{90, 220, 190}, kInk{230, 245, 240}, kDim{20, 60, 55};

// Frames added to sequences, one tick each, in the order added.
struct AniBuilder {
  fixtures::AniSpec spec;
  explicit AniBuilder(const std::string& sheet, int sequences) {
    spec.sheet = sheet;
    spec.sequences.resize(static_cast<size_t>(sequences));
  }
  void Add(int seq, int x, int y, int w, int h, int hotX = 0, int hotY = 0) {
    spec.sequences[static_cast<size_t>(seq)].push_back({static_cast<uint32_t>(spec.frames.size()), 1});
    spec.frames.push_back({x, y, w, h, hotX, hotY});
  }
  Bytes Build() const { return fixtures::MakeAni(spec); }
};

// The menu bar: sequence 0 the plate (240 x 30) and its glow, 1 the icons
// (16 x 16, drawn 19, 9 into the plate; 20 is the close button's "open"
// icon), 2 the labels (drawn from 40, 9 into the plate), 3 the status
// column's brackets and rules, 4 its labels (inside the brackets), 5 the
// combo and damage marks and the colon, 6 the digits (14 high, their top 4
// above the point drawn at), 7 the difficulties (drawn leftwards from the
// point).
void GameMenu(GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(512, 512);
  AniBuilder a("GameMenu.bmp", 8);
  p.Gradient(0, 0, 240, 30, {24, 70, 80}, {8, 26, 34});
  p.Frame(0, 0, 240, 30, kEdge);
  p.Fill(2, 3, 5, 27, kEdge);
  a.Add(0, 0, 0, 240, 30);
  p.Fill(0, 32, 240, 34, {30, 80, 70});
  p.Fill(0, 60, 240, 62, {30, 80, 70});
  a.Add(0, 0, 32, 240, 30);

  const Rgb tints[4] = {{120, 230, 200}, {240, 210, 110}, {130, 180, 250}, {240, 130, 120}};
  for (int i = 0; i < 21; ++i) {
    const int ox = 16 * i, oy = 64;
    const Rgb c = tints[i % 4];
    if (i == 20) {
      for (int k = 0; k < 7; ++k) p.Fill(ox + 4 + k, oy + 8 - k, ox + 5 + k, oy + 9 + k, c);  // opens to the left
    } else if (i == 8) {
      for (int k = 0; k < 10; ++k) {
        p.Set(ox + 3 + k, oy + 3 + k, c);
        p.Set(ox + 12 - k, oy + 3 + k, c);
      }
    } else {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          if (std::abs(x - 8) + std::abs(y - 8) <= 6) p.Set(ox + x, oy + y, std::abs(x - 8) + std::abs(y - 8) >= 5 ? c : kDim);
    }
    a.Add(1, ox, oy, 16, 16);
  }
  const char* const labels[20] = {"ウィンドウ消去", "スキップ",   "シナリオマップ", "バックログ", "ロード",
                                  "セーブ",         "オプション", "タイトルへ",     "閉じる",     "ダイブ",
                                  "装備と開発",     "練習",       "情報",           "シーンモード", "サバイバル",
                                  "再開",           "戦歴",       "リプレイ",       "戦闘前から", "ダイブポイントから"};
  for (int i = 0; i < 20; ++i) {
    const int oy = 96 + 18 * i;
    p.Text(glyphs, labels[i], 0, oy + 1, 14, kInk);
    a.Add(2, 0, oy, 192, 16, 104, 8);
  }

  // Status pieces: two brackets (8 x 16) and the chapter line's two rules.
  p.Fill(256, 0, 258, 16, kEdge), p.Fill(256, 0, 264, 2, kEdge), p.Fill(256, 14, 264, 16, kEdge);
  a.Add(3, 256, 0, 8, 16);
  p.Fill(274, 0, 276, 16, kEdge), p.Fill(268, 0, 276, 2, kEdge), p.Fill(268, 14, 276, 16, kEdge);
  a.Add(3, 268, 0, 8, 16);
  p.Fill(256, 20, 376, 22, kEdge);
  a.Add(3, 256, 20, 120, 2, 60, 1);
  p.Fill(256, 24, 376, 26, kEdge);
  a.Add(3, 256, 24, 120, 2, 60, 1);
  const char* const statusLabels[4] = {"PLAY TIME", "LEVEL", "MAX COMBO", "MAX DAMAGE"};
  for (int i = 0; i < 4; ++i) {
    const int oy = 32 + 14 * i;
    p.Text(glyphs, statusLabels[i], 384, oy, 12, {150, 220, 200});
    a.Add(4, 384, oy, 96, 12, 0, -10);
  }
  p.Text(glyphs, "HIT", 384, 0, 10, {240, 210, 110});
  a.Add(5, 384, 0, 24, 10, 0, 2);
  p.Text(glyphs, "%", 408, 0, 10, {240, 130, 120});
  a.Add(5, 408, 0, 24, 10, 0, 2);
  p.Fill(433, 3, 435, 5, kInk), p.Fill(433, 9, 435, 11, kInk);
  a.Add(5, 432, 0, 4, 14, 0, 4);
  for (int d = 0; d < 10; ++d) {
    p.Text(glyphs, std::string(1, static_cast<char>('0' + d)), 256 + 16 * d, 96, 14, kInk);
    a.Add(6, 256 + 16 * d, 96, 14, 14, 0, 4);
  }
  const char* const levels[4] = {"EASY", "NORMAL", "HARD", "-----"};
  for (int i = 0; i < 4; ++i) {
    const int oy = 120 + 16 * i;
    p.Text(glyphs, levels[i], 256, oy, 14, {240, 210, 110});
    a.Add(7, 256, oy, 100, 14, 100, -4);
  }
  sheet = p.Bmp();
  ani = a.Build();
}

// The save and load menu: two row bands (600 x 36), the footer strip, the
// page buttons and the result mark, one sequence.
void SaveMenu(GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(640, 128);
  AniBuilder a("SaveMenu.bmp", 1);
  for (int r = 0; r < 2; ++r) {
    const int oy = 36 * r;
    p.Gradient(0, oy, 600, oy + 36, r == 0 ? Rgb{18, 54, 64} : Rgb{14, 44, 58}, {6, 18, 24});
    p.Frame(0, oy, 600, oy + 36, {60, 160, 150});
    p.Fill(36, oy + 8, 38, oy + 28, {60, 160, 150});
    a.Add(0, 0, oy, 600, 36);
  }
  p.Gradient(0, 72, 640, 102, {8, 30, 30}, {30, 90, 80});
  p.Text(glyphs, "SAVE / LOAD", 500, 80, 14, {110, 200, 180});
  a.Add(0, 0, 72, 640, 30);
  const char* const buttons[2] = {"< PREV", "NEXT >"};
  for (int i = 0; i < 2; ++i) {
    p.Gradient(64 * i, 102, 64 * i + 64, 126, {24, 70, 80}, {8, 26, 34});
    p.Frame(64 * i, 102, 64 * i + 64, 126, kEdge);
    p.Text(glyphs, buttons[i], 64 * i + 8, 107, 14, kInk);
    a.Add(0, 64 * i, 102, 64, 24);
  }
  p.Frame(128, 102, 168, 126, {240, 210, 110});
  p.Text(glyphs, "STAGE", 131, 104, 10, {240, 210, 110});
  a.Add(0, 128, 102, 40, 24);
  sheet = p.Bmp();
  ani = a.Build();
}

// The detail panel's four pieces: the title tab above the left, the rule
// under the right, the mark above the right and the bar left of the bottom.
void Detail(GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(320, 64);
  AniBuilder a("Detail.bmp", 1);
  p.Gradient(0, 0, 120, 20, {30, 120, 90}, {10, 50, 40});
  p.Text(glyphs, "DETAIL", 8, 3, 14, kInk);
  a.Add(0, 0, 0, 120, 20);
  p.Fill(0, 24, 306, 28, {56, 179, 133});
  a.Add(0, 0, 24, 306, 10);
  p.Fill(0, 40, 45, 50, {56, 179, 133});
  a.Add(0, 0, 40, 45, 10);
  p.Fill(300, 30, 308, 56, {56, 179, 133});
  a.Add(0, 300, 30, 8, 26);
  sheet = p.Bmp();
  ani = a.Build();
}

// The back log: sequence 0 the voice mark's three ticks, sequence 1 a line's
// top-left and bottom-right corners.
void BackLogPieces(Bytes& ani, Bytes& sheet) {
  Picture p(64, 32);
  AniBuilder a("BackLog.bmp", 2);
  for (int t = 0; t < 3; ++t) {
    const int ox = 16 * t;
    p.Fill(ox + 2, 6, ox + 6, 10, kInk);
    for (int k = 0; k <= t; ++k) p.Fill(ox + 8 + 2 * k, 8 - 2 * k, ox + 9 + 2 * k, 8 + 2 * k, kEdge);
    a.Add(0, ox, 0, 16, 16);
  }
  p.Fill(0, 16, 16, 18, kEdge), p.Fill(0, 16, 2, 32, kEdge);
  a.Add(1, 0, 16, 16, 16);
  p.Fill(16, 30, 32, 32, kEdge), p.Fill(30, 16, 32, 32, kEdge);
  a.Add(1, 16, 16, 16, 16, 16, 16);
  sheet = p.Bmp();
  ani = a.Build();
}

// The menus' caption strips (sequence 0: save, load, back log) and the close
// button (sequence 1).
void MenuTitle(GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(640, 136);
  AniBuilder a("MenuTitle.bmp", 2);
  const char* const captions[3] = {"SAVE", "LOAD", "BACK LOG"};
  for (int i = 0; i < 3; ++i) {
    const int oy = 34 * i;
    p.Gradient(0, oy, 640, oy + 32, {10, 40, 40}, {30, 100, 90});
    p.Fill(0, oy + 30, 640, oy + 32, kEdge);
    p.Text(glyphs, captions[i], 16, oy + 6, 20, kInk);
    a.Add(0, 0, oy, 640, 32);
  }
  p.Gradient(0, 102, 32, 134, {60, 30, 30}, {30, 10, 10});
  p.Frame(0, 102, 32, 134, {240, 130, 120});
  for (int k = 0; k < 16; ++k) {
    p.Set(8 + k, 110 + k, kInk);
    p.Set(23 - k, 110 + k, kInk);
  }
  a.Add(1, 0, 102, 32, 32);
  sheet = p.Bmp();
  ani = a.Build();
}

// The scroll bar's top cap, bottom cap (its hot spot at its bottom) and
// track piece: outlines only, so that the thumb (filled additively over the
// track's middle columns) shows in its own colour.
void ScrollBarPieces(Bytes& ani, Bytes& sheet) {
  Picture p(64, 72);
  AniBuilder a("ScrollBar.bmp", 1);
  for (int i = 0; i < 2; ++i) {
    const int ox = 28 * i;
    p.Fill(ox, 0, ox + 2, 28, kEdge);
    p.Fill(ox + 26, 0, ox + 28, 28, kEdge);
    p.Fill(ox, i == 0 ? 0 : 27, ox + 28, i == 0 ? 1 : 28, kEdge);
  }
  a.Add(0, 0, 0, 28, 28);
  a.Add(0, 28, 0, 28, 28, 0, 28);
  p.Fill(0, 28, 2, 68, {40, 110, 100});
  a.Add(0, 0, 28, 16, 40);
  sheet = p.Bmp();
  ani = a.Build();
}

// The question band's edge and mark, and the yes and no buttons.
void Confirmation(GlyphRenderer& glyphs, Bytes& ani, Bytes& sheet) {
  Picture p(256, 64);
  AniBuilder a("Confirmation.bmp", 1);
  p.Fill(0, 0, 256, 2, kEdge);
  a.Add(0, 0, 0, 256, 2);
  p.Fill(0, 4, 200, 8, {60, 160, 150});
  a.Add(0, 0, 4, 200, 4);
  const char* const answers[2] = {"はい", "いいえ"};
  for (int i = 0; i < 2; ++i) {
    const int ox = 100 * i;
    p.Gradient(ox, 16, ox + 96, 40, {24, 70, 80}, {8, 26, 34});
    p.Frame(ox, 16, ox + 96, 40, kEdge);
    p.Text(glyphs, answers[i], ox + 48 - 8 * static_cast<int>(ToCp932(answers[i]).size() / 2), 20, 16, kInk);
    a.Add(0, ox, 16, 96, 24);
  }
  sheet = p.Bmp();
  ani = a.Build();
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> MenuParts(GlyphRenderer& glyphs) {
  std::vector<std::pair<std::string, Bytes>> out;
  Bytes ani, sheet;
  auto add = [&](const char* name, const char* sheetName) {
    out.emplace_back(name, ani);
    out.emplace_back(sheetName, sheet);
  };
  GameMenu(glyphs, ani, sheet);
  add("GameMenu.ani", "GameMenu.bmp");
  SaveMenu(glyphs, ani, sheet);
  add("SaveMenu.ani", "SaveMenu.bmp");
  Detail(glyphs, ani, sheet);
  add("Detail.ani", "Detail.bmp");
  BackLogPieces(ani, sheet);
  add("BackLog.ani", "BackLog.bmp");
  MenuTitle(glyphs, ani, sheet);
  add("MenuTitle.ani", "MenuTitle.bmp");
  ScrollBarPieces(ani, sheet);
  add("ScrollBar.ani", "ScrollBar.bmp");
  Confirmation(glyphs, ani, sheet);
  add("Confirmation.ani", "Confirmation.bmp");
  return out;
}

std::string MenuFontTexts() {
  std::string t;
  for (const char* line : kMenuHelpLines) t += line;
  for (const char* s : {kMenuHelpOpen, kMenuHelpHellMode, kMenuAskTitle, kMenuAskSceneMode, kSaveAskLoad, kSaveAskSave,
                        kSaveFailed, kSaveBracket, kSaveClearsLabel, kSaveClearsFormat, kCaptionDivePoint,
                        kCaptionSavePoint, kCaptionClearedFormat, kCaptionEllipsis})
    t += s;
  t += "0123456789/:-NODATPLAYIMEXCBHGW%";
  // The options screen's lines, key names and help chips.
  for (const ConfigChoiceTexts& c : kConfigChoiceTexts) {
    t += c.label;
    for (const char* b : c.buttons)
      if (b != nullptr) t += b;
  }
  for (const char* s : kConfigVolumeLabels) t += s;
  for (const char* s : kConfigKeyLabels) t += s;
  for (const KeyNameRow& k : KeyNameTable) t += k.name;
  for (const char* s : kConfigHelpLines) t += s;
  for (const char* s : kConfigColourOwners) t += s;
  for (const char* s : kConfigColourChannels) t += s;
  for (const char* s : kConfigSpeakers) t += s;
  for (const char* s : {kConfigButtonFormat, kConfigKeyPrompt, kConfigButtonPrompt, kConfigColourHelpMiddle,
                        kConfigColourHelpEnd, kConfigResetLabel, kConfigResetQuestion, kConfigVoiceHelpEnd,
                        kConfigUnknownItem, kConfigHintFormat, kConfigNotObtained, kConfigOptionHelpEnd})
    t += s;
  return t;
}

}  // namespace demo
