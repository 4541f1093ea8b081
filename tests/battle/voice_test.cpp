// Battle voices: the list format and its faults, counted loading, the
// priority rule, the random line with a seeded generator, the switches.
#include <gtest/gtest.h>

#include <string>

#include "adventure/services.h"
#include "battle/voice/voice.h"
#include "battle_modes/services.h"
#include "engine/sound/sound.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "tests/battle/skill_env.h"
#include "tests/support/sound_files.h"

namespace snd = plat::snd;

namespace {

// Runs the battle voice calls against list and sound files written for each test, on an opened
// sound device with a fake clock. A test writes a list, loads it for a roster row with VOICE_Load,
// plays lines through a mech task, and then reads the row's voice table, the device status or the
// mech's last-voice record. The load count in MekaDataRows is shared state: a list is read for the
// first holder, so a test that wants another list read must first free every holder. TearDown
// releases whatever holders a test leaves.
class VoiceTest : public SkillEnv {
 protected:
  void SetUp() override {
    SkillEnv::SetUp();
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    dev_ = snd::OpenDevice();
    ASSERT_NE(dev_, nullptr);
    SYS_SetSoundDevice(dev_);
    // Voices are heard only with this switch on and a volume above 0, so both are set before each
    // test.
    g_SystemBlock.BattleVoices = 1;
    BattleVoiceVolume = 100;
    folder_.WriteHostFile("Dat/BatVoice/.keep", "");
    const testsupport::PcmSpec spec;
    const std::vector<uint8_t> wav = testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, 22050, 1000));
    for (const char* n : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) Write(std::string("Se\\Voice\\") + n, wav);
  }
  void TearDown() override {
    // A row may have several holders, so each is freed until its count is 0, while the device is
    // still open.
    for (int row = 0; row < kMekaRosterRows; ++row)
      while (MekaDataRows[row].voiceLoadCount) VOICE_Free(row);
    SYS_SetSoundDevice(nullptr);
    snd::CloseDevice(dev_);
    plat::fakeclock::Enable(false);
    SkillEnv::TearDown();
  }
  // Keys are {category, line}. The default file is the list that kRow loads.
  void List(const std::map<std::pair<int, int>, std::string>& names, const char* file = "Alpha.dat") {
    Write(std::string("Dat\\BatVoice\\") + file, fixtures::MakeVoiceList(names));
  }
  static SoundBuffer* Line(int c, int l) { return MekaDataRows[kRow].voices[4 * c + l]; }
  // A line kept without a sound buffer counts as not playing.
  static bool Playing(int c, int l) {
    SoundBuffer* s = Line(c, l);
    return s != nullptr && s->buffer != nullptr && (snd::GetStatus(s->buffer) & snd::kStatusPlaying) != 0;
  }
  // Both start at 0, so a result of -1, -1 must have been written by VOICE_LastOf.
  static std::pair<int, int> Last(TASK* t) {
    int c = 0, l = 0;
    VOICE_LastOf(t, &c, &l);
    return {c, l};
  }
  snd::Device* dev_ = nullptr;
};

TEST_F(VoiceTest, LoadsTheNamedLinesAndCountsHolders) {
  List({{{3, 0}, "a.wav"}, {{1, 0}, "b.wav"}, {{1, 1}, "c.wav"}, {{5, 2}, "d.wav"}, {{11, 3}, "e.wav"}});
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  for (int i = 0; i < 48; ++i) {
    // 4 * c + l for the five names above; 47 is the last field of the table.
    const bool named = i == 12 || i == 4 || i == 5 || i == 22 || i == 47;
    EXPECT_EQ(MekaDataRows[kRow].voices[i] != nullptr, named) << i;
    if (named) {
      EXPECT_NE(MekaDataRows[kRow].voices[i]->buffer, nullptr) << i;
    }
  }
  // This second holder is why the first VOICE_Free below leaves the lines in place.
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  VOICE_Free(kRow);
  EXPECT_NE(Line(3, 0), nullptr);
  VOICE_Free(kRow);
  for (SoundBuffer* s : MekaDataRows[kRow].voices) EXPECT_EQ(s, nullptr);
  VOICE_Free(kRow);  // no holder left: nothing happens
  EXPECT_EQ(MekaDataRows[kRow].voiceLoadCount, 0);
}

TEST_F(VoiceTest, AFirstHolderWithoutVoicesKeepsTheKindSilent) {
  List({{{3, 0}, "a.wav"}});
  EXPECT_EQ(VOICE_Load(kRow, 0), 1);
  // The row already has a holder, so asking for voices now does not read the list; only after both
  // are freed does a load fill the table.
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  EXPECT_EQ(Line(3, 0), nullptr);
  VOICE_Free(kRow);
  VOICE_Free(kRow);
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  EXPECT_NE(Line(3, 0), nullptr);
}

TEST_F(VoiceTest, ListFaults) {
  // No list: 0, the holder still counted.
  EXPECT_EQ(VOICE_Load(kRow, 1), 0);
  EXPECT_EQ(MekaDataRows[kRow].voiceLoadCount, 1);
  VOICE_Free(kRow);
  // A name without its end, a name leaving the folder, a missing file.
  List({{{0, 0}, std::string(32, 'x')}, {{0, 1}, "..\\x.wav"}, {{0, 2}, "gone.wav"}, {{0, 3}, "a.wav"}});
  // Empties the captured log, so the next Take holds only the messages of this load.
  plat::debugcapture::Take();
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("has no end"), std::string::npos);
  EXPECT_NE(log.find("not a plain file name"), std::string::npos);
  char want[300];
  std::snprintf(want, sizeof want, kTextVoiceMissing, SYS_MakePath("Se\\Voice\\gone.wav"));
  EXPECT_NE(log.find(want), std::string::npos);
  // A name field is 1536 / 48 = 32 bytes, so 32 letters fill it and leave no room for the
  // terminating zero.
  EXPECT_EQ(Line(0, 0), nullptr);
  EXPECT_EQ(Line(0, 1), nullptr);
  ASSERT_NE(Line(0, 2), nullptr);  // kept without sound
  EXPECT_EQ(Line(0, 2)->buffer, nullptr);
  EXPECT_NE(Line(0, 3), nullptr);
  VOICE_Free(kRow);
  // A file shorter than the 48 fields is no list.
  Write("Dat\\BatVoice\\Alpha.dat", std::vector<uint8_t>(1535, 0));
  // 1535 bytes is one short of 48 * 32. The load still returns 1, unlike the absent file above,
  // but fills no line.
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  for (SoundBuffer* s : MekaDataRows[kRow].voices) EXPECT_EQ(s, nullptr);
  VOICE_Free(kRow);
  // A longer one gives its 48 fields; the bytes after them are reported.
  std::vector<uint8_t> longer = fixtures::MakeVoiceList({{{2, 1}, "a.wav"}});
  longer.resize(longer.size() + 100, 'x');
  Write("Dat\\BatVoice\\Alpha.dat", longer);
  plat::debugcapture::Take();
  EXPECT_EQ(VOICE_Load(kRow, 1), 1);
  EXPECT_NE(plat::debugcapture::Take().find("100 bytes after the 48 fields"), std::string::npos);
  ASSERT_NE(Line(2, 1), nullptr);
  EXPECT_NE(Line(2, 1)->buffer, nullptr);
}

TEST_F(VoiceTest, RowThreeReadsItsSecondListUnlessTheFlagIsOne) {
  SetKind(3, "Gamma");
  List({{{2, 0}, "a.wav"}}, "Gamma.dat");
  List({{{2, 1}, "b.wav"}}, "Gamma2.dat");
  EXPECT_EQ(VOICE_Load(3, 2), 1);
  EXPECT_EQ(MekaDataRows[3].voices[8], nullptr);
  EXPECT_NE(MekaDataRows[3].voices[9], nullptr);
  VOICE_Free(3);
  EXPECT_EQ(VOICE_Load(3, 1), 1);
  EXPECT_NE(MekaDataRows[3].voices[8], nullptr);
}

TEST_F(VoiceTest, PriorityDecidesWhetherAPlayingLineIsCut) {
  List({{{3, 0}, "a.wav"}, {{1, 0}, "b.wav"}, {{5, 2}, "d.wav"}});
  VOICE_Load(kRow, 1);
  TASK* mech = Mech(0, 0, 0);
  EXPECT_EQ(Last(mech), std::make_pair(-1, -1));
  VOICE_Play(mech, 3, 0);
  EXPECT_TRUE(Playing(3, 0));
  int32_t vol = -1;
  ASSERT_TRUE(snd::GetVolume(Line(3, 0)->buffer, &vol));
  EXPECT_EQ(vol, 0);  // volume 100
  VOICE_Play(mech, 1, -1);  // priority 4 under 7: not played
  EXPECT_TRUE(Playing(3, 0));
  EXPECT_FALSE(Playing(1, 0));
  EXPECT_EQ(Last(mech), std::make_pair(3, 0));
  VOICE_Play(mech, 5, -1);  // priority 8: cuts it off
  EXPECT_FALSE(Playing(3, 0));
  EXPECT_TRUE(Playing(5, 2));
  EXPECT_EQ(Last(mech), std::make_pair(5, 2));
  // Empty category, empty named line, categories and lines out of range:
  // nothing, the last voice kept.
  for (auto [c, l] : std::vector<std::pair<int, int>>{{7, -1}, {7, 0}, {5, 0}, {12, 0}, {-1, 0}, {3, 4}, {100, -1}})
    VOICE_Play(mech, c, l);
  EXPECT_EQ(Last(mech), std::make_pair(5, 2));
  // Once it has played out, a lower category plays.
  plat::fakeclock::Set(4000);
  snd::headless::Pump();
  VOICE_Play(mech, 1, 0);
  EXPECT_TRUE(Playing(1, 0));
  // The record of a freed mech does not pass to the task that reuses it.
  const int index = mech->index;
  TASK_Del(mech);
  MekaSlot[0] = nullptr;
  made_.clear();
  // Fillers take free task entries until the freed index heads the free list, so the next mech
  // gets it. They are deleted only after that mech is made.
  std::vector<TASK*> filler;
  while (TASK_DATA.freeHead != index) filler.push_back(TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0));
  TASK* again = Mech(0, 0, 0);
  for (TASK* f : filler) TASK_Del(f);
  ASSERT_EQ(again->index, index);
  EXPECT_EQ(Last(again), std::make_pair(-1, -1));
}

TEST_F(VoiceTest, RandomLineIsTheDrawAmongTheLinesThere) {
  List({{{6, 0}, "a.wav"}, {{6, 2}, "b.wav"}, {{6, 3}, "c.wav"}});
  VOICE_Load(kRow, 1);
  TASK* mech = Mech(0, 0, 0);
  const int lines[3] = {0, 2, 3};
  for (uint32_t seed : {1u, 2u, 3u, 42u, 1000u, 31337u}) {
    plat::Srand(seed);
    const int r = plat::Rand();
    // Seeding again makes VOICE_Play draw the same number as r; a further draw before the choice
    // would break the match.
    plat::Srand(seed);
    VOICE_Play(mech, 6, -1);
    EXPECT_EQ(Last(mech), std::make_pair(6, lines[r % 3])) << seed;
  }
}

TEST_F(VoiceTest, SwitchesAndBattleKindSilenceTheVoices) {
  List({{{3, 0}, "a.wav"}});
  VOICE_Load(kRow, 1);
  TASK* mech = Mech(0, 0, 0);
  g_SystemBlock.BattleVoices = 0;  // recorded, not heard
  VOICE_Play(mech, 3, 0);
  EXPECT_EQ(Last(mech), std::make_pair(3, 0));
  EXPECT_FALSE(Playing(3, 0));
  // Each switch is put back before the next is tried, so every silence has a single cause.
  g_SystemBlock.BattleVoices = 1;
  BattleKind = 1;
  VOICE_Play(mech, 3, 0);
  EXPECT_FALSE(Playing(3, 0));
  BattleKind = 0;
  BattleVoiceVolume = 0;
  VOICE_Play(mech, 3, 0);
  EXPECT_FALSE(Playing(3, 0));
  BattleVoiceVolume = 100;
  // The editor's test plays whatever the switches say, not the mech's record.
  g_SystemBlock.BattleVoices = 0;
  VOICE_Test(kRow, 3, 0);
  EXPECT_TRUE(Playing(3, 0));
  // Category 12 and row -1 are out of range; the calls need only return.
  VOICE_Test(kRow, 12, 0);
  VOICE_Test(-1, 0, 0);
}

}  // namespace
