// The opening movie of host command 0: which file plays, the skip with its
// fade to black, the end by itself without one, and no movie at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "screens/services.h"
#include "screens/title/title.h"
#include "tests/support/message_world.h"
#include "tests/support/movie_files.h"
#include "tests/support/pac_writer.h"

namespace {

using testsupport::MovieSpec;

class OpeningMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok);
    // Movie time comes from a clock the test moves by hand, so the frame counts below do not
    // depend on the machine's speed.
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(3000);
    args_.reset(new ScriptCell[kScriptArgCount]());
    // The setting is global and outlives the fixture, so TearDown puts it back.
    keptQuality_ = g_SystemBlock.MovieQuality;
    AdvWaitMode = kWaitRun;
    ClearInput();
    plat::debugcapture::Take();
  }
  void TearDown() override {
    // The scene goes first, while world_ still lives; the members are destroyed only after
    // TearDown.
    AdvResetScene();
    g_SystemBlock.MovieQuality = keptQuality_;
    AdvWaitMode = 0;
    ClearInput();
    plat::fakeclock::Enable(false);
  }
  void Members(const std::vector<std::pair<std::string, MovieSpec>>& movies) {
    testsupport::PacWriter pac;
    for (const auto& [name, spec] : movies) pac.Add(name, testsupport::MpegMovieBytes(spec));
    ASSERT_TRUE(pac.WriteTo("movie.pac"));
    ASSERT_TRUE(AdvMainGroup()->AddPac("movie.pac"));
  }
  static void ClearInput() {
    MouseRecord.buttons = 0;
    GamePad.pressed = GamePad.repeat = 0;
  }
  // One frame of 33 ms.
  void Frame() {
    // The clock moves before the wait step and the objects, so both see the new time. Input is
    // cleared last and therefore lasts one frame.
    plat::fakeclock::Advance(33);
    AdvWaitStep();
    world_.Frame();
    world_.Draw();
    ClearInput();
  }
  bool Waiting() const { return AdvWaitMode == static_cast<uint32_t>(kWaitOpeningMovie); }
  OpeningMovieScreen* Start() {
    AdvSysCall(0, args_.get());
    // EXPECT because ASSERT needs a function returning void. Without a movie the cast below gives
    // null, which the callers check.
    EXPECT_TRUE(Waiting());
    AdvFlushObjects();
    return dynamic_cast<OpeningMovieScreen*>(ActiveOpeningMovie);
  }

  testsupport::MessageWorld world_;
  std::unique_ptr<ScriptCell[]> args_;
  int32_t keptQuality_ = 0;
};

TEST_F(OpeningMovieTest, TheHighQualityMovieOnlyWhenItIsThere) {
  // The widths differ, 320 and 64, so the player's width tells which file was opened.
  const MovieSpec low{320, 240, 25, 10, false, 440}, high{64, 48, 25, 10, false, 440};
  const struct {
    int32_t quality;
    bool highThere;
    int32_t width;
  } cases[] = {{1, false, 320}, {1, true, 64}, {0, true, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << (c.highThere ? " with" : " without") << " Opening2");
    // Takes out the last case's archive; otherwise its Opening2.mpg could still be found.
    AdvMainGroup()->Clear();
    if (c.highThere) {
      Members({{"Opening.mpg", low}, {"Opening2.mpg", high}});
    } else {
      Members({{"Opening.mpg", low}});
    }
    g_SystemBlock.MovieQuality = c.quality;
    OpeningMovieScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Player(), nullptr);
    EXPECT_EQ(screen->Player()->width, c.width);
    AdvResetScene();
    AdvWaitMode = kWaitRun;
  }
}

TEST_F(OpeningMovieTest, AClickFadesToBlackInThirteenFramesBeforeTheScriptGoesOn) {
  Members({{"Opening.mpg", MovieSpec{}}});
  OpeningMovieScreen* screen = Start();
  ASSERT_NE(screen, nullptr);
  for (int i = 0; i < 5; ++i) Frame();
  // The movie's picture over the whole screen: 320 x 240 stretched.
  int32_t r, g, b;
  testsupport::MessageWorld::Channels(world_.Pixel(600, 450), r, g, b);
  // Five frames of 33 ms make 165 ms; at 25 pictures a second that is picture 4, counted from 0.
  // The margin of 16 allows for the loss in MPEG coding.
  const testsupport::Rgb want = testsupport::MovieFrameColour(4);
  EXPECT_NEAR(r, want.r, 16);
  EXPECT_NEAR(g, want.g, 16);

  MouseRecord.buttons = mousebits::SecondaryPressed;
  Frame();
  ASSERT_NE(ActiveTransition, nullptr);
  EXPECT_EQ(screen->state, 1);
  // Step 20 a frame: full after 13 frames, then the fade ends, then the movie.
  int fading = 0;
  // Twelve steps of 20 make 240 and the 13th passes 256. The script has to wait through all of
  // them.
  while (ActiveTransition != nullptr && ActiveTransition->progress < 256 && fading < 40) {
    EXPECT_TRUE(Waiting());
    Frame();
    ++fading;
  }
  EXPECT_EQ(fading, 13);
  EXPECT_TRUE(Waiting());
  // A few frames more let the fade end, the movie go and the wait step notice it; the loop stops
  // as soon as the script goes on.
  for (int i = 0; i < 3 && Waiting(); ++i) Frame();
  EXPECT_FALSE(Waiting());
  EXPECT_EQ(ActiveOpeningMovie, nullptr);
  EXPECT_EQ(world_.Pixel(600, 450), 0) << "black at the end";
}

TEST_F(OpeningMovieTest, AMovieThatEndsByItselfStopsWithoutAFade) {
  Members({{"Opening.mpg", MovieSpec{320, 240, 25, 10, true, 440}}});
  ASSERT_NE(Start(), nullptr);
  int frames = 0;
  while (Waiting() && frames < 100) {
    Frame();
    EXPECT_EQ(ActiveTransition, nullptr);
    ++frames;
  }
  EXPECT_FALSE(Waiting());
  // 0.4 s of pictures at 33 ms a frame.
  EXPECT_GE(frames, 12);
  // 400 ms at 33 ms a frame is just over 12 frames; up to 16 leaves room for the start and the
  // end.
  EXPECT_LE(frames, 16);
}

TEST_F(OpeningMovieTest, NoMovieEndsTheWaitAtOnce) {
  testsupport::PacWriter pac;
  pac.Add("Opening.mpg", std::vector<uint8_t>(4000, 0x33));
  ASSERT_TRUE(pac.WriteTo("bad.pac"));
  // The case without a member has to come first, as the archive added for the second stays in the
  // group.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "not a movie" : "no member");
    if (present) {
      ASSERT_TRUE(AdvMainGroup()->AddPac("bad.pac"));
    }
    AdvWaitMode = kWaitRun;
    plat::debugcapture::Take();
    AdvSysCall(0, args_.get());
    EXPECT_EQ(ActiveOpeningMovie, nullptr);
    // The command leaves no movie behind, and the next wait step ends the wait.
    Frame();
    EXPECT_FALSE(Waiting());
    EXPECT_NE(plat::debugcapture::Take().find("Opening.mpg"), std::string::npos);
  }
}

}  // namespace
