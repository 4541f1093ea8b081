// The network scenes' displays through their host commands: the voice
// notice's volume, timing and refused kinds; the download bar's runs and
// stalls, its sound and the wait it ends; the rest-time clock's face and its
// one registration.
#include "screens/network/network.h"

#include <string>
#include <vector>

#include "adventure/objects/object_manager.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "tests/screens/screen_harness.h"

namespace {

// Displays are looked up by class in the object manager, so one lookup shows that a display
// exists, is alone or has gone.
class NetworkTest : public testsupport::ScreenHarness {
 protected:
  // The live objects of a class on the default layer, placed or pending.
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> found;
    auto scan = [&](const std::vector<ScreenObject*>& list) {
      // Dead objects are left out, so a display counts as gone once dead is set, even if a list
      // still holds it.
      for (ScreenObject* o : list)
        if (auto* t = dynamic_cast<T*>(o); t != nullptr && o->dead == 0) found.push_back(t);
    };
    scan(AdvObjectManager()->Layer(ScreenObject::kDefaultLayer));
    scan(AdvObjectManager()->PendingAppend());
    return found;
  }
  bool AnyLit(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x)
        if (world_.Pixel(x, y) != 0) return true;
    return false;
  }
  // Null stands for none and for several alike, so a check against nullptr also proves that there
  // is exactly one.
  template <class T>
  static T* One() {
    const auto all = Live<T>();
    return all.size() == 1 ? all[0] : nullptr;
  }
};

TEST_F(NetworkTest, VoiceVolumeFollowsTheSetting) {
  struct Case {
    int32_t setting, volume;
  };
  // The full setting of 128 gives 0 and half gives -2500, while 0 must give the platform's minimum
  // itself.
  for (const Case& c : {Case{0, plat::snd::kVolumeMin}, Case{64, -2500}, Case{128, 0}})
    EXPECT_EQ(network::VoiceVolume(c.setting), c.volume) << c.setting;
}

TEST_F(NetworkTest, NoticeReleasesTheScriptAfterNineteenFramesOfVoiceThenLeaves) {
  g_SystemBlock.VoiceVolume = 128;
  Call(131, {0});
  EXPECT_EQ(AdvWaitMode, 0u);
  Frame();
  VoiceMessageScreen* screen = One<VoiceMessageScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Live<VoiceMessageEntry>().size(), 5u);
  ASSERT_TRUE(FramesUntil([&] { return screen->state == 1; }));
  EXPECT_TRUE(world_.Playing("v_Login.wav"));
  EXPECT_EQ(screen->progress, 78);
  world_.Draw();
  EXPECT_NE(world_.Pixel(320, 208), 0);  // the flashing band
  // Counter 1 after the frame that started the voice; the wait ends at 19.
  int frames = 0;
  while (AdvWaitMode == 0u && frames < 40) Frame(), ++frames;
  EXPECT_EQ(screen->counter, 19);
  EXPECT_EQ(AdvWaitMode, 1u);
  EXPECT_EQ(screen->state, 1);
  // The script is released first and the close starts one frame later: the screen goes to state 2
  // and its entries to 4 together. The screen is still there 11 frames on and gone with the 12th.
  Frame();
  EXPECT_EQ(screen->state, 2);
  for (const VoiceMessageEntry* t : Live<VoiceMessageEntry>()) EXPECT_EQ(t->state, 4);
  Frames(11);
  EXPECT_NE(One<VoiceMessageScreen>(), nullptr);
  Frame();
  EXPECT_TRUE(Live<VoiceMessageScreen>().empty());
  EXPECT_TRUE(Live<VoiceMessageEntry>().empty());
  world_.Silence("v_Login.wav");
}

TEST_F(NetworkTest, NoticeRunsSilentlyAtVolumeZeroAndRefusesKindsOutsideTheTable) {
  g_SystemBlock.VoiceVolume = 0;
  Call(131, {5});
  EXPECT_TRUE(FramesUntil([] { return AdvWaitMode == 1u; }));
  Frames(20);
  EXPECT_TRUE(Live<VoiceMessageScreen>().empty());
  world_.Silence("v_Move.wav");
  plat::debugcapture::Take();
  // Kind 5 above is accepted; 6 and -1 are the nearest outside on either side. The wait mode is
  // set to 1 first, so a refused command that still held the script at 0 would show.
  for (int32_t kind : {6, -1}) {
    AdvWaitMode = 1;
    Call(131, {kind});
    EXPECT_EQ(AdvWaitMode, 1u) << kind;
    Frame();
    EXPECT_TRUE(Live<VoiceMessageScreen>().empty()) << kind;
    EXPECT_NE(plat::debugcapture::Take().find("notice kind"), std::string::npos) << kind;
  }
}

TEST_F(NetworkTest, DownloadFillsInRunsWithStallsPlaysItsSoundAndEndsTheWait) {
  plat::Srand(3);
  Call(70);
  EXPECT_EQ(AdvWaitMode, 46u);
  Frame();
  DownloadEffect* bar = One<DownloadEffect>();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return bar->state == 1; }, 10));
  int grows = 0, stalls = 0, run = 0;
  std::vector<int> runs;
  int32_t last = bar->progress;
  while (bar->state != 3 && grows + stalls < 200) {
    const int32_t before = bar->progress;
    Frame();
    // The step into state 3 is not counted, which leaves 31 steps of 8, from 0 to 248.
    if (bar->state == 3) break;
    if (bar->progress == before + 8) {
      ++grows, ++run;
    } else {
      EXPECT_EQ(bar->progress, before);
      // Only the first frame of a stall stores a run; the second finds run at 0. That gives two
      // stall frames for one stored run, and the run cut off by the close is never stored.
      if (run > 0) runs.push_back(run);
      run = 0;
      ++stalls;
    }
    last = bar->progress;
  }
  EXPECT_EQ(last, 248);  // the 32nd step reaches 256 and starts the close
  EXPECT_EQ(grows, 31);  // the 32nd step is the one that closes
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(stalls % 2, 0);
  EXPECT_EQ(static_cast<size_t>(stalls / 2), runs.size());
  // Starts at 1 because the first run is not held to the minimum of 8 frames.
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i], 8);
  EXPECT_TRUE(world_.Playing("Database02.wav"));
  EXPECT_EQ(AdvWaitMode, 46u);
  ASSERT_TRUE(FramesUntil([] { return AdvWaitMode == 1u; }, 9));
  Frame();
  EXPECT_TRUE(Live<DownloadEffect>().empty());
  world_.Silence("Database02.wav");
}

TEST_F(NetworkTest, ClockShowsMinutesSecondsHundredthsAndWarnsInTheLastThirtySeconds) {
  struct Case {
    int32_t t, minutes, seconds, hundredths;
    bool warning;
  };
  // Time runs at 30 steps a second and 1800 a minute: 900 is 30 seconds and still warns, 930 does
  // not. The hundredths are not rest * 100 / 30, since 29 gives 95 and not 96. Minutes stop at 99
  // while the seconds run on, and a negative time shows as zero.
  for (const Case& c : {Case{900, 0, 30, 0, true}, Case{930, 0, 31, 0, false}, Case{29, 0, 0, 95, true},
                        Case{0, 0, 0, 0, true}, Case{-999, 0, 0, 0, true}, Case{1800 * 120 + 45, 99, 1, 49, false}}) {
    const network::ClockFace f = network::RestTimeFace(c.t);
    EXPECT_EQ(f.minutes, c.minutes) << c.t;
    EXPECT_EQ(f.seconds, c.seconds) << c.t;
    EXPECT_EQ(f.hundredths, c.hundredths) << c.t;
    EXPECT_EQ(f.warning, c.warning) << c.t;
  }
}

TEST_F(NetworkTest, ClockIsMadeOnceAndClosedByCommandForty) {
  // Both calls come before a frame has run, so the second must notice a clock made just before it.
  Call(39, {1});
  Call(39, {1});
  EXPECT_EQ(AdvWaitMode, kWaitRun);  // the script does not wait for it
  Frame();
  ASSERT_EQ(Live<RestTimeDisplay>().size(), 1u);
  EXPECT_EQ(ActiveRestTime, Live<RestTimeDisplay>()[0]);
  EXPECT_EQ(AdvRestTimeWord, 2);
  world_.Draw();
  // The minutes' tens digit and the hundredths' units digit.
  EXPECT_TRUE(AnyLit(500, 16, 16, 16));
  EXPECT_TRUE(AnyLit(500 + 128, 16, 16, 16));
  Call(40);
  Frame();
  EXPECT_TRUE(Live<RestTimeDisplay>().empty());
  EXPECT_EQ(ActiveRestTime, nullptr);
  EXPECT_EQ(AdvRestTimeWord, 0);
}

}  // namespace
