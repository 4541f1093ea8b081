// The present path's own conversion and scaling, held to their rules at every
// vector width this processor has: channels widened by repeating their top
// bits, the nearest-pixel rule floor(i * S / D) for whole and other factors,
// partial rectangles, places past the target's edges, the letterbox, and the
// tracker of changed rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display_present.h"

namespace {

namespace pr = plat::dd::present;
namespace rows = plat::dd::rows;
using plat::win::Rect;

// Levels that the processor lacks are left out, so the tests pass on a lesser machine and simply
// cover fewer row routines.
std::vector<rows::Simd> Widths() {
  std::vector<rows::Simd> out;
  for (rows::Simd s : {rows::Simd::Scalar, rows::Simd::Sse2, rows::Simd::Avx2, rows::Simd::Avx512})
    if (rows::Available(s)) out.push_back(s);
  return out;
}

// Repeating the top bits makes the range end exactly at 255: 31 gives 248 | 7 = 255, and 16 gives
// 128 | 4 = 132. A plain shift would stop at 248. The value must already be masked to its 5 bits,
// or to 6 for Wide6.
uint32_t Wide5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Wide6(uint32_t v) { return (v << 2) | (v >> 4); }

// The rule, written out: the 8-bit channels of a 16-bit pixel.
void Channels(uint16_t p, bool is565, uint32_t* r, uint32_t* g, uint32_t* b) {
  *r = Wide5(is565 ? p >> 11 : (p >> 10) & 31u);
  *g = is565 ? Wide6((p >> 5) & 63u) : Wide5((p >> 5) & 31u);
  *b = Wide5(p & 31u);
}

// A target layout: bytes per pixel and the bit mask of each channel within the pixel.
struct Format {
  const char* name;
  int bytes;
  uint32_t red, green, blue;
};
const Format kFormats[] = {
    {"XRGB8888", 4, 0xff0000, 0xff00, 0xff},
    {"XBGR8888", 4, 0xff, 0xff00, 0xff0000},
    {"RGB565", 2, 0xf800, 0x07e0, 0x001f},
    {"RGB555", 2, 0x7c00, 0x03e0, 0x001f},
};

// Builds the expected target pixel from 8-bit channels. Shift and width come from the mask: 0x07e0
// gives shift 5 and 6 bits, so 255 becomes 63 << 5. A mask must be one unbroken run of bits and
// not 0, since the first loop ends only at a set bit.
uint32_t Pack(const Format& f, uint32_t r8, uint32_t g8, uint32_t b8) {
  auto put = [](uint32_t v8, uint32_t mask) {
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    while ((mask >> (shift + bits)) & 1u) ++bits;
    return (v8 >> (8 - bits)) << shift;
  };
  return put(r8, f.red) | put(g8, f.green) | put(b8, f.blue);
}

// Fetches one target pixel as a number, whatever its size. memcpy avoids reading the byte buffer
// through a pointer of another type.
uint32_t Read(const pr::Target& t, int x, int y) {
  const uint8_t* p = t.pixels + static_cast<size_t>(y) * t.pitch + static_cast<size_t>(x) * t.bytesPerPixel;
  if (t.bytesPerPixel == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

TEST(DisplayPresent, EveryPixelValueConvertsByTheChannelRule) {
  // All 65536 values as a 256 x 256 picture, unscaled and doubled.
  std::vector<uint16_t> px(65536);
  for (uint32_t i = 0; i < 65536; ++i) px[i] = static_cast<uint16_t>(i);
  for (const Format& f : kFormats)
    for (bool is565 : {true, false})
      for (rows::Simd level : Widths())
        for (int scale : {1, 2}) {
          const int size = 256 * scale;
          // Sized for 4 bytes per pixel in both cases; a 2-byte format uses the first half, since
          // the pitch below follows f.bytes.
          std::vector<uint8_t> mem(static_cast<size_t>(size) * size * 4);
          const pr::Target t{mem.data(), size, size, size * f.bytes, f.bytes, f.red, f.green, f.blue};
          ASSERT_TRUE(pr::Supported(f.bytes, f.red, f.green, f.blue));
          // The picture's pitch is in bytes: 256 pixels of 2 bytes make 512.
          const pr::Picture pic{px.data(), 256, 256, 512, is565};
          const Rect out = pr::Draw(t, Rect{0, 0, size, size}, pic, Rect{0, 0, 256, 256}, level);
          ASSERT_EQ(out.right, size);
          ASSERT_EQ(out.bottom, size);
          for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
              uint32_t r, g, b;
              // At scale 2 the target columns 10 and 11 both come from picture column 5.
              Channels(px[static_cast<size_t>(y / scale) * 256 + static_cast<size_t>(x / scale)], is565, &r, &g, &b);
              // Widening and packing to the same layout gives the pixel back: 17 widens to 140,
              // and 140 >> 3 is 17 again.
              ASSERT_EQ(Read(t, x, y), Pack(f, r, g, b))
                  << f.name << (is565 ? " from 565 " : " from 555 ") << rows::Name(level) << " x" << scale << " at "
                  << x << "," << y;
            }
        }
}

// Pixel value of a picture position, distinct everywhere.
uint16_t Numbered(int x, int y) { return static_cast<uint16_t>(((y * 37 + x) * 0x9e3u) | 0x0821u); }

TEST(DisplayPresent, ScalingFollowsTheNearestRuleForPartsAndEdges) {
  constexpr int kPw = 23, kPh = 11;
  // The three extra columns stay 0, while Numbered sets the bits 0x0821 in each real pixel. Code
  // that took the width for the pitch, or read into the padding, would give a wrong colour.
  std::vector<uint16_t> px(static_cast<size_t>(kPw + 3) * kPh);  // padded rows
  for (int y = 0; y < kPh; ++y)
    for (int x = 0; x < kPw; ++x) px[static_cast<size_t>(y) * (kPw + 3) + x] = Numbered(x, y);
  const pr::Picture pic{px.data(), kPw, kPh, (kPw + 3) * 2, true};
  const Format& f = kFormats[0];
  struct Case {
    // place is where the whole picture would lie on the target, and src the part of the picture to
    // draw. A part keeps its position within the whole: with place.left 5 at x2, a src starting at
    // column 3 first touches target column 5 + 2 * 3 = 11.
    Rect place, src;
  };
  const Case cases[] = {
      {{0, 0, kPw, kPh}, {0, 0, kPw, kPh}},              // x1
      {{5, 3, 5 + 2 * kPw, 3 + 2 * kPh}, {0, 0, kPw, kPh}},  // x2
      {{5, 3, 5 + 2 * kPw, 3 + 2 * kPh}, {3, 2, 17, 9}},     // x2, a part starting on odd columns
      {{1, 0, 1 + 2 * kPw, 2 * kPh}, {0, 1, 1, 2}},          // x2, one pixel
      {{0, 0, 3 * kPw, 3 * kPh}, {4, 4, 20, 10}},            // x3, cut by the target's right edge
      {{-4, -2, -4 + 3 * kPw, -2 + 3 * kPh}, {0, 0, kPw, kPh}},  // x3, starting inside a run
      {{2, 1, 2 + 37, 1 + 17}, {0, 0, kPw, kPh}},            // x1.6
      {{2, 1, 2 + 37, 1 + 17}, {5, 3, 19, 8}},               // x1.6, a part
      {{0, 0, 11, 5}, {0, 0, kPw, kPh}},                     // shrunk
      {{-7, -5, -7 + 2 * kPw, -5 + 2 * kPh}, {0, 0, kPw, kPh}},  // past the top left
      {{30, 12, 30 + 2 * kPw, 12 + 2 * kPh}, {0, 0, kPw, kPh}},  // past the bottom right
      {{31, 12, 31 + 2 * kPw, 12 + 2 * kPh}, {0, 0, kPw, kPh}},  // cut after the first copy of a pixel
  };
  constexpr int kTw = 64, kTh = 30;
  // Cannot be mistaken for a drawn pixel, because Pack leaves the top byte of an XRGB8888 value at
  // 0.
  constexpr uint32_t kUntouched = 0x5a5a5a5a;
  for (rows::Simd level : Widths())
    for (const Case& c : cases) {
      std::vector<uint32_t> mem(static_cast<size_t>(kTw) * kTh, kUntouched);
      const pr::Target t{reinterpret_cast<uint8_t*>(mem.data()), kTw, kTh, kTw * 4, 4, f.red, f.green, f.blue};
      pr::Draw(t, c.place, pic, c.src, level);
      const int64_t dw = c.place.right - c.place.left, dh = c.place.bottom - c.place.top;
      for (int y = 0; y < kTh; ++y)
        for (int x = 0; x < kTw; ++x) {
          uint32_t want = kUntouched;
          const int64_t i = x - c.place.left, j = y - c.place.top;
          // Checked before the division, which rounds toward zero: one column left of the place, i
          // = -1 would otherwise give picture column 0 and look drawn.
          if (i >= 0 && i < dw && j >= 0 && j < dh) {
            // The rule floor(i * S / D). For 23 columns on 37, i = 1 gives 0, i = 2 gives 1 and
            // the last, i = 36, gives 828 / 37 = 22. When shrinking to 11, i = 1 already gives
            // column 2.
            const int sx = static_cast<int>(i * kPw / dw), sy = static_cast<int>(j * kPh / dh);
            if (sx >= c.src.left && sx < c.src.right && sy >= c.src.top && sy < c.src.bottom) {
              uint32_t r, g, b;
              Channels(Numbered(sx, sy), true, &r, &g, &b);
              want = Pack(f, r, g, b);
            }
          }
          ASSERT_EQ(mem[static_cast<size_t>(y) * kTw + x], want)
              << rows::Name(level) << " place " << c.place.left << "," << c.place.top << " " << dw << "x" << dh
              << " src " << c.src.left << "," << c.src.top << ".." << c.src.right << "," << c.src.bottom << " at " << x
              << "," << y;
        }
    }
}

TEST(DisplayPresent, ThePictureFitsCentredWithBlackBars) {
  struct Case {
    int cw, ch;
    Rect want;
  };
  const Case cases[] = {
      {1280, 1024, {0, 32, 1280, 992}},   {640, 480, {0, 0, 640, 480}},   {1920, 1080, {240, 0, 1680, 1080}},
      {960, 480, {160, 0, 800, 480}},     {1000, 750, {0, 0, 1000, 750}}, {1, 1, {0, 0, 1, 1}},
      {641, 480, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    // The tighter side sets the scale and the rest is halved. In 1920 x 1080 the height allows
    // 2.25, so the picture is 1440 wide with 240 on either side. In 641 x 480 the odd column goes
    // to the right, and a 1 x 1 area still gets one pixel.
    const Rect r = pr::Fit(c.cw, c.ch, 640, 480);
    EXPECT_EQ(r.left, c.want.left) << c.cw << "x" << c.ch;
    EXPECT_EQ(r.top, c.want.top) << c.cw << "x" << c.ch;
    EXPECT_EQ(r.right, c.want.right) << c.cw << "x" << c.ch;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.cw << "x" << c.ch;
  }
  std::vector<uint32_t> mem(10 * 6, 0xffffffffu);
  const pr::Target t{reinterpret_cast<uint8_t*>(mem.data()), 10, 6, 40, 4};
  // The whole target starts as 0xffffffff, so the loop sees both that the bars were cleared and
  // that the picture area was left alone.
  pr::FillBars(t, Rect{2, 1, 8, 5});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 1 && y < 5;
      EXPECT_EQ(mem[static_cast<size_t>(y) * 10 + x], inside ? 0xffffffffu : 0u) << x << "," << y;
    }
  EXPECT_FALSE(pr::Supported(3, 0xff0000, 0xff00, 0xff));
  EXPECT_FALSE(pr::Supported(4, 0x3ff00000, 0xffc00, 0x3ff));  // 10-bit channels
  // Red and green share one mask, so the channels cannot be told apart.
  EXPECT_FALSE(pr::Supported(4, 0xff0000, 0xff0000, 0xff));
}

TEST(DisplayPresent, TheTrackerReportsOnlyWhatChanged) {
  constexpr int kW = 40, kH = 300;
  std::vector<uint16_t> px(static_cast<size_t>(kW) * kH, 7);
  const pr::Picture pic{px.data(), kW, kH, kW * 2, true};
  pr::ChangeTracker tracker;
  bool whole = false;
  // The first call has nothing to compare with and reports the whole picture. Each call also
  // remembers what it saw, so the next one with the same pixels returns nothing.
  auto changes = tracker.Changes(pic, &whole);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(whole);
  EXPECT_EQ(changes[0].right, kW);
  EXPECT_EQ(changes[0].bottom, kH);
  EXPECT_TRUE(tracker.Changes(pic, &whole).empty());
  EXPECT_FALSE(whole);

  // One pixel; then two areas apart, each its own band of the rows and
  // columns that changed.
  px[5 * kW + 9] = 1;
  changes = tracker.Changes(pic);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].left, 9);
  EXPECT_EQ(changes[0].top, 5);
  EXPECT_EQ(changes[0].right, 10);
  EXPECT_EQ(changes[0].bottom, 6);
  px[10 * kW + 3] = 1;
  px[11 * kW + 30] = 1;
  px[200 * kW + 0] = 1;
  changes = tracker.Changes(pic);
  // Rows 10 and 11 are neighbours and form one band whose columns run from the leftmost change, 3,
  // to just past the rightmost, 31. Row 200 lies far off and gets its own.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].left, 3);
  EXPECT_EQ(changes[0].top, 10);
  EXPECT_EQ(changes[0].right, 31);
  EXPECT_EQ(changes[0].bottom, 12);
  EXPECT_EQ(changes[1].left, 0);
  EXPECT_EQ(changes[1].top, 200);
  EXPECT_EQ(changes[1].bottom, 201);

  // Changes on every tenth row merge into no more than the limit, and still
  // cover every changed pixel.
  for (int y = 0; y < kH; y += 10) px[static_cast<size_t>(y) * kW + (y % kW)] ^= 0x100;
  changes = tracker.Changes(pic);
  // Thirty separate rows have changed. The exclusive or above alters a pixel whatever it held,
  // while a fixed value could match the one already there.
  EXPECT_LE(changes.size(), pr::ChangeTracker::kMaxRects);
  for (int y = 0; y < kH; y += 10) {
    bool covered = false;
    for (const Rect& r : changes)
      covered = covered || (y >= r.top && y < r.bottom && y % kW >= r.left && y % kW < r.right);
    EXPECT_TRUE(covered) << y;
  }
  // Merging loses nothing from the remembered picture: the call that reported the merged areas has
  // taken in all of their changes.
  EXPECT_TRUE(tracker.Changes(pic).empty());

  // Invalidated, or of another size or format: whole.
  tracker.Invalidate();
  EXPECT_EQ(tracker.Changes(pic, &whole).size(), 1u);
  EXPECT_TRUE(whole);
  // The same memory and size; only the format flag differs, and that changes the colours of equal
  // pixel values.
  const pr::Picture as555{px.data(), kW, kH, kW * 2, false};
  tracker.Changes(as555, &whole);
  EXPECT_TRUE(whole);
  // One row less keeps the picture inside px, and the flag stays as in the call before, so the
  // height is the only difference.
  const pr::Picture smaller{px.data(), kW, kH - 1, kW * 2, false};
  tracker.Changes(smaller, &whole);
  EXPECT_TRUE(whole);
}

}  // namespace
