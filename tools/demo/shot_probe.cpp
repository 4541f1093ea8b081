// Probes a screenshot of the demo in the real window (an "xwd -root" file of
// a 640 x 480 display, 32 bits a pixel) for one moment of the play:
//   greeting  the first page: window fill, name plate, the calm face, the
//             first line's glyph ink, and nothing drawn above the window
//   page2     the second page: the same window with the serious face, still
//             before the battle
//   fight     mid-fight: the stage's sky bands, a floating block, the grass
//             and earth chips, both mechs in their body colours, and both
//             damage gauges (frame, helmet, name label, lit health bar)
//   outcome   the message after the fight: window fill, name plate, a face
//             other than the calm one, glyph ink, the stage still behind
//   closing   the last page: window fill, name plate, the calm face, ink,
//             and nothing drawn above the window (the battle has ended)
//   card      the chapter card: the two white lines met in the middle, the
//             title's characters standing over the hexagon band, the frozen
//             (black) scene above the band
//   chapterend  the chapter end: grey noise over the whole screen
//   title     the title screen settled: its items down the left, the logo,
//             the backdrop between them
//   dblist    the database's entry buttons and scroll bar, no page yet
//   dbpage    its first entry's first page (two lines, the second long)
//             beside the entry's face
//   dbpage2   the same entry's second page (a shorter second line)
//   cggrid    the CG gallery's (or the scene album's) grid: the no-data
//             thumbnails, the first one focused in green
//   soundmode the sound mode's two columns of track rows and its tabs over
//             the backdrop
//   diaglist  the diagnosis' ten statement rows
//   diagtable its result table: labels, the rating, no statement row left
// Each moment is a small table of probes; a probe counts the pixels of an
// area that match a colour (within a tolerance), and holds when enough do.
// Every probe that fails is printed with its count. When all hold, the
// output line names the moment and, for a page, the amount of text ink, by
// which the caller tells a page still being written out from a whole one.
//
//   veltrane_shot_probe MOMENT FILE.xwd [COPY.ppm]
//   exit 0 when every probe holds, 1 when one fails, 2 on bad arguments
// COPY.ppm, when given, receives the screenshot as a binary PPM picture.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/xwd_files.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The screenshot, read as 32-bit pixels; a pixel outside it is (-1, -1, -1).
struct Shot : testsupport::XwdShot {
  Rgb At(int x, int y) const {
    int c[3];
    Pixel(x, y, c);
    return {c[0], c[1], c[2]};
  }
};

bool Read(const char* path, Shot& s) {
  std::string why;
  return s.Read(path, why) && s.bitsPerPixel == 32;
}

bool WritePpm(const char* path, const Shot& s) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << s.width << ' ' << s.height << "\n255\n";
  std::vector<char> row(static_cast<size_t>(s.width) * 3);
  for (uint32_t y = 0; y < s.height; ++y) {
    for (uint32_t x = 0; x < s.width; ++x) {
      const Rgb c = s.At(static_cast<int>(x), static_cast<int>(y));
      row[x * 3] = static_cast<char>(c.r);
      row[x * 3 + 1] = static_cast<char>(c.g);
      row[x * 3 + 2] = static_cast<char>(c.b);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

// --- colours the demo draws ---------------------------------------------------

// A colour as the game shows a 16-bit (5-6-5) picture of it: each field
// widened by repeating its top bits.
Rgb Shown565(Rgb c) {
  const int r = c.r >> 3, g = c.g >> 2, b = c.b >> 3;
  return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A mech's shade k (eighths of its body colour), as its sheet draws it.
Rgb MechShade(Rgb body, int k) {
  return Shown565({std::min(255, body.r * k / 8), std::min(255, body.g * k / 8), std::min(255, body.b * k / 8)});
}
const Rgb kPlayerBody{90, 150, 250}, kComputerBody{250, 110, 90};

// The sky chips' colours, rows k0..k1 of the gradient that runs down chips
// 0..7 of the stage's sheet (16 rows a chip).
bool SkyBetween(Rgb c, int k0, int k1) {
  for (int k = k0; k <= k1; ++k)
    if (Near(c, Shown565({40 + k / 2, 80 + k / 2, 160 + k / 3}), 4)) return true;
  return false;
}

// --- probes ------------------------------------------------------------------

struct Area {
  int left, top, right, bottom, step;
};

struct Probe {
  std::string what;
  Area area;
  std::function<bool(Rgb, int x, int y)> match;
  int atLeast;  // matching samples needed; a negative number: at least that share in percent
};

struct Moment {
  const char* name;
  std::vector<Probe> probes;
  bool page = true;  // a page of the message window, written out over time
};

std::function<bool(Rgb, int, int)> Colour(Rgb want, int tolerance) {
  return [=](Rgb c, int, int) { return Near(c, want, tolerance); };
}

// The message window and its page, shared by the moments that show it.
bool WindowFill(Rgb c, int, int) { return c.g > 20 && c.g > c.r + 10 && c.g > c.b + 10; }
bool PlateBlue(Rgb c, int, int) { return c.b > 40 && c.b > c.r + 10; }
bool Skin(Rgb c, int, int) { return c.r > 200 && c.g > 160 && c.b > 120; }
bool Eye(Rgb c, int, int) { return c.r < 80 && c.g < 80 && c.b < 100; }
bool Mouth(Rgb c, int, int) { return c.r > 140 && c.g < 110 && c.b < 110; }
bool Ink(Rgb c, int, int) { return c.r > 150 && c.g > 150; }
bool Black(Rgb c, int, int) { return c.r < 24 && c.g < 24 && c.b < 24; }
// The pilots' helmets on the gauges' face boxes, in their kinds' colours
// (lightened toward the top); the visor's cyan is not taken for blue.
bool BlueHelmet(Rgb c, int, int) { return c.r >= 80 && c.b >= 200 && c.b > c.r + 60 && c.g > c.r; }
bool RedHelmet(Rgb c, int, int) { return c.r >= 200 && c.r > c.b + 60 && c.g < c.r; }

// The face is drawn 1:1 with its top left at (48, 344): the eyes' rows are
// 368 and 369 (one row for the serious face), the straight mouth's row 379
// (the glad face's curved mouth passes above it there).
std::vector<Probe> Page() {
  return {
      {"window fill below the text", {110, 400, 590, 460, 8}, WindowFill, -90},
      {"name plate above the window", {72, 306, 120, 318, 4}, PlateBlue, -90},
      {"glyph ink on the first line", {106, 348, 320, 368, 1}, Ink, 100},
      {"face skin", {70, 368, 76, 374, 1}, Skin, -90},
  };
}

std::vector<Moment> Moments() {
  std::vector<Moment> m;

  std::vector<Probe> calm = {
      {"calm face: eyes two rows tall", {64, 368, 68, 370, 1}, Eye, -90},
      {"calm face: a straight mouth", {69, 379, 76, 380, 1}, Mouth, -90},
  };

  Moment greeting{"greeting", Page()};
  greeting.probes.insert(greeting.probes.end(), calm.begin(), calm.end());
  // Before the battle nothing is drawn above the window but the mouse cursor.
  const Probe black{"black screen above the window", {0, 0, 640, 290, 8}, Black, -97};
  greeting.probes.push_back(black);
  m.push_back(greeting);

  Moment page2{"page2", Page()};
  page2.probes.push_back({"serious face: eyes one row tall", {64, 368, 68, 369, 1}, Eye, -90});
  page2.probes.push_back({"serious face: skin under the eyes", {64, 369, 68, 370, 1}, Skin, -90});
  page2.probes.push_back(black);
  m.push_back(page2);

  // Mid-fight. The stage is 30 chips of 16 pixels: sky in rows 0..19,
  // darkest at the top (chips 0..7, two or three rows each), a floating
  // block in rows 15 and 16 every 40 columns, grass over brown soil in row
  // 20, earth in rows 21..28 where the mechs walk, rock in row 29. The battle
  // camera zooms with the mechs' distance and follows them, so the probes
  // look for the chips' colours in bands, not at fixed pixels, and for the
  // mechs' body shades anywhere on the floor and above it, down to the
  // damage gauges.
  Moment fight{"fight", {}, false};
  fight.probes = {
      {"sky chips above the ground", {0, 0, 640, 280, 8}, [](Rgb c, int, int) { return SkyBetween(c, 0, 127); },
       -85},
      {"the sky's top bands (chips 0, 1)", {0, 0, 640, 32, 8}, [](Rgb c, int, int) { return SkyBetween(c, 0, 31); },
       -85},
      {"the sky's low bands (chips 5..7)", {0, 248, 640, 280, 8},
       [](Rgb c, int, int) { return SkyBetween(c, 80, 127); }, -85},
      {"a floating block in the sky", {0, 200, 640, 300, 1}, Colour(Shown565({150, 150, 170}), 6), 150},
      {"grass on the ground's top row", {0, 280, 640, 380, 2},
       [](Rgb c, int, int) {
         for (int row = 0; row < 4; ++row)
           if (Near(c, Shown565({90, 200 - row * 10, 70}), 6)) return true;
         return false;
       },
       200},
      {"earth chips of the floor", {0, 360, 640, 432, 4},
       [](Rgb c, int, int) { return c.r >= 90 && c.r <= 116 && c.g >= 66 && c.g <= 86 && c.b >= 44 && c.b <= 58; },
       -60},
      {"player's mech: head", {0, 200, 640, 436, 1}, Colour(MechShade(kPlayerBody, 9), 6), 80},
      {"player's mech: legs", {0, 200, 640, 436, 1}, Colour(MechShade(kPlayerBody, 4), 6), 150},
      {"computer's mech: head", {0, 200, 640, 436, 1}, Colour(MechShade(kComputerBody, 9), 6), 80},
      {"computer's mech: legs", {0, 200, 640, 436, 1}, Colour(MechShade(kComputerBody, 4), 6), 150},
  };
  // The damage gauges: a 184 x 40 panel a mech in the bottom corners, the
  // player's team at the left (x 4), the computer's at the right (x 452),
  // both at y 436: the frame's rim, the pilot's helmet in the kind's colour
  // in the face box, the name label, and the health bar lit along its
  // trough (the bar's own colour, then the next bar's, or the drain).
  struct Gauge {
    const char* who;
    int x;
    bool (*helmet)(Rgb, int, int);
  };
  const Gauge gauges[] = {{"player's", 4, BlueHelmet}, {"computer's", 452, RedHelmet}};
  for (const auto& [who, x, helmet] : gauges) {
    const std::string gauge = std::string(who) + " gauge: ";
    fight.probes.push_back({gauge + "the frame's top rim", {x, 436, x + 184, 437, 1}, Colour(Shown565({150, 170, 220}), 8),
                            -90});
    fight.probes.push_back({gauge + "the helmet in the face box", {x + 4, 440, x + 36, 472, 1}, helmet, 200});
    fight.probes.push_back({gauge + "the name label's ink", {x + 40, 439, x + 124, 448, 1},
                            [](Rgb c, int, int) { return std::min({c.r, c.g, c.b}) > 180; }, 15});
    fight.probes.push_back({gauge + "the health bar lit", {x + 40, 456, x + 170, 457, 1},
                            [](Rgb c, int, int) { return std::max({c.r, c.g, c.b}) > 120; }, -90});
  }
  m.push_back(fight);

  // The result board over the fight's last picture, darkened: the header
  // band, the first row's name and cost gauge (cost 30 of 130, bright on the
  // even rows), and the field of hexagon cells on the right.
  Moment board{"board", {}, false};
  board.probes = {
      {"the header band", {0, 2, 640, 36, 4}, [](Rgb c, int, int) { return c.b > c.r + 15 && c.b > 30; }, -80},
      {"the first row's name", {182, 40, 300, 56, 1}, [](Rgb c, int, int) { return std::min({c.r, c.g, c.b}) > 180; },
       10},
      {"the first row's cost gauge", {176, 59, 313, 66, 1}, [](Rgb c, int, int) { return c.r > 180 && c.b < 100; },
       60},
      {"the hexagon field", {480, 0, 640, 480, 2}, [](Rgb c, int, int) { return c.g > 60 && c.b > 80; }, 500},
  };
  m.push_back(board);

  // The outcome shows once the board has faded out, over a black screen. Its
  // face is the serious one (time ran out, or the player's mech went down)
  // or the glad one (a win): never the calm one, whose eyes are two rows
  // tall above a straight mouth.
  Moment outcome{"outcome", Page()};
  outcome.probes.push_back(black);
  outcome.probes.push_back({"a face other than the calm one", {64, 369, 76, 380, 1},
                            [](Rgb c, int x, int y) {
                              return (y == 369 && x < 68 && Skin(c, x, y)) || (y == 379 && x >= 69 && Skin(c, x, y));
                            },
                            4});
  m.push_back(outcome);

  // The battle has ended: nothing is drawn above the window again.
  Moment closing{"closing", Page()};
  closing.probes.insert(closing.probes.end(), calm.begin(), calm.end());
  closing.probes.push_back(black);
  m.push_back(closing);

  // The chapter card over the black scene the start-up leaves: the lines
  // end at rows 241 and 242, the title's three characters stand at x 472..616
  // over rows 192..240, the hexagon band lies within rows 150..330.
  // The title screen, settled: the menu items' bright strips down the left
  // (item 0 at the top, 200 x 24 from (12, 4)), the logo in the lower middle,
  // the dark blue backdrop between them.
  Moment title{"title", {}, false};
  auto bright = [](Rgb c, int, int) { return c.r + c.g + c.b > 300; };
  title.probes = {
      {"the first item", {12, 4, 212, 28, 2}, bright, -60},
      {"the last item", {12, 242, 212, 266, 2}, bright, -60},
      {"the logo", {160, 336, 480, 432, 4}, bright, -60},
      {"the backdrop beside the items", {260, 60, 600, 300, 8},
       [](Rgb c, int, int) { return c.b > c.r + 8 && c.b < 120 && c.r < 60; }, -90},
  };
  m.push_back(title);

  Moment card{"card", {}, false};
  card.probes = {
      {"the lower line", {0, 241, 640, 242, 4}, [](Rgb c, int, int) { return std::min({c.r, c.g, c.b}) > 230; }, -90},
      {"the upper line", {0, 242, 640, 243, 4}, [](Rgb c, int, int) { return std::min({c.r, c.g, c.b}) > 230; }, -90},
      {"the title's ink", {472, 192, 616, 240, 1}, [](Rgb c, int, int) { return std::min({c.r, c.g, c.b}) > 200; },
       300},
      {"the frozen scene above the band", {0, 0, 640, 120, 8}, Black, -97},
  };
  m.push_back(card);

  // The chapter end: every pixel grey (the channels equal but for the 5-6-5
  // rounding), and neighbouring pixels apart: noise, not a plain fill.
  Moment chapterEnd{"chapterend", {}, false};
  chapterEnd.probes.push_back({"grey everywhere", {0, 0, 560, 400, 4}, [](Rgb c, int, int) {
                                 return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 12 && c.g >= 40;
                               },
                               -95});
  auto previous = std::make_shared<int>(-1);
  chapterEnd.probes.push_back({"neighbours apart", {0, 100, 560, 101, 1}, [previous](Rgb c, int, int) {
                                 const bool apart = *previous >= 0 && std::abs(c.g - *previous) > 6;
                                 *previous = c.g;
                                 return apart;
                               },
                               -30});
  m.push_back(chapterEnd);

  // The database: buttons at x 504 in slots 0..2 (24 rows apart from y 72),
  // the scroll bar's thumb at x 415..429, the page text from (160, 72) in
  // lines of 15 pixels, the face at (62, 111).
  const auto teal = Colour(Shown565({56, 179, 133}), 10);
  const auto pageInk = [](Rgb c, int, int) { return c.g > 200 && c.r > 100 && c.r < 180; };
  const Probe lineOne{"the page's first line", {160, 72, 300, 86, 1}, pageInk, 100};
  const Probe face{"the entry's face", {62, 111, 110, 159, 2}, [](Rgb c, int, int) { return !Black(c, 0, 0); }, -90};
  Moment dblist{"dblist", {}, false};
  dblist.probes = {
      {"the second entry button", {512, 98, 520, 114, 1}, teal, -90},
      {"the quit button", {512, 122, 520, 138, 1}, teal, -90},
      {"the scroll bar's thumb", {418, 120, 426, 400, 4}, teal, -90},
      {"no page text yet", {160, 72, 416, 100, 2}, Black, -97},
  };
  m.push_back(dblist);
  Moment dbpage{"dbpage", {lineOne, face}, false};
  dbpage.probes.push_back({"the long second line", {320, 86, 370, 100, 1}, pageInk, 30});
  m.push_back(dbpage);
  Moment dbpage2{"dbpage2", {lineOne, face}, false};
  dbpage2.probes.push_back({"the short second line", {160, 86, 310, 100, 1}, pageInk, 100});
  dbpage2.probes.push_back(
      {"nothing past its end", {320, 86, 370, 100, 1}, [pageInk](Rgb c, int x, int y) { return !pageInk(c, x, y); }, -100});
  m.push_back(dbpage2);

  // The CG gallery: 16 thumbnails of 128 x 96 at (148 i + 33, 106 j + 50);
  // no entry has been seen, so each shows the grey no-data picture, the
  // focused first one under a green mark.
  Moment cggrid{"cggrid", {}, false};
  for (int i = 1; i < 16; ++i) {
    const int x = 148 * (i % 4) + 33, y = 106 * (i / 4) + 50;
    cggrid.probes.push_back({"no-data thumbnail " + std::to_string(i), {x + 8, y + 8, x + 120, y + 88, 8},
                             Colour(Shown565({128, 128, 128}), 8), -95});
  }
  cggrid.probes.push_back(
      {"the focused first thumbnail", {41, 58, 153, 138, 8}, [](Rgb c, int, int) { return c.g > c.r + 60; }, -90});
  m.push_back(cggrid);

  // The sound mode: rows of 298 x 26 at (20 + 300 c, 34 + 29 r), drawn from
  // a sheet whose blue is 200 (half that for the darkened unheard tracks)
  // over a backdrop whose blue stays below 64; the three tabs above them.
  const auto sheetBlue = [](Rgb c, int, int) { return c.b > 80; };
  Moment soundmode{"soundmode", {}, false};
  for (int column = 0; column < 2; ++column)
    for (int row = 0; row < 15; row += 7) {
      const int x = 20 + 300 * column, y = 34 + 29 * row;
      soundmode.probes.push_back({"the plate of track " + std::to_string(15 * column + row),
                                  {x + 48, y + 4, x + 160, y + 22, 4}, sheetBlue, -90});
    }
  soundmode.probes.push_back({"the play tab", {388, 8, 416, 20, 2}, sheetBlue, -90});
  soundmode.probes.push_back({"the leave tab", {587, 7, 615, 19, 2}, sheetBlue, -90});
  soundmode.probes.push_back({"the backdrop between the columns", {200, 60, 300, 420, 8},
                              [](Rgb c, int, int) { return c.b < 70; }, -95});
  m.push_back(soundmode);

  // The diagnosis: ten statement rows (256 x 16, centred at x 320, resting
  // 8 pixels below y 60 + 40 i) drawn additively from a sheet whose blue is
  // 200; then the table: labels (96 x 16) at (240, 60 + 28 line; the last
  // at 348) and the
  // rating (64 x 32) centred at (480, 420), no statement row left.
  const auto drawnBlue = [](Rgb c, int, int) { return c.b > 80; };
  Moment diaglist{"diaglist", {}, false};
  for (int i : {0, 5, 9})
    diaglist.probes.push_back(
        {"statement row " + std::to_string(i), {200, 62 + 40 * i, 440, 74 + 40 * i, 4}, drawnBlue, -90});
  m.push_back(diaglist);
  Moment diagtable{"diagtable", {}, false};
  for (int line : {0, 5, 10}) {
    const int y = line == 10 ? 348 : 60 + 28 * line;
    diagtable.probes.push_back({"result label " + std::to_string(line), {244, y + 2, 332, y + 14, 4}, drawnBlue, -90});
  }
  diagtable.probes.push_back({"the rating", {452, 408, 508, 432, 4}, drawnBlue, -90});
  diagtable.probes.push_back({"no statement row beside the labels", {380, 62, 440, 74, 4},
                              [](Rgb c, int, int) { return c.b <= 80; }, -95});
  m.push_back(diagtable);
  return m;
}

// Runs one probe; prints it when it fails.
bool Run(const Shot& s, const Probe& p) {
  int samples = 0, hits = 0;
  for (int y = p.area.top; y < p.area.bottom; y += p.area.step)
    for (int x = p.area.left; x < p.area.right; x += p.area.step) {
      ++samples;
      if (p.match(s.At(x, y), x, y)) ++hits;
    }
  const int need = p.atLeast >= 0 ? p.atLeast : (samples * -p.atLeast + 99) / 100;
  if (hits >= need) return true;
  std::fprintf(stderr, "shot_probe: %s: %d of %d samples in (%d, %d)-(%d, %d) match, %d needed\n", p.what.c_str(),
               hits, samples, p.area.left, p.area.top, p.area.right, p.area.bottom, need);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Moment> moments = Moments();
  const Moment* moment = nullptr;
  for (const Moment& m : moments)
    if (argc >= 2 && std::strcmp(argv[1], m.name) == 0) moment = &m;
  if (moment == nullptr || argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s MOMENT FILE.xwd [COPY.ppm]; moments:", argv[0]);
    for (const Moment& m : moments) std::fprintf(stderr, " %s", m.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  Shot s;
  if (!Read(argv[2], s) || s.width != 640 || s.height != 480) {
    std::fprintf(stderr, "shot_probe: %s is not a 640 x 480 screenshot of 32-bit pixels\n", argv[2]);
    return 2;
  }
  if (argc == 4 && !WritePpm(argv[3], s)) {
    std::fprintf(stderr, "shot_probe: cannot write %s\n", argv[3]);
    return 2;
  }
  int failed = 0;
  for (const Probe& p : moment->probes)
    if (!Run(s, p)) ++failed;
  if (failed != 0) {
    std::fprintf(stderr, "shot_probe: %s: %d probe(s) failed\n", moment->name, failed);
    return 1;
  }
  // A page's ink over the message window's text lines: while the page is
  // still being written out it grows from one screenshot to the next.
  if (!moment->page) {
    std::printf("%s holds\n", moment->name);
    return 0;
  }
  int ink = 0;
  for (int y = 340; y < 400; ++y)
    for (int x = 100; x < 600; ++x)
      if (Ink(s.At(x, y), x, y)) ++ink;
  std::printf("%s holds, text ink %d\n", moment->name, ink);
  return 0;
}
