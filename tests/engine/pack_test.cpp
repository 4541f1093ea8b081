/*
 * Checks the packing format from three sides: the packer's tokens against a plain exhaustive
 * search, the unpacker against streams built by hand, and both together through memory and files.
 * Tokens and Craft are opposites, one splitting a stream into tokens and the other building a
 * stream from them, so the layout is written down here independently of the tested code. Sample
 * supplies repeatable data for the comparisons. Damaged, cut and oversized streams must be refused
 * without writing beyond the given capacity.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "engine/display/pack.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads a little-endian value byte by byte, so neither alignment nor the machine's byte order
// matters. The caller has to make sure that four bytes are there.
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(v[at]) | (static_cast<uint32_t>(v[at + 1]) << 8) |
         (static_cast<uint32_t>(v[at + 2]) << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}

struct Token {
  bool match;
  uint32_t value;  // literal byte, or distance << 8 | length
  bool operator==(const Token&) const = default;
};

// Splits a stream into its tokens.
std::vector<Token> Tokens(const std::vector<uint8_t>& s) {
  // The layout is raw size, token count, one flag bit per token, data length and then the token
  // data; the three numbers take four bytes each.
  const uint32_t n = Get32(s, 4);
  // The flags are rounded up to whole bytes, and the extra 4 steps over the data length. With 3
  // tokens the data starts at 8 + 1 + 4 = 13.
  const size_t flags = 8, data = 8 + (n + 7) / 8 + 4;
  std::vector<Token> out;
  size_t t = data;
  for (uint32_t i = 0; i < n; ++i) {
    if (s[flags + i / 8] & (1u << (i % 8))) {
      // The low 5 bits hold length - 1 and the upper 11 hold distance - 1, which gives lengths of
      // 1 to 32 and distances of 1 to 2048. Value 34 is 1 << 5 | 2, so distance 2 and length 3.
      const uint32_t v = s[t] | (s[t + 1] << 8);
      t += 2;
      out.push_back({true, (((v >> 5) + 1) << 8) | ((v & 31) + 1)});
    } else {
      out.push_back({false, s[t++]});
    }
  }
  return out;
}

// The packing rule written as the plain exhaustive search.
std::vector<Token> ReferenceTokens(const std::vector<uint8_t>& d) {
  std::vector<Token> out;
  size_t pos = 0;
  while (pos < d.size()) {
    // A match may not be longer than 32 or than the input that is left.
    const size_t max = std::min<size_t>(32, d.size() - pos);
    size_t best = 0, bestDist = 0;
    // Near distances come first and a later one has to be strictly longer, so equal lengths go to
    // the smallest distance. The compared bytes may run past pos into the match itself, which is
    // how a run gets matched at distance 1.
    for (size_t dist = 1; dist <= std::min<size_t>(pos, 2048) && best < 32; ++dist) {
      size_t k = 0;
      while (k < max && d[pos - dist + k] == d[pos + k]) ++k;
      if (k > best) {
        best = k;
        bestDist = dist;
      }
    }
    // A match costs two data bytes, so two repeated bytes would save nothing there and stay
    // literals.
    if (best >= 3) {
      out.push_back({true, static_cast<uint32_t>(bestDist << 8 | best)});
      pos += best;
    } else {
      out.push_back({false, d[pos]});
      ++pos;
    }
  }
  return out;
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& s, bool* ok, size_t capacity = SIZE_MAX) {
  // The raw size comes from the stream, so the buffer is capped at 1 << 24 bytes to keep a bad
  // header from asking for gigabytes. A stream too short to hold the size gets an empty buffer.
  std::vector<uint8_t> out(s.size() >= 4 ? std::min<size_t>(Get32(s, 0), 1 << 24) : 0);
  size_t consumed = 0;
  *ok = PACK_Unpack(s.data(), s.size(), out.data(), std::min(capacity, out.size()), nullptr, &consumed) == 1;
  if (*ok) {
    EXPECT_EQ(consumed, s.size());
  }
  return out;
}

std::vector<uint8_t> Sample(int kind, size_t size) {
  // Kind and size make up the seed, so the same call gives the same bytes in every run and a
  // failing case can be repeated.
  plat::Lcg rng(static_cast<uint32_t>(kind * 7919 + size));
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) {
    switch (kind) {
      case 0: v[i] = static_cast<uint8_t>(rng.Next()); break;                 // noise
      case 1: v[i] = static_cast<uint8_t>("abcab"[rng.Next() % 5]); break;    // small alphabet
      case 2: v[i] = static_cast<uint8_t>((i / 7) % 3); break;                // runs
      // Each block of 251 bytes has 200 bytes with a period of 13 and then 51 bytes of noise,
      // which mixes long matches with literals.
      default: v[i] = static_cast<uint8_t>(i % 251 < 200 ? i % 13 : rng.Next()); break;
    }
  }
  return v;
}

// With no tokens there are no flag bytes either, so what remains is the three zero numbers: 12
// bytes.
TEST(PackedStream, EmptyInputIsFourZeroWordsWorth) {
  const std::vector<uint8_t> s = PACK_Pack(nullptr, 0);
  EXPECT_EQ(s, std::vector<uint8_t>(12, 0));
  bool ok = false;
  EXPECT_TRUE(Unpack(s, &ok).empty());
  EXPECT_TRUE(ok);
}

TEST(PackedStream, RunOfEqualBytesIsLiteralThenDistanceOneMatches) {
  const std::vector<uint8_t> run(100, 'x');
  const std::vector<Token> expected = {
      {false, 'x'}, {true, 1 << 8 | 32}, {true, 1 << 8 | 32}, {true, 1 << 8 | 32}, {true, 1 << 8 | 3}};
  EXPECT_EQ(Tokens(PACK_Pack(run.data(), run.size())), expected);
  // Two repeated bytes stay literals; a match never runs past the input.
  const std::vector<uint8_t> ab = {'a', 'b', 'a', 'b'};
  EXPECT_EQ(Tokens(PACK_Pack(ab.data(), ab.size())),
            (std::vector<Token>{{false, 'a'}, {false, 'b'}, {false, 'a'}, {false, 'b'}}));
}

TEST(PackedStream, TokensEqualTheExhaustiveSearchAndRoundTrip) {
  for (int kind = 0; kind < 4; ++kind) {
    // The sizes lie around the limits: 1 and 2 are below the shortest match, 33 is one more than
    // the longest, and 5000 reaches beyond the 2048-byte window.
    for (size_t size : {1u, 2u, 3u, 33u, 700u, 5000u}) {
      const std::vector<uint8_t> data = Sample(kind, size);
      const std::vector<uint8_t> s = PACK_Pack(data.data(), data.size());
      ASSERT_EQ(Tokens(s), ReferenceTokens(data)) << "kind " << kind << " size " << size;
      bool ok = false;
      EXPECT_EQ(Unpack(s, &ok), data);
      EXPECT_TRUE(ok);
    }
  }
}

// A stream of raw size `raw` from literal and match tokens given directly.
std::vector<uint8_t> Craft(uint32_t raw, const std::vector<Token>& tokens) {
  // The raw size is written as given and not checked against the tokens, so a test can build a
  // stream that contradicts itself.
  std::vector<uint8_t> s(8, 0), flags((tokens.size() + 7) / 8, 0), data;
  for (int i = 0; i < 4; ++i) s[i] = static_cast<uint8_t>(raw >> (8 * i));
  const uint32_t n = static_cast<uint32_t>(tokens.size());
  for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<uint8_t>(n >> (8 * i));
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].match) {
      flags[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
      // The reverse of the split in Tokens: distance 2 and length 3 become 1 << 5 | 2 = 34, stored
      // low byte first.
      const uint32_t v = ((tokens[i].value >> 8) - 1) << 5 | ((tokens[i].value & 0xff) - 1);
      data.push_back(static_cast<uint8_t>(v));
      data.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      data.push_back(static_cast<uint8_t>(tokens[i].value));
    }
  }
  s.insert(s.end(), flags.begin(), flags.end());
  const uint32_t d = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(d >> (8 * i)));
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

TEST(PackedStream, DamagedStreamsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    size_t capacity;
  };
  // The match copies 3 bytes from 2 back and so reads one byte it has just written itself: "ab"
  // becomes "ababa".
  const std::vector<uint8_t> good = Craft(5, {{false, 'a'}, {false, 'b'}, {true, 2 << 8 | 3}});
  std::vector<uint8_t> shortData = good;
  // Three tokens need one flag byte, so the data length starts at offset 9. Two literals and a
  // match take 1 + 1 + 2 = 4 bytes.
  shortData[8 + 1] = 3;  // data length 3 while the tokens need 4
  std::vector<uint8_t> hugeCount = good;
  hugeCount[7] = 0x7f;  // token count far beyond the flags held
  // Each crafted stream breaks a single rule. In the second case 1 + 3 bytes would fit the raw
  // size of 4, so just the distance is wrong; in the third and last cases the tokens give 5 bytes
  // where 4 and 6 are announced.
  const Case cases[] = {
      {"raw size above the capacity", good, 4},
      {"match before the start", Craft(4, {{false, 'a'}, {true, 2 << 8 | 3}}), 64},
      {"output past the raw size", Craft(4, {{false, 'a'}, {false, 'b'}, {true, 2 << 8 | 3}}), 64},
      {"tokens past the data length", shortData, 64},
      {"token count past the flags", hugeCount, 64},
      {"output short of the raw size", Craft(6, {{false, 'a'}, {false, 'b'}, {true, 2 << 8 | 3}}), 64},
  };
  bool ok = false;
  std::vector<uint8_t> out = Unpack(good, &ok);
  // The undamaged stream has to be accepted first, or the refusals below would prove nothing about
  // the damage.
  ASSERT_TRUE(ok);
  EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 'a', 'b', 'a'}));
  for (const Case& c : cases) {
    std::vector<uint8_t> dest(64, 0xEE);
    uint32_t raw = 0;
    EXPECT_EQ(PACK_Unpack(c.stream.data(), c.stream.size(), dest.data(), c.capacity, &raw, nullptr), 0) << c.what;
    EXPECT_EQ(raw, Get32(c.stream, 0)) << c.what << ": the raw size is reported even on failure";
    // The bytes from the capacity onwards must still hold the fill value. This matters for the
    // first case, where 60 bytes lie behind a capacity of 4.
    for (size_t i = c.capacity; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE) << c.what;
  }
  // Every truncation of a good stream fails.
  const std::vector<uint8_t> data = Sample(1, 300);
  const std::vector<uint8_t> s = PACK_Pack(data.data(), data.size());
  std::vector<uint8_t> dest(300);
  for (size_t len = 0; len < s.size(); ++len)
    ASSERT_EQ(PACK_Unpack(s.data(), len, dest.data(), dest.size(), nullptr, nullptr), 0) << len;
}

class PackedStreamFile : public ::testing::Test {
 protected:
  void SetUp() override { plat::UseHeadless(true); }
  testsupport::TempFolder folder_{true};
};

// The three header bytes and the two streams in a row show that reading starts at the current
// position and stops exactly at the end of a stream. If the first read took a byte too many, the
// second would begin in the wrong place; the final Tell must equal the size.
TEST_F(PackedStreamFile, WriteThenReadBothWaysAtTheFilePosition) {
  const std::vector<uint8_t> a = Sample(3, 4000), b = Sample(1, 10);
  {
    plat::fs::File f;
    ASSERT_TRUE(f.Open("p.bin", plat::fs::File::ForWrite));
    ASSERT_EQ(f.Write("HDR", 3), 3u);
    EXPECT_EQ(PACK_Write(f, a.data(), a.size()), 1);
    EXPECT_EQ(PACK_Write(f, b.data(), b.size()), 1);
  }
  plat::fs::File f;
  ASSERT_TRUE(f.Open("p.bin", plat::fs::File::ForRead));
  ASSERT_EQ(f.Seek(3, plat::fs::File::Begin), 3);
  std::vector<uint8_t> outA(a.size());
  uint32_t raw = 0;
  EXPECT_EQ(PACK_Read(f, outA.data(), outA.size(), &raw), 1);
  EXPECT_EQ(raw, a.size());
  EXPECT_EQ(outA, a);
  std::vector<uint8_t> outB;
  EXPECT_EQ(PACK_ReadAlloc(f, outB, &raw), 1);
  EXPECT_EQ(outB, b);
  EXPECT_EQ(f.Tell(), f.Size());
}

TEST_F(PackedStreamFile, ReadersRefuseDamageAndSmallDestinations) {
  const std::vector<uint8_t> a = Sample(2, 1000);
  std::vector<uint8_t> s = PACK_Pack(a.data(), a.size());
  ASSERT_FALSE(s.empty());
  // The stored data length now promises one byte more than the file holds.
  s.pop_back();  // last token byte missing
  ASSERT_TRUE(plat::fs::AtomicReplace("cut.bin", s.data(), s.size()));
  const std::vector<uint8_t> whole = PACK_Pack(a.data(), a.size());
  ASSERT_TRUE(plat::fs::AtomicReplace("whole.bin", whole.data(), whole.size()));

  plat::fs::File f;
  ASSERT_TRUE(f.Open("cut.bin", plat::fs::File::ForRead));
  // Old contents must not survive a failed read, so the vector starts filled and has to come back
  // empty, while the raw size is still reported.
  std::vector<uint8_t> out = {1, 2, 3};
  uint32_t raw = 0;
  EXPECT_EQ(PACK_ReadAlloc(f, out, &raw), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(raw, a.size());

  plat::fs::File g;
  ASSERT_TRUE(g.Open("whole.bin", plat::fs::File::ForRead));
  // One byte less than the 1000 needed.
  std::vector<uint8_t> small(999);
  EXPECT_EQ(PACK_Read(g, small.data(), small.size(), nullptr), 0);
}

TEST_F(PackedStreamFile, ShortWriteIsReported) {
  // A file-size limit makes the write stop part-way (EFBIG instead of SIGXFSZ).
  plat::fs::File f;
  ASSERT_TRUE(f.Open("limited.bin", plat::fs::File::ForWrite));
  // Noise hardly packs: 100 literals take 8 + 13 + 4 + 100 = 125 bytes, far above the limit of 40
  // set below.
  const std::vector<uint8_t> a = Sample(0, 100);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ would end the test process; when it is ignored, the write
  // returns an error instead.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Just the soft limit is lowered, so an ordinary process can raise it again afterwards.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = PACK_Write(f, a.data(), a.size());
  // The limit and the handler apply to the whole process, so they are put back before any check
  // that could print or leave the test.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PACK_Write(f, a.data(), a.size()), 1);
}

}  // namespace
