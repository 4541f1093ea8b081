/*
 * Checks reading of PAC archives, loose folders and files, and the LZSS and Huffman coding of
 * archive members. The archive tests write small archives into a temporary folder, add them to a
 * PacArchive and read members back through FileStream, so lookup, bounds checks and decoding run
 * together. The codec tests call the decoders directly and compare against hand-worked bits, a
 * plain reference decoder or the original data. Input comes from fixed seeds, so a failing round
 * can be repeated. The disc folders and the debug capture are global state, set and cleared around
 * each archive test.
 */
#include "adventure/files/pac_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/files/disc_locator.h"
#include "adventure/files/file_stream.h"
#include "adventure/files/huffman.h"
#include "adventure/files/lzss.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "tests/support/lzss_encoder.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::PacWriter;
using testsupport::PutU32;

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
  }
  // The disc folder list outlives a test object, so it is emptied here; otherwise a fake disc from
  // one test could be found by the next.
  void TearDown() override {
    plat::shell::SetDiscFolders({});
    plat::debugcapture::Enable(false);
  }
  // Reads a whole member by name. A failed open gives "<missing>", which keeps an absent member
  // apart from an empty one, and the result is cut to the bytes really read, so a short read shows
  // up as a mismatch.
  static std::string Member(PacArchive& pac, const char* name) {
    FileStream s;
    if (!s.OpenMember(&pac, name)) return "<missing>";
    std::string out(static_cast<size_t>(s.Size()), '\0');
    out.resize(s.Read(out.data(), out.size()));
    return out;
  }
  static bool WriteBytes(const char* name, const std::vector<uint8_t>& b) {
    return plat::fs::AtomicReplace(name, b.data(), b.size());
  }
  testsupport::TempFolder dir_{true};
};

// Repeatable test data for a given seed. The alphabet must be at least 1, since it is used as a
// divisor; the values produced stay below it.
std::vector<uint8_t> Generated(size_t size, int alphabet, uint32_t seed) {
  plat::Lcg r(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) {
    // Skewed: low values far more often, with runs.
    int v = r.Next() % alphabet;
    // Squaring and dividing favours low values: with an alphabet of 40, the draws 0 to 6 all give
    // 0 (36 / 40), while the top draw 39 gives 38 (1521 / 40).
    b = static_cast<uint8_t>((v * v) / (alphabet > 1 ? alphabet : 1));
  }
  return out;
}

// Methods 0, 1 and 2 are stored, LZSS and Huffman. Names are looked up in a different case from
// the one written, so each pass also covers case-blind matching of both the archive and its
// members.
TEST_F(ArchiveTest, EachMethodOpensFromAFileAndMagicComparesThreeBytes) {
  std::vector<uint8_t> big = Generated(20000, 40, 3);
  for (uint32_t method : {0u, 1u, 2u}) {
    PacWriter w(method);
    w.magic[3] = 'x';  // "PACx" is accepted
    w.Add("Script.bin", big).Add("Tiny.txt", "t");
    ASSERT_TRUE(w.WriteTo("Adv.pac"));
    PacArchive pac;
    ASSERT_TRUE(pac.AddPac("adv.pac")) << method;
    EXPECT_EQ(pac.MemberSize("script.BIN"), big.size());
    EXPECT_EQ(Member(pac, "SCRIPT.bin"), std::string(big.begin(), big.end())) << method;
    EXPECT_EQ(Member(pac, "tiny.txt"), "t");
    std::string path;
    EXPECT_EQ(pac.FullPath("Tiny.txt", path), method == 0);  // only stored members have a path
  }
  PacWriter bad(0);
  // The third byte is the last one compared, so changing it must make the archive unacceptable,
  // unlike the change to the fourth byte above.
  bad.magic[2] = 'X';
  bad.Add("a", "b");
  ASSERT_TRUE(bad.WriteTo("Bad.pac"));
  PacArchive pac;
  EXPECT_FALSE(pac.AddPac("Bad.pac"));
  EXPECT_FALSE(pac.AddPac("Missing.pac"));
  EXPECT_EQ(pac.Count(), 0u);
}

TEST_F(ArchiveTest, FirstAddedOfTwoEqualNamesWins) {
  PacWriter w(0);
  w.Add("a.bmp", "lower").Add("A.BMP", "upper");
  ASSERT_TRUE(w.WriteTo("One.pac"));
  dir_.WriteHostFile("Loose/a.Bmp", "loose");
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("One.pac"));
  ASSERT_TRUE(pac.AddDirectory("Loose"));
  // Equal names are all kept as entries, two from the archive and one from the folder; the
  // duplicates are settled only at lookup, where the earliest entry is found.
  EXPECT_EQ(pac.Count(), 3u);
  EXPECT_EQ(Member(pac, "a.bmp"), "lower");
  EXPECT_EQ(Member(pac, "A.BMP"), "lower");
  EXPECT_EQ(Member(pac, "A.bMp"), "lower");
}

TEST_F(ArchiveTest, FolderFormAddsItsFilesButNotSubfolders) {
  dir_.WriteHostFile("Bgm/Track01.wav", "RIFF-one");
  dir_.WriteHostFile("Bgm/track02.WAV", "");
  dir_.WriteHostFile("Bgm/Sub/Hidden.wav", "no");
  PacArchive pac;
  ASSERT_TRUE(pac.AddDirectory("bgm"));
  EXPECT_EQ(pac.Count(), 2u);
  EXPECT_EQ(Member(pac, "TRACK01.wav"), "RIFF-one");
  EXPECT_EQ(Member(pac, "track02.wav"), "");  // empty, but present
  EXPECT_EQ(Member(pac, "Hidden.wav"), "<missing>");
  std::string path;
  ASSERT_TRUE(pac.FullPath("track01.wav", path));
  // The path carries the spelling on disk, Track01.wav, and not the spelling asked for, which
  // matters on a host with case-sensitive file names.
  EXPECT_EQ(path, dir_.Host("Bgm/Track01.wav"));
  EXPECT_FALSE(pac.AddDirectory("NoSuchFolder"));
  EXPECT_TRUE(pac.AddFile("Bgm\\Track01.wav"));
  EXPECT_FALSE(pac.AddFile("Bgm\\Nothing.wav"));
}

TEST_F(ArchiveTest, ArchivesOpenFromAFakeDiscFoundByItsLabel) {
  testsupport::TempFolder disc;
  // Three folders in order: a label that does not match, one that matches in another case, and a
  // second match. The middle one must be chosen, which shows that labels ignore case and that the
  // first match wins.
  plat::shell::SetDiscFolders({{"other", "/nonexistent"}, {"vtulx", disc.path()}, {"VTULX", "/second"}});
  std::string root;
  ASSERT_TRUE(AdvFindDiscRoot(root, "VTULX"));
  EXPECT_EQ(root, disc.path() + "/");
  PacWriter w(2);
  w.Add("Title.bin", "title script");
  ASSERT_TRUE(w.WriteTo(root + "Adv.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac(root + "ADV.PAC"));
  EXPECT_EQ(Member(pac, "title.bin"), "title script");

  EXPECT_FALSE(AdvFindDiscRoot(root, "VT2"));
  // A failed search clears the string, so the root found earlier cannot be used by mistake.
  EXPECT_EQ(root, "");
  plat::shell::SetDiscFolders({});
  EXPECT_FALSE(AdvFindDiscRoot(root, "VTULX"));
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedWhole) {
  PacWriter w(0);
  w.Add("keep.txt", "kept");
  ASSERT_TRUE(w.WriteTo("Good.pac"));

  PacWriter two(0);
  two.Add("one.txt", "11111").Add("two.txt", "22222");
  const std::vector<uint8_t> base = two.Build();
  // The damage is put in the second entry, with the first left valid. A reader that added entries
  // as it went would leave one.txt behind, and the count of 1 below would catch it.
  const size_t e1 = PacWriter::EntryOffset(1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Works on a copy of the good archive, so each case has exactly one changed field. The header
  // has the entry count at byte 4 and the method at byte 8.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = base;
    PutU32(b, at, v);
    return b;
  };
  cases.push_back({"entry count beyond the file", patched(4, 1000)});
  cases.push_back({"huge entry count", patched(4, 0xFFFFFFFFu)});
  cases.push_back({"offset outside the file", patched(e1 + PacWriter::kOffsetField, 5000)});
  // two.txt has 5 bytes at the end of the file, so a stored size of 6 reaches just one byte too
  // far.
  cases.push_back({"stored bytes past the end", patched(e1 + PacWriter::kStoredField, 6)});
  cases.push_back({"expanded size past the end", patched(e1 + PacWriter::kExpandedField, 0x7FFFFFFF)});
  cases.push_back({"unknown method", patched(8, 3)});
  cases.push_back({"header cut off", std::vector<uint8_t>(base.begin(), base.begin() + 10)});
  // The header takes 12 bytes and an entry 76, so this keeps the first entry whole and 40 bytes of
  // the second.
  cases.push_back({"table cut off", std::vector<uint8_t>(base.begin(), base.begin() + 12 + 76 + 40)});
  {
    PacWriter lz(1);
    // Three bytes hold one flag byte and at most one two-byte reference, which gives no more than
    // 18 bytes.
    lz.AddPacked("x", {0xFF, 'a', 'b'}, 1000);  // 3 bytes cannot expand to 1000
    cases.push_back({"LZSS expanded size beyond its bytes", lz.Build()});
    PacWriter hf(2);
    // The first bit is 1, so the tree has an internal root and each output byte costs at least one
    // code bit; 24 bits cannot carry 100000 of them.
    hf.AddPacked("x", {0x80, 0x20, 0x10}, 100000);
    cases.push_back({"Huffman expanded size beyond its bytes", hf.Build()});
  }
  for (const Case& c : cases) {
    PacArchive pac;
    ASSERT_TRUE(pac.AddPac("Good.pac"));
    ASSERT_TRUE(WriteBytes("Bad.pac", c.bytes));
    // Drops text captured so far, so the check at the end of the loop cannot be met by output from
    // adding the good archive.
    plat::debugcapture::Take();
    EXPECT_FALSE(pac.AddPac("Bad.pac")) << c.what;
    EXPECT_EQ(pac.Count(), 1u) << c.what;
    EXPECT_EQ(Member(pac, "keep.txt"), "kept") << c.what;
    EXPECT_NE(plat::debugcapture::Take(), "") << c.what;
  }
}

TEST_F(ArchiveTest, NameWithoutItsNulIsCutAt63Bytes) {
  PacWriter w(0);
  // 64 letters fill the name field and leave no room for a terminator. The reader must stop at 63
  // instead of running on into the fields after the name.
  w.Add(std::string(64, 'N'), "long");
  ASSERT_TRUE(w.WriteTo("Long.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("Long.pac"));
  ASSERT_EQ(pac.Count(), 1u);
  EXPECT_EQ(pac.Member(0).name, std::string(63, 'N'));
  EXPECT_EQ(Member(pac, std::string(63, 'n').c_str()), "long");
}

TEST_F(ArchiveTest, DamagedCompressedMemberFailsToOpen) {
  std::vector<uint8_t> data = Generated(5000, 200, 9);
  for (uint32_t method : {1u, 2u}) {
    PacWriter w(method);
    w.Add("m.dat", data);
    auto& packed = w.entries()[0].packed;
    packed.resize(packed.size() / 2);  // cut short, the sizes still fit the file
    ASSERT_TRUE(w.WriteTo("Cut.pac"));
    PacArchive pac;
    ASSERT_TRUE(pac.AddPac("Cut.pac")) << method;
    FileStream s;
    plat::debugcapture::Take();
    // For Huffman the byte count alone cannot show this damage: a block cut inside its codes still
    // decodes to the full size, and only the count of bits used tells that the input ran out.
    EXPECT_FALSE(s.OpenMember(&pac, "m.dat")) << method;
    EXPECT_NE(plat::debugcapture::Take(), "") << method;
  }
}

// --- LZSS ---

// The ring as the format describes it, one byte at a time.
std::vector<uint8_t> ReferenceLzss(const std::vector<uint8_t>& in, size_t outSize) {
  std::vector<uint8_t> ring(4096, 0), out;
  // Writing starts 18 bytes, the longest reference, before the end of the ring. Encoder and
  // decoder must agree on this start, because references name absolute ring positions.
  unsigned w = 4078;
  size_t i = 0;
  while (i < in.size()) {
    unsigned flags = in[i++];
    // Flags are taken from the lowest bit up: 1 is a literal byte, 0 a two-byte reference.
    for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (i >= in.size()) return out;
        uint8_t c = in[i++];
        if (out.size() < outSize) out.push_back(c);
        ring[w] = c;
        w = (w + 1) & 4095;
      } else {
        if (i + 1 >= in.size()) return out;
        // The position has 12 bits, the low eight in the first byte and the high four in the upper
        // half of the second. The lower half holds the length less 3, so lengths run from 3 to 18.
        // Bytes 0x10 0x02 give position 16 and length 5.
        unsigned p = in[i] | ((in[i + 1] & 0xF0u) << 4);
        unsigned len = (in[i + 1] & 0x0Fu) + 3;
        i += 2;
        for (unsigned k = 0; k < len; ++k) {
          // Each byte is read only after the one before it has been written to the ring. A
          // reference that overlaps the write position therefore repeats its own output, and
          // copying the block in one go would give other bytes.
          uint8_t c = ring[(p + k) & 4095];
          if (out.size() < outSize) out.push_back(c);
          ring[w] = c;
          w = (w + 1) & 4095;
        }
      }
    }
  }
  return out;
}

size_t Lzss(std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
  LzssDecoder d;
  return d.Decode(out.data(), out.size(), in.data(), in.size());
}

TEST(LzssDecoder, FirstReferenceCopiesZerosAndTheRingWraps) {
  std::vector<uint8_t> out(40, 0xAA);
  EXPECT_EQ(Lzss(out, {0x00, 0x10, 0x02}), 5u);  // ring position 16, 5 bytes, before any literal
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xAA}));

  // 18 literals fill ring positions 4078..4095; a reference of 18 at 4095 wraps
  // to 0, where it finds its own first byte; one at 4090 reads across the end.
  std::vector<uint8_t> in = {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0xFF, 'I', 'J', 'K', 'L', 'M', 'N', 'O',
                             'P', 0x03, 'Q', 'R', 0xFF, 0xFF, 0xFA, 0xF7};
  // The flag byte 0x03 marks Q and R as literals and the next two items as references. 0xFF 0xFF
  // is position 4095, length 18; 0xFA 0xF7 is position 4090, length 10, and starts at M, the 13th
  // literal.
  std::fill(out.begin(), out.end(), 0);
  ASSERT_EQ(Lzss(out, in), 18u + 18u + 10u - 6u);  // the output holds 40 bytes: the rest is dropped
  std::string s(out.begin(), out.end());
  EXPECT_EQ(s, "ABCDEFGHIJKLMNOPQR" + std::string(18, 'R') + "MNOP");
  std::vector<uint8_t> full(100);
  EXPECT_EQ(Lzss(full, in), 46u);
  EXPECT_EQ(std::string(full.begin() + 36, full.begin() + 46), "MNOPQRRRRR");
}

TEST(LzssDecoder, InputCutInsideAReferenceStopsBeforeIt) {
  std::vector<uint8_t> out(10, 0xEE);
  // The second flag bit asks for a reference, but only one of its two bytes is there, so just the
  // literal A comes out and the rest of the buffer stays untouched.
  EXPECT_EQ(Lzss(out, {0x01, 'A', 0x10}), 1u);
  EXPECT_EQ(out[1], 0xEE);
  EXPECT_EQ(Lzss(out, {0x01}), 0u);
  EXPECT_EQ(Lzss(out, {}), 0u);
}

TEST(LzssDecoder, MatchesTheRingOnGeneratedInput) {
  plat::Lcg r(77);
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> in;
    if (round % 2 == 0) {
      // Arbitrary bytes: references anywhere in the ring, overlapping copies.
      in.resize(static_cast<size_t>(r.Next() % 3000));
      for (auto& b : in) b = static_cast<uint8_t>(r.Next());
    } else {
      in = testsupport::LzssEncode(Generated(static_cast<size_t>(r.Next() % 9000), 1 + round, round));
    }
    // The output size is drawn apart from the input, so some rounds run out of room and others out
    // of input. The sizes are compared first, then only the bytes that were decoded.
    size_t outSize = static_cast<size_t>(r.Next() % 12000);
    std::vector<uint8_t> want = ReferenceLzss(in, outSize);
    std::vector<uint8_t> got(outSize);
    ASSERT_EQ(Lzss(got, in), want.size()) << round;
    got.resize(want.size());
    ASSERT_EQ(got, want) << round;
  }
}

TEST(LzssDecoder, TestEncoderRoundTrips) {
  // The sizes cover nothing at all, a single byte, less than the longest reference, exactly one
  // ring and many turns of the ring.
  for (size_t size : {0u, 1u, 17u, 4096u, 70000u}) {
    std::vector<uint8_t> data = Generated(size, 30, static_cast<uint32_t>(size));
    std::vector<uint8_t> packed = testsupport::LzssEncode(data);
    std::vector<uint8_t> back(data.size());
    EXPECT_EQ(Lzss(back, packed), data.size());
    EXPECT_EQ(back, data);
    // MaxExpanded works from the packed length alone, so it has to be an upper limit for real
    // data.
    EXPECT_LE(data.size(), LzssDecoder::MaxExpanded(packed.size()));
  }
}

// --- Huffman ---

std::vector<uint8_t> HuffEncode(const std::vector<uint8_t>& in) {
  HuffmanCodec c;
  // Encode stops at the capacity it is given, so the buffer must hold the worst case. 256
  // different bytes need 2559 tree bits and 2048 code bits, which is 576 bytes, exactly what this
  // size gives.
  std::vector<uint8_t> out(in.size() * 2 + 64);
  out.resize(c.Encode(out.data(), out.size(), in.data(), in.size()));
  return out;
}

std::string Bits(const std::vector<uint8_t>& b) {
  std::string s;
  for (uint8_t x : b)
    for (int k = 7; k >= 0; --k) s.push_back((x >> k) & 1 ? '1' : '0');
  return s;
}

TEST(HuffmanCodec, ExactCodesOfSmallBlocks) {
  // 1000 equal bytes: a lone leaf (bit 0, eight value bits) and no code bits.
  std::vector<uint8_t> same(1000, 0x41);
  std::vector<uint8_t> packed = HuffEncode(same);
  // Written out, the bits are 0 then 01000001, padded with zeros to two bytes. The number of
  // repeats is not in the block, so the decoder has to be told the output size.
  EXPECT_EQ(packed, (std::vector<uint8_t>{0x20, 0x80}));
  std::vector<uint8_t> back(1000);
  HuffmanCodec c;
  EXPECT_EQ(c.Decode(back.data(), back.size(), packed.data(), packed.size()), 1000u);
  EXPECT_EQ(back, same);

  // Tree in pre-order then codes; on equal counts the first value goes left.
  EXPECT_EQ(Bits(HuffEncode({'a', 'a', 'b'})), "1" "0" "01100010" "0" "01100001" "110" "00");
  // The tree takes 19 bits: one for the root and nine for each leaf. The codes 0 and 1 follow, and
  // three zero bits fill the third byte.
  EXPECT_EQ(Bits(HuffEncode({'a', 'b'})), "1" "0" "01100001" "0" "01100010" "01" "000");
  // Three equal counts: the heap pairs a with c first, then b with that node.
  EXPECT_EQ(Bits(HuffEncode({'a', 'b', 'c'})), "1" "0" "01100010" "1" "0" "01100001" "0" "01100011" "10" "0" "11"
                                               "000000");
  EXPECT_EQ(HuffEncode({}), (std::vector<uint8_t>{0x00, 0x00}));  // the leaf 0
  EXPECT_EQ(HuffmanCodec::EncodedSize(same.data(), same.size()), 2u);
}

TEST(HuffmanCodec, RoundTripsGeneratedBlocks) {
  plat::Lcg r(5);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> data;
    if (round == 0) {
      for (int v = 0; v < 256; ++v) data.push_back(static_cast<uint8_t>(v));  // every value once
    } else if (round == 1) {
      // Counts growing like Fibonacci numbers: a deep, one-sided tree.
      uint32_t a = 1, b = 1;
      // With 25 such counts each merge joins the running node with the next value, so the rarest
      // values get codes 24 bits long.
      for (int v = 0; v < 25; ++v) {
        data.insert(data.end(), a, static_cast<uint8_t>(v));
        uint32_t n = a + b;
        a = b;
        b = n;
      }
    } else {
      data = Generated(static_cast<size_t>(r.Next() % 20000), 1 + r.Next() % 256, static_cast<uint32_t>(round));
    }
    std::vector<uint8_t> packed = HuffEncode(data);
    std::vector<uint8_t> back(data.size());
    HuffmanCodec c;
    ASSERT_EQ(c.Decode(back.data(), back.size(), packed.data(), packed.size()), data.size()) << round;
    ASSERT_EQ(back, data) << round;
  }
}

TEST(HuffmanCodec, CapacityDropsTheRest) {
  std::vector<uint8_t> data = Generated(3000, 100, 1);
  std::vector<uint8_t> full = HuffEncode(data);
  std::vector<uint8_t> part(10);
  HuffmanCodec c;
  EXPECT_EQ(c.Encode(part.data(), part.size(), data.data(), data.size()), 10u);
  // The truncated output must equal the start of the full block, so running out of room changes
  // nothing already written.
  EXPECT_EQ(part, std::vector<uint8_t>(full.begin(), full.begin() + 10));
}

TEST(HuffmanCodec, InputUsedUpReadsAsOnesAndTheOutputIsBounded) {
  HuffmanCodec c;
  std::vector<uint8_t> out(5000);
  uint64_t bits = 0;
  EXPECT_EQ(c.Decode(out.data(), out.size(), nullptr, 0, &bits), 0u);  // empty: a tree of ones is damaged
  std::vector<uint8_t> ones(64, 0xFF);                                   // a tree of internal nodes only
  EXPECT_EQ(c.Decode(out.data(), out.size(), ones.data(), ones.size()), 0u);
  std::vector<uint8_t> data = Generated(5000, 256, 2);
  std::vector<uint8_t> packed = HuffEncode(data);
  // A leaf takes nine bits and starts with 0, so 160 bits hold only a few of the leaves. The ones
  // read after them keep opening internal nodes, and the tree never closes.
  EXPECT_EQ(c.Decode(out.data(), out.size(), packed.data(), 20), 0u);  // cut inside the tree

  // 'a' is code 0 and 'b' code 1: "ab", the three fill bits (0) and then the
  // ones past the end, bounded by the size asked for.
  const std::vector<uint8_t> ab = HuffEncode({'a', 'b'});
  std::vector<uint8_t> small(10);
  EXPECT_EQ(c.Decode(small.data(), small.size(), ab.data(), ab.size(), &bits), 10u);
  // The fill bits decode as three extra a's and the ones past the end as b's. Nothing in the block
  // marks where the data stops, so callers must pass the true size.
  EXPECT_EQ(std::string(small.begin(), small.end()), "abaaabbbbb");
  EXPECT_EQ(bits, 19u + 10u);  // 19 bits of tree, one per code
  EXPECT_EQ(c.Decode(small.data(), 2, ab.data(), ab.size(), &bits), 2u);
  EXPECT_EQ(bits, 21u);

  // Cut inside the codes, narrow and wide tables: every byte is written, those
  // before the cut are right, and the bits used tell that the input ran out.
  struct Case {
    size_t size, cut;
  };
  for (const Case& k : {Case{5000, 0}, Case{200000, 100}}) {
    std::vector<uint8_t> block = Generated(k.size, 256, 4), back(k.size, 0xEE);
    packed = HuffEncode(block);
    // A cut of 0 stands for half of the block; any other value is the number of bytes taken off
    // the end.
    const size_t held = k.cut ? packed.size() - k.cut : packed.size() / 2;
    EXPECT_EQ(c.Decode(back.data(), back.size(), packed.data(), held, &bits), k.size);
    // Bits read past the end are counted too, so a total above the bits held is the sign of a
    // truncated block, even though the returned size is full.
    EXPECT_GT(bits, uint64_t{held} * 8);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<long>(k.size / 3), block.begin()));
    // Whole: the bits end inside the last byte.
    EXPECT_EQ(c.Decode(back.data(), back.size(), packed.data(), packed.size(), &bits), k.size);
    EXPECT_EQ((bits + 7) / 8, packed.size());
    EXPECT_EQ(back, block);
  }
}

}  // namespace
