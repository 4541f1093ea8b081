// Every public blit member through its own name, on display surfaces: one row
// of four pixels with a transparent source pixel, drawn twice: unmirrored and
// keyed, then mirrored left-right and unkeyed. The expected pixels are worked
// out by hand from the per-pixel rules (565), so a member that reaches the
// wrong kernel, level or slice, drops its mode word or its keyed flag shows.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/display/blit.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/window.h"

namespace {

namespace hd = plat::dd::headless;

using Row = std::array<uint16_t, 4>;

// Source: white, transparent, mid grey, 0x1234 (red 2, green 17, blue 20).
constexpr Row kSource{0xffff, 0x0000, 0x8410, 0x1234};
// Destination: black, dark grey, red, cyan.
constexpr Row kDest{0x0000, 0x4208, 0xf800, 0x07ff};

// Bundles what a blit may need so that members with different parameter lists can share one table.
// Each table entry picks the fields its member takes and adds fixed levels or colours itself.
// DD_Blt and DD_BltNoise have no mode, for example, and the silhouette and half colour members
// have no keyed flag.
struct Call {
  DDSurface* dst;
  DDSurface* src;
  RECT* rect;  // the scaled members' destination, 0, 0, 4, 1
  // Value 1 asks for left-right mirroring and 0 for none; the table uses no other value.
  uint32_t mode;
  int32_t keyed;
};

// One member with the rows it must leave on kDest. The numbers can be followed channel by channel.
// DD_BltFade at 20 turns 0x1234 into 0x094c: red 2 * 20 / 32 = 1, blue 20 * 20 / 32 = 12, and
// green 17 is taken as five bits, 8 * 20 / 32 = 5, and doubled to 10. Green counts as five bits in
// this rule, since white gives green 38 and not 39.
struct MemberCase {
  const char* name;
  std::function<int32_t(const Call&)> blit;
  // For DD_BltHalf this is 0x7bef, 0x4208, 0xba08, 0x0cf9. White over black halves to 0x7bef. The
  // transparent pixel leaves the dark grey alone. Grey over red gives red 8 + 15 = 23, green 16
  // and blue 8, which is 0xba08. A lost keyed flag would show in column 1. In the software scaled
  // members the untouched pixel is column 2 instead, because they sample source columns 0, 0, 1,
  // 2.
  Row keyed;     // mode 0, keyed 1
  // Here source 0 counts as a colour for the members that heed the flag. For DD_BltHalf the row is
  // 0x090a, 0x630c, 0x7800, 0x7fde: black mixed with 0x1234, dark grey with mid grey (4 + 8 = 12
  // in red), red halved by source 0, and cyan mixed with white. The software scaled members read
  // source columns 2, 1, 0, 0 in this run, so DD_BltStretchHalf shows the halved dark grey 0x2104
  // in column 1.
  Row mirrored;  // mode 1 (mirror left-right), keyed 0
};

// A 1:1 scaled blit samples source columns 0, 0, 1, 2; a scaled stipple
// counts its columns in destination order without the screen parity.
const MemberCase kMembers[] = {
    {"DD_Blt", [](const Call& c) { return DD_Blt(c.dst, 0, 0, c.src, nullptr, c.keyed); },
     {0xffff, 0x4208, 0x8410, 0x1234}, {0xffff, 0x0000, 0x8410, 0x1234}},
    {"DD_BltMirror", [](const Call& c) { return DD_BltMirror(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0xffff, 0x4208, 0x8410, 0x1234}, {0x1234, 0x8410, 0x0000, 0xffff}},
    {"DD_BltStretch", [](const Call& c) { return DD_BltStretch(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0xffff, 0x4208, 0x8410, 0x1234}, {0x1234, 0x8410, 0x0000, 0xffff}},
    // Stipple level 8: at a point the screen pixels with x + y odd.
    {"DD_BltMesh", [](const Call& c) { return DD_BltMesh(c.dst, 0, 0, c.src, nullptr, 8, c.mode, c.keyed); },
     {0x0000, 0x4208, 0xf800, 0x1234}, {0x1234, 0x4208, 0x0000, 0x07ff}},
    {"DD_BltStretchMesh",
     [](const Call& c) { return DD_BltStretchMesh(c.dst, c.rect, c.src, nullptr, 8, c.mode, c.keyed); },
     {0xffff, 0x4208, 0xf800, 0x07ff}, {0x0000, 0x0000, 0xf800, 0xffff}},
    {"DD_BltAlpha", [](const Call& c) { return DD_BltAlpha(c.dst, 0, 0, c.src, nullptr, 16, c.mode, c.keyed); },
     {0x7bcf, 0x4208, 0xba08, 0x0cd9}, {0x090a, 0x630c, 0x7800, 0x7fdf}},
    {"DD_BltStretchAlpha",
     [](const Call& c) { return DD_BltStretchAlpha(c.dst, c.rect, c.src, nullptr, 16, c.mode, c.keyed); },
     {0x7bcf, 0x9cd3, 0xf800, 0x45d7}, {0x4208, 0x2104, 0xfbcf, 0x7fdf}},
    // Additive level 20: slice 52.
    {"DD_BltAddLevel", [](const Call& c) { return DD_BltAddLevel(c.dst, 0, 0, c.src, nullptr, 20, c.mode, c.keyed); },
     {0x9cd3, 0x4208, 0xfa8a, 0x0fdf}, {0x094c, 0x9492, 0xf800, 0x9fdf}},
    {"DD_BltStretchAddLevel",
     [](const Call& c) { return DD_BltStretchAddLevel(c.dst, c.rect, c.src, nullptr, 20, c.mode, c.keyed); },
     {0x9cd3, 0xdedb, 0xf800, 0x57df}, {0x528a, 0x4208, 0xfcd3, 0x9fdf}},
    {"DD_BltTable", [](const Call& c) { return DD_BltTable(c.dst, 0, 0, c.src, nullptr, 10, c.mode, c.keyed); },
     {0x4a49, 0x4208, 0xd145, 0x0ddb}, {0x0886, 0x528a, 0xa800, 0x4fdf}},
    {"DD_BltStretchTable",
     [](const Call& c) { return DD_BltStretchTable(c.dst, c.rect, c.src, nullptr, 10, c.mode, c.keyed); },
     {0x4a49, 0x7bcf, 0xf800, 0x2e9a}, {0x2945, 0x2945, 0xfa49, 0x4fdf}},
    {"DD_BltHalf", [](const Call& c) { return DD_BltHalf(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x7bef, 0x4208, 0xba08, 0x0cf9}, {0x090a, 0x630c, 0x7800, 0x7fde}},
    {"DD_BltStretchHalf",
     [](const Call& c) { return DD_BltStretchHalf(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x7bef, 0x9cf3, 0xf800, 0x45f7}, {0x4208, 0x2104, 0xf3ef, 0x7fde}},
    {"DD_BltAdd", [](const Call& c) { return DD_BltAdd(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0xf7de, 0x4208, 0xf410, 0x17de}, {0x1214, 0xc618, 0xf000, 0xf7de}},
    {"DD_BltStretchAdd",
     [](const Call& c) { return DD_BltStretchAdd(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0xf7de, 0xf7de, 0xf800, 0x87de}, {0x8410, 0x4208, 0xf7de, 0xf7de}},
    {"DD_BltAddHalf", [](const Call& c) { return DD_BltAddHalf(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x73ce, 0x4208, 0xf208, 0x07de}, {0x010a, 0x8410, 0xf000, 0x77de}},
    {"DD_BltStretchAddHalf",
     [](const Call& c) { return DD_BltStretchAddHalf(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x73ce, 0xb5d6, 0xf800, 0x47de}, {0x4208, 0x4208, 0xf3ce, 0x77de}},
    {"DD_BltAddQuarter", [](const Call& c) { return DD_BltAddQuarter(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x31c6, 0x4208, 0xf104, 0x07de}, {0x0084, 0x630c, 0xf000, 0x37de}},
    {"DD_BltStretchAddQuarter",
     [](const Call& c) { return DD_BltStretchAddQuarter(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x31c6, 0x73ce, 0xf800, 0x27de}, {0x2104, 0x4208, 0xf1c6, 0x37de}},
    {"DD_BltSub", [](const Call& c) { return DD_BltSub(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x4208, 0x7000, 0x05eb}, {0x0000, 0x0000, 0xf820, 0x0021}},
    {"DD_BltStretchSub",
     [](const Call& c) { return DD_BltStretchSub(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x0000, 0xf800, 0x03ef}, {0x0000, 0x4a28, 0x0000, 0x0021}},
    {"DD_BltSubHalf", [](const Call& c) { return DD_BltSubHalf(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x4208, 0xb000, 0x0ef5}, {0x0000, 0x0820, 0xf820, 0x0431}},
    {"DD_BltStretchSubHalf",
     [](const Call& c) { return DD_BltStretchSubHalf(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x0000, 0xf800, 0x05f7}, {0x0000, 0x4a28, 0x8000, 0x0431}},
    {"DD_BltSubQuarter", [](const Call& c) { return DD_BltSubQuarter(c.dst, 0, 0, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x4208, 0xd000, 0x0f7b}, {0x0000, 0x2924, 0xf820, 0x0639}},
    {"DD_BltStretchSubQuarter",
     [](const Call& c) { return DD_BltStretchSubQuarter(c.dst, c.rect, c.src, nullptr, c.mode, c.keyed); },
     {0x0000, 0x1862, 0xf800, 0x06fb}, {0x0000, 0x4a28, 0xc000, 0x0639}},
    // Silhouette and 50 percent colour skip source 0 whatever the caller.
    {"DD_BltSilhouette", [](const Call& c) { return DD_BltSilhouette(c.dst, 0, 0, c.src, nullptr, 0x7777, c.mode); },
     {0x7777, 0x4208, 0x7777, 0x7777}, {0x7777, 0x7777, 0xf800, 0x7777}},
    {"DD_BltStretchSilhouette",
     [](const Call& c) { return DD_BltStretchSilhouette(c.dst, c.rect, c.src, nullptr, 0x7777, c.mode); },
     {0x7777, 0x7777, 0xf800, 0x7777}, {0x7777, 0x4208, 0x7777, 0x7777}},
    {"DD_BltHalfColor", [](const Call& c) { return DD_BltHalfColor(c.dst, 0, 0, c.src, nullptr, 0x7777, c.mode); },
     {0x3bab, 0x4208, 0xb3ab, 0x3f9a}, {0x3bab, 0x5caf, 0xf800, 0x3f9a}},
    {"DD_BltStretchHalfColor",
     [](const Call& c) { return DD_BltStretchHalfColor(c.dst, c.rect, c.src, nullptr, 0x7777, c.mode); },
     {0x3bab, 0x5caf, 0xf800, 0x3f9a}, {0x3bab, 0x4208, 0xb3ab, 0x3f9a}},
    // Fade 20 darkens (channel x 20 / 32, at least 1), 45 goes toward white.
    {"DD_BltFade", [](const Call& c) { return DD_BltFade(c.dst, 0, 0, c.src, nullptr, 20, c.mode, c.keyed); },
     {0x9cd3, 0x4208, 0x528a, 0x094c}, {0x094c, 0x528a, 0x0000, 0x9cd3}},
    {"DD_BltStretchFade",
     [](const Call& c) { return DD_BltStretchFade(c.dst, c.rect, c.src, nullptr, 45, c.mode, c.keyed); },
     {0xffdf, 0xffdf, 0xf800, 0xbdd7}, {0xbdd7, 0x738e, 0xffdf, 0xffdf}},
    // Brightness 62: lighten by 31 at a point (M1), a white silhouette scaled
    // (which skips source 0 even unkeyed).
    {"DD_BltBright 62", [](const Call& c) { return DD_BltBright(c.dst, 0, 0, c.src, nullptr, 62, c.mode, c.keyed); },
     {0xf7de, 0x4208, 0xf7de, 0xf7de}, {0xf7de, 0xf7de, 0xf7de, 0xf7de}},
    {"DD_BltStretchBright 62",
     [](const Call& c) { return DD_BltStretchBright(c.dst, c.rect, c.src, nullptr, 62, c.mode, c.keyed); },
     {0xffff, 0xffff, 0xf800, 0xffff}, {0xffff, 0x4208, 0xffff, 0xffff}},
    // Brightness 10 is darken 10; 40 is lighten 9.
    {"DD_BltBright 10", [](const Call& c) { return DD_BltBright(c.dst, 0, 0, c.src, nullptr, 10, c.mode, c.keyed); },
     {0x5aab, 0x4208, 0x0000, 0x0020}, {0x0020, 0x0000, 0x0000, 0x5aab}},
    {"DD_BltStretchBright 40",
     [](const Call& c) { return DD_BltStretchBright(c.dst, c.rect, c.src, nullptr, 40, c.mode, c.keyed); },
     {0xf7de, 0xf7de, 0xf800, 0xc658}, {0xc658, 0x4248, 0xf7de, 0xf7de}},
    {"DD_BltDarken", [](const Call& c) { return DD_BltDarken(c.dst, 0, 0, c.src, nullptr, 12, c.mode, c.keyed); },
     {0x6b2d, 0x4208, 0x0000, 0x0022}, {0x0022, 0x0000, 0x0000, 0x6b2d}},
    {"DD_BltStretchDarken",
     [](const Call& c) { return DD_BltStretchDarken(c.dst, c.rect, c.src, nullptr, 25, c.mode, c.keyed); },
     {0xce79, 0xce79, 0xf800, 0x5aaa}, {0x5aaa, 0x0000, 0xce79, 0xce79}},
    {"DD_BltLighten", [](const Call& c) { return DD_BltLighten(c.dst, 0, 0, c.src, nullptr, 5, c.mode, c.keyed); },
     {0xf7de, 0x4208, 0xa554, 0x3358}, {0x3358, 0xa554, 0x2144, 0xf7de}},
    {"DD_BltStretchLighten",
     [](const Call& c) { return DD_BltStretchLighten(c.dst, c.rect, c.src, nullptr, 17, c.mode, c.keyed); },
     {0xf7de, 0xf7de, 0xf800, 0xf7de}, {0xf7de, 0x8450, 0xf7de, 0xf7de}},
    {"DD_BltBrightRGB",
     [](const Call& c) { return DD_BltBrightRGB(c.dst, 0, 0, c.src, nullptr, 0, 31, 62, c.mode, c.keyed); },
     {0x07df, 0x4208, 0x041f, 0x021f}, {0x021f, 0x041f, 0x0000, 0x07df}},
    {"DD_BltStretchBrightRGB",
     [](const Call& c) { return DD_BltStretchBrightRGB(c.dst, c.rect, c.src, nullptr, 10, 40, 62, c.mode, c.keyed); },
     {0x4fdf, 0x4fdf, 0xf800, 0x2d1f}, {0x2d1f, 0x0240, 0x4fdf, 0x4fdf}},
    // Per-channel alpha clamps to 0..31 (-5, 16, 40: slices 0, 16, 31).
    {"DD_BltAlphaRGB",
     [](const Call& c) { return DD_BltAlphaRGB(c.dst, 0, 0, c.src, nullptr, -5, 16, 40, c.mode, c.keyed); },
     {0x03df, 0x4208, 0xfa10, 0x04d4}, {0x0114, 0x4310, 0x0000, 0x07df}},
    {"DD_BltStretchAlphaRGB",
     [](const Call& c) { return DD_BltStretchAlphaRGB(c.dst, c.rect, c.src, nullptr, 8, 24, 31, c.mode, c.keyed); },
     {0x3ddf, 0x6e5f, 0xf800, 0x24d0}, {0x2310, 0x3080, 0xfddf, 0x3fdf}},
    // Per-channel additive clamps to 0..63 (0, 32, 70: slices 32, 64, 95).
    {"DD_BltAddRGB",
     [](const Call& c) { return DD_BltAddRGB(c.dst, 0, 0, c.src, nullptr, 0, 32, 70, c.mode, c.keyed); },
     {0x07df, 0x4208, 0xfc1f, 0x07df}, {0x021f, 0x461f, 0xf800, 0x07df}},
    {"DD_BltStretchAddRGB",
     [](const Call& c) { return DD_BltStretchAddRGB(c.dst, c.rect, c.src, nullptr, 16, -3, 63, c.mode, c.keyed); },
     {0x781f, 0xba1f, 0xf800, 0x47df}, {0x401f, 0x4208, 0xf81f, 0x7fdf}},
    {"DD_BltTableRGB",
     [](const Call& c) { return DD_BltTableRGB(c.dst, 0, 0, c.src, nullptr, 3, 31, 50, c.mode, c.keyed); },
     {0x17d1, 0x4208, 0xec09, 0x0a1f}, {0x0a0b, 0x4411, 0xe000, 0x17df}},
    {"DD_BltStretchTableRGB",
     [](const Call& c) { return DD_BltStretchTableRGB(c.dst, c.rect, c.src, nullptr, 0, 60, 12, c.mode, c.keyed); },
     {0x06cb, 0x47d0, 0xf800, 0x07d9}, {0x0386, 0x0205, 0xfecb, 0x07df}},
    // Multiply by 16 / 32 (565 green as six bits); mirror bits ignored.
    {"DD_BltMultiply",
     [](const Call& c) { return DD_BltMultiply(c.dst, 0, 0, c.src, nullptr, 16, c.mode, c.keyed); },
     {0x7bef, 0x4208, 0x4208, 0x090a}, {0x7bef, 0x0000, 0x4208, 0x090a}},
    // Scaled multiply: opaque whatever keyed says, mirrored by the stretch.
    {"DD_BltStretchMultiply",
     [](const Call& c) {
       // The whole source row, passed as an explicit rect where the other entries pass nullptr.
       // The stretch is done on a temporary surface, so source 0 arrives as black and is drawn
       // even with keyed set: column 1 is 0x0000 in the keyed row, while DD_BltMultiply keeps
       // 0x4208 there.
       const RECT s{0, 0, 4, 1};
       return DD_BltStretchMultiply(c.dst, c.rect, c.src, &s, 16, c.mode, c.keyed);
     },
     {0x7bef, 0x0000, 0x4208, 0x090a}, {0x090a, 0x4208, 0x0000, 0x7bef}},
    // Noise at level 0 copies; keyed is its skip-transparent flag.
    {"DD_BltNoise", [](const Call& c) { return DD_BltNoise(c.dst, 0, 0, c.src, nullptr, 0, c.keyed); },
     {0xffff, 0x4208, 0x8410, 0x1234}, {0xffff, 0x0000, 0x8410, 0x1234}},
};

// Holds one source and one destination surface of 4 by 1 pixels for the whole table. The source is
// written once in SetUp and never drawn to; the destination is written anew for each call, so the
// rows do not depend on the order of the table.
class BlitMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    hd::Reset();
    // The expected rows are 565 values and would be wrong in the other layout, so the format is
    // fixed here before DD_Init sets up the display.
    hd::SetFormat565(true);
    g_Display = DisplayState{};
    int32_t fs = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fs), 1);
    src_ = DD_CreateSurface(4, 1, 1);
    dst_ = DD_CreateSurface(4, 1, 1);
    ASSERT_NE(src_, nullptr);
    ASSERT_NE(dst_, nullptr);
    // The hardware members take the transparent colour from the source surface, so it has to be
    // set there. With key 0 source column 1 is transparent for them, just as it is for the
    // software members.
    DD_SetColorKey(src_, 0);
    Store(src_, kSource);
    // Wider than the surfaces, so the clip cuts nothing and all four columns are tested.
    DD_SetClip(0, 0, 640, 480);
  }
  void TearDown() override {
    DD_ReleaseSurface(src_);
    DD_ReleaseSurface(dst_);
    DD_ReleaseAll();
    hd::Reset();
  }
  static void Store(DDSurface* s, const Row& row) {
    DDSurfaceDesc d;
    ASSERT_EQ(DD_Lock(s, &d), 0);
    // Indexing without the pitch is right only because the surfaces have a single row. With a
    // second row the address would need y * (pitch / 2), as in the tests on padded surfaces.
    for (size_t i = 0; i < row.size(); ++i) d.pixels[i] = row[i];
    DD_Unlock(s);
  }
  static Row Load(DDSurface* s) {
    Row row{};
    DDSurfaceDesc d;
    // A row that appears nowhere in the table, so a failed lock makes the comparison fail instead
    // of passing on leftover data.
    if (DD_Lock(s, &d) != 0) return Row{0xdead, 0xdead, 0xdead, 0xdead};
    for (size_t i = 0; i < row.size(); ++i) row[i] = d.pixels[i];
    DD_Unlock(s);
    return row;
  }
  // Draws one member once and returns the four pixels. The member's return value is not looked at;
  // the pixels alone decide.
  Row Run(const MemberCase& m, uint32_t mode, int32_t keyed) {
    // Needed before each call, because the blending members read the destination. Without it the
    // mirrored run would blend onto the result of the keyed run.
    Store(dst_, kDest);
    // Made new for each call because the software scaled members may trim the rect they are given,
    // and a trimmed rect would shrink the next draw.
    RECT rect{0, 0, 4, 1};
    m.blit(Call{dst_, src_, &rect, mode, keyed});
    return Load(dst_);
  }

  DDSurface* src_ = nullptr;
  DDSurface* dst_ = nullptr;
};

// Pixels are compared exactly, since near relatives differ by very little. DD_BltAlpha at 16 and
// DD_BltHalf both lay white over black at about half strength, but give 0x7bcf and 0x7bef: green
// 30 against 31. A tolerance of one step would hide a call that reaches the wrong one of the two.
// To add a member, add its entry to the table with both rows worked out from kSource and kDest;
// this loop picks it up.
TEST_F(BlitMembers, EveryMemberDrawsItsRuleThroughItsName) {
  for (const MemberCase& m : kMembers) {
    // All members share the two checks below, so without the trace a failure would not say which
    // one it belongs to. The checks do not stop the loop, so one run reports every member that is
    // off.
    SCOPED_TRACE(m.name);
    EXPECT_EQ(Run(m, 0, 1), m.keyed) << "unmirrored, keyed";
    // Mode and flag both change between the two runs. A member that ignores its mode returns the
    // unmirrored order: DD_BltMirror would give 0xffff, 0x0000, 0x8410, 0x1234 where 0x1234,
    // 0x8410, 0x0000, 0xffff is expected. For members without a mode, such as DD_Blt, the
    // unmirrored order is the expected one.
    EXPECT_EQ(Run(m, 1, 0), m.mirrored) << "mirrored left-right, unkeyed";
  }
}

}  // namespace
