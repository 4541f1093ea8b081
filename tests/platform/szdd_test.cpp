/*
 * Tests SZDD expansion in both directions of trust: well-formed data must come out exactly, by
 * hand-built tokens and by a round trip through the fixture compressor, and damaged files must be
 * refused with the output left empty. Data without the magic is copied through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/image_files.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Header(uint32_t size) {
  // Eight magic bytes, the mode at offset 8, one more byte, then the expanded size at offset 10.
  std::vector<uint8_t> h = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 'x'};
  fixtures::Put32(h, 10, size);
  return h;
}

TEST(Szdd, ExpandsLiteralsMatchesAndTheInitialSpaces) {
  // Flags 0b110: a match of 18 bytes at 4080 (the spaces before the start
  // position), then the literals 'a' and 'b'.
  std::vector<uint8_t> f = Header(20);
  // Flag bits are read from the lowest up, and a clear bit means a match. F0 with the high digit
  // of FF gives position 0xFF0, 4080; the low digit gives 15 + 3 = 18 bytes.
  f.insert(f.end(), {0x06, 0xF0, 0xFF, 'a', 'b'});
  std::vector<uint8_t> out;
  ASSERT_TRUE(plat::fs::ExpandSzdd(f.data(), f.size(), out));
  EXPECT_EQ(out, Bytes(std::string(18, ' ') + "ab"));

  // Larger data round-trips through the fixture compressor, the window wrapping many times.
  plat::Lcg rng(3);
  std::vector<uint8_t> data;
  // Runs of 150 bytes from four digits, which match often, alternate with 150 random bytes, which
  // mostly stay literals.
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i % 300 < 150 ? "0123"[rng.Next() % 4] : rng.Next()));
  const std::vector<uint8_t> z = fixtures::SzddCompress(data);
  ASSERT_LT(z.size(), data.size());
  ASSERT_TRUE(plat::fs::ExpandSzdd(z.data(), z.size(), out));
  EXPECT_EQ(out, data);

  // Without the magic the bytes pass through.
  const std::vector<uint8_t> plain = Bytes("SZDD but not quite");
  ASSERT_TRUE(plat::fs::ExpandSzdd(plain.data(), plain.size(), out));
  EXPECT_EQ(out, plain);
}

TEST(Szdd, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = fixtures::SzddCompress(Bytes("abcabcabcabcabcabcabc, abcabcabc"));
  // The text is 32 bytes long, so 40 asks for more than the body holds and 20 for less.
  auto withSize = [&](uint32_t size) {
    std::vector<uint8_t> f = good;
    fixtures::Put32(f, 10, size);
    return f;
  };
  std::vector<uint8_t> badMode = good;
  badMode[8] = 'B';
  std::vector<uint8_t> cutMatch = Header(3);
  cutMatch.insert(cutMatch.end(), {0x00, 0xF0});  // a match token missing its second byte
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"mode other than A", badMode},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"match cut", cutMatch},
      {"body shorter than the size", withSize(40)},
      {"body longer than the size", withSize(20)},
      {"size beyond any body", withSize(0xFFFFFFF0u)},
  };
  std::vector<uint8_t> out;
  ASSERT_TRUE(plat::fs::ExpandSzdd(good.data(), good.size(), out));
  for (const auto& c : cases) {
    // Filled beforehand, so an empty result shows that the failed call cleared it.
    out = {1};
    EXPECT_FALSE(plat::fs::ExpandSzdd(c.file.data(), c.file.size(), out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

}  // namespace
