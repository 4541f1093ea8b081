// The movie player over archive members: a stored member read in place from
// its container, a compressed one refused, the picture in a surface of the
// movie's size.
#include "adventure/media/movie_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "adventure/files/pac_archive.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "tests/support/message_world.h"
#include "tests/support/movie_files.h"
#include "tests/support/pac_writer.h"

namespace {

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    // The player takes its time from this clock, so the tests decide with Set and Advance which
    // picture is due; on real time the NextFrame results would depend on how fast the machine
    // runs.
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(2000);
    clip_ = testsupport::MpegMovieBytes(testsupport::MovieSpec{});
    ASSERT_FALSE(clip_.empty());
    plat::debugcapture::Take();
  }
  void TearDown() override { plat::fakeclock::Enable(false); }

  testsupport::MessageWorld world_;
  std::vector<uint8_t> clip_;
};

TEST_F(MoviePlayerTest, AStoredMemberPlaysFromItsPlaceInTheArchive) {
  testsupport::PacWriter pac;
  pac.Add("Other.bin", std::vector<uint8_t>(3000, 0x47));
  pac.Add("Opening.mpg", clip_);
  // The clip stands between two other members, and this one is itself a movie, of another size:
  // reading from a wrong offset or opening a wrong member would upset the checks on size, duration
  // or colour.
  pac.Add("After.mpg", testsupport::MpegMovieBytes(testsupport::MovieSpec{64, 48, 25, 3, false, 440}));
  ASSERT_TRUE(pac.WriteTo("movies.pac"));
  PacArchive archive;
  ASSERT_TRUE(archive.AddPac("movies.pac"));

  MoviePlayer player;
  // The name differs from the stored one in case, so the lookup has to ignore case.
  ASSERT_EQ(player.OpenFromArchive(&archive, "OPENING.MPG"), 1) << plat::debugcapture::Take();
  EXPECT_EQ(player.width, 320);
  EXPECT_EQ(player.height, 240);
  EXPECT_EQ(player.colorKey, 0);
  EXPECT_NEAR(static_cast<double>(player.GetDuration()), 10'000'000.0, 400'000.0);
  player.Run();
  EXPECT_EQ(player.NextFrame(), 0);
  EXPECT_EQ(player.NextFrame(), 1) << "nothing newer is due";
  plat::fakeclock::Advance(120);
  // Time counts 10,000 units to the millisecond: 120 ms read 1,200,000, and the duration near
  // 10,000,000 is one second, give or take 40 ms.
  EXPECT_EQ(player.GetTime(), 1'200'000);
  EXPECT_EQ(player.NextFrame(), 0);
  ASSERT_EQ(player.Lock(), 1);
  const uint16_t p = player.pixels[120 * player.pitch + 160];
  player.Unlock();
  int32_t r, g, b;
  testsupport::MessageWorld::Channels(p, r, g, b);
  const testsupport::Rgb want = testsupport::MovieFrameColour(3);
  EXPECT_NEAR(r, want.r, 16);
  EXPECT_NEAR(g, want.g, 16);
  EXPECT_NEAR(b, want.b, 24);

  // Through to the end: the last picture, then the end of its stream.
  for (int i = 0; i < 60 && !player.Ended(); ++i) {
    // Sixty steps of 40 ms make 2.4 seconds, well past the clip's one second; the bound ends the
    // loop even if Ended stays false.
    plat::fakeclock::Advance(40);
    player.NextFrame();
  }
  EXPECT_TRUE(player.Ended());
}

TEST_F(MoviePlayerTest, ACompressedOrMissingMemberOrNoMovieDoesNotOpen) {
  testsupport::PacWriter packed(1);
  packed.Add("Packed.mpg", clip_);
  ASSERT_TRUE(packed.WriteTo("packed.pac"));
  testsupport::PacWriter plain;
  plain.Add("Noise.mpg", std::vector<uint8_t>(5000, 0x5A));
  ASSERT_TRUE(plain.WriteTo("plain.pac"));
  PacArchive archive;
  ASSERT_TRUE(archive.AddPac("packed.pac"));
  ASSERT_TRUE(archive.AddPac("plain.pac"));

  for (const char* name : {"Packed.mpg", "Missing.mpg", "Noise.mpg"}) {
    SCOPED_TRACE(name);
    MoviePlayer player;
    // Drops what was reported earlier, so the name looked for below must come from this failed
    // open.
    plat::debugcapture::Take();
    EXPECT_EQ(player.OpenFromArchive(&archive, name), 0);
    EXPECT_TRUE(player.IsEmpty());
    EXPECT_EQ(player.NextFrame(), -1);
    EXPECT_TRUE(player.Ended());
    EXPECT_NE(plat::debugcapture::Take().find(name), std::string::npos);
  }
}

}  // namespace
