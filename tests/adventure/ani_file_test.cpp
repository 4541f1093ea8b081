// ".ani" animations: per-tick frame tables, cells drawn and scaled about their
// hot spots, the bank's counted entries, and damaged files refused.
#include "adventure/media/ani_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "engine/display/display.h"
#include "engine/sprites/bitmap_table.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/ani_files.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace hd = plat::dd::headless;

// A 4 x 4 sheet whose pixel (x, y) is red x * 60, green y * 60.
std::vector<uint8_t> Sheet() {
  fixtures::BmpLayout bmp;
  bmp.width = 4;
  bmp.height = 4;
  bmp.bitCount = 24;
  // Pixels go in row by row as blue, green, red. A row is 4 * 3 = 12 bytes, already a multiple of
  // four, so it needs no padding.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bmp.pixels.push_back(0);
      bmp.pixels.push_back(static_cast<uint8_t>(y * 60));
      bmp.pixels.push_back(static_cast<uint8_t>(x * 60));
    }
  return fixtures::MakeBmp(bmp);
}

// A small valid animation that the damaged cases alter one field at a time. A frame is x, y,
// width, height, then the hot spot; a key is a frame index and its ticks. Sequence 1 has no keys
// and sequence 2 opens with a key of 0 ticks, to cover both edge cases. Frame 2 is wider than the
// 4-pixel sheet and serves only for bounds.
fixtures::AniSpec Basic() {
  fixtures::AniSpec s;
  s.sheet = "Sheet.bmp";
  s.frames = {{0, 0, 2, 2, 0, 0}, {2, 0, 2, 2, 1, 1}, {0, 2, 20, 2, 10, 0}};
  s.sequences = {{{2, 3}, {0, 1}}, {}, {{1, 0}, {0, 2}, {1, 1}}};
  return s;
}

// Gives each test a fresh headless 640 x 480 display, an archive and an empty bank. Teardown
// empties the bank before it looks at the bitmap table, so a sheet reference leaked by any test
// fails that test.
class AniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
    hd::Reset();
    // Resets the global display state so that nothing from an earlier test reaches DD_Init.
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
  }
  void TearDown() override {
    bank_.Clear();
    pac_.Clear();
    for (int32_t i = 0; i < kBitmapCount; ++i) EXPECT_EQ(SPR_BitmapTable[i].refs, 0) << "bitmap " << i;
    DD_ReleaseAll();
    hd::Reset();
    plat::debugcapture::Enable(false);
  }
  // Packs the shared sheet along with the given members, since the animations name their sheet and
  // it is looked up in the same archive. A failed ASSERT returns from this function only; the
  // calling test still goes on.
  void Build(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    testsupport::PacWriter w;
    w.Add("Sheet.bmp", Sheet());
    for (const auto& [name, bytes] : members) w.Add(name, bytes);
    ASSERT_TRUE(w.WriteTo("ani.pac"));
    ASSERT_TRUE(pac_.AddPac("ani.pac"));
  }
  // Turns a sequence into the frame index shown at each tick. Cells are matched by address, which
  // works because CellAt hands out the same cell objects as Cell; -1 marks a tick whose cell
  // belongs to no frame.
  static std::vector<int32_t> Ticks(const AniFile& a, int32_t seq) {
    std::vector<int32_t> out;
    for (uint32_t t = 0; t < a.Duration(seq); ++t) {
      const SpriteCell* c = a.CellAt(seq, static_cast<int32_t>(t));
      int32_t index = -1;
      for (uint32_t f = 0; f < a.FrameCount(); ++f)
        if (a.Cell(static_cast<int32_t>(f)) == c) index = static_cast<int32_t>(f);
      out.push_back(index);
    }
    return out;
  }

  // Declared first, so it is destroyed last, after the archive and the bank.
  testsupport::TempFolder dir_{true};
  PacArchive pac_;
  AniBank bank_;
};

TEST_F(AniTest, PerTickFramesFollowTheKeys) {
  Build({{"a.ani", fixtures::MakeAni(Basic())}});
  AniFile* a = bank_.Acquire(&pac_, "a.ani", 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FrameCount(), 3u);
  EXPECT_EQ(a->SequenceCount(), 3u);
  // Key {2, 3} fills ticks 0 to 2 with frame 2, then {0, 1} gives tick 3 to frame 0.
  EXPECT_EQ(Ticks(*a, 0), (std::vector<int32_t>{2, 2, 2, 0}));
  EXPECT_EQ(a->Duration(1), 0u) << "a sequence without keys has no ticks";
  EXPECT_EQ(Ticks(*a, 2), (std::vector<int32_t>{0, 0, 1})) << "a key of 0 ticks shows none";
  // Start ticks are running sums of the durations 0, 2 and 1, so the empty key shares start 0 with
  // the key after it.
  EXPECT_EQ(a->Seq(2)->keyStart, (std::vector<uint32_t>{0, 0, 2}));
  // Tick 4 equals the duration and sequence 3 equals the count: both are the first values out of
  // range.
  EXPECT_EQ(a->CellAt(0, 4), nullptr);
  EXPECT_EQ(a->CellAt(3, 0), nullptr);
  EXPECT_EQ(a->CellAt(-1, 0), nullptr);
  EXPECT_EQ(a->Name(), "a.ani");
}

TEST_F(AniTest, CellsDrawAndScaleAboutTheirHotSpots) {
  Build({{"a.ani", fixtures::MakeAni(Basic())}});
  AniFile* a = bank_.Acquire(&pac_, "a.ani", 0);
  ASSERT_NE(a, nullptr);
  const SpriteCell* wide = a->Cell(2);
  RECT r;
  // A scale of 256 is full size. At 512 the hot spot offset 10 becomes 20 and the width 20 becomes
  // 40, giving 80 to 120; the height stays 2.
  wide->GetScaledBounds(&r, 100, 50, 512, 256);
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.bottom, 52);
  // Half size: offset 5 and width 10 give 95 to 105, and height 2 becomes 1.
  wide->GetScaledBounds(&r, 100, 50, 128, 128);
  EXPECT_EQ(r.left, 95);
  EXPECT_EQ(r.right, 105);
  EXPECT_EQ(r.bottom, 51);
  wide->GetBounds(&r, 100, 50);
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.right, 110);

  // Frame 1 (sheet 2..3, 0..1, hot spot 1, 1) drawn at (5, 5) covers 4..5.
  ImageSurface dst(8, 8, 0);
  ASSERT_EQ(dst.Lock(), 1);
  // A known background shows which pixels the draw left alone. The pitch counts pixels here, not
  // bytes.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dst.pixels[y * dst.pitch + x] = 0x1111;
  dst.Unlock();
  // Tick 2 of sequence 2 is frame 1, after two ticks of frame 0. Pixel (4, 4) then comes from
  // sheet (2, 0), red 120, and (5, 5) from sheet (3, 1), red 180 and green 60.
  EXPECT_EQ(a->DrawFrame(&dst, 5, 5, 2, 2, 0, 256), 1);
  std::vector<uint16_t> px(64);
  ASSERT_EQ(dst.ReadPixels(px.data(), 8, 8), 1);
  EXPECT_EQ(px[3 * 8 + 3], 0x1111);
  EXPECT_EQ(px[4 * 8 + 4], DD_PackColor(120, 0, 0));
  EXPECT_EQ(px[5 * 8 + 5], DD_PackColor(180, 60, 0));
  EXPECT_EQ(px[6 * 8 + 6], 0x1111);
  EXPECT_EQ(a->DrawFrame(&dst, 5, 5, 2, 3, 0, 256), 0) << "a tick past the sequence draws nothing";
}

TEST_F(AniTest, BankCountsReferencesAndKeysByTheNameWithoutFolder) {
  Build({{"a.ani", fixtures::MakeAni(Basic())}, {"Menu\\b.ani", fixtures::MakeAni(Basic())}});
  AniFile* a = bank_.Acquire(&pac_, "a.ani", 1);
  ASSERT_NE(a, nullptr);
  // The lookup ignores case, and the different last argument neither loads a second copy nor
  // changes the colour key set by the first call.
  EXPECT_EQ(bank_.Acquire(&pac_, "A.ANI", 0), a);
  EXPECT_EQ(bank_.References(a), 2);
  EXPECT_EQ(a->Sheet()->colorKey, 1);
  // The sheet is counted once per loaded animation, not once per Acquire.
  EXPECT_EQ(bank_.Sheets().References(a->Sheet()), 1);

  AniFile* b = bank_.Acquire(&pac_, "Menu\\b.ani", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name(), "b.ani");
  EXPECT_EQ(bank_.Acquire(&pac_, "Menu\\b.ani", 0), b) << "a name with a folder is found again";
  EXPECT_EQ(bank_.Count(), 2u);
  EXPECT_EQ(bank_.Sheets().Count(), 1u) << "both share one sheet";
  EXPECT_EQ(bank_.Sheets().References(a->Sheet()), 2);

  bank_.Release(a);
  EXPECT_EQ(bank_.References(a), 1);
  // The second release matches the second Acquire and drops the animation, while the sheet stays
  // because b still holds it.
  bank_.Release(a);
  EXPECT_EQ(bank_.References(a), 0);
  EXPECT_EQ(bank_.Count(), 1u);
  EXPECT_EQ(bank_.Sheets().References(b->Sheet()), 1);
  AniFile stranger;
  // Releasing an animation the bank does not hold must leave its counts alone.
  bank_.Release(&stranger);
  bank_.Release(b);
  bank_.Release(b);
  EXPECT_EQ(bank_.Count(), 0u);
  EXPECT_EQ(bank_.Sheets().Count(), 0u) << "the last animation gave its sheet back";
}

// Collects broken variants, packs them into one archive and loads them in turn through one bank.
// After each refusal the sheet count must be back at 0, which catches a load that fails after
// taking its sheet.
TEST_F(AniTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    fixtures::AniSpec s = Basic();
    s.magic[3] = 'X';
    cases.push_back({"magic without its NUL", fixtures::MakeAni(s)});
  }
  {
    fixtures::AniSpec s = Basic();
    // With three frames the valid indices are 0 to 2, so 3 is the first bad one.
    s.sequences[0][1].frame = 3;
    cases.push_back({"key frame past the frame count", fixtures::MakeAni(s)});
  }
  {
    fixtures::AniSpec s = Basic();
    // Twice 0x80000000 is 2^32, which a 32-bit sum would see as 0 ticks.
    s.sequences[2] = {{0, 0x80000000u}, {1, 0x80000000u}};
    cases.push_back({"durations whose sum wraps in 32 bits", fixtures::MakeAni(s)});
  }
  {
    // Each sequence alone is within bounds; together their tables would not be.
    fixtures::AniSpec s = Basic();
    // 64 sequences of a 32nd of the limit add up to about twice the limit.
    s.sequences.assign(64, {{0, AniFile::kMaxTicks / 32}});
    cases.push_back({"more ticks in all than an animation holds", fixtures::MakeAni(s)});
  }
  {
    fixtures::AniSpec s = Basic();
    s.sheet = "Missing.bmp";
    cases.push_back({"sheet missing", fixtures::MakeAni(s)});
  }
  {
    std::vector<uint8_t> v = fixtures::MakeAni(Basic());
    v.resize(v.size() - 4);
    cases.push_back({"last key cut short", v});
  }
  {
    std::vector<uint8_t> v = fixtures::MakeAni(Basic());
    fixtures::Put32(v, fixtures::kAniFrameCount, 0x10000000u);
    cases.push_back({"frame count beyond the file", v});
  }
  {
    std::vector<uint8_t> v = fixtures::MakeAni(Basic());
    // Skips the three 28-byte frame records to reach the key count of the first sequence.
    fixtures::Put32(v, fixtures::kAniFrames + 3 * 28, 0x7FFFFFFFu);
    cases.push_back({"key count beyond the file", v});
  }
  // The magic is intact here, so the refusal has to come from the length.
  cases.push_back({"header cut short", std::vector<uint8_t>{'A', 'N', 'I', 0, 0, 0}});
  std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
  for (size_t i = 0; i < cases.size(); ++i) members.emplace_back("bad" + std::to_string(i) + ".ani", cases[i].bytes);
  Build(members);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(bank_.Acquire(&pac_, members[i].first.c_str(), 0), nullptr) << cases[i].what;
    EXPECT_EQ(bank_.Sheets().Count(), 0u) << cases[i].what << ": the sheet is given back";
  }
  EXPECT_EQ(bank_.Count(), 0u);
  EXPECT_EQ(bank_.Acquire(&pac_, "nothing.ani", 0), nullptr);

  AniFile f;
  ImageSurface sheet(4, 4, 0);
  // Loads the bad key index without the bank, to check that a failed load leaves no frames behind.
  EXPECT_EQ(f.LoadBytes(cases[1].bytes.data(), cases[1].bytes.size(), "x", &sheet), 0);
  EXPECT_EQ(f.FrameCount(), 0u);
  const std::vector<uint8_t> good = fixtures::MakeAni(Basic());
  // The bytes are valid this time, so only the null sheet can cause the refusal.
  EXPECT_EQ(f.LoadBytes(good.data(), good.size(), "x", nullptr), 0) << "no sheet";
  EXPECT_EQ(f.Load(&pac_, "a.ani", &sheet), 0) << "member missing";
}

}  // namespace
