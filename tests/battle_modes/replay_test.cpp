// Replays: recording, seeking and growing the word buffer, playback past the
// words, files written and read back, hostile files refused with the state
// kept, failed writes that keep the old file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle_modes/replay/replay.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/input.h"
#include "tests/support/replay_files.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::MakeReplayImage;
using testsupport::PackReplay;
using testsupport::ReplayFile;
using testsupport::ReplayPath;
using testsupport::TempFolder;

// Each test starts from an empty Replay and a fresh pad in its own temporary folder. Replay and
// GamePad are globals, so they are cleared on the way in and on the way out.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::fs::FlushCache();
    SYS_InitDataPath();
    plat::UseHeadless(true);
    plat::input::headless::Reset();
    INP_Init();
    PAD_Init(&GamePad, nullptr, nullptr);
    RPL_Clear();
  }
  void TearDown() override {
    // The failed-write test leaves its injected failure armed. Disarming it here keeps it from
    // breaking saves in later tests.
    plat::fs::InjectWriteFailureAfter(-1);
    RPL_Clear();
    plat::input::headless::ClearKeys();
    INP_Shutdown();
  }
  // Goes through the pad as a real frame does: the poll puts w into GamePad, then RPL_Record
  // appends what the pad holds. The order matters, since recording first would store the previous
  // frame's word.
  static void RecordWord(uint16_t w) {
    PAD_Poll(&GamePad, 0, w);
    RPL_Record();
  }
  TempFolder folder_{true};
};

TEST_F(ReplayTest, StagesEndWithAMarkAndSeekingFindsTheStageAfterIt) {
  for (uint16_t w : {uint16_t{0x11}, uint16_t{0x22}, uint16_t{0x44}}) {
    RecordWord(w);
    RPL_EndStage();
  }
  // Each RPL_EndStage appends one 0xFFFF, so three stages of one word take six entries.
  const std::vector<uint16_t> expected{0x11, 0xFFFF, 0x22, 0xFFFF, 0x44, 0xFFFF};
  ASSERT_EQ(Replay.count, expected.size());
  EXPECT_EQ(std::vector<uint16_t>(Replay.words.begin(), Replay.words.begin() + 6), expected);
  // Seeking skips as many marks as the stage number. The second mark is at index 3, so stage 2
  // starts at index 4, on the word 0x44.
  EXPECT_EQ(RPL_Seek(2), 1);
  EXPECT_EQ(Replay.position, 4u);
  EXPECT_EQ(RPL_Seek(0), 1);
  EXPECT_EQ(Replay.position, 0u);
  // Only three marks were written, so a fourth cannot be found and the seek reports 0.
  EXPECT_EQ(RPL_Seek(4), 0);
}

TEST_F(ReplayTest, TheBufferGrowsBy54000WordsWhenFull) {
  // 54000 words fill the first block exactly and must not grow it. The next word does, landing at
  // index 54000 with the rest of the new block zeroed.
  for (int i = 0; i < 54000; ++i) RecordWord(1);
  EXPECT_EQ(Replay.capacity, 54000u);
  RecordWord(2);
  EXPECT_EQ(Replay.capacity, 108000u);
  EXPECT_EQ(Replay.words.size(), 108000u);
  EXPECT_EQ(Replay.words[54000], 2);
  EXPECT_EQ(Replay.words[54001], 0);
}

// The words feed the pad one a frame; past them the pad reads the keyboard.
TEST_F(ReplayTest, PlaybackFeedsTheWordsThenLiveInput) {
  RecordWord(padbits::Z);
  RecordWord(padbits::Left);
  Replay.position = 0;
  plat::input::headless::SetKey(kPadDefaultKeys[0], true);  // the key of entry 0 held all along
  RPL_Play();
  EXPECT_EQ(GamePad.held, padbits::Z);
  RPL_Play();
  EXPECT_EQ(GamePad.held, padbits::Left);
  RPL_Play();
  // Position stops at the word count instead of running on, so further frames keep reading the
  // live keys.
  EXPECT_EQ(Replay.position, 2u);
  EXPECT_EQ(GamePad.held, kPadEntryBits[0]);
}

TEST_F(ReplayTest, ASavedReplayReadsBackWhole) {
  Replay.seed = 0x12345678;
  // The largest word is 299 * 7 = 2093, so no recorded word can be mistaken for the 0xFFFF mark
  // that RPL_EndStage adds as word 301.
  for (int i = 0; i < 300; ++i) RecordWord(static_cast<uint16_t>(i * 7));
  RPL_EndStage();
  Replay.position = 17;
  Replay.stage = 3;
  for (int i = 0; i < kEquipSlots; ++i) Replay.equipped[i] = static_cast<uint16_t>(i * 20);
  Replay.records[2] = ReplayStageRecord{2000, 1, 9999, {}};
  Replay.records[2].skills[12] = ReplaySkillRecord{130, 2, 70000};
  Replay.capRows[5].grade = 2;
  Replay.capRows[5].costReduction = 44;
  Replay.capRows[5].experience = 123;
  const std::vector<uint8_t> image = RPL_Image(Replay);
  // The image is a fixed 168188 bytes plus two for each word: 301 words add 602, giving 168790.
  EXPECT_EQ(image.size(), 168188u + 2 * 301);
  // The second argument chooses between the two file names of a slot, with and without the leading
  // underscore. Both must hold the same bytes.
  ASSERT_EQ(RPL_Save(7, 1), 1);
  ASSERT_EQ(RPL_Save(7, 0), 1);
  const std::vector<uint8_t> file = folder_.ReadGameFile("Replay\\Replay007.dat");
  EXPECT_EQ(file, folder_.ReadGameFile("Replay\\_Replay007.dat"));
  ASSERT_FALSE(file.empty());
  std::vector<uint8_t> raw(image.size());
  ASSERT_EQ(PACK_Unpack(file.data(), file.size(), raw.data(), raw.size(), nullptr, nullptr), 1);
  EXPECT_EQ(raw, image);

  RPL_Clear();
  ASSERT_EQ(RPL_Load(7, 1), 1);
  EXPECT_EQ(Replay.seed, 0x12345678u);
  EXPECT_EQ(Replay.count, 301u);
  // A load sizes the buffer to the words in the file, not to the 54000-word block that recording
  // allocates.
  EXPECT_EQ(Replay.capacity, 301u);
  EXPECT_EQ(Replay.words.size(), 301u);
  EXPECT_EQ(Replay.words[299], 299 * 7);
  EXPECT_EQ(Replay.words[300], 0xFFFF);
  EXPECT_EQ(Replay.position, 17u);
  EXPECT_EQ(RPL_Stage_Get(), 3);
  EXPECT_EQ(Replay.equipped[12], 240);
  EXPECT_EQ(Replay.records[2].health, 2000);
  EXPECT_EQ(Replay.records[2].special, 9999);
  EXPECT_EQ(Replay.records[2].skills[12].experience, 70000u);
  EXPECT_EQ(Replay.capRows[5].costReduction, 44);
  EXPECT_EQ(Replay.capRows[5].experience, 123);
  // Building the image again also compares the fields that are not checked one by one above.
  EXPECT_EQ(RPL_Image(Replay), image);
}

TEST_F(ReplayTest, StageNineHundredNinetyNineIsStoredWithoutARecord) {
  EXPECT_EQ(RPL_StageStart(nullptr, 999), 0);
  EXPECT_EQ(RPL_Stage_Get(), 999);
}

// Each file is refused whole: the replay in memory stays, the file stays.
TEST_F(ReplayTest, DamagedFilesAreRefusedAndChangeNothing) {
  // The damage is applied to the fields before the image is built, keep then cuts the finished
  // image, and pack decides whether it is packed or written raw.
  struct Case {
    const char* what;
    void (*damage)(ReplayFile&);
    size_t keep;  // bytes of the image kept (all when larger)
    bool pack;
  };
  constexpr size_t kAll = ~size_t{0};
  // Most values sit just outside a limit: with three words, counts of 4 and 2 are both wrong, and
  // a reduction of 131 is one over 130. The cut image keeps 168193 of 168194 bytes, so half of the
  // last word is missing.
  const Case cases[] = {
      {"count above the words", [](ReplayFile& f) { f.countOverride = 4; }, kAll, true},
      {"count below the words", [](ReplayFile& f) { f.countOverride = 2; }, kAll, true},
      {"position past the words", [](ReplayFile& f) { f.position = 4; }, kAll, true},
      {"stage 1000", [](ReplayFile& f) { f.stage = 1000; }, kAll, true},
      {"skill 300 equipped", [](ReplayFile& f) { f.equipped[4] = 300; }, kAll, true},
      {"special 10001", [](ReplayFile& f) { f.records.resize(1), f.records[0].special = 10001; }, kAll, true},
      {"grade 3", [](ReplayFile& f) { f.records.resize(9), f.records[8].grade[1] = 3; }, kAll, true},
      {"reduction 131", [](ReplayFile& f) { f.records.resize(1), f.records[0].reduction[0] = 131; }, kAll, true},
      {"cap grade 3", [](ReplayFile& f) { f.capGrade[12] = 3; }, kAll, true},
      {"cap reduction -1", [](ReplayFile& f) { f.capReduction[0] = -1; }, kAll, true},
      {"cut short", [](ReplayFile&) {}, 168188 + 5, true},
      {"not packed", [](ReplayFile&) {}, kAll, false},
      {"empty", [](ReplayFile&) {}, 0, false},
  };
  // A seed of 99 and a single word differ from the three-word files below, so a partial load would
  // show in either check.
  Replay.seed = 99;
  RecordWord(5);
  for (const Case& c : cases) {
    ReplayFile f;
    f.words = {1, 2, 0xFFFF};
    c.damage(f);
    std::vector<uint8_t> image = MakeReplayImage(f);
    if (c.keep < image.size()) image.resize(c.keep);
    const std::vector<uint8_t> file = c.pack ? PackReplay(image) : image;
    folder_.WriteGameFile(ReplayPath(3, true), file);
    EXPECT_EQ(RPL_Load(3, 1), 0) << c.what;
    EXPECT_EQ(Replay.seed, 99u) << c.what;
    EXPECT_EQ(Replay.count, 1u) << c.what;
    EXPECT_EQ(folder_.ReadGameFile(ReplayPath(3, true)), file) << c.what;
  }
  EXPECT_EQ(RPL_Load(4, 1), 0);  // missing
  // The same words without damage load from the same slot, which proves that the refusals came
  // from the damage.
  ReplayFile good;
  good.words = {1, 2, 0xFFFF};
  folder_.WriteGameFile(ReplayPath(3, true), PackReplay(MakeReplayImage(good)));
  EXPECT_EQ(RPL_Load(3, 1), 1);
  EXPECT_EQ(Replay.count, 3u);
}

TEST_F(ReplayTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
  RecordWord(1);
  ASSERT_EQ(RPL_Save(2, 1), 1);
  const std::vector<uint8_t> old = folder_.ReadGameFile(ReplayPath(2, true));
  // The second word makes the new image differ from the saved one, so an overwritten file could
  // not pass the comparison. The failure is armed only after the first save has succeeded.
  RecordWord(2);
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_EQ(RPL_Save(2, 1), 0);
  EXPECT_EQ(folder_.ReadGameFile(ReplayPath(2, true)), old);
}

}  // namespace
