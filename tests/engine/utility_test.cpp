// Timer, trigonometry, rectangles, data paths, notices and the FPS counter.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/shell/shell.h"
#include "engine/shell/text_cp932.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"

namespace {

// Time stands at 1000 ms and moves only through Advance, so the elapsed times below are exact.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
  }
  void TearDown() override { plat::fakeclock::Enable(false); }
};

// The third argument switches clamping on. A timer that was never started reports 0, while one
// with a duration of 0 reports the full scale at once, even without clamping. The running timer
// has used 500 of 1000 ms, so 100 x 500 / 1000 = 50.
TEST_F(ClockTest, TimerProgress) {
  IntervalTimer never{};
  EXPECT_EQ(TIMER_Progress(&never, 100, 1), 0);
  IntervalTimer zero{};
  TIMER_Start(&zero, 0);
  EXPECT_EQ(TIMER_Progress(&zero, 100, 0), 100);
  IntervalTimer t{};
  EXPECT_EQ(TIMER_Start(&t, 1000), 1000u);
  plat::fakeclock::Advance(500);
  EXPECT_EQ(TIMER_Progress(&t, 100, 1), 50);
  plat::fakeclock::Advance(1000);
  EXPECT_EQ(TIMER_Progress(&t, 100, 0), 150);  // keeps growing without clamp
  EXPECT_EQ(TIMER_Progress(&t, 100, 1), 100);
  EXPECT_EQ(TIMER_Progress(&t, 1, 1), 1);
}

// The call that opens the window counts as the first one. 29 calls at 34 ms reach 986 ms, and 15
// more make 1001.
TEST_F(ClockTest, FpsOverWindowsOfMoreThanASecond) {
  SYS_ResetFps();
  EXPECT_EQ(SYS_GetFps(), 0u);  // starts the window
  for (int i = 0; i < 29; ++i) {
    plat::fakeclock::Advance(34);
    SYS_GetFps();
  }
  plat::fakeclock::Advance(15);  // 1001 ms after the window start, 31st call
  EXPECT_EQ(SYS_GetFps(), 30u);  // 31 x 1000 / 1001, truncated
  plat::fakeclock::Advance(1000);
  // A window of exactly 1000 ms is not closed yet. This call still counts, and the one a
  // millisecond later makes two; the call that closed the previous window is not carried over, or
  // the result would be 2.
  EXPECT_EQ(SYS_GetFps(), 30u);  // between windows the last result stays
  plat::fakeclock::Advance(1);
  EXPECT_EQ(SYS_GetFps(), 1u);  // 2 calls in 1001 ms, truncated
}

TEST(Trigonometry, SineAndCosine) {
  struct Case {
    int32_t deg, sin, cos;
  };
  // The scale is 65535 for 1.0. Angles past a full turn wrap, so 450 reads as 90, and -721 reads
  // as 359.
  const Case cases[] = {
      {0, 0, 65535},        {30, 32768, 56755},   {45, 46340, 46340},  {90, 65535, 0},
      {120, 56755, -32768}, {180, 0, -65535},     {210, -32768, -56755}, {270, -65535, 0},
      {300, -56755, 32768}, {360, 0, 65535},      {450, 65535, 0},
      // Negative angles are taken a whole turn on.
      {-30, -32768, 56755}, {-90, -65535, 0},     {-360, 0, 65535},    {-721, -1143, 65526},
      // INT32_MIN is 232 degrees on: -T[52] and -T[38].
      {INT32_MIN, -51643, -40347},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MTH_Sin(c.deg), c.sin) << c.deg;
    EXPECT_EQ(MTH_Cos(c.deg), c.cos) << c.deg;
  }
}

TEST(Trigonometry, RotationSineAndCosine) {
  // The rotation functions use a shift that is set globally, so it has to be set before they are
  // called. With 16, 1.0 is 65536 rather than the 65535 of MTH_Sin, and the sine has the opposite
  // sign: 30 degrees gives -32768.
  MTH_SetShift(16);
  struct Case {
    int32_t deg, rotSin, rotCos;
  };
  const Case cases[] = {
      {0, 0, 65536},       {30, -32768, 56755}, {90, -65536, 0},     {180, 0, -65536},
      {270, 65536, 0},     {300, 56755, 32768}, {-90, 65536, 0},     {-60, 56755, 32768},
      {390, -32768, 56755},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MTH_RotSin(c.deg), c.rotSin) << c.deg;
    EXPECT_EQ(MTH_RotCos(c.deg), c.rotCos) << c.deg;
  }
  int32_t x = 0, y = 0;
  // The point lies 10 to the right of the centre, so half a turn puts it 10 to the left, at 90.
  // The result is back in whole units.
  MTH_RotateAbout(&x, &y, 100, 100, 110, 100, 180);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 100);
  // 1000000 x 65536 needs more than 32 bits, so the product has to be formed in a wider type.
  MTH_RotateAbout(&x, &y, 0, 0, 1000000, 0, 180);  // large offsets do not wrap
  EXPECT_EQ(x, -1000000);
  POINT p{};
  // MTH_Rotate leaves its result in fixed point, unlike MTH_RotateAbout: -655360 is -10 x 65536.
  MTH_Rotate(&p, 10, 0, 90, 0, 0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, -655360);
}

TEST(Trigonometry, AnglesAndSectors) {
  struct AngleCase {
    int32_t x2, y2, angle;
  };
  // With y growing downwards, 90 degrees points down the screen. For (10, -1) the slope is 5.7
  // degrees, which counts as 5, so the angle is 360 - 5 = 355. Two equal points give 0.
  const AngleCase angles[] = {
      {10, 0, 0}, {0, 10, 90}, {-10, 0, 180}, {0, -10, 270}, {10, -1, 355}, {10, 10, 45}, {0, 0, 0},
  };
  for (const AngleCase& c : angles) EXPECT_EQ(MTH_GetAngle(0, 0, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;

  struct SectorCase {
    int32_t angle, width, sector;
  };
  // Sector 0 is centred on 90 degrees and the numbers rise with the angle. At width 90 it covers
  // 45 to 134, so 135 falls in sector 1 and 44 wraps round to sector 3. At width 45 half the width
  // truncates to 22, so the sector starts at 68. A width of 0 gives sector 0 instead of a division
  // by zero.
  const SectorCase sectors[] = {
      {45, 90, 0}, {90, 90, 0}, {134, 90, 0}, {135, 90, 1}, {225, 90, 2}, {0, 90, 3}, {44, 90, 3},
      {90, 45, 0}, {68, 45, 0}, {67, 45, 7}, {0, 0, 0},
  };
  for (const SectorCase& c : sectors)
    EXPECT_EQ(MTH_GetSector(c.angle, c.width), c.sector) << c.angle << "/" << c.width;

  EXPECT_EQ(MTH_GetSectorTo(90, 0, 0, 0, 10), 0);   // straight down
  EXPECT_EQ(MTH_GetSectorTo(90, 0, 0, -10, 0), 1);  // left
  EXPECT_EQ(MTH_GetSectorTo(90, 0, 0, 10, 0), 3);   // right
  EXPECT_EQ(MTH_GetSectorTo(90, 0, 0, 10, -10), 3);  // 315 + 45 - 90 = 270
}

TEST(Trigonometry, CeilingSquareRoot) {
  struct Case {
    int64_t n, root;
  };
  // The root is rounded up and is never below 1, even for 0 and negative input: 10 lies between 9
  // and 16 and gives 4. INT32_MAX gives 46341 because 46340 squared is still smaller.
  const Case cases[] = {
      {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 2}, {10, 4}, {16, 4}, {17, 5},
      {2147395600, 46340},  // 46340^2
      {2147395601, 46341},  // the first square past 32 bits
      {INT32_MAX, 46341},
      {4294967296LL, 65536},
      {4294967297LL, 65537},
  };
  for (const Case& c : cases) EXPECT_EQ(MTH_Sqrt(c.n), c.root) << c.n;
}

// Distances are squared and held in 64 bits, and a sum too large for that stops at INT64_MAX
// instead of turning negative.
TEST(Trigonometry, DistanceAndClampedStep) {
  EXPECT_EQ(MTH_GetDist2(0, 0, 3, -4), 25);
  EXPECT_EQ(MTH_GetDist2(-100, 50, 100, 50), 40000);
  // Far points do not wrap: a walk of 50,000 pixels is far from arriving.
  EXPECT_EQ(MTH_GetDist2(0, 0, 50000, 0), 2500000000LL);
  EXPECT_EQ(MTH_GetDist2(INT32_MIN, 0, INT32_MAX, 0), INT64_MAX);  // (2^32 - 1)^2 saturates
  EXPECT_EQ(MTH_GetDist2(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT64_MAX);
  // The sum is 2^63 - 2^32 + 1, which still just fits, so it must come out exact and not
  // saturated.
  EXPECT_EQ(MTH_GetDist2(0, 0, INT32_MAX, INT32_MIN), int64_t{INT32_MAX} * INT32_MAX + int64_t{INT32_MIN} * INT32_MIN);
  int32_t out = 0, acc = 0;
  // The accumulator is in 1/256 units: adding 512 gives 2, and the second call reaches 1024, or 4,
  // which the limit of 3 cuts down in the output only.
  MTH_StepClamped(1, &out, &acc, 3, 256 * 2);
  EXPECT_EQ(out, 2);
  MTH_StepClamped(1, &out, &acc, 3, 256 * 2);
  EXPECT_EQ(out, 3);         // clamped
  EXPECT_EQ(acc, 256 * 4);   // the accumulator is not
  // With a first argument of 0 the limit is a lower bound: 1024 - 600 = 424 is 1 in whole units,
  // so the output is raised to 500.
  MTH_StepClamped(0, &out, &acc, 500, -600);
  EXPECT_EQ(out, 500);
  acc = INT32_MAX;  // an accumulator left running wraps
  MTH_StepClamped(0, &out, &acc, INT32_MAX, 1);
  EXPECT_EQ(acc, INT32_MIN);
}

// Rectangles that only share an edge do not intersect, and then the output keeps its old values.
// RECT_HasPoint treats edges the other way: the corner (10, 10) counts as inside.
TEST(Rectangles, IntersectAndPoints) {
  RECT a, b, out;
  RECT_Set(&a, 0, 0, 10, 10);
  RECT_Set(&b, 5, 5, 20, 20);
  ASSERT_EQ(RECT_Intersect(&out, &a, &b), 1);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.bottom, 10);
  RECT touching;
  RECT_Set(&touching, 10, 0, 20, 10);
  RECT kept;
  RECT_Set(&kept, 1, 2, 3, 4);
  EXPECT_EQ(RECT_Intersect(&kept, &a, &touching), 0);
  EXPECT_EQ(kept.left, 1);
  EXPECT_EQ(kept.bottom, 4);
  RECT_Offset(&a, 3, -2);
  EXPECT_EQ(a.left, 3);
  EXPECT_EQ(a.top, -2);
  RECT c;
  RECT_Copy(&c, &a);
  EXPECT_EQ(c.right, 13);
  EXPECT_EQ(RECT_HasPoint(0, 0, 10, 10, 10, 10), 1);
  EXPECT_EQ(RECT_HasPoint(0, 0, 10, 10, 11, 10), 0);
}

// Line ends that the caller supplied, in whatever mix, are replaced by a single CR LF, and a text
// without one gets it.
TEST(DebugPrint, EachLineHasOneLineEnd) {
  plat::debugcapture::Enable(true);
  SYS_DebugPrint("plain %d", 1);
  SYS_DebugPrint("ended by its caller\n");
  SYS_DebugPrint("ended twice\r\n\n");
  EXPECT_EQ(plat::debugcapture::Take(), "plain 1\r\nended by its caller\r\nended twice\r\n");
  plat::debugcapture::Enable(false);
}

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    old_ = plat::fs::CurrentDir();
    // mkdtemp writes the generated name back into its argument, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/veltrane_path_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/dat/Waza");
    std::ofstream(dir_ + "/dat/Waza/A.WAZ") << "x";
    // The current folder must be changed before SYS_InitDataPath, which takes it as the start-up
    // folder. The cache is flushed in between so that no lookup from an earlier folder is reused.
    ASSERT_TRUE(plat::fs::SetCurrentDir(dir_));
    plat::fs::FlushCache();
    SYS_InitDataPath();
  }
  void TearDown() override {
    // The process leaves the temporary folder before it is deleted, so later tests do not start in
    // a folder that no longer exists.
    plat::fs::SetCurrentDir(old_);
    std::filesystem::remove_all(dir_);
    plat::debugcapture::Enable(false);
  }
  std::string old_, dir_;
};

TEST_F(PathTest, MakePathPrefixesTheStartUpFolder) {
  EXPECT_EQ(std::string(SYS_DataPath()), dir_ + "/");
  struct Case {
    std::string formatted, path;
  };
  // Names are passed through "%s" so that a percent sign in them could not act as a format. The
  // check looks at path parts, not at where the path ends up: "Dat\.." is refused although it
  // leads back to the start-up folder.
  const Case cases[] = {
      {"Dat\\Waza\\a.waz", dir_ + "/Dat\\Waza\\a.waz"},
      {"C:\\Game\\x.dat", "C:\\Game\\x.dat"},  // a drive path is taken as it is
      {"/abs/x.dat", "/abs/x.dat"},
      {std::string(300, 'a'), ""},            // too long: refused, not cut
      // A name from data that climbs out of the game's folder is refused.
      {"Dat\\Waza\\..\\..\\..\\etc\\passwd", ""},
      {"../x.dat", ""},
      {"Dat\\..", ""},
      {"Dat\\..x\\...\\a", dir_ + "/Dat\\..x\\...\\a"},      // names that only hold dots
      {"Dat\\\x95\\..\\b", dir_ + "/Dat\\\x95\\..\\b"},  // 0x5C as the trail byte: no ".." part
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(SYS_MakePath("%s", c.formatted.c_str())), c.path);
  // The name fits but not with the folder before it.
  const std::string nearly(kMaxPath - 1 - 2, 'b');
  // The name alone leaves two bytes to spare, which the folder and its slash exceed. A refusal
  // returns an empty string and names the function in the debug output.
  EXPECT_EQ(std::string(SYS_MakePath("%s", nearly.c_str())), "");
  EXPECT_NE(plat::debugcapture::Take().find("SYS_MakePath"), std::string::npos);
  // Formatting works as printf.
  EXPECT_EQ(std::string(SYS_MakePath("Dat\\Waza\\%s.waz", "k")), dir_ + "/Dat\\Waza\\k.waz");
}

// SYS_MakePath leaves case and backslashes alone, so finding the real file is left to
// ResolveExisting, which returns the spelling used on disk. The name check at the end is stricter
// than SYS_MakePath: it also refuses rooted, drive and empty names.
TEST_F(PathTest, MadePathsResolveOnTheHost) {
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {
      {"Dat\\Waza\\a.waz", true},   // case and backslashes
      {"DAT/WAZA/A.waz", true},
      {"Dat\\None\\a.waz", false},  // missing component
      {"Dat\\Waza\\b.waz", false},
  };
  for (const Case& c : cases) {
    auto p = plat::fs::ResolveExisting(SYS_MakePath("%s", c.name));
    EXPECT_EQ(p.has_value(), c.exists) << c.name;
    if (p) {
      EXPECT_EQ(*p, dir_ + "/dat/Waza/A.WAZ");
    }
  }
  // A refused path resolves to nothing.
  EXPECT_FALSE(plat::fs::Resolve(SYS_MakePath("%s", std::string(400, 'c').c_str())).has_value());
  // Names that come from data must stay below the folder they are joined to.
  for (const char* bad : {"..\\Save\\x", "\\abs", "C:x", "Dat\\..\\..\\x", ""})
    EXPECT_FALSE(plat::fs::IsSafeDataName(bad)) << bad;
}

TEST(Notice, ShownOnlyInDebugModeWithItsOwnFace) {
  plat::UseHeadless(true);
  plat::win::headless::Reset();
  DebugMode = 0;
  EXPECT_EQ(SYS_Notice("missing %s", "x.waz"), 1);
  EXPECT_TRUE(plat::win::headless::MessageBoxes().empty());

  DebugMode = 1;
  // The generator's state is compared before and after six notices: picking a face must not use up
  // draws that the game's own random sequence depends on.
  plat::Srand(1234);
  const uint32_t state = plat::GameRandom().State();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SYS_Notice("missing %s", "x.waz"), 1);
  EXPECT_EQ(plat::GameRandom().State(), state);  // the game's draws are untouched
  const auto& boxes = plat::win::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 6u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.caption, kTextNoticeCaption);
    bool faced = false;
    // The face is picked at random, so the text may match any entry of the table, but it must be
    // one whole face followed directly by the message.
    for (const char* face : kTextNoticeFaces) faced |= b.text == std::string(face) + "missing x.waz";
    EXPECT_TRUE(faced) << b.text;
  }
  // A long text is cut to 255 bytes without splitting a character.
  plat::win::headless::Reset();
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "\x83\x41";  // katakana A
  SYS_Notice("%s", longText.c_str());
  ASSERT_EQ(plat::win::headless::MessageBoxes().size(), 1u);
  const std::string& text = plat::win::headless::MessageBoxes()[0].text;
  // The face counts towards the limit. After a 9-byte face 246 bytes remain, exactly 123
  // characters; after a 16-byte face 239 remain, so the odd last byte has to go and the text ends
  // at 254.
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.substr(text.size() - 2), "\x83\x41");
  // DebugMode is global, so it is put back to keep later tests from raising message boxes.
  DebugMode = 0;
  plat::win::headless::Reset();
}

// The expected bytes are written as escapes, so the test does not depend on this source's own
// encoding and fails if the text constants are ever saved in another one.
TEST(ShiftJisTexts, BytesAreCp932) {
  EXPECT_EQ(std::string(kTextNoticeFaces[0]), "\x28\x81\x4C\xA5\x83\xD6\xA5\x60\x29");
  EXPECT_EQ(std::string(kTextNoticeFaces[1]), "\x28\x60\xA5\x83\xD6\xA5\x81\x4C\x29");
  EXPECT_EQ(std::string(kTextNoticeFaces[2]), "\x79\x3D\xB0\x28\x20\xDF\x84\x74\xDF\x29\xA5\x81\xE6\x2E\x81\x40");
  EXPECT_EQ(std::string(kTextNoticeCaption), "\x93\x60\x92\x42\x8E\x96\x8D\x80");
  EXPECT_EQ(std::string(kTextOutOfMemory), "\x83\x81\x83\x82\x83\x8A\x95\x73\x91\xAB\x82\xC5\x82\xB7");
  EXPECT_EQ(std::string(kTextErrorCaption), "\x83\x47\x83\x89\x81\x5B");
}

}  // namespace
