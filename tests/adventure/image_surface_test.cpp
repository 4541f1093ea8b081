// Image surfaces on the headless display in both pixel formats: the drawing
// modes, clipping, fills, polygons, the edge mask, and the image cache.
#include "adventure/images/image_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "engine/sprites/bitmap_table.h"
#include "engine/display/blit.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/random.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace hd = plat::dd::headless;

class SurfaceEnv : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
    hd::Reset();
    hd::SetFormat565(GetParam());
    hd::SetPitchPadding(6);
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
  }
  void TearDown() override {
    for (int32_t i = 0; i < kBitmapCount; ++i)
      EXPECT_EQ(SPR_BitmapTable[i].refs, 0) << "bitmap " << i << " was not given back";
    DD_ReleaseAll();
    hd::Reset();
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0);
    plat::debugcapture::Enable(false);
  }
  bool Is565() const { return GetParam(); }
  uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) const { return DD_PackColor(r, g, b); }
  uint16_t White() const { return Is565() ? 0xffff : 0x7fff; }

  static void Fill(ImageSurface& s, const std::function<uint16_t(int, int)>& f) {
    ASSERT_EQ(s.Lock(), 1);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.pixels[y * s.pitch + x] = f(x, y);
    s.Unlock();
  }
  static std::vector<uint16_t> Pixels(ImageSurface& s) {
    std::vector<uint16_t> v(static_cast<size_t>(s.width * s.height));
    EXPECT_EQ(s.ReadPixels(v.data(), s.width, s.height), 1);
    return v;
  }
  static uint16_t Px(ImageSurface& s, int x, int y) { return Pixels(s)[static_cast<size_t>(y * s.width + x)]; }
};

// --- drawing modes ---------------------------------------------------------------

// The source: 4 x 2, one transparent pixel; the destination 6 x 4 of one colour.
// Every mode draws at (-1, 1): the first source column is clipped away.
struct ModeCase {
  const char* what;
  int32_t mode, level;
  bool keyed;
  // What the destination must look like: either the engine member the mode
  // maps to, run on a copy, or a fixed per-pixel rule.
  std::function<void(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT* rect)> member;
  std::function<uint16_t(uint16_t src, uint16_t dst, int row)> rule;
  int drawn;
};

TEST_P(SurfaceEnv, DrawingModesTable) {
  const uint16_t red = Pack(255, 0, 0), white = White(), dstColour = Pack(40, 120, 200);
  const uint16_t srcPixels[2][4] = {{red, white, 0, Pack(10, 20, 30)}, {white, 1, red, Pack(200, 100, 50)}};
  const uint16_t tint = Pack(128, 64, 255);  // levels 16, 8, 31 of modes 13..15
  using M = std::function<void(DDSurface*, int32_t, int32_t, DDSurface*, const RECT*)>;
  const bool is565 = Is565();
  // Hand-computed results of the own pixel loops.
  auto warmGreyRed = static_cast<uint16_t>(is565 ? 0x5288 : 0x2948);  // grey 82, blue 64
  auto dimWhite = static_cast<uint16_t>(is565 ? 0x7bf3 : 0x3df3);    // red, green 124, blue 155
  const std::vector<ModeCase> cases = {
      {"0 copy", 0, 256, false, nullptr, [](uint16_t s, uint16_t, int) { return s; }, 1},
      {"0 keyed", 0, 256, true, nullptr, [](uint16_t s, uint16_t d, int) { return s ? s : d; }, 1},
      {"1 silhouette", 1, 0x1234, false, nullptr, [](uint16_t s, uint16_t d, int) { return s ? uint16_t{0x1234} : d; }, 1},
      {"2 nothing", 2, 256, false, nullptr, [](uint16_t, uint16_t d, int) { return d; }, 0},
      {"3 nothing", 3, 256, false, nullptr, [](uint16_t, uint16_t d, int) { return d; }, 0},
      {"4 stipple", 4, 128, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltMesh(d, x, y, s, r, 8, 0, 1); }), nullptr, 1},
      {"5 darken", 5, 128, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltFade(d, x, y, s, r, 16, 0, 1); }), nullptr, 1},
      {"5 at 256 is plain", 5, 256, true, nullptr, [](uint16_t s, uint16_t d, int) { return s ? s : d; }, 1},
      {"6 brighten", 6, 128, false, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltBright(d, x, y, s, r, 47, 0, 0); }), nullptr, 1},
      {"7 nothing", 7, 256, false, nullptr, [](uint16_t, uint16_t d, int) { return d; }, 0},
      {"8 alpha", 8, 128, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltAlpha(d, x, y, s, r, 16, 0, 1); }), nullptr, 1},
      {"8 at 7 leaves the destination", 8, 7, false, nullptr, [](uint16_t, uint16_t d, int) { return d; }, 1},
      {"8 at 256 copies", 8, 256, true, nullptr, [](uint16_t s, uint16_t d, int) { return s ? s : d; }, 1},
      {"9 additive", 9, 128, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltAddLevel(d, x, y, s, r, 16, 0, 1); }), nullptr, 1},
      {"10 subtractive", 10, 0, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltSub(d, x, y, s, r, 0, 1); }), nullptr, 1},
      {"11 glitch", 11, 40, true, M([](auto d, auto x, auto y, auto s, auto r) { plat::Srand(7); DD_BltNoise(d, x, y, s, r, 40, 1); }), nullptr, 1},
      {"12 scan lines", 12, 128, true, nullptr,
       [is565](uint16_t s, uint16_t, int row) -> uint16_t {
         // Rows 0 and 3 of the drawn area: b 31, a 29; the others b 16, a 14.
         // White only is checked exactly; other pixels by the same rule.
         const int b = row % 3 == 0 ? 31 : 16, a = b - 2;
         const int rs = is565 ? 11 : 10, gmax = is565 ? 63 : 31;
         const int r = ((s >> rs) & 31) * a / 32, g = ((s >> 5) & gmax) * b / 32, bl = (s & 31) * a / 32;
         return static_cast<uint16_t>((r << rs) | (g << 5) | bl);
       }, 1},
      {"13 brightness per channel", 13, tint, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltBrightRGB(d, x, y, s, r, 16, 8, 31, 0, 1); }), nullptr, 1},
      {"14 additive per channel", 14, tint, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltAddRGB(d, x, y, s, r, 16, 8, 31, 0, 1); }), nullptr, 1},
      {"15 alpha per channel", 15, tint, true, M([](auto d, auto x, auto y, auto s, auto r) { DD_BltAlphaRGB(d, x, y, s, r, 16, 8, 31, 0, 1); }), nullptr, 1},
      {"16 warm grey", 16, 0, true, nullptr,
       [&](uint16_t s, uint16_t d, int) -> uint16_t {
         if (s == 0) return d;
         if (s == red) return warmGreyRed;
         if (s == 1) return static_cast<uint16_t>(is565 ? 0x0841 : 0x0421);  // 8, 8, 8 keeps it opaque
         return 0xbeef;  // not checked
       }, 1},
      {"16 unkeyed", 16, 0, false, nullptr,
       [&](uint16_t s, uint16_t, int) -> uint16_t { return s == 0 ? 0 : s == 1 ? 1 : s == red ? warmGreyRed : 0xbeef; }, 1},
      {"17 dim tint", 17, 0, true, nullptr,
       [&](uint16_t s, uint16_t d, int) -> uint16_t { return s == 0 ? d : s == white ? dimWhite : s == 1 ? 1 : 0xbeef; }, 1},
      {"18 nothing", 18, 256, false, nullptr, [](uint16_t, uint16_t d, int) { return d; }, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ImageSurface src(4, 2, c.keyed);
    Fill(src, [&](int x, int y) { return srcPixels[y][x]; });
    ImageSurface dst(6, 4, 0);
    Fill(dst, [&](int, int) { return dstColour; });
    const RECT whole{0, 0, 4, 2};
    plat::Srand(7);
    EXPECT_EQ(src.DrawRect(&dst, -1, 1, &whole, c.mode, c.level), c.drawn);
    const std::vector<uint16_t> got = Pixels(dst);
    std::vector<uint16_t> want(got.size(), dstColour);
    if (c.member) {
      ImageSurface ref(6, 4, 0);
      Fill(ref, [&](int, int) { return dstColour; });
      const RECT clipped{1, 0, 4, 2};
      c.member(ref.Surface(), 0, 1, src.Surface(), &clipped);
      want = Pixels(ref);
    } else {
      for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 4; ++x) {
          const size_t at = static_cast<size_t>((y + 1) * 6 + (x - 1));
          want[at] = c.rule(srcPixels[y][x], dstColour, y);
        }
    }
    for (size_t i = 0; i < got.size(); ++i) {
      if (want[i] == 0xbeef) continue;
      EXPECT_EQ(got[i], want[i]) << "pixel " << i % 6 << "," << i / 6;
    }
  }
}

TEST_P(SurfaceEnv, ScanLinesOfWhite) {
  ImageSurface src(1, 4, 0);
  Fill(src, [&](int, int) { return White(); });
  ImageSurface dst(1, 4, 0);
  EXPECT_EQ(src.Draw(&dst, 0, 0, 12, 128), 1);
  // b 31 / a 29 on rows 0 and 3, b 16 / a 14 on rows 1 and 2.
  const uint16_t bright = Is565() ? uint16_t((28 << 11) | (61 << 5) | 28) : uint16_t((28 << 10) | (30 << 5) | 28);
  const uint16_t dim = Is565() ? uint16_t((13 << 11) | (31 << 5) | 13) : uint16_t((13 << 10) | (15 << 5) | 13);
  EXPECT_EQ(Pixels(dst), (std::vector<uint16_t>{bright, dim, dim, bright}));
}

TEST_P(SurfaceEnv, ClippingAgainstDestinationAndSource) {
  // Column x of the sheet holds x + 1.
  ImageSurface sheet(16, 2, 0);
  Fill(sheet, [](int x, int) { return static_cast<uint16_t>(x + 1); });
  ImageSurface dst(20, 2, 0);
  // Entirely left of the clip rectangle.
  EXPECT_EQ(sheet.Draw(&dst, -16, 0, 0, 256), 0);
  // From (-10, 0): the eleventh column lands on the clip's left edge.
  EXPECT_EQ(sheet.Draw(&dst, -10, 0, 0, 256), 1);
  EXPECT_EQ(Px(dst, 0, 0), 11);
  EXPECT_EQ(Px(dst, 5, 1), 16);
  EXPECT_EQ(Px(dst, 6, 0), 0);
  // A clip rectangle inside the surface, and one reaching beyond it.
  ImageSurface d2(20, 2, 0);
  d2.SetClip(3, 0, 6, 2);
  EXPECT_EQ(sheet.Draw(&d2, 0, 0, 16, 0), 1);
  const std::vector<uint16_t> row = Pixels(d2);
  EXPECT_EQ(row[2], 0);
  EXPECT_NE(row[3], 0);
  EXPECT_NE(row[5], 0);
  EXPECT_EQ(row[6], 0);
  d2.SetClip(-100, -100, 1000, 1000);
  EXPECT_EQ(sheet.Draw(&d2, 10, 1, 8, 128), 1);
  // Points and rectangles at the ends of the 32-bit range are clipped away
  // without overflow.
  EXPECT_EQ(sheet.Draw(&d2, INT32_MAX, 0, 0, 256), 0);
  EXPECT_EQ(sheet.Draw(&d2, INT32_MIN, INT32_MIN, 0, 256), 0);
  const RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(sheet.DrawRect(&d2, 0, 0, &huge, 0, 256), 0);  // the cut moves the point past the clip
  EXPECT_EQ(sheet.DrawRect(&d2, INT32_MIN, INT32_MIN, &huge, 0, 256), 1);
  EXPECT_EQ(Px(d2, 0, 0), 1);  // the sheet's own pixels, at the origin
  // A source rectangle reaching beyond the sheet on every side: only the
  // sheet's pixels are drawn, each at its own place, in every software mode.
  ImageSurface bright(16, 2, 0);
  Fill(bright, [&](int, int) { return White(); });
  for (int mode : {0, 8, 9, 12, 16, 17}) {
    SCOPED_TRACE(mode);
    ImageSurface d3(40, 4, 0);
    const RECT beyond{-2, -1, 30, 5};
    EXPECT_EQ(bright.DrawRect(&d3, 5, 0, &beyond, mode, 256), 1);
    const std::vector<uint16_t> px = Pixels(d3);
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 7 && x < 23;
      EXPECT_EQ(px[static_cast<size_t>(40 + x)] != 0, inside) << "row 1, x " << x;
      EXPECT_EQ(px[static_cast<size_t>(x)], 0) << "row 0 must stay clear, x " << x;
      EXPECT_EQ(px[static_cast<size_t>(120 + x)], 0) << "row 3 must stay clear, x " << x;
    }
  }
}

TEST_P(SurfaceEnv, ScreenViewAndStretch) {
  ImageSurface screen(&g_Display.renderTarget);
  EXPECT_EQ(screen.owned, 0);
  EXPECT_EQ(screen.width, 640);
  EXPECT_EQ(screen.Surface(), g_Display.renderTarget);
  screen.Clear();
  ImageSurface src(2, 2, 0);
  Fill(src, [&](int, int) { return White(); });
  const RECT to{10, 10, 14, 14};
  screen.SetClip(0, 0, 12, 480);
  EXPECT_EQ(src.DrawStretch(&screen, &to, nullptr, 0, 256), 1);
  EXPECT_EQ(Px(screen, 11, 13), White());
  EXPECT_EQ(Px(screen, 12, 13), 0) << "scaled blits keep to the destination's clip";
  EXPECT_EQ(g_Display.clip.right, 640) << "the global clip is put back";
  EXPECT_EQ(src.DrawStretch(&screen, &to, nullptr, 4, 256), 0);
  screen.Release();  // not owned: the render target stays
  EXPECT_NE(g_Display.renderTarget, nullptr);
}

// --- fills ---------------------------------------------------------------------

TEST_P(SurfaceEnv, FillsFramesAndLines) {
  const uint16_t base = Pack(64, 64, 64), colour = Pack(255, 128, 0);
  ImageSurface s(8, 6, 0);
  auto reset = [&] { Fill(s, [&](int, int) { return base; }); };
  reset();
  s.FillRect(1, 1, 3, 3, colour, 8, 256);
  EXPECT_EQ(Px(s, 1, 1), colour);
  EXPECT_EQ(Px(s, 3, 3), base);
  reset();
  s.FillRect(0, 0, 8, 6, colour, 8, 7);
  EXPECT_EQ(Pixels(s), std::vector<uint16_t>(48, base)) << "level 7 is a zero blend";
  reset();
  s.FillRect(0, 0, 1, 1, colour, 8, 128);  // a = 16: half of each
  const PixelFormat& f = g_PixelFormat;
  auto chan = [](uint16_t p, uint16_t mask, int shift) { return (p & mask) >> shift; };
  const uint16_t got = Px(s, 0, 0);
  EXPECT_EQ(chan(got, f.redMask, f.redShift), chan(base, f.redMask, f.redShift) / 2 + chan(colour, f.redMask, f.redShift) / 2);
  reset();
  s.FillRect(0, 0, 1, 1, Pack(255, 255, 255), 9, 256);
  EXPECT_EQ(Px(s, 0, 0), White()) << "additive caps at 255";
  s.FillRect(1, 0, 2, 1, Pack(255, 255, 255), 9, 0);
  EXPECT_EQ(Px(s, 1, 0), base) << "level 0 draws nothing";
  // Noise: red and blue equal, green twice as strong, in 8-bit terms.
  s.FillRect(0, 1, 8, 2, 0, 11, 1);
  for (int x = 0; x < 8; ++x) {
    const uint16_t p = Px(s, x, 1);
    EXPECT_EQ(chan(p, f.redMask, f.redShift) << f.redLoss >> 3, chan(p, f.blueMask, f.blueShift) << f.blueLoss >> 3);
  }
  // Clip: right and bottom exclusive, a rectangle touching the clip's left edge is
  // cut to nothing, negative corners are cut.
  s.Clear();
  s.SetClip(2, 2, 6, 5);
  s.FillRect(-5, -5, 3, 3, colour, 0, 0);
  EXPECT_EQ(Px(s, 2, 2), colour);
  EXPECT_EQ(Px(s, 1, 1), 0);
  EXPECT_EQ(Px(s, 3, 2), 0);
  s.FillRect(0, 0, 2, 8, colour, 0, 0);
  EXPECT_EQ(Px(s, 1, 3), 0);
  s.SetClipRc();
  // A frame one pixel high: top and bottom on one row, no side columns.
  s.Clear();
  s.FrameRect(1, 1, 5, 2, colour, 0, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(s, x, 1), x >= 1 && x < 5 ? colour : 0) << x;
  EXPECT_EQ(Px(s, 1, 2), 0);
  // A frame blended at half strength touches each pixel once: the corners equal the edges.
  reset();
  s.FrameRect(0, 0, 4, 4, colour, 8, 128);
  EXPECT_EQ(Px(s, 0, 0), Px(s, 1, 0));
  EXPECT_EQ(Px(s, 0, 0), Px(s, 0, 1));
  EXPECT_EQ(Px(s, 3, 3), Px(s, 3, 2));
  EXPECT_EQ(Px(s, 1, 1), base);
  // Scan lines: rows alternate from the first row of the clipped area.
  s.Clear();
  s.SetClip(0, 1, 8, 6);
  s.FillRectScanlines(0, 0, 8, 6, colour, White(), 8, 256);
  EXPECT_EQ(Px(s, 0, 0), 0);
  EXPECT_EQ(Px(s, 0, 1), colour);
  EXPECT_EQ(Px(s, 0, 2), White());
  EXPECT_EQ(Px(s, 0, 3), colour);
  s.FillRectScanlines(0, 0, 8, 6, 0, 0, 0, 256);  // only mode 8 draws
  EXPECT_EQ(Px(s, 0, 1), colour);
}

TEST_P(SurfaceEnv, PolygonFillsOneSpanPerRow) {
  ImageSurface s(12, 10, 0);
  // A "U": the notch between the arms is filled, as the outer hull of each row.
  const POINT u[] = {{1, 1}, {3, 1}, {3, 6}, {7, 6}, {7, 1}, {9, 1}, {9, 8}, {1, 8}};
  s.FillPolygon(u, 8, 5);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(Px(s, x, y), (y >= 1 && y <= 8 && x >= 1 && x <= 9) ? 5 : 0) << x << "," << y;
  // Clipped, and far outside the surface.
  ImageSurface c(12, 10, 0);
  c.SetClip(2, 2, 5, 4);
  const POINT tri[] = {{-20, -20}, {30, 0}, {0, 30}};
  c.FillPolygon(tri, 3, 7);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Px(c, x, y), (y >= 2 && y < 4 && x >= 2 && x < 5) ? 7 : 0) << x << "," << y;
}

TEST_P(SurfaceEnv, PixelsInAndOut) {
  ImageSurface s(4, 3, 0);
  std::vector<uint16_t> in(12);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint16_t>(i + 1);
  EXPECT_EQ(s.WritePixels(in.data(), 4, 3), 1);
  std::vector<uint16_t> out(6);
  EXPECT_EQ(s.ReadPixels(out.data(), 2, 3), 1);
  EXPECT_EQ(out, (std::vector<uint16_t>{1, 2, 5, 6, 9, 10}));
  std::vector<uint16_t> big(40, 0xaaaa);
  EXPECT_EQ(s.ReadPixels(big.data(), 5, 3), 0) << "larger than the surface";
  EXPECT_EQ(s.WritePixels(big.data(), 4, 4), 0);
  EXPECT_EQ(Px(s, 0, 0), 1);
  s.SetPixel(3, 2, 99);
  s.SetPixel(4, 0, 98);  // outside: ignored
  s.SetPixel(-1, 0, 98);
  EXPECT_EQ(Px(s, 3, 2), 99);
  EXPECT_EQ(Px(s, 0, 1), 5);
}

TEST_P(SurfaceEnv, EmptySurfacesAndFailedCreation) {
  ImageSurface empty;
  ImageSurface dst(4, 4, 0);
  EXPECT_EQ(empty.Draw(&dst, 0, 0, 0, 256), 0);
  empty.FillRect(0, 0, 4, 4, 1, 0, 0);
  EXPECT_EQ(empty.Lock(), 0);
  hd::InjectFailure(hd::Op::CreateSurface, 0);
  ImageSurface failed(8, 8, 0);
  EXPECT_TRUE(failed.IsEmpty());
  EXPECT_EQ(failed.Create(0, 8, 0), 0);
  // A second Create gives the first bitmap back.
  ImageSurface twice(4, 4, 0);
  const int32_t first = twice.bitmapId;
  ASSERT_GE(first, 0);
  ASSERT_EQ(twice.Create(2, 2, 1), 1);
  EXPECT_EQ(twice.width, 2);
  EXPECT_EQ(twice.clip.right, 2);
  if (twice.bitmapId != first) {
    EXPECT_EQ(SPR_BitmapTable[first].refs, 0);
  }
}

// --- the edge mask -----------------------------------------------------------------

TEST_P(SurfaceEnv, EdgeMaskOfOnePixelAndItsBlend) {
  ImageSurface s(5, 5, 0);
  Fill(s, [&](int x, int y) { return x == 2 && y == 2 ? White() : uint16_t{0}; });
  ASSERT_EQ(s.BuildEdgeMask(), 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.EdgeMask()[y * 5 + x], x == 2 && y == 2 ? 16 : 0) << x << "," << y;
  // Mode 0 blends the masked pixel half and half and skips the zero ones,
  // whatever the key flag says.
  const uint16_t black = 0;
  auto half = [&](uint16_t d) {
    const PixelFormat& f = g_PixelFormat;
    auto one = [&](uint16_t mask, int shift) {
      const uint32_t s8 = (White() & mask) >> shift, d8 = (d & mask) >> shift;
      return static_cast<uint16_t>(((s8 * 16 / 32 + d8 * 16 / 32) << shift) & mask);
    };
    return static_cast<uint16_t>(one(f.redMask, f.redShift) | one(f.greenMask, f.greenShift) |
                                 one(f.blueMask, f.blueShift));
  };
  ImageSurface d(5, 5, 0);
  const uint16_t grey = Pack(100, 100, 100);
  Fill(d, [&](int, int) { return grey; });
  EXPECT_EQ(s.Draw(&d, 0, 0, 0, 256), 1);
  EXPECT_EQ(Px(d, 2, 2), half(grey));
  EXPECT_EQ(Px(d, 1, 2), grey);
  // Mode 8: at 256 the mask copy, below 1 nothing, between the mask scaled.
  Fill(d, [&](int, int) { return black; });
  s.Draw(&d, 0, 0, 8, 256);
  EXPECT_EQ(Px(d, 2, 2), half(black));
  Fill(d, [&](int, int) { return black; });
  EXPECT_EQ(s.Draw(&d, 0, 0, 8, 0), 0);
  EXPECT_EQ(Px(d, 2, 2), 0);
  s.Draw(&d, 0, 0, 8, 128);  // e = 16 x 16 / 32 = 8
  const uint16_t px = Px(d, 2, 2);
  EXPECT_EQ((px & g_PixelFormat.blueMask) >> g_PixelFormat.blueShift, 31u * 8 / 32);
}

TEST_P(SurfaceEnv, EdgeMaskTracesAStairStep) {
  // An opaque block with one step: the traces soften the step's run along
  // both edges, values falling away from the corner, all at most 31.
  ImageSurface s(12, 12, 0);
  Fill(s, [](int x, int y) { return static_cast<uint16_t>((y >= 6 || (y >= 3 && x >= 6)) && x >= 2 ? 1 : 0); });
  ASSERT_EQ(s.BuildEdgeMask(), 1);
  const uint8_t* m = s.EdgeMask();
  bool any = false;
  for (int i = 0; i < 144; ++i) {
    EXPECT_LE(m[i], 31);
    if (m[i]) any = true;
    if (m[i]) {
      EXPECT_NE(Px(s, i % 12, i / 12), 0) << "only opaque pixels get coverage";
    }
  }
  EXPECT_TRUE(any);
}

// --- the image cache ------------------------------------------------------------------

class ImageCacheTest : public SurfaceEnv {
 protected:
  testsupport::TempFolder dir_{true};
  PacArchive pac_, other_;
  void BuildArchives() {
    fixtures::BmpLayout bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.bitCount = 24;
    bmp.pixels = {0, 0, 255, 255, 255, 255, /* row 2 */ 0, 0, 0, 255, 0, 0};
    testsupport::PacWriter w;
    w.Add("Face.bmp", fixtures::MakeBmp(bmp));
    w.Add("Broken.bmp", std::string_view("BM not really"));
    ASSERT_TRUE(w.WriteTo("main.pac"));
    ASSERT_TRUE(pac_.AddPac("main.pac"));
    testsupport::PacWriter w2;
    w2.Add("FACE.BMP", fixtures::MakeBmp(bmp));
    ASSERT_TRUE(w2.WriteTo("other.pac"));
    ASSERT_TRUE(other_.AddPac("other.pac"));
  }
};

TEST_P(ImageCacheTest, CountsReferencesAndComparesNamesIgnoringCase) {
  BuildArchives();
  ImageCache cache;
  ImageSurface* a = cache.Acquire(&pac_, "Face.bmp", 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 2);
  EXPECT_EQ(a->colorKey, 1);
  EXPECT_EQ(Px(*a, 0, 0), Pack(255, 0, 0));   // B, G, R bytes of the top row
  EXPECT_EQ(Px(*a, 1, 0), White());
  EXPECT_EQ(Px(*a, 1, 1), Pack(0, 0, 255));
  ImageSurface* b = cache.Acquire(&pac_, "FACE.bmp", 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(cache.References(a), 2);
  EXPECT_EQ(a->colorKey, 1) << "a later key flag is ignored";
  ImageSurface* c = cache.Acquire(&other_, "face.bmp", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a) << "another archive has its own entry";
  EXPECT_EQ(cache.Count(), 2u);
  cache.Release(a);
  EXPECT_EQ(cache.References(a), 1);
  cache.Release(b);
  EXPECT_EQ(cache.Count(), 1u);
  ImageSurface stranger(1, 1, 0);
  cache.Release(&stranger);  // not cached: ignored
  cache.Release(nullptr);
  EXPECT_EQ(cache.Count(), 1u);
  // Missing and unreadable members are refused and not kept.
  EXPECT_EQ(cache.Acquire(&pac_, "Missing.bmp", 0), nullptr);
  EXPECT_EQ(cache.Acquire(&pac_, "Broken.bmp", 0), nullptr);
  EXPECT_EQ(cache.Count(), 1u);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
}

TEST_P(ImageCacheTest, LoadBitmapOfAPalettedPicture) {
  BuildArchives();
  fixtures::BmpLayout bmp;
  bmp.width = 3;
  bmp.height = 1;
  bmp.bitCount = 8;
  bmp.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
  bmp.pixels = {2, 1, 0};
  testsupport::PacWriter w(1);  // LZSS-packed member
  w.Add("Pal.bmp", fixtures::MakeBmp(bmp));
  ASSERT_TRUE(w.WriteTo("pal.pac"));
  PacArchive pal;
  ASSERT_TRUE(pal.AddPac("pal.pac"));
  ImageSurface s;
  ASSERT_EQ(s.LoadBitmap(&pal, "pal.bmp", 1), 1);
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 1);
  EXPECT_EQ(Pixels(s), (std::vector<uint16_t>{Pack(0, 255, 0), Pack(255, 0, 0), 0}));
  // A failed load keeps what the surface held.
  EXPECT_EQ(s.LoadBitmap(&pal, "none.bmp", 1), 0);
  EXPECT_EQ(s.width, 3);
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceEnv, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "565" : "555"; });
INSTANTIATE_TEST_SUITE_P(Formats, ImageCacheTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "565" : "555"; });

}  // namespace
