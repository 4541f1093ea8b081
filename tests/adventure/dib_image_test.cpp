// ".bmp" pictures in memory: reading with the palette and size rules, refusing
// hostile headers, writing screenshots, and the font sheets.
#include "adventure/images/dib_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/images/image_surface.h"
#include "engine/sprites/bitmap_table.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

using fixtures::BmpLayout;
using fixtures::MakeBmp;
using fixtures::Put32;

class DibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
  }
  void TearDown() override {
    plat::fs::InjectWriteFailureAfter(-1);
    plat::debugcapture::Enable(false);
  }
  // Loads from a copy of the bytes; the image is whatever Load leaves.
  static int Read(DibImage& img, std::vector<uint8_t> bytes) {
    // A stream that cannot be opened gives -1, distinct from the 0 of a refused picture, so the
    // tests for refusals cannot pass by accident.
    FileStream s;
    if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return -1;
    return img.Load(s, "test.bmp");
  }
  // The colours-used field and the number of entries written are separate, so the header can say 0
  // while a full table follows. Entry i holds blue i, green 255 - i and red i / 2; the pixels
  // count up from 0, starting at the top left.
  static BmpLayout Paletted(int w, int h, uint32_t clrUsed, size_t entries) {
    BmpLayout b;
    b.width = w;
    b.height = h;
    b.bitCount = 8;
    b.clrUsed = clrUsed;
    for (size_t i = 0; i < entries; ++i)
      b.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
    for (int i = 0; i < w * h; ++i) b.pixels.push_back(static_cast<uint8_t>(i));
    return b;
  }
  testsupport::TempFolder dir_{true};
};

TEST_F(DibTest, PaletteCounts) {
  DibImage img;
  // Colours used 0 in an 8-bit picture: the full table of 256.
  ASSERT_EQ(Read(img, MakeBmp(Paletted(3, 2, 0, 256))), 1);
  EXPECT_EQ(img.PaletteCount(), 256u);
  // The loaded header holds the resolved count, not the 0 from the file.
  EXPECT_EQ(img.Header()->clrUsed, 256u);
  // Entries take four bytes in the order blue, green, red, unused, so green is at offset 1 and has
  // the value 55.
  EXPECT_EQ(img.Palette()[4 * 200 + 1], 255 - 200) << "entry 200, green";
  EXPECT_EQ(img.Stride(), 4u);
  EXPECT_EQ(img.Size(), 8u);
  // The two rows are stored as 3 4 5 and 0 1 2, each padded to four bytes, so index 5 is the
  // second pixel of the top row.
  EXPECT_EQ(img.Pixels()[0], 3) << "bottom row stored first: the second row of the picture";
  EXPECT_EQ(img.Pixels()[5], 1);
  // A shorter table named by colours used.
  ASSERT_EQ(Read(img, MakeBmp(Paletted(3, 2, 16, 16))), 1);
  EXPECT_EQ(img.PaletteCount(), 16u);
  // 24 bits: no palette at all.
  BmpLayout rgb;
  rgb.width = 5;
  rgb.height = 3;
  rgb.pixels.assign(45, 0x7f);
  ASSERT_EQ(Read(img, MakeBmp(rgb)), 1);
  EXPECT_EQ(img.PaletteCount(), 0u);
  // Five pixels take 15 bytes, rounded up to 16; three such rows make 48.
  EXPECT_EQ(img.Stride(), 16u);
  EXPECT_EQ(img.Size(), 48u);
}

TEST_F(DibTest, ImageSizeZeroTakesFileSizeLessPixelOffset) {
  BmpLayout b = Paletted(6, 4, 0, 256);
  b.sizeImage = 0;
  const std::vector<uint8_t> f = MakeBmp(b);
  DibImage img;
  ASSERT_EQ(Read(img, f), 1);
  // The pixels start after 54 bytes of headers and 256 entries of four bytes, at 1078. The result
  // is also written back to the header, so later users never see the 0.
  EXPECT_EQ(img.Size(), f.size() - (54 + 1024));
  EXPECT_EQ(img.Header()->sizeImage, img.Size());
}

TEST_F(DibTest, HostileHeadersAreRefusedAndKeepTheImageHeld) {
  DibImage img;
  ASSERT_EQ(Read(img, MakeBmp(Paletted(2, 2, 0, 256))), 1);
  // The held picture is recognised by its buffer address: a refused load must not even reallocate
  // it.
  const uint8_t* before = img.Pixels();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> patch;
  };
  // The patched offsets are those of the file format: 2 file size, 14 info header size, 18 width,
  // 22 height, 28 depth, 30 compression, 34 image size, 46 colours used. The picture needs two
  // rows of 4 bytes, so an image size of 7 is one short. A count of 0x40000001 times four bytes
  // wraps to 4 in 32 bits, so it has to be refused before it is multiplied.
  const std::vector<Case> cases = {
      {"not BM", [](auto& f) { f[1] = 'X'; }},
      {"colours used 257", [](auto& f) { Put32(f, 46, 257); }},
      {"colours used 0x40000001", [](auto& f) { Put32(f, 46, 0x40000001); }},
      {"image size below stride x height", [](auto& f) { Put32(f, 34, 7); }},
      {"file size below the pixel offset", [](auto& f) { Put32(f, 34, 0); Put32(f, 2, 100); }},
      {"file size less offset below the rows", [](auto& f) { Put32(f, 34, 0); Put32(f, 2, 54 + 1024 + 4); }},
      {"truncated pixels", [](auto& f) { f.pop_back(); }},
      {"truncated palette", [](auto& f) { f.resize(54 + 100); }},
      {"truncated info header", [](auto& f) { f.resize(30); }},
      {"width 0", [](auto& f) { Put32(f, 18, 0); }},
      {"height 0", [](auto& f) { Put32(f, 22, 0); }},
      {"huge width", [](auto& f) { Put32(f, 18, 0x7fffffff); }},
      {"height of INT32_MIN", [](auto& f) { Put32(f, 22, 0x80000000u); }},
      {"depth 7", [](auto& f) { f[28] = 7; }},
      {"run-length compressed", [](auto& f) { Put32(f, 30, 1); }},
      {"info header of 12 bytes", [](auto& f) { Put32(f, 14, 12); }},
      {"info header longer than the file", [](auto& f) { Put32(f, 14, 0x10000); }},
  };
  for (const Case& c : cases) {
    // Each case patches a new copy, so only one fault is present at a time.
    std::vector<uint8_t> f = MakeBmp(Paletted(2, 2, 0, 256));
    c.patch(f);
    plat::debugcapture::Take();
    EXPECT_EQ(Read(img, f), 0) << c.what;
    // The name given to Load must appear in the report, so that a bad picture can be found.
    EXPECT_NE(plat::debugcapture::Take().find("test.bmp"), std::string::npos) << c.what << ": reported";
    EXPECT_EQ(img.Pixels(), before) << c.what;
    EXPECT_EQ(img.Width(), 2) << c.what;
  }
}

TEST_F(DibTest, PixelOffsetPassesOverAGap) {
  // A 24-bit picture whose pixels start 8 bytes after the header.
  BmpLayout b;
  b.width = 1;
  b.height = 1;
  b.pixels = {1, 2, 3};
  std::vector<uint8_t> f = MakeBmp(b);
  // Eight filler bytes go in after the 54 header bytes; the pixel offset becomes 62 and the file
  // size is raised to match. A reader that ignored the offset would return 0xee as the first
  // pixel.
  f.insert(f.begin() + 54, 8, 0xee);
  Put32(f, 10, 62);
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  DibImage img;
  ASSERT_EQ(Read(img, f), 1);
  EXPECT_EQ(img.Pixels()[0], 1);
  EXPECT_EQ(img.Pixels()[2], 3);
}

TEST_F(DibTest, CreateSizesAndStrides) {
  struct Case {
    int32_t w, h, bits;
    uint32_t stride, size;
  };
  // A row takes its bits rounded up to whole 32-bit words: 33 pixels of one bit need two words, so
  // 8 bytes, and 5 pixels of 24 bits need 120 bits, so 16 bytes.
  for (const Case& c : std::vector<Case>{{640, 480, 24, 1920, 921600},
                                         {5, 2, 24, 16, 32},  // the rows, not width raised to 4 pixels
                                         {1, 3, 24, 4, 12},
                                         {3, 1, 4, 4, 4},     // 12 bits still take a word
                                         {33, 1, 1, 8, 8},
                                         {3, 2, 16, 8, 16},
                                         {3, 2, 8, 4, 8}}) {
    DibImage img;
    ASSERT_EQ(img.Create(c.w, c.h, c.bits), 1) << c.w << "x" << c.h << "x" << c.bits;
    EXPECT_EQ(img.Stride(), c.stride) << c.w << "x" << c.bits;
    EXPECT_EQ(img.Size(), c.size) << c.w << "x" << c.bits;
    EXPECT_EQ(img.Header()->sizeImage, c.size);
    EXPECT_EQ(img.Header()->planes, 1);
  }
  DibImage img;
  EXPECT_EQ(img.Create(0, 4, 24), 0);
  // Create refuses a negative height, although Load accepts one and reads it as top row first.
  EXPECT_EQ(img.Create(4, -4, 24), 0);
  EXPECT_EQ(img.Create(4, 4, 12), 0);
  EXPECT_EQ(img.Create(kDibMaxSide + 1, 1, 24), 0);
  // Failed calls must leave the object without an image, not half set up.
  EXPECT_TRUE(img.Empty());
}

TEST_F(DibTest, ScreenshotWrittenAndReadBack) {
  DibImage shot;
  ASSERT_EQ(shot.Create(640, 480, 24), 1);
  // The row number is added because 1920 * 7 is a multiple of 128: without it, rows two apart
  // would be identical and a misplaced row could go unnoticed.
  for (uint32_t i = 0; i < shot.Size(); ++i) shot.Pixels()[i] = static_cast<uint8_t>(i * 7 + i / 1920);
  ASSERT_EQ(shot.SaveFile("Thum_000.bmp"), 1);
  const std::string file = dir_.ReadHostFile("Thum_000.bmp");
  // The 921600 pixel bytes and 54 bytes of headers.
  ASSERT_EQ(file.size(), 921654u);
  std::vector<uint8_t> bytes(file.begin(), file.end());
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // Fields such as the one at offset 2 are not aligned to four bytes, so they are copied out
  // instead of read through a pointer.
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
  EXPECT_EQ(u32(2), 921654u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(34), 921600u);
  DibImage back;
  FileStream s;
  ASSERT_TRUE(s.OpenFile("Thum_000.bmp", false));
  ASSERT_EQ(back.Load(s), 1);
  EXPECT_EQ(back.Width(), 640);
  EXPECT_EQ(back.Height(), 480);
  ASSERT_EQ(back.Size(), shot.Size());
  EXPECT_EQ(std::memcmp(back.Pixels(), shot.Pixels(), shot.Size()), 0);
  // A write that fails halfway keeps the previous file whole and says so.
  DibImage other;
  ASSERT_EQ(other.Create(2, 2, 24), 1);
  // The small picture's file is 54 + 16 = 70 bytes, so a failure after 30 falls inside its
  // headers. The earlier screenshot must remain byte for byte.
  plat::fs::InjectWriteFailureAfter(30);
  EXPECT_EQ(other.SaveFile("Thum_000.bmp"), 0);
  EXPECT_EQ(dir_.ReadHostFile("Thum_000.bmp"), file);
  EXPECT_EQ(DibImage().SaveFile("x.bmp"), 0) << "no image";
}

TEST_F(DibTest, PaletteIsWrittenAndReadBack) {
  DibImage img;
  ASSERT_EQ(Read(img, MakeBmp(Paletted(3, 2, 0, 256))), 1);
  ASSERT_EQ(img.SaveFile("p.bmp"), 1);
  const std::string file = dir_.ReadHostFile("p.bmp");
  // Headers, the full table of 256 entries, and two rows of 4 bytes.
  EXPECT_EQ(file.size(), 54u + 1024u + 8u);
  DibImage back;
  ASSERT_EQ(Read(back, std::vector<uint8_t>(file.begin(), file.end())), 1);
  EXPECT_EQ(std::memcmp(back.Palette(), img.Palette(), 1024), 0);
  EXPECT_EQ(std::memcmp(back.Pixels(), img.Pixels(), img.Size()), 0);
}

// --- on surfaces ----------------------------------------------------------------

class DibSurfaceTest : public DibTest {
 protected:
  void SetUp() override {
    // The base set-up selects the headless platform, which must be in force before the window and
    // display are reset and DD_Init creates the 16-bit screen.
    DibTest::SetUp();
    plat::win::headless::Reset();
    plat::dd::headless::Reset();
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
  }
  void TearDown() override {
    DD_ReleaseAll();
    plat::dd::headless::Reset();
    // A surface still alive at this point was not released by the test or the display, and fails
    // it.
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0);
    DibTest::TearDown();
  }
};

TEST_F(DibSurfaceTest, DepthsOntoASurfaceAndCaptureBack) {
  // One 2 x 2 picture in 1, 4, 8, 16, 24 and 32 bits: red, green / blue, white.
  const uint8_t rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    DibImage img;
    ASSERT_EQ(img.Create(2, 2, bits), 1);
    // Palette() gives read-only access, so the test casts that away to fill in the colours of a
    // picture it has just created.
    auto* pal = const_cast<uint8_t*>(img.Palette());
    for (int i = 0; i < 4; ++i) {
      const int x = i % 2, y = i / 2;
      uint8_t* row = img.Pixels() + (1 - y) * img.Stride();  // bottom row first
      if (bits <= 8) {
        // A one-bit picture has only two entries, so the first three colours all share entry 0.
        const int idx = bits == 1 ? (i == 3 ? 1 : 0) : i;
        // Table and pixel channels are stored blue first, hence the index 2 - c.
        for (int c = 0; c < 3; ++c) pal[4 * idx + c] = rgb[i][2 - c];
        // The leftmost pixel takes the highest bits: bit 7 for one-bit pictures, the upper four
        // bits for four-bit ones.
        if (bits == 1) row[0] |= static_cast<uint8_t>(idx << (7 - x));
        if (bits == 4) row[0] |= static_cast<uint8_t>(idx << (4 - 4 * x));
        if (bits == 8) row[x] = static_cast<uint8_t>(idx);
      } else if (bits == 16) {
        // Sixteen-bit pixels are 5-5-5 with red at bit 10, whatever the layout of the screen, so
        // drawing them has to convert.
        const uint16_t v = static_cast<uint16_t>(((rgb[i][0] >> 3) << 10) | ((rgb[i][1] >> 3) << 5) | (rgb[i][2] >> 3));
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      } else {
        for (int c = 0; c < 3; ++c) row[x * (bits / 8) + c] = rgb[i][2 - c];
      }
    }
    ImageSurface s(4, 4, 0);
    // At y = -1 the picture's top row falls outside, so only blue and white reach the surface, at
    // x 1 and 2 of row 0. The zeros checked beside and below them show that nothing else was
    // written.
    ASSERT_EQ(img.StretchToSurface(s.Surface(), 1, -1), 1);  // clipped at the top
    std::vector<uint16_t> px(16);
    ASSERT_EQ(s.ReadPixels(px.data(), 4, 4), 1);
    // The picture's second row lands on the first (1 bit: entry 0 was written
    // last with blue).
    EXPECT_EQ(px[1], DD_PackColor(0, 0, 255));
    EXPECT_EQ(px[2], DD_PackColor(255, 255, 255));
    EXPECT_EQ(px[4 + 1], 0);
    EXPECT_EQ(px[0], 0);
  }
  // Capture: 24 bits, bottom row first, channels widened by the masks.
  ImageSurface s(3, 2, 0);
  s.SetPixel(0, 0, DD_PackColor(255, 0, 0));
  s.SetPixel(2, 1, DD_PackColor(0, 0, 255));
  DibImage cap;
  ASSERT_EQ(cap.CaptureSurface(s.Surface()), 1);
  EXPECT_EQ(cap.Header()->bitCount, 24);
  EXPECT_EQ(cap.Stride(), 12u);
  // With two rows stored bottom first, the second stored row is the top of the picture.
  const uint8_t* top = cap.Pixels() + cap.Stride();
  // Full red is 31 in five bits and comes back as 31 << 3 = 248, not 255, so a capture does not
  // restore the original channel exactly.
  EXPECT_EQ(top[2], 248);  // red of (0, 0), widened from 5 bits
  EXPECT_EQ(top[0], 0);
  // Pixel (2, 1) starts at byte 2 * 3 = 6, blue first.
  EXPECT_EQ(cap.Pixels()[6], 248) << "blue of (2, 1) in the first stored row";
}

TEST_F(DibSurfaceTest, NegativeHeightStoresTheTopRowFirst) {
  BmpLayout b;
  b.width = 1;
  b.height = 2;
  b.pixels = {0, 0, 255, /* second row */ 255, 0, 0};  // red over blue
  std::vector<uint8_t> f = MakeBmp(b);  // stored bottom-up: blue first
  // Only the sign of the height changes; the stored bytes stay blue, then red, so a reader that
  // ignored the sign would draw red on top.
  Put32(f, 22, static_cast<uint32_t>(-2));
  DibImage img;
  ASSERT_EQ(Read(img, f), 1);
  // Height() keeps its sign, so callers that want a size must take the absolute value.
  EXPECT_EQ(img.Height(), -2);
  ImageSurface s(1, 2, 0);
  ASSERT_EQ(img.StretchToSurface(s.Surface(), 0, 0), 1);
  uint16_t px[2];
  ASSERT_EQ(s.ReadPixels(px, 1, 2), 1);
  EXPECT_EQ(px[0], DD_PackColor(0, 0, 255)) << "the first stored row is now the top";
  EXPECT_EQ(px[1], DD_PackColor(255, 0, 0));
}

TEST_F(DibSurfaceTest, FontSheetDrawsDigitsFromTheirCells) {
  // A 128 x 64 sheet of 8 x 8 cells, each cell filled with its row * 16 + column + 1.
  ImageSurface sheet(128, 64, 1);
  ASSERT_EQ(sheet.Lock(), 1);
  // Cell values run from 1 to 128, so a 0 on the target always means that nothing was drawn there.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) sheet.pixels[y * sheet.pitch + x] = static_cast<uint16_t>((y / 8) * 16 + x / 8 + 1);
  sheet.Unlock();
  FontSheet font;
  ASSERT_EQ(font.Init(&sheet, 8, 8, 7), 1);
  ImageSurface dst(40, 10, 0);
  // The literal is split because a hexadecimal escape would otherwise take in the digit after it.
  font.DrawText(&dst, "10\x80" "1", 2, 1, 0, 256);
  std::vector<uint16_t> px(400);
  ASSERT_EQ(dst.ReadPixels(px.data(), 40, 10), 1);
  // The cell is found from the character code: '1' is 0x31, so row 3, column 1, with value 50.
  EXPECT_EQ(px[1 * 40 + 2], 3 * 16 + 1 + 1) << "'1': column 1, row 3";
  EXPECT_EQ(px[1 * 40 + 9], 3 * 16 + 0 + 1) << "'0' 7 pixels on";
  // Cells are 8 wide but the advance is 7, so the '0' drawn at x = 9 reaches x = 16, where the
  // next character begins. Its 49 is still there, so byte 0x80 did not overwrite it.
  EXPECT_EQ(px[1 * 40 + 16], 3 * 16 + 0 + 1) << "byte 0x80 draws nothing";
  EXPECT_EQ(px[1 * 40 + 23], 3 * 16 + 1 + 1) << "but still advances";
  EXPECT_EQ(px[0], 0);
}

}  // namespace
