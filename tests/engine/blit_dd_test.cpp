// The blit members on display surfaces (headless, padded pitches).
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/blit.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/window.h"

namespace {

namespace hd = plat::dd::headless;

// Runs each test in both 16-bit layouts; the parameter is true for 565 and false for 555. Tests
// get their surfaces from Make or Columns, draw with one or more blits and read single pixels
// back.
class BlitSurfaces : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    hd::Reset();
    hd::SetFormat565(GetParam());
    // Makes a row longer in memory than its visible pixels, so code that steps by width instead of
    // pitch lands on wrong pixels.
    hd::SetPitchPadding(6);
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
  }
  void TearDown() override {
    for (DDSurface* s : made_) DD_ReleaseSurface(s);
    // Counted after the test's own surfaces are gone and before DD_ReleaseAll, so a temporary
    // surface that a blit forgot is still there to be seen.
    EXPECT_EQ(DD_GetSurfaceCount(), 0) << "a surface was leaked";
    DD_ReleaseAll();
    hd::Reset();
  }
  bool Is565() const { return GetParam(); }
  uint16_t White() const { return Is565() ? 0xffff : 0x7fff; }

  DDSurface* Make(int w, int h, uint16_t fill) {
    DDSurface* s = DD_CreateSurface(w, h, 1);
    EXPECT_NE(s, nullptr);
    // The fixture owns the surface from here on and releases it in TearDown; a test must not
    // release it itself.
    made_.push_back(s);
    DD_FillRect(s, nullptr, fill);
    return s;
  }
  static void Put(DDSurface* s, int x, int y, uint16_t v) {
    DDSurfaceDesc d;
    ASSERT_EQ(DD_Lock(s, &d), 0);
    // The pitch counts bytes and a pixel has two, hence the division by 2.
    d.pixels[y * (d.pitch / 2) + x] = v;
    DD_Unlock(s);
  }
  static uint16_t Get(DDSurface* s, int x, int y) {
    DDSurfaceDesc d;
    // A failed lock gives a value that no test here expects, so an equality check on it fails.
    if (DD_Lock(s, &d) != 0) return 0xdead;
    const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
    DD_Unlock(s);
    return v;
  }
  static std::vector<uint16_t> Row(DDSurface* s, int y, int x0, int n) {
    std::vector<uint16_t> r;
    for (int x = x0; x < x0 + n; ++x) r.push_back(Get(s, x, y));
    return r;
  }
  // A source whose column x holds x + 1 (never 0).
  DDSurface* Columns(int w, int h) {
    DDSurface* s = Make(w, h, 0);
    DDSurfaceDesc d;
    EXPECT_EQ(DD_Lock(s, &d), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d.pixels[y * (d.pitch / 2) + x] = static_cast<uint16_t>(x + 1);
    DD_Unlock(s);
    return s;
  }

  std::vector<DDSurface*> made_;
};

TEST_P(BlitSurfaces, HardwareBlitsClipAndMirror) {
  DDSurface* src = Columns(32, 2);
  DDSurface* dst = Make(64, 4, 0x0001);
  DD_SetClip(0, 0, 64, 4);
  // Destination column x shows source column x + 10, so the 32 columns end at x = 21 and column 22
  // keeps its fill.
  EXPECT_EQ(DD_Blt(dst, -10, 0, src, nullptr, 0), 0);
  EXPECT_EQ(Get(dst, 0, 0), 11);   // source column 10
  EXPECT_EQ(Get(dst, 21, 0), 32);  // source column 31
  EXPECT_EQ(Get(dst, 22, 0), 0x0001);
  DD_FillRect(dst, nullptr, 0x0001);
  // The picture is reversed first and then cut on the left: x shows source column 21 - x, so x = 0
  // holds 22 and x = 21 holds 1.
  EXPECT_EQ(DD_BltMirror(dst, -10, 0, src, nullptr, 1, 0), 0);
  EXPECT_EQ(Get(dst, 0, 0), 22);  // columns 0..21, reversed
  EXPECT_EQ(Get(dst, 21, 0), 1);
  // A source rect reaching outside the source is cut to it, not refused.
  DD_FillRect(dst, nullptr, 0x0001);
  const RECT over{-5, 0, 40, 2};
  // The five columns missing on the left still take up room: source column 0 lands at x = 5 and
  // column 31 at x = 36.
  EXPECT_EQ(DD_Blt(dst, 0, 0, src, &over, 0), 0);
  EXPECT_EQ(Get(dst, 4, 0), 0x0001);
  EXPECT_EQ(Get(dst, 5, 0), 1);
  EXPECT_EQ(Get(dst, 36, 0), 32);
  // Stretch: the caller's rect stays as given.
  const RECT wide{-3, 0, 61, 4};
  RECT copy = wide;
  // The rect reaches over the left edge and has to be clipped for drawing, but on a copy of it.
  // The software scaled members do the opposite and trim the caller's rect.
  EXPECT_EQ(DD_BltStretch(dst, &copy, src, nullptr, 0, 0), 0);
  EXPECT_EQ(copy.left, wide.left);
  EXPECT_EQ(copy.right, wide.right);
  // Keyed hardware blits honour the source surface's colour key.
  DD_FillRect(dst, nullptr, 0x0001);
  // Key 5 is the value of source column 4, so that column is left out and its neighbour with 6 is
  // drawn.
  DD_SetColorKey(src, 5);
  EXPECT_EQ(DD_Blt(dst, 0, 0, src, nullptr, 1), 0);
  EXPECT_EQ(Get(dst, 4, 0), 0x0001);
  EXPECT_EQ(Get(dst, 5, 0), 6);
}

TEST_P(BlitSurfaces, NeutralAndExtremeLevels) {
  DDSurface* src = Make(4, 4, 0x1234);
  Put(src, 1, 1, 0);
  DD_SetColorKey(src, 0);
  DDSurface* a = Make(8, 8, 0x0421);
  DDSurface* b = Make(8, 8, 0x0421);
  DD_BltAlpha(a, 2, 2, src, nullptr, 0, 0, 1);
  EXPECT_EQ(Get(a, 3, 3), 0x0421);  // level 0 draws nothing
  DD_BltAlpha(a, 2, 2, src, nullptr, 31, 0, 1);
  // Alpha 31 is full strength and must match a plain keyed copy, which mode 0 gives here, on a
  // surface with the same fill.
  DD_BltMirror(b, 2, 2, src, nullptr, 0, 1);
  EXPECT_EQ(Row(a, 2, 0, 8), Row(b, 2, 0, 8));
  EXPECT_EQ(Get(a, 3, 3), 0x0421);  // keyed: the transparent pixel
  // Level 100 is held at the maximum of 63. Additive results depend on what lies below, so the
  // comparison uses row 0, which neither surface has had drawn on yet.
  DD_BltAddLevel(a, 0, 0, src, nullptr, 100, 0, 1);
  DD_BltAddLevel(b, 0, 0, src, nullptr, 63, 0, 1);
  EXPECT_EQ(Row(a, 0, 0, 8), Row(b, 0, 0, 8));
  // Brightness 62: positioned gives M1, scaled a white silhouette.
  DD_BltBright(a, 0, 0, src, nullptr, 62, 0, 1);
  EXPECT_EQ(Get(a, 0, 0), Is565() ? 0xf7de : 0x7bde);
  RECT r{0, 0, 4, 4};
  DD_BltStretchBright(b, &r, src, nullptr, 62, 0, 1);
  EXPECT_EQ(Get(b, 0, 0), 0xffff);
  EXPECT_NE(Get(a, 1, 1), Is565() ? 0xf7de : 0x7bde);  // the transparent pixel is skipped
  EXPECT_NE(Get(b, 2, 2), 0xffff);  // 1:1 scaled sampling shows source (1, 1) at (2, 2)
}

TEST_P(BlitSurfaces, FormatFollowsTheDestination) {
  DDSurface* src = Make(2, 1, White());
  DDSurface* dst = Make(2, 1, White());
  DD_BltSub(dst, 0, 0, src, nullptr, 0, 0);
  // Subtracting white from white leaves the lowest bit of each channel set. The bits sit elsewhere
  // in 555, where bit 15 is set too.
  EXPECT_EQ(Get(dst, 0, 0), Is565() ? 0x0821 : 0x8421);
  DD_FillRect(dst, nullptr, 0);
  DD_BltHalf(dst, 0, 0, src, nullptr, 0, 0);
  // Halving must use the mask of the right layout: 0x7fff cut with the 565 mask 0xf7de would give
  // 0x3bef and not 0x3def, with a green bit lost.
  EXPECT_EQ(Get(dst, 1, 0), Is565() ? 0x7bef : 0x3def);
}

TEST_P(BlitSurfaces, ScaledMembersTrimTheCallersRect) {
  DDSurface* src = Columns(8, 8);
  DDSurface* dst = Make(64, 64, 0x0001);
  DD_SetClip(10, 10, 40, 40);
  RECT r{0, 0, 32, 32};
  // The clip starts at (10, 10) and reaches beyond 32, so the left and top of the rect move to 10
  // while right and bottom stay. The caller sees this in its own rect, so a rect has to be set
  // again before it is used for another full-size draw.
  DD_BltStretchAlpha(dst, &r, src, nullptr, 16, 0, 1);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  EXPECT_EQ(Get(dst, 9, 10), 0x0001);
  EXPECT_NE(Get(dst, 10, 10), 0x0001);
  // Scaled sampling through the surfaces: 8 columns into 4 show 0, 1, 3, 5.
  DD_SetClip(0, 0, 64, 64);
  DD_FillRect(dst, nullptr, 0);
  RECT q{0, 40, 4, 44};
  DD_BltStretchSilhouette(dst, &q, src, nullptr, 0x7777, 0);
  RECT t{0, 50, 4, 51};
  DD_BltStretchTable(dst, &t, src, nullptr, 31, 0, 0);  // slice 31 copies the channels
  EXPECT_EQ(Get(dst, 0, 41), 0x7777);
  EXPECT_EQ(Row(dst, 50, 0, 4), (std::vector<uint16_t>{1, 2, 4, 6}));
}

TEST_P(BlitSurfaces, MirroredMembersPutColumnZeroRight) {
  DDSurface* src = Columns(6, 1);
  DDSurface* dst = Make(16, 1, 0);
  DD_SetClip(0, 0, 16, 1);
  // Six columns from x = 3 end at x = 8, which is where source column 0 goes; column 5 with value
  // 6 comes to x = 3.
  DD_BltTable(dst, 3, 0, src, nullptr, 31, 1, 0);  // slice 31 copies the source's channels
  EXPECT_EQ(Get(dst, 8, 0), 1);
  EXPECT_EQ(Get(dst, 3, 0), 6);
  RECT r{0, 0, 12, 1};
  DD_FillRect(dst, nullptr, 0);
  DD_BltStretchTable(dst, &r, src, nullptr, 31, 1, 0);
  EXPECT_EQ(Get(dst, 11, 0), 1);
  EXPECT_EQ(Get(dst, 0, 0), 6);
  // The rect can be used again because it lies wholly inside the clip and was not trimmed.
  DD_BltStretchSilhouette(dst, &r, src, nullptr, 0x1111, 1);
  EXPECT_EQ(Get(dst, 11, 0), 0x1111);
}

TEST_P(BlitSurfaces, LockFailureDrawsNothingAndLeavesNothingLocked) {
  DDSurface* src = Make(4, 4, 0x1234);
  DDSurface* dst = Make(8, 8, 0x0001);
  hd::InjectFailure(hd::Op::Lock, 1);  // the destination locks, the source does not
  DD_BltHalf(dst, 0, 0, src, nullptr, 0, 0);
  // Reading back needs a lock of its own. It works only if the blit has used up the injected
  // failure, so this also shows that the blit did try to lock both surfaces.
  EXPECT_EQ(Get(dst, 0, 0), 0x0001);
  hd::InjectFailure(hd::Op::Lock, 1);
  DD_BltMultiply(dst, 0, 0, src, nullptr, 16, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), 0x0001);
  hd::InjectFailure(hd::Op::Lock, 0);
  DD_BltNoise(dst, 0, 0, src, nullptr, 10, 0);
  EXPECT_EQ(Get(dst, 0, 0), 0x0001);
}

TEST_P(BlitSurfaces, MultiplyIgnoresTheClipRectangle) {
  DDSurface* src = Make(6, 2, White());
  DDSurface* dst = Make(200, 4, 0x0001);
  DD_SetClip(100, 0, 100, 4);
  // Column 50 lies left of the clip, which starts at 100, and is drawn all the same. Level 0
  // multiplies white to black, so drawn pixels are easy to tell from the fill.
  DD_BltMultiply(dst, 50, 0, src, nullptr, 0, 0, 0);
  EXPECT_EQ(Get(dst, 50, 0), 0);
  EXPECT_EQ(Get(dst, 49, 0), 0x0001);
  // Near the right edge: clipped to the surface's width (its pitch is wider).
  DD_BltMultiply(dst, 196, 0, src, nullptr, 0, 0, 0);
  EXPECT_EQ(Get(dst, 199, 1), 0);
}

TEST_P(BlitSurfaces, StretchMultiplyIsOpaqueAndFillsOddWidths) {
  DDSurface* src = Make(5, 2, White());
  Put(src, 2, 0, 0);  // transparent in the source
  DDSurface* dst = Make(20, 4, 0x1234);
  const RECT sr{0, 0, 5, 2};
  const RECT dr{0, 0, 10, 4};
  const int before = DD_GetSurfaceCount();
  EXPECT_EQ(DD_BltStretchMultiply(dst, &dr, src, &sr, 31, 0, 1), 1);
  EXPECT_EQ(DD_GetSurfaceCount(), before);  // the temporary surface is gone
  // White times 31 / 32: a five-bit channel goes from 31 to 30 and the six-bit green of 565 from
  // 63 to 61, which gives 0xf7be.
  const uint16_t w31 = Is565() ? 0xf7be : 0x7bde;
  EXPECT_EQ(Get(dst, 0, 0), w31);
  EXPECT_EQ(Get(dst, 9, 3), w31);  // the odd last column is drawn, not black
  bool black = false;
  // The fill is not black, so a black pixel in this row can come only from the transparent source
  // pixel. The whole row is searched because the test does not fix the column it is stretched to.
  for (int x = 0; x < 10; ++x) black |= Get(dst, x, 0) == 0;
  EXPECT_TRUE(black);  // transparent source shows black
  EXPECT_EQ(Get(dst, 10, 0), 0x1234);
}

TEST_P(BlitSurfaces, NoiseIsClipped) {
  DDSurface* src = Make(16, 16, 0x0842);
  DDSurface* dst = Make(8, 8, 0x0001);
  // The source is larger than the destination and starts at (-4, 5), so it is cut on the left,
  // right and bottom, and row 4 above it must stay as it was.
  EXPECT_EQ(DD_BltNoise(dst, -4, 5, src, nullptr, -3, 1), 1);
  EXPECT_EQ(Get(dst, 0, 5), 0x0842);  // level -3 is taken as 0: a copy
  EXPECT_EQ(Get(dst, 7, 7), 0x0842);
  EXPECT_EQ(Get(dst, 0, 4), 0x0001);
}

// The generator gives the two runs readable names ending in 565 and 555.
INSTANTIATE_TEST_SUITE_P(Formats, BlitSurfaces, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "565" : "555"; });

}  // namespace
