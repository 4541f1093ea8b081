/*
 * Runs the surface calls (blits, locks, colour keys, clipping, loss and restore) on the headless
 * backend and compares the resulting pixels or return codes with expected ones. The blit tests
 * write computed pixels into a source, blit, then lock the target and copy it out as a grid to
 * compare. The fixture creates a 16 x 8 device of 16 bits per pixel before each test and keeps the
 * surfaces it must release afterwards. A surface can be locked only once at a time, so each helper
 * unlocks before it returns and the tests must do so before they blit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/window.h"

namespace {

namespace dd = plat::dd;

// Tests that create a surface without Make, such as the primary, have to add it to made_
// themselves, or the live count in TearDown is not zero.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    dd::headless::Reset();
    // Eight spare bytes per row make the pitch differ from width * 2, so code that steps rows by
    // width reads or writes the wrong pixels and fails.
    dd::headless::SetPitchPadding(8);
    ASSERT_EQ(dd::CreateDevice(false, 16, 8, 16), dd::Ok);
  }
  // Surfaces go first, then the device, and only then is the live count meaningful: a reference
  // left behind by a blit or a clipper would keep it above zero.
  void TearDown() override {
    for (dd::Surface* s : made_) dd::Release(s);
    dd::ReleaseDevice();
    dd::headless::Reset();
    EXPECT_EQ(dd::LiveSurfaceCount(), 0);
  }
  // The fixture owns the result, so a test must not release it. A new surface reads as zeros,
  // which the BltFast test below relies on for its untouched column.
  dd::Surface* Make(int w, int h) {
    dd::Surface* s = nullptr;
    EXPECT_EQ(dd::CreateSurface(w, h, dd::Memory::System, &s), dd::Ok);
    made_.push_back(s);
    return s;
  }
  // Source of w x h whose pixel is 10 * row + column + 1.
  dd::Surface* Numbered(int w, int h) {
    // Values stay distinct for up to ten columns, and zero is not used, so an unwritten pixel can
    // be told from a source pixel. A 3 x 2 source holds 1, 2, 3 and 11, 12, 13.
    dd::Surface* s = Make(w, h);
    dd::SurfaceDesc d;
    EXPECT_EQ(dd::Lock(s, &d), dd::Ok);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Row(d, y)[x] = static_cast<uint16_t>(10 * y + x + 1);
    dd::Unlock(s);
    return s;
  }
  // The pitch counts bytes, so the step is made on a byte pointer. With a pitch of 12, row 1
  // starts six pixels after row 0, even if the surface is only two pixels wide.
  static uint16_t* Row(const dd::SurfaceDesc& d, int y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch);
  }
  // Copies just the visible width of each row, leaving out the padding. The surface must be
  // unlocked on entry.
  static std::vector<std::vector<uint16_t>> Rows(dd::Surface* s) {
    dd::SurfaceDesc d;
    EXPECT_EQ(dd::Lock(s, &d), dd::Ok);
    std::vector<std::vector<uint16_t>> out;
    for (int y = 0; y < d.height; ++y) out.emplace_back(Row(d, y), Row(d, y) + d.width);
    dd::Unlock(s);
    return out;
  }
  std::vector<dd::Surface*> made_;
};

using Grid = std::vector<std::vector<uint16_t>>;

TEST_F(Surfaces, BltCopiesMirrorsStretchesAndKeys) {
  struct Case {
    const char* what;
    // Each rectangle starts at 0,0, so right and bottom double as the size of the target surface.
    dd::Rect dst;
    uint32_t flags;
    Grid want;
  };
  const Case cases[] = {
      {"copy", {0, 0, 3, 2}, 0, {{1, 2, 3}, {11, 12, 13}}},
      {"mirror left-right", {0, 0, 3, 2}, dd::kBltMirrorLeftRight, {{3, 2, 1}, {13, 12, 11}}},
      {"mirror up-down", {0, 0, 3, 2}, dd::kBltMirrorUpDown, {{11, 12, 13}, {1, 2, 3}}},
      {"both", {0, 0, 3, 2}, dd::kBltMirrorLeftRight | dd::kBltMirrorUpDown, {{13, 12, 11}, {3, 2, 1}}},
      {"keyed (2..11 skipped)", {0, 0, 3, 2}, dd::kBltKeySrc, {{1, 99, 99}, {99, 12, 13}}},
      {"stretch x2", {0, 0, 6, 2}, 0, {{1, 1, 2, 2, 3, 3}, {11, 11, 12, 12, 13, 13}}},
      {"stretch x2 mirrored", {0, 0, 6, 2}, dd::kBltMirrorLeftRight, {{3, 3, 2, 2, 1, 1}, {13, 13, 12, 12, 11, 11}}},
      {"shrink", {0, 0, 1, 1}, 0, {{1}}},
  };
  dd::Surface* src = Numbered(3, 2);
  // The key is set once for all cases but acts only with kBltKeySrc; the plain copy still shows 2,
  // 3 and 11. Both ends of the range are skipped.
  ASSERT_EQ(dd::SetColorKey(src, 2, 11), dd::Ok);
  for (const Case& c : cases) {
    dd::Surface* dst = Make(c.dst.right, c.dst.bottom);
    ASSERT_EQ(dd::Blt(dst, nullptr, nullptr, nullptr, dd::kBltColorFill, 99), dd::Ok);
    EXPECT_EQ(dd::Blt(dst, &c.dst, src, nullptr, c.flags), dd::Ok) << c.what;
    EXPECT_EQ(Rows(dst), c.want) << c.what;
  }
}

// Nearest stretch against its rule, floor(i * S / D) from the rectangle's
// corner, for doubling, halving and other ratios, clipped at the primary's
// left edge, mirrored and keyed.
TEST_F(Surfaces, StretchSamplesFloorOfTheRatioFromTheCorner) {
  dd::Surface* primary = nullptr;
  ASSERT_EQ(dd::CreatePrimary(&primary), dd::Ok);
  made_.push_back(primary);
  dd::Clipper* clip = nullptr;
  ASSERT_EQ(dd::CreateClipper(&clip), dd::Ok);
  ASSERT_EQ(dd::SetClipper(primary, clip), dd::Ok);
  // The primary holds its own reference to the clipper, so this one can go.
  dd::Release(clip);
  dd::Surface* src = Numbered(8, 4);
  ASSERT_EQ(dd::SetColorKey(src, 3, 3), dd::Ok);
  for (int sw : {2, 3, 4, 7, 8})
    for (int dw : {1, 2, 4, 5, 6, 14, 16})
      for (int left : {0, -1, -3})
        for (uint32_t flags : {0u, uint32_t{dd::kBltMirrorLeftRight}, uint32_t{dd::kBltKeySrc},
                               uint32_t{dd::kBltMirrorLeftRight | dd::kBltKeySrc}}) {
          // Two source rows fill target rows 1 to 4, two each. With dw 1 and left -1 the rectangle
          // ends at column 0, so nothing is visible, yet the blit must return Ok and leave the
          // background alone.
          const dd::Rect srect{0, 0, sw, 2}, drect{left, 1, left + dw, 5};
          ASSERT_EQ(dd::Blt(primary, nullptr, nullptr, nullptr, dd::kBltColorFill, 99), dd::Ok);
          ASSERT_EQ(dd::Blt(primary, &drect, src, &srect, flags), dd::Ok);
          const Grid g = Rows(primary);
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
              uint16_t want = 99;
              if (x >= left && x < left + dw && y >= 1 && y < 5) {
                // Counted from the rectangle's own edge, not from the first visible column. With
                // sw 3, dw 5 and left -1, columns 0 to 3 sample source columns 0, 1, 1, 2.
                int c = (x - left) * sw / dw;
                // Mirroring follows the rounding: sw 3 into dw 4 samples 0, 0, 1, 2 and so gives
                // 2, 2, 1, 0, not the 2, 1, 0, 0 of sampling from the other end.
                if (flags & dd::kBltMirrorLeftRight) c = sw - 1 - c;
                const int r = (y - 1) * 2 / 4;
                want = static_cast<uint16_t>(10 * r + c + 1);
                if ((flags & dd::kBltKeySrc) && want == 3) want = 99;
              }
              ASSERT_EQ(g[y][x], want) << "sw " << sw << " dw " << dw << " left " << left << " flags " << flags
                                       << " at " << x << "," << y;
            }
        }
}

// Unscaled rows of every width from 1 to 40 (whole blocks of eight pixels and
// the pixels left over), forwards and mirrored, with no key, a key range in the
// middle, one at the top of the values and a single keyed value, checked pixel
// by pixel against d[x] = s[x] (mirrored: s[w - 1 - x]) and low <= s <= high.
TEST_F(Surfaces, UnscaledRowsOfEveryWidthKeyedAndMirrored) {
  constexpr int kMax = 40;
  dd::Surface* src = Make(kMax, 2);
  // Three extra columns let the row start at x = 3, off a block boundary, and show writes to its
  // left.
  dd::Surface* dst = Make(kMax + 3, 2);
  auto srcPixel = [](int x, int y) { return static_cast<uint16_t>((x * 0x9e37u + y * 0x7f4au + 0x1234u) * 0x2f1u); };
  auto background = [](int x, int y) { return static_cast<uint16_t>(0xa000u + 16 * y + x); };
  {
    dd::SurfaceDesc d;
    ASSERT_EQ(dd::Lock(src, &d), dd::Ok);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kMax; ++x) Row(d, y)[x] = srcPixel(x, y);
    dd::Unlock(src);
  }
  struct KeyCase {
    bool keyed;
    uint16_t low, high;
  };
  // The unkeyed case runs first, before src has had a key. The single value sits at column 5 of
  // row 0, so widths from 6 up meet it there.
  const KeyCase keys[] = {{false, 0, 0}, {true, 0x2000, 0x9000}, {true, 0xc000, 0xffff}, {true, srcPixel(5, 0), srcPixel(5, 0)}};
  for (const KeyCase& k : keys) {
    if (k.keyed) {
      ASSERT_EQ(dd::SetColorKey(src, k.low, k.high), dd::Ok);
    }
    for (int w = 1; w <= kMax; ++w)
      for (bool mirror : {false, true}) {
        dd::SurfaceDesc d;
        ASSERT_EQ(dd::Lock(dst, &d), dd::Ok);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < kMax + 3; ++x) Row(d, y)[x] = background(x, y);
        dd::Unlock(dst);
        const dd::Rect srect{0, 0, w, 2}, drect{3, 0, 3 + w, 2};
        const uint32_t flags = (mirror ? dd::kBltMirrorLeftRight : 0u) | (k.keyed ? dd::kBltKeySrc : 0u);
        ASSERT_EQ(dd::Blt(dst, &drect, src, &srect, flags), dd::Ok);
        const Grid g = Rows(dst);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < kMax + 3; ++x) {
            uint16_t want = background(x, y);
            if (x >= 3 && x < 3 + w) {
              const uint16_t p = srcPixel(mirror ? w - 1 - (x - 3) : x - 3, y);
              if (!k.keyed || p < k.low || p > k.high) want = p;
            }
            ASSERT_EQ(g[y][x], want) << "width " << w << " mirror " << mirror << " key " << k.low << ".." << k.high
                                     << " at " << x << "," << y;
          }
      }
  }
}

TEST_F(Surfaces, RectanglesOutsideTheSurfacesAreRefusedUnlessClipped) {
  dd::Surface* src = Numbered(4, 2);
  dd::Surface* dst = Make(3, 2);
  // In order: one column left of the target, one column wider than the 4-wide source, and zero
  // width because left equals right.
  const dd::Rect out{-1, 0, 3, 2}, srcOut{0, 0, 5, 2}, empty{1, 0, 1, 2};
  EXPECT_EQ(dd::Blt(dst, &out, src, nullptr, 0), dd::InvalidRect);
  EXPECT_EQ(dd::Blt(dst, nullptr, src, &srcOut, 0), dd::InvalidRect);
  EXPECT_EQ(dd::Blt(dst, &empty, src, nullptr, 0), dd::InvalidRect);
  EXPECT_EQ(dd::BltFast(dst, 0, 0, src, nullptr, 0), dd::InvalidRect);  // 4 wide into 3
  const dd::Rect two{2, 0, 4, 2};
  EXPECT_EQ(dd::BltFast(dst, 1, 0, src, &two, 0), dd::Ok);
  // Source columns 2 and 3 land at x = 1 and 2.
  EXPECT_EQ(Rows(dst), (Grid{{0, 3, 4}, {0, 13, 14}}));

  // The primary with a clipper takes a rectangle past its edge and shows the inside.
  dd::Surface* primary = nullptr;
  ASSERT_EQ(dd::CreatePrimary(&primary), dd::Ok);
  made_.push_back(primary);
  dd::Clipper* clip = nullptr;
  ASSERT_EQ(dd::CreateClipper(&clip), dd::Ok);
  EXPECT_EQ(dd::SetClipper(dst, clip), dd::Unsupported);
  ASSERT_EQ(dd::SetClipper(primary, clip), dd::Ok);
  dd::Release(clip);  // stays alive while attached
  // Four columns wide with two off the left edge, so columns 0 and 1 show source columns 2 and 3,
  // and rows 6 and 7 show both source rows.
  const dd::Rect past{-2, 6, 2, 8};
  const uint64_t presents = plat::win::headless::PresentCount();
  EXPECT_EQ(dd::Blt(primary, &past, src, nullptr, 0), dd::Ok);
  EXPECT_EQ(plat::win::headless::PresentCount(), presents + 1);
  const Grid p = Rows(primary);
  EXPECT_EQ(p[6][0], 3);
  EXPECT_EQ(p[6][1], 4);
  EXPECT_EQ(p[7][1], 14);
  EXPECT_EQ(p[5][0], 0);
}

TEST_F(Surfaces, OverlappingCopiesWithinOneSurface) {
  dd::Surface* s = Numbered(5, 3);
  const dd::Rect r{0, 0, 4, 2};
  // The target overlaps the source one row down and one column right. Copying top to bottom in
  // place would overwrite row 1 before it was read, leaving 21, 11, 1, 2, 3 in the last row.
  ASSERT_EQ(dd::BltFast(s, 1, 1, s, &r, 0), dd::Ok);
  EXPECT_EQ(Rows(s), (Grid{{1, 2, 3, 4, 5}, {11, 1, 2, 3, 4}, {21, 11, 12, 13, 14}}));
  dd::Surface* t = Numbered(4, 1);
  const dd::Rect all{0, 0, 4, 1};
  // Mirroring in place without a copy of the row would read pixels already replaced and give 4, 3,
  // 3, 4.
  ASSERT_EQ(dd::Blt(t, &all, t, &all, dd::kBltMirrorLeftRight), dd::Ok);
  EXPECT_EQ(Rows(t), (Grid{{4, 3, 2, 1}}));
}

TEST_F(Surfaces, LockRulesLostSurfacesAndInjectedFailures) {
  dd::Surface* s = Make(2, 2);
  dd::SurfaceDesc d;
  ASSERT_EQ(dd::Lock(s, &d), dd::Ok);
  EXPECT_EQ(d.pitch, 2 * 2 + 8);
  EXPECT_EQ(d.greenMask, dd::kGreen565);
  EXPECT_EQ(dd::Lock(s, &d), dd::Busy);
  EXPECT_EQ(dd::Blt(s, nullptr, nullptr, nullptr, dd::kBltColorFill, 1), dd::Busy);
  EXPECT_EQ(dd::Unlock(s), dd::Ok);
  EXPECT_EQ(dd::Unlock(s), dd::NotLocked);

  dd::headless::LoseAllSurfaces();
  EXPECT_TRUE(dd::IsLost(s));
  EXPECT_EQ(dd::Lock(s, &d), dd::SurfaceLost);
  EXPECT_EQ(dd::Restore(s), dd::Ok);
  EXPECT_EQ(dd::Lock(s, &d), dd::Ok);
  dd::Unlock(s);

  // Lets one Lock through, fails the next two, then stops. The failed calls hold no lock, so they
  // have no matching Unlock.
  dd::headless::InjectFailure(dd::headless::Op::Lock, 1, 2);
  EXPECT_EQ(dd::Lock(s, &d), dd::Ok);
  dd::Unlock(s);
  EXPECT_NE(dd::Lock(s, &d), dd::Ok);
  EXPECT_NE(dd::Lock(s, &d), dd::Ok);
  EXPECT_EQ(dd::Lock(s, &d), dd::Ok);
  dd::Unlock(s);

  dd::ReleaseDevice();
  dd::Surface* none = nullptr;
  EXPECT_EQ(dd::CreateSurface(2, 2, dd::Memory::System, &none), dd::NoDevice);
  // The format is chosen before CreateDevice, and surfaces made under that device report its
  // masks.
  dd::headless::SetFormat565(false);
  ASSERT_EQ(dd::CreateDevice(true, 16, 8, 16), dd::Ok);
  EXPECT_EQ(dd::CreateDevice(true, 16, 8, 16), dd::Error);
  dd::Surface* s555 = Make(1, 1);
  ASSERT_EQ(dd::GetDesc(s555, &d), dd::Ok);
  EXPECT_EQ(d.redMask, dd::kRed555);
  // GetDesc describes the surface without locking it, so there is no pixel pointer to hand out.
  EXPECT_EQ(d.pixels, nullptr);
  dd::ReleaseDevice();
  // A refused depth must leave no device behind, or the next CreateDevice would return Error.
  EXPECT_EQ(dd::CreateDevice(false, 16, 8, 32), dd::Unsupported);
  ASSERT_EQ(dd::CreateDevice(false, 16, 8, 16), dd::Ok);
}

}  // namespace
