/*
 * Blits small synthetic images and compares the resulting pixels with literal values, with
 * BlendTable entries or with a slow reference loop. Most tests fill a source and a destination
 * buffer, wrap them in views, run one drawing call and read the destination back; the clip tests
 * also call the clipping functions directly and check the coordinates these change in place.
 * BlendTable is shared state and has to be built before a test reads it, which the fixture does.
 * The noise tests depend on the global random generator, so they seed it before drawing and
 * compare its state afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/blit.h"
#include "platform/random.h"

namespace {

// A pixel buffer with a padded pitch; exact-size storage so that the
// sanitizers see any read or write outside it.
struct Img {
  // The pitch counts pixels, not bytes, and must be declared before px because px is sized from it
  // during construction.
  int w, h, pitch;
  bool is565;
  std::vector<uint16_t> px;
  // The last row has no padding, so the buffer ends at the last visible pixel: 5 x 3 with pad 3
  // has pitch 8 and 8 x 3 - 3 = 21 entries, the last being 2 x 8 + 4 = 20. Padding of earlier rows
  // is real storage, so a stray write there has to be looked for explicitly.
  Img(int w_, int h_, bool f565 = true, uint16_t fill = 0, int pad = 3)
      : w(w_), h(h_), pitch(w_ + pad), is565(f565), px(static_cast<size_t>(pitch) * h_ - pad, fill) {}
  // The view points into px, so it must not outlive the Img.
  BlitView View() { return BlitView{px.data(), pitch, w, h, is565}; }
  uint16_t& At(int x, int y) { return px[static_cast<size_t>(y) * pitch + x]; }
};

// The suite setup runs once, before the first test of this fixture. Tests that read BlendTable
// therefore have to use TEST_F with it.
struct BlendTables : ::testing::Test {
  static void SetUpTestSuite() { DD_BuildBlendTables(); }
};

// Channel helpers for the table rules (5-bit channels; 565 green top five bits).
uint16_t Pack(bool f565, int r, int g, int b) {
  // Channels must lie in 0..31, as nothing is masked. In 565 the green value goes to bits 6..10
  // and bit 5 stays 0: Pack(true, 30, 30, 30) is 0xf79e, while the 555 result is 0x7bde.
  return f565 ? static_cast<uint16_t>(r << 11 | g << 6 | b) : static_cast<uint16_t>(r << 10 | g << 5 | b);
}
// The top channel of 565 needs no mask in a 16-bit value, but 555 has a spare bit 15 that would
// otherwise leak into red.
int Red(bool f565, uint16_t p) { return f565 ? p >> 11 : (p >> 10) & 31; }
int Green(bool f565, uint16_t p) { return f565 ? (p >> 6) & 31 : (p >> 5) & 31; }
int Blue(uint16_t p) { return p & 31; }

// Runs an effect on a single pixel with no source rect, mirroring or clip, so the result depends
// only on the two pixel values, the format and the key flag.
uint16_t DrawOne(const blit::Effect& e, uint16_t s, uint16_t d, bool f565, bool keyed = false) {
  Img src(1, 1, f565, s), dst(1, 1, f565, d);
  blit::Draw(dst.View(), 0, 0, src.View(), nullptr, 0, keyed, nullptr, e);
  return dst.px[0];
}

}  // namespace

// --- the arithmetic members ---------------------------------------------------

struct ArithCase {
  // The name is printed on failure, since the rows share one loop. The 565 and 555 triples are
  // separate inputs with separate results, not conversions of each other.
  const char* name;
  blit::Effect effect;
  uint16_t s565, d565, r565;
  uint16_t s555, d555, r555;
};

TEST_F(BlendTables, ArithmeticMembersIn565And555) {
  using blit::Kind;
  auto K = [](Kind k) { return blit::Simple(k); };
  // Halving white in 565 turns the channels 31, 63, 31 into 15, 31, 15, which is 0x7bef. In the
  // 565 "add half" row blue is 14 + 20 = 34 once the lowest bits are dropped; it ends at 30 and
  // must not carry into green, which stays 30 + 16 = 46.
  const ArithCase cases[] = {
      {"half white over black", K(Kind::Half), 0xffff, 0x0000, 0x7bef, 0x7fff, 0x0000, 0x3def},
      {"half mixed", K(Kind::Half), 0x39e7, 0xc618, 0x7bef, 0x1ce7, 0x6318, 0x3def},
      {"add saturates", K(Kind::Add), 0xf7de, 0xf7de, 0xf7de, 0x7bde, 0x7bde, 0x7bde},
      {"add mixed", K(Kind::Add), 0x8410, 0x4208, 0xc618, 0x4210, 0x2108, 0x6318},
      {"add one channel saturates", K(Kind::Add), 0x39e7, 0xc618, 0xf7de, 0x1ce7, 0x6318, 0x7bde},
      {"add half", K(Kind::AddHalf), 0xffff, 0x1234, 0x85de, 0x7fff, 0x1234, 0x4bde},
      {"add quarter", K(Kind::AddQuarter), 0x39e7, 0xc618, 0xc658, 0x1ce7, 0x6318, 0x6318},
      {"sub white from white keeps lowest bits", K(Kind::Sub), 0xffff, 0xffff, 0x0821, 0x7fff, 0x7fff, 0x8421},
      {"sub white from 0x1234", K(Kind::Sub), 0xffff, 0x1234, 0x0000, 0x7fff, 0x1234, 0x0000},
      {"sub 1 from 0 leaves guard bits", K(Kind::Sub), 0x0001, 0x0000, 0x0820, 0x0001, 0x0000, 0x8420},
      {"sub mixed", K(Kind::Sub), 0x39e7, 0xc618, 0x9c72, 0x1ce7, 0x6318, 0xce72},
      {"sub half", K(Kind::SubHalf), 0xffff, 0x1234, 0x0026, 0x7fff, 0x1234, 0x0066},
      {"sub quarter", K(Kind::SubQuarter), 0x8410, 0x4208, 0x2924, 0x4210, 0x2108, 0x94a4},
      {"darken 25", blit::Darken(25), 0x8410, 0x1234, 0x5aaa, 0x4210, 0x1234, 0xad6a},
      {"darken 25 low", blit::Darken(25), 0x39e7, 0x1234, 0x0861, 0x1ce7, 0x1234, 0x8421},
      {"lighten 10", blit::Lighten(10), 0x8410, 0x1234, 0xd69a, 0x4210, 0x1234, 0x6b5a},
      {"lighten 31 is M1", blit::Lighten(31), 0x39e7, 0x1234, 0xf7de, 0x1ce7, 0x1234, 0x7bde},
      {"silhouette", blit::Simple(Kind::Colour, 0xabcd), 0x0001, 0x1234, 0xabcd, 0x0001, 0x1234, 0xabcd},
      {"half colour", blit::Simple(Kind::HalfColour, 0xffff), 0x0001, 0x0000, 0x7bef, 0x0001, 0x0000, 0x3def},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawOne(c.effect, c.s565, c.d565, true), c.r565) << c.name << " (565)";
    EXPECT_EQ(DrawOne(c.effect, c.s555, c.d555, false), c.r555) << c.name << " (555)";
  }
}

TEST_F(BlendTables, TableValues) {
  // The indices are slice, destination, source. Here 31 x 15 / 32 = 14.5 is rounded down to 14.
  EXPECT_EQ(BlendTable[15][0][31], 14);
  EXPECT_EQ(BlendTable[15][0][1], 1);  // never 0 for a set source
  EXPECT_EQ(BlendTable[15][20][0], 10);  // 20 + floor(-300 / 32), rounded down
  EXPECT_EQ(BlendTable[0][9][5], 9);
  // Slice 0 keeps the destination for a set source channel, as the line above shows, yet a source
  // channel of 0 gives 0.
  EXPECT_EQ(BlendTable[0][9][0], 0);
  EXPECT_EQ(BlendTable[31][9][5], 5);
  // Slices from 32 up add to the destination: 20 + floor(31 x 63 / 32) = 81, capped at 31.
  EXPECT_EQ(BlendTable[95][20][31], 31);
  EXPECT_EQ(BlendTable[48][3][31], 18);  // 3 + floor(31 x 16 / 32)
}

// Every slice member draws exactly its BlendTable entries, for every pair of
// channel values, in both formats; the fixed-destination members (fade,
// per-channel brightness) read the table at destination 0 or 31.
TEST_F(BlendTables, SliceMembersMatchTheTable) {
  // The 32 x 32 image holds each of the 1024 source and destination pairs of a channel once, with
  // the source value along x and the destination value along y. Reversing green makes a mix-up of
  // channels visible.
  for (bool f565 : {true, false}) {
    Img src(32, 32, f565), dst0(32, 32, f565);
    for (int d = 0; d < 32; ++d)
      for (int s = 0; s < 32; ++s) {
        // Red and blue walk the pairs; green walks them reversed.
        src.At(s, d) = Pack(f565, s, 31 - s, s);
        dst0.At(s, d) = Pack(f565, d, 31 - d, d);
      }
    // One slice on all channels, then three different ones: of one kind
    // (n, n + 5 and n + 11 within 1..31 or 32..95) and of mixed kinds.
    auto near = [](int n, int step) {
      // Slice 0 stays alone, and the other two ranges wrap within themselves so that the kind is
      // kept: near(30, 5) is 1 + 34 % 31 = 4 and near(95, 11) is 32 + 74 % 64 = 42.
      if (n == 0) return 0;
      if (n <= 31) return 1 + (n - 1 + step) % 31;
      return 32 + (n - 32 + step) % 64;
    };
    for (int round = 0; round < 3 * kBlendSlices; ++round) {
      const int n = round % kBlendSlices;
      // The first pass uses n for all channels, the second shifts within one kind, and the third
      // mixes kinds: n = 5 then pairs a blending slice with the adding slices 45 and 82.
      const int ng = round < kBlendSlices ? n : round < 2 * kBlendSlices ? near(n, 5) : (n + 40) % kBlendSlices;
      const int nb = round < kBlendSlices ? n : round < 2 * kBlendSlices ? near(n, 11) : (n + 77) % kBlendSlices;
      // Drawing changes the destination in place, so each round starts from a fresh copy.
      Img dst = dst0;
      blit::Draw(dst.View(), 0, 0, src.View(), nullptr, 0, false, nullptr, blit::TableRGB(n, ng, nb));
      for (int d = 0; d < 32; ++d)
        for (int s = 0; s < 32; ++s) {
          const uint16_t p = dst.At(s, d);
          ASSERT_EQ(Red(f565, p), BlendTable[n][d][s]) << "slice " << n << " d " << d << " s " << s;
          // Both indices are reversed because green was stored as 31 - s and 31 - d.
          ASSERT_EQ(Green(f565, p), BlendTable[ng][31 - d][31 - s]) << "slice " << ng;
          ASSERT_EQ(Blue(p), BlendTable[nb][d][s]) << "slice " << nb;
          if (f565) {
            ASSERT_EQ(p & 0x20, 0);  // 565 green written back with its lowest bit 0
          }
        }
    }
    // Levels below 32 blend the source over 0 (black); higher ones blend it over 31 (white) with
    // the slice counted down from 62. Level 45 reads slice 17, so a channel of 0 becomes 31 +
    // floor(-31 x 17 / 32) = 14.
    auto fade = [](int l, int c) { return l < 32 ? BlendTable[l][0][c] : BlendTable[62 - l][31][c]; };
    for (int level = 0; level <= 62; ++level) {
      Img dst = dst0;
      // Blue gets the opposite level, which shows that the channels are looked up independently.
      blit::Draw(dst.View(), 0, 0, src.View(), nullptr, 0, false, nullptr, blit::BrightRGB(level, level, 62 - level));
      // One row is enough: it holds each source value once, and these members do not depend on the
      // destination.
      for (int s = 0; s < 32; ++s) {
        const uint16_t p = dst.At(s, 0);
        ASSERT_EQ(Red(f565, p), fade(level, s)) << "level " << level;
        ASSERT_EQ(Green(f565, p), fade(level, 31 - s)) << "level " << level;
        ASSERT_EQ(Blue(p), fade(62 - level, s)) << "level " << level;
      }
      // NeutralAndExtremeLevels covers these three, where Fade gives black, a plain copy and
      // white.
      if (level == 0 || level == 31 || level == 62) continue;  // not table levels of the fade member
      Img faded = dst0;
      blit::Draw(faded.View(), 0, 0, src.View(), nullptr, 0, false, nullptr, blit::Fade(level));
      for (int s = 0; s < 32; ++s) {
        const uint16_t p = faded.At(s, 0);
        ASSERT_EQ(Red(f565, p), fade(level, s)) << "fade " << level;
        ASSERT_EQ(Green(f565, p), fade(level, 31 - s)) << "fade " << level;
        ASSERT_EQ(Blue(p), fade(level, s)) << "fade " << level;
      }
    }
  }
}

TEST_F(BlendTables, LevelsAndSlicesOutOfRangeAreClamped) {
  const uint16_t s = 0x39e7, d = 0xc618;
  // Two effects count as the same when they draw the same pixel in both formats. The test thus
  // proves that an out-of-range level acts like the nearest limit, not that the limit itself draws
  // correctly.
  auto same = [&](const blit::Effect& a, const blit::Effect& b) {
    return DrawOne(a, s, d, true) == DrawOne(b, s, d, true) && DrawOne(a, s, d, false) == DrawOne(b, s, d, false);
  };
  EXPECT_TRUE(same(blit::Table(200), blit::Table(95)));
  EXPECT_TRUE(same(blit::Table(-7), blit::Table(0)));
  EXPECT_TRUE(same(blit::TableRGB(96, -1, 1000), blit::TableRGB(95, 0, 95)));
  EXPECT_TRUE(same(blit::BrightRGB(63, -5, 1000), blit::BrightRGB(62, 0, 62)));
  EXPECT_TRUE(same(blit::AlphaRGB(40, -3, 31), blit::AlphaRGB(31, 0, 31)));
  EXPECT_TRUE(same(blit::AddRGB(64, -3, 100), blit::AddRGB(63, 0, 63)));
  EXPECT_TRUE(same(blit::AddLevel(100), blit::AddLevel(63)));
}

TEST(BlitLevels, NeutralAndExtremeLevels) {
  using blit::Kind;
  // The ends of a range collapse to kinds that need no blending: None where nothing would be drawn
  // and Copy where the source replaces the destination. Levels beyond the range end up at the same
  // kinds.
  EXPECT_EQ(blit::Alpha(0).kind, Kind::None);
  EXPECT_EQ(blit::Alpha(31).kind, Kind::Copy);
  EXPECT_EQ(blit::Alpha(500).kind, Kind::Copy);
  EXPECT_EQ(blit::Stipple(0).kind, Kind::None);
  EXPECT_EQ(blit::Stipple(15).kind, Kind::Copy);
  EXPECT_EQ(blit::AddLevel(-1).kind, Kind::None);
  EXPECT_EQ(blit::Fade(31).kind, Kind::Copy);
  EXPECT_EQ(blit::Bright(31, false).kind, Kind::Copy);
  // Brightness 62: positioned lightens to M1, scaled is a white silhouette.
  EXPECT_EQ(DrawOne(blit::Bright(62, false), 0x1234, 0, true), 0xf7de);
  EXPECT_EQ(DrawOne(blit::Bright(62, true), 0x1234, 0, true), 0xffff);
  EXPECT_EQ(DrawOne(blit::Fade(0), 0x1234, 0x5555, true), 0x0000);
  // The result is 0xffff even in 555, so the white silhouette also sets the spare bit 15.
  EXPECT_EQ(DrawOne(blit::Fade(62), 0x1234, 0x5555, false), 0xffff);
  // Silhouettes skip transparent source pixels even when not keyed.
  EXPECT_EQ(DrawOne(blit::Fade(62), 0x0000, 0x5555, true, false), 0x5555);
}

// --- stipple ------------------------------------------------------------------

TEST(BlitStipple, Level8IsAScreenCheckerboard) {
  struct Case {
    int x, y, w, h;
    RECT clip;
  };
  // The cases mix odd and even positions and widths, images hanging over the edges, and clip rects
  // that cut into the image. Each cut moves the first drawn pixel, which must not shift the
  // pattern.
  const Case cases[] = {
      {0, 0, 16, 16, {0, 0, 40, 40}},   {3, 5, 7, 9, {0, 0, 40, 40}},   {4, 1, 8, 5, {0, 0, 40, 40}},
      {-3, 2, 11, 6, {0, 0, 40, 40}},   {6, -4, 5, 13, {0, 0, 40, 40}}, {1, 1, 20, 20, {5, 4, 12, 17}},
      {30, 33, 10, 10, {0, 0, 40, 40}}, {2, 7, 9, 8, {3, 0, 8, 11}},
  };
  for (const auto& c : cases) {
    Img src(c.w, c.h, true, 0x1234), dst(40, 40, true, 0x0001);
    blit::Draw(dst.View(), c.x, c.y, src.View(), nullptr, 0, true, &c.clip, blit::Stipple(8));
    for (int Y = 0; Y < 40; ++Y)
      for (int X = 0; X < 40; ++X) {
        const bool inside = X >= c.x && X < c.x + c.w && Y >= c.y && Y < c.y + c.h && X >= c.clip.left &&
                            X < c.clip.right && Y >= c.clip.top && Y < c.clip.bottom;
        // A pixel is drawn where the sum of its screen coordinates is odd, wherever the image
        // starts: (3, 4) is drawn and (3, 5) is not.
        const uint16_t want = inside && ((X + Y) & 1) ? 0x1234 : 0x0001;
        ASSERT_EQ(dst.At(X, Y), want) << "case at " << c.x << "," << c.y << " pixel " << X << "," << Y;
      }
  }
}

TEST(BlitStipple, KeyedSkipsTransparentAndLevelsScaleCoverage) {
  Img src(8, 8, true, 0x0000), dst(8, 8, true, 0x0001);
  blit::Draw(dst.View(), 0, 0, src.View(), nullptr, 0, true, nullptr, blit::Stipple(14));
  // The loop runs over the whole storage, so it also checks the padding.
  for (uint16_t p : dst.px) EXPECT_EQ(p, 0x0001);
  for (int level = 1; level <= 14; ++level) {
    Img s(8, 8, true, 0x1234), d(8, 8, true, 0x0001);
    blit::Draw(d.View(), 0, 0, s.View(), nullptr, 0, false, nullptr, blit::Stipple(level));
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) drawn += d.At(x, y) == 0x1234;
    // Counts are out of 64 pixels and are not linear. Levels 1 to 8 give 4 x level, level 9 gives
    // 42, and levels 10 to 14 give 4 x (level + 1), so level 14 still leaves 4 pixels uncovered.
    // Entry 0 just keeps the index equal to the level.
    const int bits[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 42, 44, 48, 52, 56, 60};
    EXPECT_EQ(drawn, bits[level]) << "level " << level;
  }
}

// --- sampling and clipping ------------------------------------------------------

TEST(BlitScale, SamplesColumnsByTheAccumulator) {
  struct Case {
    int srcW, dstW;
    std::vector<uint16_t> cols;
  };
  // In these cases destination column k > 0 reads source column floor((k x srcW - 1) / dstW): for
  // 8 to 4 that is 7 / 4 = 1, 15 / 4 = 3 and 23 / 4 = 5. A stretch to the same size is therefore
  // not a plain copy, as 3 to 3 reads 0, 0, 1.
  const Case cases[] = {{8, 4, {0, 1, 3, 5}}, {2, 4, {0, 0, 0, 1}}, {3, 3, {0, 0, 1}}, {5, 2, {0, 2}}};
  for (const auto& c : cases) {
    Img src(c.srcW, c.srcW), dst(c.dstW, c.dstW);
    // The value encodes its own row and column, so one comparison checks the sampling in both
    // directions. Both images are square, which lets cols serve for rows too.
    for (int y = 0; y < c.srcW; ++y)
      for (int x = 0; x < c.srcW; ++x) src.At(x, y) = static_cast<uint16_t>(0x100 * y + x + 1);
    RECT r{0, 0, c.dstW, c.dstW};
    blit::DrawStretch(dst.View(), r, src.View(), nullptr, 0, false, nullptr, blit::Simple(blit::Kind::Copy));
    for (int y = 0; y < c.dstW; ++y)
      for (int x = 0; x < c.dstW; ++x)
        EXPECT_EQ(dst.At(x, y), 0x100 * c.cols[y] + c.cols[x] + 1) << c.srcW << "->" << c.dstW;
  }
  int32_t steps[4] = {-1, -1, -1, -1};
  // Steps are byte distances between 16-bit pixels: 2, 4, 4, 4 bytes move by 1, 2, 2, 2 pixels and
  // lead to columns 1, 3, 5 after column 0.
  DD_BuildStepTable(steps, 4, 8);
  EXPECT_EQ(std::vector<int32_t>(steps, steps + 4), (std::vector<int32_t>{2, 4, 4, 4}));
  DD_BuildStepTable(std::span<int32_t>(steps, 2), 4, 2);  // fills no more than the table holds
  // The last two entries are left over from the first call; a write past the span would replace
  // them.
  EXPECT_EQ(std::vector<int32_t>(steps, steps + 4), (std::vector<int32_t>{0, 0, 4, 4}));
}

TEST(BlitClip, PointClipper) {
  const RECT clip{0, 0, 100, 50};
  struct Case {
    int x;
    uint32_t mirror;
    int wantX, wantL, wantR;
  };
  const Case cases[] = {
      {-10, 0, 0, 10, 32},  // left cut: source columns 10..31 at 0
      {-10, 1, 0, 0, 22},   // mirrored: columns 0..21, reversed
      {80, 0, 80, 0, 20},   // right cut
      {80, 1, 80, 12, 32},  // mirrored right cut keeps the source's right
      {99, 0, 99, 0, 1},    // one column at clip right - 1
  };
  for (const auto& c : cases) {
    // The clipper changes the position and the source rect in place, so each case needs its own
    // copies.
    int32_t x = c.x, y = 0;
    RECT s{0, 0, 32, 8};
    ASSERT_EQ(DD_ClipBlt(100, 50, &clip, x, y, s, 32, 8, c.mirror), 1) << c.x;
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(s.left, c.wantL) << c.x << " mirror " << c.mirror;
    EXPECT_EQ(s.right, c.wantR) << c.x << " mirror " << c.mirror;
  }
  // The right edge is exclusive: an image starting at x = 100 has no visible column, and the call
  // returns 0.
  int32_t x = 100, y = 0;
  RECT s{0, 0, 10, 8};
  EXPECT_EQ(DD_ClipBlt(100, 50, &clip, x, y, s, 10, 8, 0), 0);
  // A clip rect larger than the destination is cut to it.
  const RECT big{-50, -50, 500, 500};
  x = 90, y = 45;
  s = RECT{0, 0, 32, 8};
  ASSERT_EQ(DD_ClipBlt(100, 50, &big, x, y, s, 32, 8, 0), 1);
  EXPECT_EQ(s.right, 10);
  EXPECT_EQ(s.bottom, 5);
}

TEST(BlitClip, SourceIsCutToTheSourceSurface) {
  struct Case {
    RECT src;
    uint32_t mirror;
    int wantX, wantY;
    RECT want;
  };
  const Case cases[] = {
      {{-4, -2, 6, 5}, 0, 14, 12, {0, 0, 6, 5}},    // cut on the left/top moves the position
      {{-4, -2, 6, 5}, 3, 10, 10, {0, 0, 6, 5}},    // mirrored: that cut lands on the far edge
      {{2, 1, 20, 30}, 0, 10, 10, {2, 1, 8, 6}},    // right/bottom cut
      {{2, 1, 20, 30}, 3, 22, 34, {2, 1, 8, 6}},    // mirrored: position moves
  };
  for (const auto& c : cases) {
    int32_t x = 10, y = 10;
    RECT s = c.src;
    // Without a clip rect and with a 200 x 200 destination, the 8 x 6 source size alone causes the
    // cuts. A cut moves the position when it falls on the side drawn at the left or top: mirrored,
    // 20 - 8 = 12 columns and 30 - 6 = 24 rows give 10 + 12 = 22 and 10 + 24 = 34.
    ASSERT_EQ(DD_ClipBlt(200, 200, nullptr, x, y, s, 8, 6, c.mirror), 1);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    EXPECT_EQ(s.left, c.want.left);
    EXPECT_EQ(s.top, c.want.top);
    EXPECT_EQ(s.right, c.want.right);
    EXPECT_EQ(s.bottom, c.want.bottom);
  }
  // Drawn through every member frame with an oversized source rect: no read
  // outside the source (the sanitizers watch), and the pixels stay put.
  Img src(8, 6, true, 0x1111), dst(40, 40, true, 0x0001);
  src.At(0, 0) = 0x2222;
  const RECT over{-4, -2, 20, 30};
  blit::Draw(dst.View(), 10, 10, src.View(), &over, 0, false, nullptr, blit::Simple(blit::Kind::Add));
  // Source pixel (0, 0) lands at 10 + 4, 10 + 2. Add drops the lowest bit of each channel, so the
  // destination's 0x0001 contributes nothing and 0x2222 becomes 0x2202.
  EXPECT_EQ(dst.At(14, 12), 0x2222 & 0xf7de);
  EXPECT_EQ(dst.At(13, 12), 0x0001);
  RECT d{0, 0, 40, 40};
  blit::DrawStretch(dst.View(), d, src.View(), &over, 1, false, nullptr, blit::Alpha(10));
  // Multiply takes an origin and a size instead of a rect; -4, -2, 24, 32 describes the same area
  // as over.
  blit::Multiply(dst.View(), 10, 10, src.View(), -4, -2, 24, 32, 16, 0x10000, nullptr, false);
  blit::Noise(dst.View(), 10, 10, src.View(), &over, 40, false);
}

TEST(BlitClip, StretchTrim) {
  const RECT clip{0, 0, 300, 100};
  RECT d{-3, 0, 197, 10}, s{0, 0, 100, 10};
  ASSERT_EQ(DD_ClipStretch(300, 100, &clip, d, s, 100, 10, 0), 1);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(s.left, 1);  // floor(3 x 100 / 200)
  // Both rects were changed by the previous call and must be set again. Mirrored, the left edge of
  // the destination shows the right end of the source, so the cut of one column comes off s.right.
  d = RECT{-3, 0, 197, 10};
  s = RECT{0, 0, 100, 10};
  ASSERT_EQ(DD_ClipStretch(300, 100, &clip, d, s, 100, 10, 1), 1);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.right, 99);
  // An empty destination is refused (it has no scale to cut by).
  d = RECT{-5, 0, -5, 10};
  s = RECT{0, 0, 100, 10};
  EXPECT_EQ(DD_ClipStretch(300, 100, &clip, d, s, 100, 10, 0), 0);
  // The scaled frame leaves the caller's rect trimmed to the clip rectangle.
  Img src(10, 10, true, 0x1234), dst(50, 50, true, 0x0001);
  const RECT c2{5, 5, 45, 45};
  // Three edges lie outside c2 and are pulled in, while the right edge at 30 is already inside and
  // has to stay.
  RECT r{-10, 0, 30, 60};
  ASSERT_EQ(blit::DrawStretch(dst.View(), r, src.View(), nullptr, 0, false, &c2, blit::Simple(blit::Kind::Half)), 1);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 45);
  EXPECT_EQ(dst.At(4, 10), 0x0001);
  EXPECT_NE(dst.At(5, 10), 0x0001);
}

TEST(BlitClip, WideStretchStopsAtTheStepTable) {
  // The destination is 500 columns wider than the step table, so drawing has to stop at the table
  // size instead of reading past it.
  Img src(4, 1, true, 0x1234), dst(kStepTableSize + 500, 1, true, 0x0001);
  RECT r{0, 0, dst.w, 1};
  blit::DrawStretch(dst.View(), r, src.View(), nullptr, 0, false, nullptr, blit::Simple(blit::Kind::Copy));
  EXPECT_EQ(dst.At(kStepTableSize - 1, 0), 0x1234);
  EXPECT_EQ(dst.At(kStepTableSize, 0), 0x0001);
}

// --- mirroring, every member ------------------------------------------------------

TEST_F(BlendTables, MirroringPutsTheLeftColumnAtTheRightEdge) {
  using blit::Kind;
  // The parameters avoid neutral levels, which would turn into a copy or draw nothing, and the
  // per-channel effects get three different values.
  const blit::Effect effects[] = {
      blit::Simple(Kind::Copy), blit::Stipple(8), blit::Alpha(12), blit::AddLevel(20), blit::Table(50),
      blit::Simple(Kind::Half), blit::Simple(Kind::Add), blit::Simple(Kind::AddHalf),
      blit::Simple(Kind::AddQuarter), blit::Simple(Kind::Sub), blit::Simple(Kind::SubHalf),
      blit::Simple(Kind::SubQuarter), blit::Simple(Kind::Colour, 0x1357), blit::Simple(Kind::HalfColour, 0xffff),
      blit::Fade(20), blit::Fade(45), blit::Darken(20), blit::Lighten(5), blit::BrightRGB(5, 40, 31),
      blit::AlphaRGB(3, 17, 29), blit::AddRGB(3, 17, 60), blit::TableRGB(0, 31, 90),
  };
  for (bool f565 : {true, false}) {
    Img src(5, 3, f565);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) src.At(x, y) = static_cast<uint16_t>(0x1111 * (x + 1) + 0x0402 * y);
    src.At(1, 1) = 0;  // a transparent pixel
    for (const auto& e : effects) {
      for (bool keyed : {false, true}) {
        for (uint32_t mirror : {0u, 1u, 2u, 3u}) {
          // The stipple pattern follows the source order, so it mirrors too.
          Img plain(12, 6, f565, 0x4a52), flipped(12, 6, f565, 0x4a52);
          // The destination has one uniform colour, so a source pixel blends to the same result
          // wherever mirroring puts it. That is what allows the two images to be compared
          // directly.
          blit::Draw(plain.View(), 3, 1, src.View(), nullptr, 0, keyed, nullptr, e);
          blit::Draw(flipped.View(), 3, 1, src.View(), nullptr, mirror, keyed, nullptr, e);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
              // Mirror bit 0 flips columns and bit 1 flips rows. With mirror 3, source pixel (0,
              // 0) moves to (4, 2), which is (7, 3) in the destination.
              const int fx = (mirror & 1) ? 4 - x : x, fy = (mirror & 2) ? 2 - y : y;
              ASSERT_EQ(flipped.At(3 + fx, 1 + fy), plain.At(3 + x, 1 + y))
                  << "kind " << int(e.kind) << " mirror " << mirror << " keyed " << keyed;
            }
          // Source column 0 lands at the right edge (the stipple included).
          if (mirror & 1) {
            Img one(5, 1, f565, 0), a(12, 2, f565, 0x4a52), b(12, 2, f565, 0x4a52);
            for (int x = 0; x < 5; ++x) one.At(x, 0) = x == 0 ? 0x7bde : 0x0842;
            blit::Draw(a.View(), 3, 0, one.View(), nullptr, 0, keyed, nullptr, e);
            blit::Draw(b.View(), 3, 0, one.View(), nullptr, mirror & 1, keyed, nullptr, e);
            EXPECT_EQ(b.At(7, 0), a.At(3, 0)) << "kind " << int(e.kind);
          }
          // Scaled x2: the same relation.
          Img sp(12, 8, f565, 0x4a52), sf(12, 8, f565, 0x4a52);
          // The stretch trims its rect in place, so the two calls get separate ones. The size 10 x
          // 6 is twice the source.
          RECT r1{1, 1, 11, 7}, r2{1, 1, 11, 7};
          blit::DrawStretch(sp.View(), r1, src.View(), nullptr, 0, keyed, nullptr, e);
          blit::DrawStretch(sf.View(), r2, src.View(), nullptr, mirror, keyed, nullptr, e);
          for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
              // The reference is the unmirrored stretch rather than the source, so uneven column
              // sampling cancels out.
              const int fx = (mirror & 1) ? 9 - x : x, fy = (mirror & 2) ? 5 - y : y;
              ASSERT_EQ(sf.At(1 + fx, 1 + fy), sp.At(1 + x, 1 + y)) << "scaled kind " << int(e.kind);
            }
        }
      }
    }
  }
}

// --- multiply ----------------------------------------------------------------------

TEST(BlitMultiply, LevelsOddWidthAndKey) {
  for (bool f565 : {true, false}) {
    const uint16_t white = f565 ? 0xffff : 0x7fff;
    Img src(5, 2, f565, white), dst(8, 2, f565, 0x0001);
    // The key 0x10000 cannot equal a 16-bit pixel, so it switches keying off. Level 40 acts as 31:
    // a channel of 31 becomes 31 x 31 / 32 = 30. The destination value does not enter the result.
    blit::Multiply(dst.View(), 0, 0, src.View(), 0, 0, 5, 2, 40, 0x10000, nullptr, false);
    const uint16_t w31 = f565 ? Pack(true, 30, 30, 30) | 0x20 : Pack(false, 30, 30, 30);  // 565 green 63 -> 61
    EXPECT_EQ(dst.At(0, 0), w31);
    EXPECT_EQ(dst.At(3, 1), w31);
    EXPECT_EQ(dst.At(4, 0), 0x0001);  // the odd fifth column is left as it was
    blit::Multiply(dst.View(), 0, 0, src.View(), 0, 0, 5, 2, -3, 0x10000, nullptr, true);
    EXPECT_EQ(dst.At(4, 0), 0x0000);  // whole rows: the last column too
    // Key: pixels equal to it are skipped one by one.
    Img ks(4, 1, f565, 0x0842), kd(4, 1, f565, 0x1111);
    // The two keyed pixels belong to different even-odd pairs, each beside a pixel that is drawn,
    // so skipping by whole pairs would fail the test.
    ks.At(1, 0) = 0;
    ks.At(2, 0) = 0;
    blit::Multiply(kd.View(), 0, 0, ks.View(), 0, 0, 4, 1, 16, 0, nullptr, false);
    EXPECT_EQ(kd.At(1, 0), 0x1111);
    EXPECT_EQ(kd.At(2, 0), 0x1111);
    // Level 16 halves the source: 0x0842 holds 1, 2, 2 in 565, giving 0, 1, 1, and 2, 2, 2 in 555,
    // giving 1, 1, 1.
    EXPECT_EQ(kd.At(0, 0), f565 ? 0x0021 : 0x0421);
  }
}

TEST(BlitMultiply, ClipsToTheDestinationWidthNotItsPitch) {
  Img src(6, 2, true, 0xffff), dst(4, 2, true, 0x0001, 8);
  blit::Multiply(dst.View(), 2, 0, src.View(), 0, 0, 6, 2, 31, 0x10000, nullptr, true);
  EXPECT_NE(dst.At(3, 0), 0x0001);
  // Padding after the first row is valid memory, so an overrun there has to be found by value.
  for (int x = 4; x < dst.pitch; ++x) EXPECT_EQ(dst.px[x], 0x0001) << "padding column " << x;
  // A clip rect is cut to the destination as well.
  const RECT wide{0, 0, 1000, 1000};
  int32_t x = 2, y = 0, w = 6, h = 2, sl = 0, st = 0;
  ASSERT_EQ(DD_ClipMultiply(x, y, w, h, sl, st, 4, 2, &wide), 1);
  EXPECT_EQ(w, 2);
  // A cut of 3 on the left moves the source start by 3 and shortens the width to 3, which then
  // fits the destination width of 4.
  x = -3, w = 6, sl = 0;
  ASSERT_EQ(DD_ClipMultiply(x, y, w, h, sl, st, 4, 2, nullptr), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(sl, 3);
  EXPECT_EQ(w, 3);
}

// --- noise -------------------------------------------------------------------------

TEST(BlitNoise, LevelZeroCopiesAndNegativeLevelsAreZero) {
  // The divisor (level >> 3) + 1 used in NoiseReference would be 0 for -1 and -8, so negative
  // levels have to be raised to 0 before it is computed.
  for (int level : {0, -1, -8, -100}) {
    Img src(6, 3, true, 0x1234), dst(6, 3, true, 0x0001);
    src.At(2, 1) = 0;
    blit::Noise(dst.View(), 0, 0, src.View(), nullptr, level, true);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, y), (x == 2 && y == 1) ? 0x0001 : 0x1234) << level;
  }
}

// The noise rule pixel by pixel with plain plat::Rand() calls, in 565.
void NoiseReference(Img& dst, const Img& src, int level, bool skip) {
  // The run carries over from row to row and belongs to the whole image.
  int run = 0, runValue = 0;
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const int p = src.px[static_cast<size_t>(y) * src.pitch + x];
      // A skipped pixel neither draws a random number nor uses up a pixel of the current run.
      if (skip && p == 0) continue;
      int r;
      if (run == 0) {
        // The order of the calls is part of the rule. Outside a run a pixel takes two numbers, or
        // three when it starts a run; inside a run it takes none. For level 255, r is -15..16,
        // which gives v = 16..31 after the cap.
        r = plat::Rand() % ((level >> 3) + 1) - (level >> 4);
        if (plat::Rand() % 256 == 0) {
          runValue = r;
          // The next 16 to 23 drawn pixels repeat this value.
          run = plat::Rand() % 8 + 16;
        }
      } else {
        r = runValue;
        --run;
      }
      // Red and blue are brightened 8 steps less than green, which tints the noise green.
      const int v = std::min(31, r + (level >> 3)), k = std::max(0, v - 8);
      const int g = (p >> 5) & 63, rc = p >> 11, b = p & 31;
      // Each channel moves towards its maximum by a fraction of the remaining distance. Black with
      // v = 31 and k = 23 gets green 63 x 31 / 32 = 61 and red 31 x 23 / 32 = 22.
      dst.At(x, y) = static_cast<uint16_t>((rc + ((31 - rc) * k >> 5)) << 11 | (g + ((63 - g) * v >> 5)) << 5 |
                                           (b + ((31 - b) * k >> 5)));
    }
}

TEST(BlitNoise, FollowsTheRandomSequence) {
  for (bool skip : {true, false})
    for (int level : {1, 40, 100, 255, 100000}) {
      Img src(97, 41, true), a(97, 41, true, 0x0001), b(97, 41, true, 0x0001);
      // The picture comes from a separate generator with a fixed seed, so it is the same for each
      // level.
      plat::Lcg pattern(3);
      for (auto& p : src.px) p = (pattern.Next() % 9 == 0) ? 0 : static_cast<uint16_t>(pattern.Next() * 2);
      plat::Srand(1234);
      blit::Noise(a.View(), 0, 0, src.View(), nullptr, level, skip);
      // Equal pixels alone would not show an extra random call at the end; the state does, and
      // later users of the generator depend on it.
      const uint32_t after = plat::GameRandom().State();
      plat::Srand(1234);
      NoiseReference(b, src, level, skip);
      EXPECT_EQ(a.px, b.px) << "level " << level << " skip " << skip;
      EXPECT_EQ(after, plat::GameRandom().State()) << "level " << level << " skip " << skip;
    }
}

TEST(BlitNoise, ClippedAndLevel255Varies) {
  plat::Srand(7);
  // Placed at (-10, -1), the 64 x 8 source still covers the whole 40 x 6 destination, so the loop
  // below can expect noise in each pixel.
  Img src(64, 8, true, 0x0000), dst(40, 6, true, 0x0001);
  src.At(0, 0) = 0;
  // Partly outside on every side: clipped to the destination.
  blit::Noise(dst.View(), -10, -1, src.View(), nullptr, 255, false);
  // Black brightened: green gets 63 x v / 32 with v = 16..31 (not always 31).
  bool below31 = false;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint16_t p = dst.At(x, y);
      const int g = (p >> 5) & 63;
      EXPECT_GE(g, 63 * 16 / 32);
      EXPECT_LE(g, 63 * 31 / 32);
      below31 |= g < 63 * 31 / 32;
    }
  EXPECT_TRUE(below31);
  // Skipped transparent pixels draw no random numbers.
  plat::Srand(9);
  const uint32_t before = plat::GameRandom().State();
  Img clear(8, 8, true, 0), d2(8, 8, true, 0x0001);
  blit::Noise(d2.View(), 0, 0, clear.View(), nullptr, 100, true);
  EXPECT_EQ(plat::GameRandom().State(), before);
}
