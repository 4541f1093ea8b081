// Adventure ".fnt" fonts: glyph lookup by code, the nine styles, vertical
// clipping, the gradients over the drawn rows, and damaged fonts.
#include "adventure/text/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/images/image_surface.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/font_files.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace hd = plat::dd::headless;

constexpr uint16_t kBack = 0x0841;

// Glyph pixels: 'A' is value 3 everywhere; 'B' has value 3 in column 0,
// 2 in column 1, 1 in column 2, 0 in column 3; 0xB1 (half-width kana) puts
// 3 on its row-number column; 0x8140 and 0xE040 are full-width blocks of 3;
// 'R' marks each row r with value 3 in column r % 4 only.
int Pixel(uint32_t code, int row, int col) {
  switch (code) {
    case 'A': return 3;
    case 'B': return 3 - col % 4;
    case 0xB1: return col == row % 4 ? 3 : 0;
    case 0x8140:
    case 0xE040: return 3;
    case 'R': return col == row % 4 ? 3 : 0;
    default: return 0;
  }
}

// In both pixel formats of the display.
class FontTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
    hd::Reset();
    hd::SetFormat565(GetParam());
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    bytes_ = fixtures::MakeAdvFnt(4, 8, {'A', 'B', 'R', 0xB1, 0x8140, 0xE040}, Pixel);
    ASSERT_EQ(font_.ReadBytes(bytes_.data(), bytes_.size()), 1);
    surface_ = std::make_unique<ImageSurface>(32, 16, 0);
    Clear();
  }
  void TearDown() override {
    surface_.reset();
    DD_ReleaseAll();
    hd::Reset();
    plat::debugcapture::Enable(false);
  }
  void Clear() {
    ASSERT_EQ(surface_->Lock(), 1);
    for (int y = 0; y < surface_->height; ++y)
      for (int x = 0; x < surface_->width; ++x) surface_->pixels[y * surface_->pitch + x] = kBack;
    surface_->Unlock();
  }
  uint16_t Px(int x, int y) {
    std::vector<uint16_t> v(32 * 16);
    EXPECT_EQ(surface_->ReadPixels(v.data(), 32, 16), 1);
    return v[static_cast<size_t>(y * 32 + x)];
  }
  // Rows (top to bottom) of column x that differ from the background.
  std::vector<int> InkRows(int x) {
    std::vector<int> rows;
    for (int y = 0; y < 16; ++y)
      if (Px(x, y) != kBack) rows.push_back(y);
    return rows;
  }

  std::vector<uint8_t> bytes_;
  BitmapFont font_;
  std::unique_ptr<ImageSurface> surface_;
};

TEST_P(FontTest, CodesPickTheirTablesAndWidths) {
  EXPECT_EQ(font_.width, 4u);
  EXPECT_EQ(font_.height, 8u);
  const uint16_t ink = DD_PackColor(255, 255, 255);
  // 'A' (4 wide), half-width kana (4 wide), a full-width block of each table
  // (8 wide): x advances 4, 4, 8, 8.
  EXPECT_EQ(font_.DrawText(surface_.get(), "A\xB1\x81\x40\xE0\x40", 1, 2, ink, 0, 0), 1);
  for (int x : {1, 4, 9, 16, 17, 24}) EXPECT_EQ(InkRows(x), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9})) << x;
  EXPECT_EQ(Px(0, 5), kBack);
  EXPECT_EQ(Px(25, 5), kBack);
  // The kana's row r (from the top) has its ink in column r % 4.
  EXPECT_EQ(Px(5 + 0, 2), ink);
  EXPECT_EQ(Px(5 + 1, 3), ink);
  EXPECT_EQ(Px(5 + 3, 5), ink);
  EXPECT_EQ(Px(5 + 2, 2), kBack);
}

TEST_P(FontTest, StylesWriteTheirPixelValues) {
  const uint16_t c1 = DD_PackColor(128, 128, 128), c2 = DD_PackColor(0, 0, 255);
  const uint16_t dark = DD_PackColor(64, 64, 64), light = DD_PackColor(192, 192, 192);
  struct Case {
    int32_t style;
    uint16_t v3, v2, v1;  // kBack: left alone; 1 = a gradient colour
  };
  const Case cases[] = {
      {0, c1, kBack, kBack}, {1, c1, c2, kBack}, {2, c1, c2, c2},  {3, 1, kBack, kBack}, {4, 1, c2, kBack},
      {5, 1, c2, c2},        {6, 1, kBack, kBack}, {7, 1, c2, kBack}, {8, 1, c2, c2},       {9, kBack, kBack, kBack},
  };
  for (const Case& c : cases) {
    Clear();
    font_.DrawText(surface_.get(), "BA", 0, 0, c1, c2, c.style);
    const uint16_t got[3] = {Px(0, 7), Px(1, 7), Px(2, 7)};
    const uint16_t want[3] = {c.v3, c.v2, c.v1};
    for (int i = 0; i < 3; ++i) {
      if (want[i] == 1) {
        EXPECT_NE(got[i], kBack) << "style " << c.style << " value " << 3 - i;
      } else {
        EXPECT_EQ(got[i], want[i]) << "style " << c.style << " value " << 3 - i;
      }
    }
    EXPECT_EQ(Px(3, 7), kBack) << "value 0 is never drawn";
    if (c.style == 9) {
      EXPECT_EQ(Px(4, 7), kBack) << "style 9 draws nothing";
    }
    if (c.style >= 3 && c.style <= 5) {
      EXPECT_EQ(Px(0, 7), dark) << "the bottom row is the darkened colour";
      EXPECT_EQ(Px(0, 0), DD_PackColor(176, 176, 176)) << "the top row 7/8 of the way";
    }
    if (c.style >= 6 && c.style <= 8) {
      EXPECT_EQ(Px(0, 7), dark);
      EXPECT_EQ(Px(0, 3), light) << "the middle row is the lightened colour";
      EXPECT_EQ(Px(0, 0), DD_PackColor(96, 96, 96));
    }
  }
}

TEST_P(FontTest, ClippingKeepsTheRightRowsAndSpreadsTheGradient) {
  const uint16_t ink = DD_PackColor(255, 255, 255);
  surface_->SetClip(0, 4, 32, 12);
  // Half above the clip top: only the glyph's lower rows (4..5 of y = -2).
  font_.DrawText(surface_.get(), "R", 0, -2, ink, 0, 0);
  EXPECT_EQ(InkRows(0), (std::vector<int>{}));
  EXPECT_EQ(InkRows(2), (std::vector<int>{4})) << "row 6 of the glyph";
  EXPECT_EQ(InkRows(3), (std::vector<int>{5}));
  Clear();
  // Half below the clip bottom: the upper rows, the right ones.
  font_.DrawText(surface_.get(), "R", 0, 8, ink, 0, 0);
  EXPECT_EQ(InkRows(0), (std::vector<int>{8}));
  EXPECT_EQ(InkRows(3), (std::vector<int>{11}));
  EXPECT_EQ(InkRows(1), (std::vector<int>{9}));
  Clear();
  // The gradient runs from dark to light over the 4 drawn rows only.
  const uint16_t c1 = DD_PackColor(128, 128, 128);
  font_.DrawText(surface_.get(), "A", 0, 8, c1, 0, 3);
  EXPECT_EQ(Px(0, 11), DD_PackColor(64, 64, 64));
  EXPECT_EQ(Px(0, 10), DD_PackColor(96, 96, 96));
  EXPECT_EQ(Px(0, 8), DD_PackColor(160, 160, 160));
  Clear();
  font_.DrawText(surface_.get(), "A", 0, 20, ink, 0, 0);
  font_.DrawText(surface_.get(), "A", 0, -20, ink, 0, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(InkRows(x), (std::vector<int>{})) << "glyphs outside the clip";
  // Past the right edge nothing is written (and nothing outside the surface).
  surface_->SetClip(0, 0, 32, 16);
  font_.DrawText(surface_.get(), "AAA", 26, 0, ink, 0, 0);
  EXPECT_EQ(InkRows(31), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  font_.DrawText(surface_.get(), "A", -2, 0, ink, 0, 0);
  EXPECT_EQ(InkRows(1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_P(FontTest, DamagedFontsAndTexts) {
  const uint16_t ink = DD_PackColor(255, 255, 255);
  // A string ending on a lead byte stops there.
  EXPECT_EQ(font_.DrawText(surface_.get(), "A\x81", 0, 0, ink, 0, 0), 1);
  EXPECT_EQ(InkRows(4), (std::vector<int>{}));
  EXPECT_EQ(font_.DrawText(surface_.get(), "", 0, 0, ink, 0, 0), 1) << "an empty string still locks once";
  // A glyph offset outside the glyph data draws nothing for that character.
  std::vector<uint8_t> v = bytes_;
  fixtures::Put32(v, fixtures::AdvFntOffsetEntry('A'), 0xFFFFFFF0u);
  fixtures::Put32(v, fixtures::AdvFntOffsetEntry('B'), static_cast<uint32_t>(v.size() - fixtures::kAdvFntGlyphData - 4));
  BitmapFont bad;
  ASSERT_EQ(bad.ReadBytes(v.data(), v.size()), 1);
  Clear();
  bad.DrawText(surface_.get(), "ABR", 0, 0, ink, 0, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(InkRows(x), (std::vector<int>{})) << x;
  EXPECT_FALSE(InkRows(8).empty()) << "the next character still lands where it belongs";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> b = bytes_;
    b[3] = 'X';
    cases.push_back({"magic", b});
  }
  {
    std::vector<uint8_t> b = bytes_;
    b.resize(b.size() - 1);
    cases.push_back({"glyph data cut short", b});
  }
  {
    std::vector<uint8_t> b = bytes_;
    b.resize(20000);
    cases.push_back({"tables cut short", b});
  }
  {
    std::vector<uint8_t> b = bytes_;
    fixtures::Put32(b, 44, 0xFFFFFFFFu);
    cases.push_back({"glyph size beyond any font", b});
  }
  {
    std::vector<uint8_t> b = bytes_;
    fixtures::Put32(b, 40, 100000);
    cases.push_back({"glyph height beyond any font", b});
  }
  testsupport::TempFolder dir(true);
  testsupport::PacWriter w;
  w.Add("good.fnt", bytes_);
  for (size_t i = 0; i < cases.size(); ++i) w.Add("bad" + std::to_string(i) + ".fnt", cases[i].bytes);
  ASSERT_TRUE(w.WriteTo("fnt.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("fnt.pac"));
  for (size_t i = 0; i < cases.size(); ++i) {
    BitmapFont f(&pac, ("bad" + std::to_string(i) + ".fnt").c_str());
    EXPECT_FALSE(f.Loaded()) << cases[i].what;
    EXPECT_EQ(f.DrawText(surface_.get(), "AB", 0, 0, ink, 0, 0), 1) << "a font without glyphs draws nothing";
  }
  BitmapFont missing(&pac, "none.fnt");
  EXPECT_FALSE(missing.Loaded());
  BitmapFont good(&pac, "good.fnt");
  EXPECT_TRUE(good.Loaded());
  EXPECT_EQ(good.height, 8u);
  EXPECT_EQ(good.Load(&pac, "bad0.fnt"), 0);
  EXPECT_FALSE(good.Loaded()) << "a failed load leaves no glyph data";
  Clear();
  good.DrawText(surface_.get(), "A", 0, 0, ink, 0, 0);
  EXPECT_EQ(InkRows(0), (std::vector<int>{}));
}

INSTANTIATE_TEST_SUITE_P(Formats, FontTest, ::testing::Bool());

}  // namespace
