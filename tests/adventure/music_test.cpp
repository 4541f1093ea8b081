// Background music through the streamed player on the headless mixer: where
// a track starts (its loop point only for a looping track asked to), the
// heard flags, the volume, a current track not restarted, the ambience loops.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/media/sound_cache.h"
#include "adventure/media/stream_sound.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/sound.h"
#include "tests/adventure/sound_env.h"
#include "tests/support/pac_writer.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace snd = plat::snd;

namespace {

const testsupport::PcmSpec kCd{44100, 16, 2, 1};
// Left sample: the frame's index (low 15 bits); right: the rest.
int Value(uint32_t k, int c) { return c == 0 ? static_cast<int>(k % 32768) - 16384 : static_cast<int>(k / 32768); }

class MusicTest : public SoundEnv {
 protected:
  MusicTest() : SoundEnv(5000) {}
  void SetUp() override {
    SoundEnv::SetUp();
    if (HasFatalFailure()) return;
    SystemBlockDefaults(g_SystemBlock);
    testsupport::PacWriter w;
    const auto track = testsupport::MakeWav(kCd, testsupport::MakePcm(kCd, 3 * 44100, Value));
    w.Add("Once.wav", track).Add("Loop.wav", track).Add("Rain.wav", track);
    ASSERT_TRUE(w.WriteTo("Bgm.pac"));
    ASSERT_TRUE(group_.AddPac("Bgm.pac"));
    AdvGroups[kGroupMain] = &group_;
    std::memset(BGMInfo, 0, sizeof BGMInfo);
    std::strcpy(BGMInfo[2].name, "Once.wav");
    BGMInfo[2].loopStart = -100;
    std::strcpy(BGMInfo[3].name, "Loop.wav");
    BGMInfo[3].loopStart = 50;  // half a second: frame 22050
    AdvBgmPlayer = new StreamSound;
    CurrentBgm = -1;
  }
  void TearDown() override {
    AdvBgmPlayer->Release();
    delete AdvBgmPlayer;
    AdvBgmPlayer = nullptr;
    CurrentBgm = -1;
    AdvGroups[kGroupMain] = nullptr;
    std::memset(BGMInfo, 0, sizeof BGMInfo);
    SoundEnv::TearDown();
  }
  // The index of the first frame the mixer plays from now on (at full volume,
  // so that the samples come out as stored).
  static int64_t FirstFramePlayed() {
    snd::SetVolume(AdvBgmPlayer->buffer, 0);
    snd::headless::ClearCaptured();
    snd::headless::Capture(true);
    plat::fakeclock::Advance(10);
    snd::headless::Pump();
    const auto& c = snd::headless::Captured();
    if (c.size() < 2) return -1;
    return int64_t{c[1]} * 32768 + (c[0] + 16384);
  }

  testsupport::TempFolder folder_{true};
  PacArchive group_;
};

TEST_F(MusicTest, StartPositionAndLoopPoint) {
  const struct {
    int32_t id, fromLoop;
    int64_t first;
  } cases[] = {
      {2, 0, 0},      // play once from the start
      {2, 1, 0},      // play once asked from its loop point: its loop point is negative, so the start
      {3, 0, 0},      // looping, from the start
      {3, 1, 22050},  // looping, from its loop point
  };
  for (const auto& c : cases) {
    AdvStopBgm();
    AdvPlayBgm(c.id, c.fromLoop);
    EXPECT_EQ(CurrentBgm, c.id);
    EXPECT_EQ(FirstFramePlayed(), c.first) << c.id << " " << c.fromLoop;
    EXPECT_EQ(AdvBgmPlayer->GetState(), StreamSound::kPlaying);
  }
}

TEST_F(MusicTest, CurrentTrackIsNotRestartedAndHeardFlagsAreSet) {
  g_SystemBlock.BgmVolume = 128;
  AdvPlayBgm(3, 0);
  EXPECT_EQ(g_SystemBlock.BgmHeardFlags[3], 1);
  int32_t volume = 0;
  ASSERT_TRUE(snd::GetVolume(AdvBgmPlayer->buffer, &volume));
  EXPECT_EQ(volume, -507);
  for (int i = 0; i < 30; ++i) {
    plat::fakeclock::Advance(10);
    snd::headless::Pump();
  }
  // The same id again: it plays on (not from frame 0).
  AdvPlayBgm(3, 0);
  EXPECT_GT(FirstFramePlayed(), 0);
  AdvStopBgm();
  EXPECT_EQ(CurrentBgm, -1);
  AdvPlayBgm(3, 0);
  EXPECT_EQ(FirstFramePlayed(), 0);

  // A fade-in does not mark the track heard.
  AdvPlayBgmFadeIn(2, 0, 0);
  EXPECT_EQ(g_SystemBlock.BgmHeardFlags[2], 0);
  EXPECT_EQ(CurrentBgm, 2);
  AdvFadeOutBgm(0);
  EXPECT_EQ(CurrentBgm, -1);

  // Ids outside the table and empty rows play nothing.
  AdvPlayBgm(30, 0);
  AdvPlayBgm(7, 0);
  AdvPlayBgm(-5, 0);
  AdvPauseBgm();
  AdvResumeBgm();
}

TEST_F(MusicTest, AmbienceLoopsReleaseWhatPlayedBefore) {
  SoundCache cache;
  cache.Init();
  AdvSoundCache = &cache;
  AdvPlayAmbience(kSoundSlotAmbienceA, "Rain.wav");
  SoundBuffer* first = AdvSoundSlots[kSoundSlotAmbienceA];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->loop, 1u);
  EXPECT_EQ(cache.References(first), 1);
  AdvPlayAmbience(kSoundSlotAmbienceA, "Rain.wav");
  EXPECT_EQ(cache.References(AdvSoundSlots[kSoundSlotAmbienceA]), 1);
  AdvPlayAmbience(kSoundSlotAmbienceA, "");
  EXPECT_EQ(AdvSoundSlots[kSoundSlotAmbienceA], nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  AdvPlayAmbience(kSoundSlotAmbienceB, "Missing.wav");
  EXPECT_EQ(AdvSoundSlots[kSoundSlotAmbienceB], nullptr);
  AdvSoundCache = nullptr;
}

}  // namespace
