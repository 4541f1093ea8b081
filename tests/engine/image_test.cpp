/*
 * Writes small GRP and BMP files, loads them through the engine and compares the pixels that
 * arrive on a surface, in 565 and in 555 format. Load joins the steps: it makes a surface from the
 * file, copies it out with Pixels and releases it, and an empty result stands for a refused file.
 * The last two tests leave the loaders: one draws a parsed picture with clipping, the other
 * carries surfaces over a change of display. Init has to run before the first surface, and again
 * after DD_ReleaseAll.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/display/display.h"
#include "engine/display/image.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace hd = plat::dd::headless;
using fixtures::BmpLayout;

// SetUp leaves the display down, because each test picks its pixel format through Init.
class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    // The headless display is global: its format, pitch padding and injected failures would carry
    // over into the next test without the resets here and in TearDown.
    hd::Reset();
    g_Display = DisplayState{};
    SYS_InitDataPath();  // the start-up folder is the test's folder
  }
  void TearDown() override {
    DD_ReleaseAll();
    hd::Reset();
    EXPECT_EQ(plat::dd::LiveSurfaceCount(), 0) << "a surface was leaked";
  }
  void Init(bool is565) {
    hd::SetFormat565(is565);
    // Makes rows 6 bytes longer than their pixels, so code that takes width * 2 for the pitch
    // gives wrong pixels.
    hd::SetPitchPadding(6);
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& data) {
    ASSERT_TRUE(plat::fs::AtomicReplace(name, data.data(), data.size()));
  }
  // Loads a file into a surface and returns its pixels, rows packed.
  std::vector<uint16_t> Load(const std::string& name, int32_t* w = nullptr, int32_t* h = nullptr) {
    int32_t lw = 0, lh = 0;
    DDSurface* s = DD_LoadImageSurface(name, 0, &lw, &lh);
    if (w) *w = lw;
    if (h) *h = lh;
    if (!s) return {};
    std::vector<uint16_t> px = Pixels(s);
    DD_ReleaseSurface(s);
    return px;
  }
  static std::vector<uint16_t> Pixels(DDSurface* s) {
    DDSurfaceDesc d;
    EXPECT_EQ(DD_Lock(s, &d), 0);
    std::vector<uint16_t> out;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x)
        out.push_back(reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch)[x]);
    DD_Unlock(s);
    return out;
  }
  // Being a member, it exists before SetUp looks for the start-up folder and is removed after
  // TearDown.
  testsupport::TempFolder folder_{true};
};

// One pixel of every kind, in both formats: the zero rule of each source.
TEST_F(Images, ZeroRuleOfEverySource) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint16_t want565, want555;
  };
  std::vector<uint8_t> pal8(768, 0);
  pal8[3 * 7 + 0] = 255;  // index 7: red
  pal8[3 * 9 + 2] = 5;    // index 9: (0, 0, 5) packs to 0
  // One index byte, then the 768 palette bytes: in a GRP the palette follows the pixels.
  auto grp8 = [&](uint8_t idx) {
    std::vector<uint8_t> body(1 + 768);
    body[0] = idx;
    std::copy(pal8.begin(), pal8.end(), body.begin() + 1);
    return fixtures::MakeGrp('1', 8, 1, 1, body);
  };
  BmpLayout b8{1, 1, 8, 0, {}, 0, {}};
  b8.palette.assign(256, {0, 0, 0});
  b8.palette[7] = {255, 0, 0};
  auto bmp8 = [&](uint8_t idx) {
    BmpLayout s = b8;
    s.pixels = {idx};
    return fixtures::MakeBmp(s);
  };
  auto bmp24 = [](uint8_t b, uint8_t g, uint8_t r) { return fixtures::MakeBmp({1, 1, 24, 0, {}, 0, {b, g, r}}); };
  auto bmp16 = [](uint16_t p) {
    return fixtures::MakeBmp({1, 1, 16, 0, {}, 0, {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)}});
  };
  auto grp16 = [](uint16_t depth, uint16_t p) {
    return fixtures::MakeGrp('2', depth, 1, 1, {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)});
  };
  // 0x8000 has no colour bits, so in 565 it packs to 0 and becomes 1, while 555 passes it on.
  // 0x0020 is the lowest of six green bits; 555 has five, so it is lost there and becomes 1.
  // 0x7fff widens to 0xffdf, the sixth green bit being filled with 0.
  const Case cases[] = {
      {"grp 8 index 255", grp8(255), 0, 0},
      {"grp 8 black", grp8(0), 1, 1},
      {"grp 8 red", grp8(7), 0xf800, 0x7c00},
      {"grp 8 packs to 0", grp8(9), 1, 1},
      {"grp 24 (0,0,5)", fixtures::MakeGrp('1', 24, 1, 1, {0, 0, 5}), 1, 1},
      {"grp 24 black", fixtures::MakeGrp('1', 24, 1, 1, {0, 0, 0}), 0, 0},
      {"grp 24 white", fixtures::MakeGrp('1', 24, 1, 1, {255, 255, 255}), 0xffff, 0x7fff},
      {"grp 15 bit 15 only", grp16(15, 0x8000), 1, 0x8000},
      {"grp 15 green", grp16(15, 0x03e0), 0x07c0, 0x03e0},
      {"grp 16 low green", grp16(16, 0x0020), 0x0020, 1},
      {"grp 16 white", grp16(16, 0xffff), 0xffff, 0x7fff},
      {"bmp 8 index 255", bmp8(255), 0, 0},
      {"bmp 8 black", bmp8(0), 1, 1},
      {"bmp 8 red", bmp8(7), 0xf800, 0x7c00},
      {"bmp 24 (0,0,5) stays 0", bmp24(0, 0, 5), 0, 0},
      {"bmp 24 blue", bmp24(255, 0, 0), 0x001f, 0x001f},
      {"bmp 16 black stays 0", bmp16(0), 0, 0},
      {"bmp 16 as 555", bmp16(0x7fff), 0xffdf, 0x7fff},
  };
  for (bool is565 : {true, false}) {
    Init(is565);
    for (const Case& c : cases) {
      // The loader goes by the extension, so the file's first letter picks the name.
      const bool bmp = c.file[0] == 'B';
      const std::string name = bmp ? "p.bmp" : "p.grp";
      Write(name, c.file);
      const std::vector<uint16_t> px = Load(name);
      ASSERT_EQ(px.size(), 1u) << c.what;
      EXPECT_EQ(px[0], is565 ? c.want565 : c.want555) << c.what << (is565 ? " 565" : " 555");
    }
    DD_ReleaseAll();
  }
}

TEST_F(Images, GrpRawAndPackedBodiesGiveTheSameImage) {
  Init(true);
  std::vector<uint8_t> body;
  // Pixels are stored low byte first. Pixel 9 has 9 * 40 = 360, cut to 0x68, as its low byte and
  // 0x80 + 9 as its high byte, giving 0x8968.
  for (int i = 0; i < 5 * 3; ++i) {
    body.push_back(static_cast<uint8_t>(i * 40));
    body.push_back(static_cast<uint8_t>(i < 8 ? 0 : 0x80 + i));
  }
  Write("raw.grp", fixtures::MakeGrp('1', 16, 5, 3, body));
  Write("packed.GRP", fixtures::MakeGrp('2', 16, 5, 3, body));
  int32_t w = 0, h = 0;
  const std::vector<uint16_t> raw = Load("raw.grp", &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  ASSERT_EQ(raw.size(), 15u);
  EXPECT_EQ(raw[9], 0x8900 | 0x68);
  EXPECT_EQ(Load("packed.GRP"), raw);
}

TEST_F(Images, GrpLoaderRefusesBadFiles) {
  Init(true);
  // The header takes 13 bytes, with the depth at 3, the width at 5 and the height at 9; the body
  // is 4 x 2 pixels of 2 bytes.
  const std::vector<uint8_t> good = fixtures::MakeGrp('1', 16, 4, 2, std::vector<uint8_t>(16, 7));
  auto patched = [&](size_t at, uint32_t v, int bytes) {
    std::vector<uint8_t> f = good;
    if (bytes == 2) fixtures::Put16(f, at, static_cast<uint16_t>(v));
    else fixtures::Put32(f, at, v);
    return f;
  };
  std::vector<uint8_t> shortBody = good;
  shortBody.pop_back();
  std::vector<uint8_t> packedBig = fixtures::MakeGrp('2', 16, 4, 2, std::vector<uint8_t>(16, 7));
  fixtures::Put32(packedBig, 5, 8);  // header now says 8 x 2: the stream is too small
  std::vector<uint8_t> packedCut = fixtures::MakeGrp('2', 8, 4, 2, std::vector<uint8_t>(8 + 768, 1));
  packedCut.resize(packedCut.size() - 2);
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"magic", patched(0, 'X', 2)},
      {"depth 12", patched(3, 12, 2)},
      {"depth 32", patched(3, 32, 2)},
      {"width 0", patched(5, 0, 4)},
      {"negative height", patched(9, 0xfffffffe, 4)},
      {"product over 32 bits", [&] {
         // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would pass for an empty picture.
         std::vector<uint8_t> f = patched(5, 0x10000, 4);
         fixtures::Put32(f, 9, 0x10000);
         return f;
       }()},
      {"body shorter than the header says", shortBody},
      {"packed raw size differs from the header", packedBig},
      {"packed stream cut", packedCut},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
  };
  for (const auto& c : cases) {
    Write("bad.grp", c.file);
    GrpImage img;
    EXPECT_EQ(GRP_Load("bad.grp", img), 0) << c.what;
    EXPECT_TRUE(img.body.empty()) << c.what;
    EXPECT_EQ(DD_LoadImageSurface("bad.grp", 0, nullptr, nullptr), nullptr) << c.what;
  }
  EXPECT_EQ(DD_GetSurfaceCount(), 0);
  // Extensions: ".grp" in any case; ".BMP" is neither a ".bmp" nor a ".grp".
  Write("ok.gRp", good);
  EXPECT_EQ(Load("ok.gRp").size(), 8u);
  Write("pic.BMP", fixtures::MakeBmp({1, 1, 24, 0, {}, 0, {1, 2, 3}}));
  EXPECT_TRUE(Load("pic.BMP").empty());
  Write("ok.dat", good);
  GrpImage img;
  EXPECT_EQ(GRP_Load("ok.dat", img), 0);
}

TEST_F(Images, BmpLoaderRefusesBadFiles) {
  Init(true);
  BmpLayout layout{3, 2, 8, 0, {{10, 20, 30}, {40, 50, 60}}, 2, {0, 1, 0, 1, 1, 1}};
  const std::vector<uint8_t> good = fixtures::MakeBmp(layout);
  // Two headers, two palette entries of 4 bytes, and two rows of 3 pixels, each padded to 4.
  ASSERT_EQ(good.size(), 14u + 40 + 8 + 8);
  Write("good.bmp", good);
  // Shows that the unpatched file loads, so each refusal below comes from its own change.
  ASSERT_EQ(Load("good.bmp").size(), 6u);
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> f = good;
    fixtures::Put32(f, at, v);
    return f;
  };
  std::vector<uint8_t> cut = good;
  cut.pop_back();
  // Here the size field agrees with the shortened file, so the loss shows in the pixel rows alone;
  // in cut the field itself gives it away.
  std::vector<uint8_t> cutAndSized = patched(fixtures::kBmpSize, static_cast<uint32_t>(good.size() - 1));
  cutAndSized.pop_back();
  std::vector<uint8_t> rle = patched(fixtures::kBmpInfo + 16, 1);
  // 0x40000000 entries of 4 bytes make 2^32, which wraps to 0 in 32 bits. The colour table lies at
  // 54..61, so an offset of 58 would read its second entry as pixels.
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"bfSize below 14", patched(fixtures::kBmpSize, 10)},
      {"bfSize beyond the file", patched(fixtures::kBmpSize, static_cast<uint32_t>(good.size() + 1))},
      {"file cut", cut},
      {"bits cut", cutAndSized},
      {"colour table count beyond the block", patched(fixtures::kBmpInfo + 32, 0x40000000)},
      {"bits offset beyond the file", patched(fixtures::kBmpOffBits, 0x7ffffff0)},
      {"bits offset inside the colour table", patched(fixtures::kBmpOffBits, 14 + 40 + 4)},
      {"header size beyond the block", patched(fixtures::kBmpInfo, 0x1000)},
      {"width 0", patched(fixtures::kBmpInfo + 4, 0)},
      {"negative height", patched(fixtures::kBmpInfo + 8, 0xffffffff)},
      {"compressed bits", rle},
      {"not a bitmap", patched(0, 0x0000)},
  };
  for (const auto& c : cases) {
    Write("bad.bmp", c.file);
    DibBlock dib;
    EXPECT_EQ(DD_ReadBmpFile("bad.bmp", dib), 0) << c.what;
    EXPECT_TRUE(dib.data.empty()) << c.what;
    EXPECT_EQ(DD_LoadImageSurface("bad.bmp", 0, nullptr, nullptr), nullptr) << c.what;
  }
  EXPECT_EQ(DD_GetSurfaceCount(), 0);

  // A table of two entries: an index past it shows black (1), never memory.
  layout.pixels = {0, 1, 200, 255, 1, 0};
  Write("ok.bmp", fixtures::MakeBmp(layout));
  // (10, 20, 30) in 565 is 10 >> 3 = 1, 20 >> 2 = 5 and 30 >> 3 = 3, each moved to its place.
  const uint16_t c0 = 0x0800 | 0x00a0 | 0x03, c1 = 0x2800 | 0x0180 | 0x07;
  EXPECT_EQ(Load("ok.bmp"), (std::vector<uint16_t>{c0, c1, 1, 0, c1, c0}));
}

TEST_F(Images, BmpPixelsAreReadFromTheirOffset) {
  Init(true);
  std::vector<uint8_t> f = fixtures::MakeBmp({2, 1, 24, 0, {}, 0, {255, 0, 0, 0, 0, 255}});
  // Move the bits 6 bytes further and say so in the header.
  const uint32_t off = 14 + 40;
  // A loader that worked out the pixels' place from the header sizes would read this filler. The
  // size field has to grow as well, or the last 6 bytes would lie outside the declared file.
  f.insert(f.begin() + off, 6, 0xAB);
  fixtures::Put32(f, fixtures::kBmpOffBits, off + 6);
  fixtures::Put32(f, fixtures::kBmpSize, static_cast<uint32_t>(f.size()));
  Write("gap.bmp", f);
  EXPECT_EQ(Load("gap.bmp"), (std::vector<uint16_t>{0x001f, 0xf800}));
}

TEST_F(Images, SzddCompressedBmpReadsAsItsContent) {
  Init(true);
  BmpLayout layout{9, 7, 24, 0, {}, 0, {}};
  // Runs of six equal bytes, broken at each multiple of 5, give the packer both repeats and single
  // bytes.
  for (int i = 0; i < 9 * 7 * 3; ++i) layout.pixels.push_back(static_cast<uint8_t>(i % 5 == 0 ? 0x20 : (i / 6) % 4 * 60));
  const std::vector<uint8_t> plain = fixtures::MakeBmp(layout);
  const std::vector<uint8_t> packed = fixtures::SzddCompress(plain);
  ASSERT_LT(packed.size(), plain.size());
  Write("plain.bmp", plain);
  // Same extension as the plain file, so the compression has to be recognised from the content.
  Write("packed.bmp", packed);
  const std::vector<uint16_t> want = Load("plain.bmp");
  ASSERT_EQ(want.size(), 63u);
  EXPECT_EQ(Load("packed.bmp"), want);
  // A damaged compressed body is refused.
  std::vector<uint8_t> cut = packed;
  cut.resize(cut.size() - 3);
  Write("cut.bmp", cut);
  EXPECT_TRUE(Load("cut.bmp").empty());
}

TEST_F(Images, OverlongNamesAreRefusedNotCut) {
  Init(true);
  Write("a.bmp", fixtures::MakeBmp({1, 1, 24, 0, {}, 0, {1, 2, 3}}));
  // Builds a path of 300 characters, a dot, a row of slashes and a.bmp, that still names the file
  // just written; its length is the reason to refuse it.
  std::string name(300, '/');
  name.replace(name.size() - 5, 5, "a.bmp");
  name[0] = '.';
  EXPECT_EQ(DD_LoadImageSurface(name, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(Load("a.bmp").size(), 1u);
}

TEST_F(Images, DrawClipsToTheSurfaceAndLeavesItUnlocked) {
  Init(true);
  std::vector<uint8_t> body;
  for (int i = 0; i < 16; ++i) {
    body.push_back(static_cast<uint8_t>(i + 1));
    body.push_back(0);
  }
  GrpImage img;
  // The file bytes are a temporary gone after this statement, so img has to hold its own copy. 13
  // is the header size, and a type '1' body is stored unpacked.
  ASSERT_EQ(GRP_Parse(fixtures::MakeGrp('1', 16, 4, 4, body).data(), 13 + body.size(), img), 1);
  DDSurface* s = DD_CreateSurface(3, 3, 1);
  ASSERT_TRUE(s);
  GRP_DrawToSurface(s, 3, 0, img, nullptr);  // x at the width: nothing
  // Pixels locks the surface and checks the result, which also shows that the draw left it
  // unlocked.
  EXPECT_EQ(Pixels(s), std::vector<uint16_t>(9, 0));
  const RECT src{-1, 1, 9, 9};  // left -1 moves x by 1; right and bottom cut to the image
  GRP_DrawToSurface(s, -2, 0, img, &src);
  // x becomes -1: source columns 1.. land at 0; rows 1.. at 0.
  EXPECT_EQ(Pixels(s), (std::vector<uint16_t>{6, 7, 8, 10, 11, 12, 14, 15, 16}));
  DD_ReleaseSurface(s);
}

TEST_F(Images, BackupsKeepPixelsAndKeyAcrossARecreation) {
  Init(true);
  DDSurface* keyed = DD_CreateSurface(5, 3, 1);
  DDSurface* plain = DD_CreateSurface(2, 2, 0);
  ASSERT_TRUE(keyed && plain);
  DD_SetColorKey(keyed, 0);
  const RECT r{1, 1, 4, 2};
  DD_FillRect(keyed, &r, 0xabcd);
  DD_FillRect(plain, nullptr, 0x1111);
  const std::vector<uint16_t> keyedPx = Pixels(keyed);

  SurfaceBackup* kb = DD_SaveSurface(keyed);
  SurfaceBackup* pb = DD_SaveSurface(plain);
  ASSERT_TRUE(kb && pb);
  // 16 bytes of header, then the rows packed together without the pitch padding.
  ASSERT_EQ(kb->data.size(), 16u + 5 * 3 * 2);
  DD_ReleaseSurface(keyed);
  DD_ReleaseSurface(plain);
  // The new surfaces get another pitch than the saved ones had, so the restore has to place its
  // rows by the new one.
  hd::SetPitchPadding(30);
  ASSERT_EQ(DD_Recreate(640, 480, 16, 1), 1);

  // A failed lock leaves the backup and no surface behind.
  hd::InjectFailure(hd::Op::Lock, 0);
  EXPECT_EQ(DD_RestoreSurface(kb), nullptr);
  ASSERT_TRUE(kb);
  EXPECT_EQ(DD_GetSurfaceCount(), 0);

  keyed = DD_RestoreSurface(kb);
  plain = DD_RestoreSurface(pb);
  ASSERT_TRUE(keyed && plain);
  // A successful restore clears the caller's pointer; after the failed one it was still set, which
  // is what made the second try possible.
  EXPECT_FALSE(kb || pb);
  EXPECT_EQ(Pixels(keyed), keyedPx);
  EXPECT_EQ(Pixels(plain), std::vector<uint16_t>(4, 0x1111));
  DDSurfaceDesc d;
  DD_GetDesc(keyed, &d);
  EXPECT_TRUE(d.hasColorKey);
  EXPECT_EQ(d.colorKeyLow, 0);
  // The memory kind comes back with the surface: keyed was created with 1, system memory, and
  // plain with 0, video memory.
  EXPECT_EQ(d.memory, plat::dd::Memory::System);
  DD_GetDesc(plain, &d);
  EXPECT_FALSE(d.hasColorKey);
  EXPECT_EQ(d.memory, plat::dd::Memory::Video);
  EXPECT_EQ(DD_GetSurfaceCount(), 2);
  DD_ReleaseSurface(keyed);
  DD_ReleaseSurface(plain);
}

}  // namespace
