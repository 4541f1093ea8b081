/*
 * Exercises the sound effect layer against a headless sound device and a clock that the tests move
 * by hand. Table rows carry a load count and a loop count, group ids stand for a run of member
 * rows, and channels play files by name beside the table. The fixture writes the effect files and
 * sets the data path first; a test then calls SYS_InitSound, possibly after arranging a failure,
 * and teardown shuts the sound down. Time matters throughout, since a 10 ms effect ends only when
 * the clock is advanced past it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/sound/sound_effect.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "platform/text.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"

namespace snd = plat::snd;
using testsupport::PcmSpec;

namespace {

constexpr uint32_t kEffectFrames = 441;  // 10 ms at 44.1 kHz

// A folder with an effect file for every row of the table (10 ms each).
class SoundEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    const PcmSpec spec{44100, 16, 1};
    const std::vector<uint8_t> wav = testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, kEffectFrames, 500));
    std::set<std::string> names;
    // Several rows share a name, for example 9, 39, 110 and 149, so a set avoids writing the same
    // file twice.
    for (int id = 0; id < kSeRows; ++id) names.insert(kSeInitialTable[id].name);
    for (const std::string& n : names) testsupport::WriteFileBytes(folder.path(), "SE/" + n + ".wav", wav);
    SYS_InitDataPath();
    // Capture starts before the test calls SYS_InitSound, so messages from start-up loading are
    // caught too.
    plat::debugcapture::Enable(true);
  }
  void TearDown() override {
    SYS_ShutdownSound();
    plat::debugcapture::Enable(false);
    plat::fakeclock::Enable(false);
  }
  // Valid for table ids only: SE_GetRow gives null for others, and this dereferences it.
  static int Count(int id) { return SE_GetRow(id)->count; }
  static int Loops(int id) { return SE_GetRow(id)->loops; }
  static uint32_t Status(int id) { return SND_GetStatus(SE_GetBuffer(id)); }
  static uint32_t Position(SoundHandle b) {
    uint32_t play = 0;
    snd::GetPosition(b, &play, nullptr);
    return play;
  }

  testsupport::TempFolder folder{true};
};

TEST(SoundEffectTable, RowsAndLabels) {
  struct Row {
    int id;
    const char* name;
    const char* labelUtf8;
    int count;
  } rows[] = {
      {0, "Menu_Open", "Menu_Open", 1},   {9, "Ganbare", "----", 0},        {18, "System09", "System09", 0},
      {38, "Hit09", "Hit09", 1},          {39, "Ganbare", "ﾋｯﾄ多音RND", 0}, {53, "bom09", "bom09", 0},
      {110, "Ganbare", "ﾊﾞﾙｶﾝ着弾RND", 0}, {146, "kin1", "kin1", 1},         {149, "Ganbare", "弾きRND", 1},
      {157, "Catapira", "Catapira", 0},   {177, "meka07", "meka07", 0},     {180, "gatya2", "gatya2", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_STREQ(kSeInitialTable[r.id].name, r.name);
    // The table stores its labels in code page 932, so the UTF-8 text of the test is converted
    // before comparing.
    EXPECT_EQ(std::string(kSeInitialTable[r.id].label), plat::Utf8ToCp932(r.labelUtf8));
    EXPECT_EQ(kSeInitialTable[r.id].count, r.count);
  }
  EXPECT_STREQ(kSeInitialTable[kSeRows].name, "");
  int resident = 0;
  for (int id = 0; id < kSeRows; ++id) resident += kSeInitialTable[id].count;
  EXPECT_EQ(resident, 26);
}

// The counts come from the initial table. Row 146 starts with 1, and the 1 on group row 149 loads
// its members 146 to 148 once more, giving 2. The group row itself ends with count 0 and no
// buffer.
TEST_F(SoundEffects, StartUpLoadsTheResidentRows) {
  ASSERT_EQ(SYS_InitSound(), 1);
  EXPECT_EQ(SE_GetVolume(), 50);
  struct Expect {
    int id, count;
    bool loaded;
  } rows[] = {{0, 1, true}, {3, 0, false}, {33, 1, true}, {39, 0, false}, {146, 2, true},
              {148, 2, true}, {149, 0, false}, {150, 0, false}};
  for (const Expect& e : rows) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(Count(e.id), e.count);
    EXPECT_EQ(SE_GetBuffer(e.id) != nullptr, e.loaded);
  }
  int32_t volume = 0;
  ASSERT_TRUE(snd::GetVolume(SE_GetBuffer(0), &volume));
  // Start-up volume 50 gives (50 - 100) x 20 = -1000, already applied to the loaded buffers.
  EXPECT_EQ(volume, -1000);
  EXPECT_EQ(plat::debugcapture::Take(), "");
}

TEST_F(SoundEffects, VolumeFormula) {
  // From 1 to 100 the result is (volume - 100) x 20, so 1 gives -1980. Zero does not follow the
  // line to -2000 but drops to -10000, and values outside the range act like the nearer end.
  const int32_t expect[][2] = {{100, 0}, {50, -1000}, {1, -1980}, {0, -10000}, {-5, -10000}, {150, 0}};
  for (const auto& e : expect) EXPECT_EQ(SE_VolumeToDb(e[0]), e[1]) << e[0];
}

// Two looping plays share one buffer and raise the loop count to 2. Each mode 1 stop takes one
// off, and the sound ends when the count reaches 0.
TEST_F(SoundEffects, LoopCountingWithStopMode1) {
  ASSERT_EQ(SYS_InitSound(), 1);
  const int id = 5;
  ASSERT_EQ(SE_Play(id, 1), 1);
  ASSERT_EQ(SE_Play(id, 1), 1);
  EXPECT_EQ(Loops(id), 2);
  EXPECT_EQ(Status(id), snd::kStatusPlaying | snd::kStatusLooping);
  EXPECT_EQ(SE_Stop(id, 0), 1);  // someone loops it: mode 0 leaves it
  EXPECT_EQ(SE_Stop(id, 1), 1);
  // 25 ms is more than two lengths of the effect, so it can still be playing only because it
  // loops.
  plat::fakeclock::Advance(25);
  EXPECT_EQ(SE_IsPlaying(id), 1);
  EXPECT_EQ(Loops(id), 1);
  EXPECT_EQ(SE_Stop(id, 1), 1);
  EXPECT_EQ(SE_IsPlaying(id), 0);
  EXPECT_EQ(Loops(id), 0);
  // Any other mode stops at once.
  SE_Play(id, 1);
  SE_Play(id, 1);
  EXPECT_EQ(SE_Stop(id, 2), 1);
  EXPECT_EQ(SE_IsPlaying(id), 0);
  EXPECT_EQ(Loops(id), 0);
  EXPECT_EQ(SE_Stop(3, 0), 0);  // not loaded
}

TEST_F(SoundEffects, OneShotOnALoopingRowRestartsItStillLooping) {
  ASSERT_EQ(SYS_InitSound(), 1);
  const int id = 6;
  ASSERT_EQ(SE_Play(id, 1), 1);
  plat::fakeclock::Advance(5);
  // 5 ms at 44.1 kHz is 220 whole frames of 2 bytes, so the play position is byte 440.
  EXPECT_EQ(Position(SE_GetBuffer(id)), 220u * 2);
  // The one-shot rewinds the shared buffer but keeps its looping flag and its loop count, so the
  // row's existing looper does not lose its sound.
  ASSERT_EQ(SE_Play(id, 0), 1);
  EXPECT_EQ(Position(SE_GetBuffer(id)), 0u);
  EXPECT_EQ(Status(id), snd::kStatusPlaying | snd::kStatusLooping);
  EXPECT_EQ(Loops(id), 1);
  plat::fakeclock::Advance(30);
  EXPECT_EQ(SE_IsPlaying(id), 1);
  // On a row nobody loops, a one-shot plays once.
  ASSERT_EQ(SE_Play(7, 0), 1);
  EXPECT_EQ(Status(7), snd::kStatusPlaying);
  plat::fakeclock::Advance(11);
  EXPECT_EQ(SE_IsPlaying(7), 0);
}

TEST_F(SoundEffects, GroupPlaysARandomMemberOnce) {
  ASSERT_EQ(SYS_InitSound(), 1);
  // Members 106 to 109 are not resident and must be loaded here; those of groups 39 and 149 are
  // loaded at start-up.
  SE_LoadGroup(110);
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    struct Group {
      int id, first, pick;
    } groups[] = {{39, 34, 0}, {110, 106, 0}, {149, 146, 0}};
    // A second generator with the same seed predicts the picks. Each group play draws once, so the
    // predictions must be made in the order of the plays below.
    plat::Lcg copy(seed);
    groups[0].pick = copy.Next() % 5;
    groups[1].pick = copy.Next() & 3;
    groups[2].pick = copy.Next() % 3;
    plat::Srand(seed);
    for (const Group& g : groups) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " group " << g.id);
      SE_StopChannel(-1);
      // The clock stands still here, so a member picked for an earlier seed would still be playing
      // and could satisfy the check. For group 149 the loop stops 146, 147 and 148 and ends at the
      // group id.
      for (int m = g.first; m < g.first + 5 && m != g.id; ++m) SE_Stop(m, 2);
      // Looping is requested, yet a group plays its chosen member once and leaves the loop count
      // at 0.
      ASSERT_EQ(SE_Play(g.id, 1), 1);
      const int row = g.first + g.pick;
      EXPECT_EQ(Status(row), snd::kStatusPlaying);  // once, not looping
      EXPECT_EQ(Loops(row), 0);
    }
  }
}

// Loading a group adds one to each member, so 146 goes from 2 at start-up to 3. A plain row id
// such as 106 counts just itself. Unloading takes one off, and the buffer goes when the count
// reaches 0.
TEST_F(SoundEffects, GroupLoadingCountsMembers) {
  ASSERT_EQ(SYS_InitSound(), 1);
  SE_LoadGroup(149);
  EXPECT_EQ(Count(146), 3);
  EXPECT_EQ(Count(147), 3);
  EXPECT_EQ(Count(148), 3);
  EXPECT_EQ(Count(149), 0);
  SE_LoadGroup(39);
  for (int id = 34; id <= 38; ++id) EXPECT_EQ(Count(id), 2) << id;
  SE_LoadGroup(106);
  EXPECT_EQ(Count(106), 1);
  ASSERT_NE(SE_GetBuffer(106), nullptr);
  SE_UnloadGroup(106);
  EXPECT_EQ(Count(106), 0);
  EXPECT_EQ(SE_GetBuffer(106), nullptr);
  SE_UnloadGroup(39);
  for (int id = 34; id <= 38; ++id) EXPECT_NE(SE_GetBuffer(id), nullptr) << id;  // still resident
  // An unbalanced unload changes nothing.
  SE_UnloadOne(3);
  EXPECT_EQ(Count(3), 0);
  // Ids outside the table do nothing.
  for (int id : {-1, 181, 182, 500, 1 << 30}) {
    SE_LoadGroup(id);
    SE_UnloadGroup(id);
    EXPECT_EQ(SE_Play(id, 0), 0) << id;
    EXPECT_EQ(SE_Stop(id, 2), 0) << id;
    EXPECT_EQ(SE_IsPlaying(id), 0) << id;
    EXPECT_EQ(SE_GetRow(id), nullptr) << id;
  }
  EXPECT_STREQ(kSeInitialTable[kSeRows].name, "");
}

TEST_F(SoundEffects, MissingFileIsReportedAndPlaysNothing) {
  ASSERT_EQ(SYS_InitSound(), 1);
  // Empties the captured text, so the message found below must come from this load.
  plat::debugcapture::Take();
  folder.WriteHostFile("SE/Factory.wav", "not a sound");
  SE_LoadOne(3);
  // The load is counted even though it failed. A matching unload therefore still balances, and
  // callers must look at the buffer to know whether there is sound.
  EXPECT_EQ(Count(3), 1);
  EXPECT_EQ(SE_GetBuffer(3), nullptr);
  EXPECT_NE(plat::debugcapture::Take().find("Factory"), std::string::npos);
  EXPECT_EQ(SE_Play(3, 0), 0);
}

TEST_F(SoundEffects, VolumeZeroSilencesEverything) {
  ASSERT_EQ(SYS_InitSound(), 1);
  SE_SetVolume(0);
  int32_t volume = 0;
  ASSERT_TRUE(snd::GetVolume(SE_GetBuffer(0), &volume));
  EXPECT_EQ(volume, -10000);
  // At volume 0 both play calls return 1 without starting anything, so 1 does not prove that a
  // sound is running. The channel also stays free.
  EXPECT_EQ(SE_Play(0, 0), 1);
  EXPECT_EQ(SE_IsPlaying(0), 0);
  EXPECT_EQ(SE_PlayChannel(0, "Beep", 0), 1);
  EXPECT_EQ(SE_GetChannel(0)->busy, 0u);
  SE_SetVolume(100);
  ASSERT_TRUE(snd::GetVolume(SE_GetBuffer(0), &volume));
  EXPECT_EQ(volume, 0);
}

// A channel is taken from a successful play until SE_ReapChannels or SE_StopChannel frees it. The
// end of the sound alone is not enough, so plays on that channel return 0 until then.
TEST_F(SoundEffects, ChannelStaysBusyUntilReaped) {
  ASSERT_EQ(SYS_InitSound(), 1);
  ASSERT_EQ(SE_PlayChannel(0, "Beep", 0), 1);
  EXPECT_EQ(SE_PlayChannel(0, "Beep", 0), 0);
  plat::fakeclock::Advance(11);  // the sound has ended
  EXPECT_EQ(SND_IsPlaying(SE_GetChannel(0)->buffer), 0);
  EXPECT_EQ(SE_PlayChannel(0, "Beep", 0), 0);  // not reaped yet
  SE_ReapChannels();
  EXPECT_EQ(SE_GetChannel(0)->busy, 0u);
  EXPECT_EQ(SE_GetChannel(0)->buffer, nullptr);
  EXPECT_EQ(SE_PlayChannel(0, "Beep", 0), 1);

  // A looping channel is never reaped; stopping it frees it.
  ASSERT_EQ(SE_PlayChannel(7, "grass", 1), 1);
  EXPECT_EQ(SE_GetChannel(7)->loop, 1u);
  plat::fakeclock::Advance(50);
  SE_ReapChannels();
  EXPECT_EQ(SE_GetChannel(7)->busy, 1u);
  SE_StopChannel(7);
  EXPECT_EQ(SE_GetChannel(7)->busy, 0u);

  // Channel 7 was accepted above and 8 is refused. A negative number is refused for playing,
  // though SE_StopChannel takes -1 to mean all channels.
  EXPECT_EQ(SE_PlayChannel(8, "Beep", 0), 0);
  EXPECT_EQ(SE_PlayChannel(-1, "Beep", 0), 0);
  EXPECT_EQ(SE_PlayChannel(1, nullptr, 0), 0);
  ASSERT_EQ(SE_PlayChannel(2, "Beep", 1), 1);
  ASSERT_EQ(SE_PlayChannel(3, "Beep", 1), 1);
  SE_StopChannel(-1);
  for (int c = 0; c < kSeChannels; ++c) EXPECT_EQ(SE_GetChannel(c)->busy, 0u) << c;
}

TEST_F(SoundEffects, FailedChannelLoadLeavesTheChannelFree) {
  ASSERT_EQ(SYS_InitSound(), 1);
  EXPECT_EQ(SE_PlayChannel(1, "nosuch", 0), 0);
  EXPECT_EQ(SE_GetChannel(1)->busy, 0u);
  EXPECT_EQ(SE_GetChannel(1)->buffer, nullptr);
  EXPECT_EQ(SE_PlayChannel(1, "Beep", 0), 1);
}

TEST_F(SoundEffects, WithoutADeviceCountsHoldAndNothingPlays) {
  // Must come before SYS_InitSound, which opens the device. Start-up still returns 1, and the load
  // counts match those of a run with sound.
  snd::headless::FailNextOpen();
  ASSERT_EQ(SYS_InitSound(), 1);
  EXPECT_EQ(SND_GetDevice(), nullptr);
  EXPECT_EQ(Count(146), 2);
  EXPECT_EQ(SE_GetBuffer(146), nullptr);
  EXPECT_EQ(SE_Play(146, 0), 0);
  EXPECT_EQ(SE_PlayChannel(0, "Beep", 0), 0);
  EXPECT_EQ(SE_GetChannel(0)->busy, 0u);
  SE_ReapChannels();
  EXPECT_EQ(plat::debugcapture::Take(), "");  // no device is not a missing file
}

TEST_F(SoundEffects, EffectsReachTheOutput) {
  ASSERT_EQ(SYS_InitSound(), 1);
  SE_SetVolume(100);
  snd::headless::Capture(true);
  ASSERT_EQ(SE_Play(0, 0), 1);
  ASSERT_EQ(SE_PlayChannel(0, "Beep", 0), 1);
  plat::fakeclock::Advance(20);
  snd::headless::Pump();
  const auto& out = snd::headless::Captured();
  // 20 ms at 44.1 kHz is 882 stereo frames. The mono effects fill both sides of frames 0 to 440,
  // and frame 441 is silent.
  ASSERT_EQ(out.size(), 2u * 882);
  EXPECT_EQ(out[0], 1000);  // two effects of 500 at full volume
  EXPECT_EQ(out[2 * 440 + 1], 1000);
  EXPECT_EQ(out[2 * 441], 0);
  snd::headless::Capture(false);
}

}  // namespace
