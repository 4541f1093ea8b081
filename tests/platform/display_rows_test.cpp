// The display module's row kernels (keyed, reversed, filled) at every vector width this processor has,
// held pixel by pixel to the scalar rule: widths 1..100 (whole steps of 8, 16
// and 32 pixels and every remainder), rows starting off any alignment, keys in
// the middle, at the top and at a single value, and nothing written outside
// the row.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_rows.h"

namespace {

namespace rows = plat::dd::rows;
using rows::Simd;

// Unsigned arithmetic wraps instead of overflowing, and the cast keeps the low 16 bits. Both
// multipliers are odd, so indexes below 65536 give distinct pixels and one taken from the wrong
// column shows up.
uint16_t SourcePixel(int i) { return static_cast<uint16_t>((i * 0x9e37u + 0x1234u) * 0x2f1u); }
// The value depends on the position, so background shifted in from a neighbour differs as well.
uint16_t Background(int i) { return static_cast<uint16_t>(0xa000u + 3 * i); }

// At the largest offset, 7, the longest row still has 33 guard pixels after it, so a stray write
// of a whole 32-pixel block lands where the checks look.
constexpr int kMaxWidth = 100, kGuard = 40;

// Levels this processor lacks are left out, because running their instructions would end the test
// program instead of failing one check.
std::vector<Simd> Widths() {
  std::vector<Simd> out;
  for (Simd s : {Simd::Scalar, Simd::Sse2, Simd::Avx2, Simd::Avx512})
    if (rows::Available(s)) out.push_back(s);
  return out;
}

TEST(DisplayRows, TheBestWidthIsOneThatRunsHere) {
  EXPECT_TRUE(rows::Available(rows::Best()));
  EXPECT_TRUE(rows::Available(Simd::Scalar));
}

TEST(DisplayRows, KeyedRowsOfEveryWidthFollowTheRule) {
  struct KeyCase {
    uint16_t low, high;
  };
  const KeyCase keys[] = {{0, 0}, {0x2000, 0x9000}, {0xc000, 0xffff}, {SourcePixel(5), SourcePixel(5)}, {0, 0xffff}};
  std::vector<uint16_t> src(kMaxWidth + 2 * kGuard), dst(kMaxWidth + 2 * kGuard);
  for (size_t i = 0; i < src.size(); ++i) src[i] = SourcePixel(static_cast<int>(i));
  // Some zero pixels (the usual key) in every block.
  for (size_t i = 0; i < src.size(); i += 5) src[i] = 0;
  for (Simd level : Widths())
    for (const KeyCase& k : keys)
      for (bool reverse : {false, true})
        for (int offset : {0, 1, 7})
          for (int w = 1; w <= kMaxWidth; ++w) {
            for (size_t i = 0; i < dst.size(); ++i) dst[i] = Background(static_cast<int>(i));
            const uint16_t* s = src.data() + kGuard + offset;
            uint16_t* d = dst.data() + kGuard + offset;
            // KeyRange takes the distance from low to high, not high itself: 0x2000..0x9000 passes
            // 0x7000. The full range passes 0xffff, which still fits 16 bits and must leave the
            // whole row as background.
            rows::Keyed(level, d, s, w, rows::KeyRange{k.low, static_cast<uint16_t>(k.high - k.low)}, reverse);
            // d[i] is dst[kGuard + offset + i], so taking offset off the upper end keeps the read
            // inside the buffer: width 100 and offset 7 end at i = 132, index 179 of 180.
            for (int i = -kGuard; i < w + kGuard - offset; ++i) {
              uint16_t want = Background(kGuard + offset + i);
              if (i >= 0 && i < w) {
                const uint16_t p = s[reverse ? w - 1 - i : i];
                if (p < k.low || p > k.high) want = p;
              }
              ASSERT_EQ(d[i], want) << rows::Name(level) << " width " << w << " offset " << offset << " reverse "
                                    << reverse << " key " << k.low << ".." << k.high << " at " << i;
            }
          }
}

TEST(DisplayRows, ReversedRowsOfEveryWidthFollowTheRule) {
  std::vector<uint16_t> src(kMaxWidth + 2 * kGuard), dst(kMaxWidth + 2 * kGuard);
  for (size_t i = 0; i < src.size(); ++i) src[i] = SourcePixel(static_cast<int>(i));
  for (Simd level : Widths())
    for (int offset : {0, 3})
      for (int w = 1; w <= kMaxWidth; ++w) {
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = Background(static_cast<int>(i));
        const uint16_t* s = src.data() + kGuard + offset;
        uint16_t* d = dst.data() + kGuard + offset;
        rows::Reverse(level, d, s, w);
        for (int i = -kGuard; i < w + kGuard - offset; ++i) {
          // Width 3 expects s[2], s[1], s[0], with the background untouched on both sides.
          const uint16_t want = (i >= 0 && i < w) ? s[w - 1 - i] : Background(kGuard + offset + i);
          ASSERT_EQ(d[i], want) << rows::Name(level) << " width " << w << " offset " << offset << " at " << i;
        }
      }
}

TEST(DisplayRows, FilledRowsOfEveryWidthFollowTheRule) {
  std::vector<uint16_t> dst(kMaxWidth + 2 * kGuard);
  for (Simd level : Widths())
    for (int offset : {0, 5})
      for (int w = 1; w <= kMaxWidth; ++w) {
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = Background(static_cast<int>(i));
        uint16_t* d = dst.data() + kGuard + offset;
        // The backgrounds run from 0xa000 to 0xa219, so a pixel the fill missed cannot pass for
        // 0x8421.
        rows::Fill(level, d, w, 0x8421);
        for (int i = -kGuard; i < w + kGuard - offset; ++i) {
          const uint16_t want = (i >= 0 && i < w) ? uint16_t{0x8421} : Background(kGuard + offset + i);
          ASSERT_EQ(d[i], want) << rows::Name(level) << " width " << w << " offset " << offset << " at " << i;
        }
      }
}

}  // namespace
