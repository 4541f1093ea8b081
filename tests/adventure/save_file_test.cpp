// Save files: the header and blocks, every kind of bad file refused with
// nothing changed, a failed write that keeps the old file, and the save and
// load sequences with their companion files and the dive point.
#include "adventure/state/save_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/files/huffman.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/save_game.h"
#include "platform/backend.h"
#include "platform/bytes.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = plat::fs;
using plat::le::Get32;
using plat::le::Put32;

// Stands in for the clock, year first and second last, so that the date in a save is known to the
// tests.
void FixedDate(int32_t (&date)[6]) {
  const int32_t d[6] = {2026, 12, 19, 9, 41, 7};
  std::memcpy(date, d, sizeof d);
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::vector<uint8_t> out;
  // The result is not checked. Tests that compare two files therefore first make sure that there
  // is something to compare.
  fs::ReadAll(name, out, size_t{1} << 26);
  return out;
}

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::MakeDirs("Save");
  // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
  // recorded.
  ASSERT_TRUE(fs::AtomicReplace(name, bytes.data(), bytes.size()));
}

// Expanded block i (0-based) of a save file.
std::vector<uint8_t> Block(const std::vector<uint8_t>& file, int i) {
  // Expanded sizes in file order: state image, battle snapshot, skill blocks 0 and 1, thumbnail.
  // The last is 160 * 120 pixels of two bytes, 38400.
  static const size_t kSizes[5] = {21180, 48844, 10548, 10548, 38400};
  // The header is seven 32-bit words, 28 bytes; the packed sizes of the five blocks start at byte
  // 8. A block begins after the packed sizes of those before it.
  size_t at = 28;
  for (int k = 0; k < i; ++k) at += Get32(&file[8 + 4 * k]);
  std::vector<uint8_t> out(kSizes[i]);
  HuffmanCodec codec;
  EXPECT_EQ(codec.Decode(out.data(), out.size(), &file[at], Get32(&file[8 + 4 * i])), kSizes[i]);
  return out;
}

// Starts a test with zeroed snapshot, default loadouts, a fixed clock and an empty save list, in a
// folder of its own. The files a test writes are thus the only saves there are.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    SystemBlockDefaults(g_SystemBlock);
    SYS_ResetLoadouts();
    std::memset(&g_BattleSnapshot, 0, sizeof g_BattleSnapshot);
    g_GameState = new GameState;
    AdvLocalTime = FixedDate;
    // An ordinary wait, not the save point, so that a save leaves the command count as it is.
    AdvWaitMode = 1;
    for (SaveSlotInfo& row : SaveSlotTable) row = SaveSlotInfo{};
  }
  void TearDown() override {
    // Disarms the write failure even when a test stopped halfway; left armed, it would break the
    // writes of the next test.
    fs::InjectWriteFailureAfter(-1);
    delete g_GameState;
    g_GameState = nullptr;
    AdvWaitMode = 0;
    plat::debugcapture::Enable(false);
  }
  // The state image the game state gives now.
  static std::vector<uint8_t> Image() {
    std::vector<uint8_t> image(kStateImageSize);
    SerializeContext ctx;
    // The same fixed date as the clock hook gives, so an image built here can be compared byte for
    // byte.
    FixedDate(ctx.date);
    g_GameState->Serialize(image.data(), ctx);
    return image;
  }
  // A save file of the current memory, with a given chapter, in slot `slot`.
  static void MakeSave(int slot, int32_t chapter, uint8_t snapshotByte, uint16_t thumbPixel) {
    // The chapter is changed just for building the image and put back. The snapshot byte is not
    // put back: Write takes the snapshot and the skills from memory, so callers find byte 100
    // changed afterwards.
    const int32_t old = g_GameState->chapter;
    g_GameState->chapter = chapter;
    std::vector<uint8_t> image = Image();
    g_GameState->chapter = old;
    g_BattleSnapshot.bytes[100] = snapshotByte;
    std::vector<uint16_t> thumb(kThumbnailPixels, thumbPixel);
    ASSERT_EQ(SaveFile::Write(image.data(), thumb.data(), slot), 1);
  }

  testsupport::TempFolder folder_{true};
};

TEST_F(SaveFileTest, HeaderAndBlocks) {
  g_GameState->chapter = 3;
  PilotSkills[0].bestComboHits = 12;
  PilotSkills[1].bestComboHits = 34;
  g_BattleSnapshot.bytes[0] = 0xAB;
  // The last byte of the block, which shows that the whole snapshot is stored.
  g_BattleSnapshot.bytes[48843] = 0xCD;
  std::vector<uint16_t> thumb(kThumbnailPixels);
  // Every pixel differs from its neighbours, which would show a shift. The product is cut to 16
  // bits; pixel 1000 still holds 7000.
  for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = static_cast<uint16_t>(i * 7);
  const std::vector<uint8_t> image = Image();
  // File names count from 1, so slot 4 is Save005.
  ASSERT_EQ(SaveFile::Write(image.data(), thumb.data(), 4), 1);

  const std::vector<uint8_t> file = ReadFile("Save\\Save005.dat");
  ASSERT_GE(file.size(), 28u);
  EXPECT_EQ(Get32(&file[0]), 100u);
  EXPECT_EQ(Get32(&file[4]), 21180u);
  // Added in 64 bits, so that bad sizes cannot wrap to a sum that happens to fit.
  uint64_t total = 28;
  for (int i = 0; i < 5; ++i) total += Get32(&file[8 + 4 * i]);
  EXPECT_EQ(total, file.size());
  EXPECT_EQ(Block(file, 0), image);
  const std::vector<uint8_t> snap = Block(file, 1);
  EXPECT_EQ(snap[0], 0xAB);
  EXPECT_EQ(snap[48843], 0xCD);
  EXPECT_EQ(Get32(&Block(file, 2)[9268]), 12u);
  EXPECT_EQ(Get32(&Block(file, 3)[9268]), 34u);
  const std::vector<uint8_t> pixels = Block(file, 4);
  EXPECT_EQ(plat::le::Get16(&pixels[2 * 1000]), static_cast<uint16_t>(7000));
  // The save list follows a user slot.
  EXPECT_EQ(SaveSlotTable[4].chapter, 3);
  EXPECT_EQ(SaveSlotTable[4].year, 2026);
  EXPECT_EQ(SaveSlotTable[4].second, 7);

  // And loads back into memory.
  g_BattleSnapshot.bytes[0] = 0;
  PilotSkills[1].bestComboHits = 0;
  std::vector<uint8_t> loaded(kStateImageSize);
  ASSERT_EQ(SaveFile::Load(loaded.data(), 4, 0), 1);
  EXPECT_EQ(loaded, image);
  EXPECT_EQ(g_BattleSnapshot.bytes[0], 0xAB);
  EXPECT_EQ(PilotSkills[1].bestComboHits, 34u);
  std::vector<uint16_t> back(kThumbnailPixels);
  ASSERT_EQ(SaveFile::ReadThumbnail(back.data(), 4), 1);
  EXPECT_EQ(back, thumb);
}

TEST_F(SaveFileTest, BadFilesAreRefusedAndChangeNothing) {
  MakeSave(0, 2, 0x11, 1);
  const std::vector<uint8_t> good = ReadFile("Save\\Save001.dat");
  const uint32_t packed1 = Get32(&good[8]);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    auto f = good;
    f.push_back(0);
    cases.push_back({"one byte appended", f});
  }
  {
    auto f = good;
    f.pop_back();
    cases.push_back({"one byte short", f});
  }
  // Shorter than the 28-byte header, so the table of packed sizes is not whole.
  cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  {
    auto f = good;
    Put32(&f[4], 21181);
    cases.push_back({"other image size", f});
  }
  {
    // Sizes whose 32-bit sum wraps to the file's size.
    auto f = good;
    // Two additions of 2^31 make 2^32, which is 0 in 32 bits: a 32-bit sum would still equal the
    // file's length, and the sizes would reach far past its end.
    Put32(&f[8], packed1 + 0x80000000u);
    Put32(&f[12], Get32(&f[12]) + 0x80000000u);
    cases.push_back({"sizes wrapping in 32 bits", f});
  }
  {
    // Half of block 1 counted to block 2: neither expands whole.
    auto f = good;
    // The five sizes still add up to the file's length, so the header passes and the fault comes
    // out only when the blocks are expanded.
    Put32(&f[8], packed1 / 2);
    Put32(&f[12], Get32(&f[12]) + (packed1 - packed1 / 2));
    cases.push_back({"blocks moved", f});
  }
  {
    auto f = good;
    std::memset(&f[28 + packed1], 0xFF, Get32(&f[12]));  // block 2 damaged
    cases.push_back({"damaged snapshot", f});
  }

  for (const Case& c : cases) {
    WriteFile("Save\\Save002.dat", c.file);
    // Marks every target of a load. A refused file must leave them all, so blocks have to be
    // expanded and checked before the first one is copied to memory.
    g_BattleSnapshot.bytes[100] = 0x77;
    PilotSkills[0].bestComboHits = 555;
    std::vector<uint8_t> image(kStateImageSize, 0x5A);
    EXPECT_EQ(SaveFile::Load(image.data(), 1, 0), 0) << c.what;
    EXPECT_EQ(image, std::vector<uint8_t>(kStateImageSize, 0x5A)) << c.what;
    EXPECT_EQ(g_BattleSnapshot.bytes[100], 0x77) << c.what;
    EXPECT_EQ(PilotSkills[0].bestComboHits, 555u) << c.what;
    std::vector<uint16_t> thumb(kThumbnailPixels, 9);
    // Faults of the header or the total size spoil every read of the file.
    const std::string what = c.what;
    // These two files have a sound header and total. A read that needs just the thumbnail or the
    // state image may or may not meet the damage, so nothing is expected of it here.
    const bool headerBad = what != "damaged snapshot" && what != "blocks moved";
    if (headerBad) {
      EXPECT_EQ(SaveFile::ReadThumbnail(thumb.data(), 1), 0) << c.what;
    }
    EXPECT_EQ(thumb[0], 9) << c.what;
    FillSaveSlotRow(1);
    if (headerBad) {
      EXPECT_EQ(SaveSlotTable[1].chapter, -1) << c.what;
    }
  }
  // A missing file and a slot outside the range.
  std::vector<uint8_t> image(kStateImageSize);
  EXPECT_EQ(SaveFile::Load(image.data(), 50, 1), 0);
  EXPECT_EQ(SaveFile::Load(image.data(), 999, 1), 0);
  EXPECT_EQ(SaveFile::Write(image.data(), nullptr, -1), 0);
}

TEST_F(SaveFileTest, FailedWriteKeepsTheOldSave) {
  MakeSave(7, 5, 0x22, 3);
  const std::vector<uint8_t> before = ReadFile("Save\\Save008.dat");
  const std::vector<uint8_t> image = Image();
  // Fails before the first byte, inside the 28-byte header and later among the blocks. In each
  // case the old file must still be there whole, and the row in the save list with it.
  for (int64_t after : {0, 10, 1000, 20000}) {
    fs::InjectWriteFailureAfter(after);
    EXPECT_EQ(SaveFile::Write(image.data(), nullptr, 7), 0) << after;
    fs::InjectWriteFailureAfter(-1);
    EXPECT_EQ(ReadFile("Save\\Save008.dat"), before) << after;
    EXPECT_EQ(SaveSlotTable[7].chapter, 5);
  }

  // A save that cannot be written keeps its old companion too.
  MakeSave(kDivePointSlot, 1, 0x10, 0);
  // With a dive point present, a save that succeeded would replace these two bytes by its copy.
  // Finding them afterwards shows that the companion is not touched before the save itself is
  // written.
  WriteFile("Save\\_Save002.dat", {7, 7});
  ASSERT_TRUE(fs::MakeDirs("Save\\Save002.dat"));  // a folder where the file goes
  g_GameState->chapter = 9;
  EXPECT_EQ(AdvSaveGame(1, 0), 0);
  EXPECT_EQ(ReadFile("Save\\_Save002.dat"), (std::vector<uint8_t>{7, 7}));

  // The same slot once more without a failure, to show that the earlier refusals came from the
  // injected errors.
  EXPECT_EQ(AdvSaveGame(7, 0), 1);
  EXPECT_NE(ReadFile("Save\\Save008.dat"), before);
  EXPECT_EQ(SaveSlotTable[7].chapter, 9);
}

TEST_F(SaveFileTest, SaveStoresTheCompanionOfTheDivePoint) {
  // Without a dive point an old companion goes.
  WriteFile("Save\\_Save005.dat", {1, 2, 3});
  // A marker left over from an earlier save in this slot; saving anew must reset it.
  SaveSlotTable[4].resultMarker = 6;
  ASSERT_EQ(AdvSaveGame(4, 0), 1);
  EXPECT_FALSE(fs::Exists("Save\\_Save005.dat"));
  EXPECT_EQ(SaveSlotTable[4].resultMarker, 0u);
  EXPECT_TRUE(fs::Exists("Save\\Config.dat"));  // the settings are written first

  // With one, the companion is its byte copy.
  MakeSave(kDivePointSlot, 1, 0x33, 4);
  ASSERT_EQ(AdvSaveGame(4, 0), 1);
  EXPECT_EQ(ReadFile("Save\\_Save005.dat"), ReadFile("Save\\Save998.dat"));

  // The dive caption.
  ASSERT_EQ(AdvSaveGame(4, 1), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Block(ReadFile("Save\\Save005.dat"), 0)[0x4D20])),
            "\x81\x79\x83\x5F\x83\x43\x83\x75\x83\x7C\x83\x43\x83\x93\x83\x67\x81\x7A");

  // The save before a battle has no companion and no row.
  ASSERT_EQ(AdvSaveGame(kBeforeBattleSlot, 0), 1);
  EXPECT_TRUE(fs::Exists("Save\\Save999.dat"));
  EXPECT_FALSE(fs::Exists("Save\\_Save999.dat"));
}

TEST_F(SaveFileTest, SavePointCommandCount) {
  g_GameState->savedCommandCount = 40;
  const struct {
    uint32_t waitMode;
    int32_t cleared;
    // The save point adds one to the stored count, and a cleared game one more: 40, 41, 42. Other
    // waits add nothing, cleared or not.
    uint32_t want;
  } cases[] = {{1, 0, 40}, {1, 1, 40}, {kWaitSavePoint, 0, 41}, {kWaitSavePoint, 1, 42}};
  for (const auto& c : cases) {
    AdvWaitMode = c.waitMode;
    g_GameState->variables[kVarCleared] = c.cleared;
    ASSERT_EQ(AdvSaveGame(0, 0), 1);
    EXPECT_EQ(Get32(&Block(ReadFile("Save\\Save001.dat"), 0)[0x5264]), c.want) << c.waitMode << c.cleared;
    // The addition goes into the image alone. If the game state kept it, saving twice at one point
    // would count twice.
    EXPECT_EQ(g_GameState->savedCommandCount, 40);
  }
}

TEST_F(SaveFileTest, AfterTheDivePointASaveHoldsTheDivePoint) {
  // The dive point: chapter 2, snapshot byte 0x44, skill block 1 with 77.
  PilotSkills[1].bestComboHits = 77;
  g_GameState->playHours = 0;
  MakeSave(kDivePointSlot, 2, 0x44, 0x1234);
  // Later: other chapter, clock, loadout, skills and snapshot.
  g_GameState->diveFlag = 1;
  g_GameState->chapter = 6;
  g_GameState->playHours = 5;
  g_GameState->playMinutes = 6;
  g_GameState->playSeconds = 7;
  g_GameState->pendingLoadout = 194;
  PilotSkills[0].bestComboHits = 900;
  PilotSkills[1].bestComboHits = 1;
  g_BattleSnapshot.bytes[100] = 0x99;
  ASSERT_EQ(AdvSaveGame(3, 0), 1);

  const std::vector<uint8_t> file = ReadFile("Save\\Save004.dat");
  const std::vector<uint8_t> image = Block(file, 0);
  EXPECT_EQ(Get32(&image[0x4EA4]), 2u);  // the dive point's chapter
  // The clock, the pending loadout and the date are taken from the present and written over the
  // dive point's image; its chapter stays.
  EXPECT_EQ(Get32(&image[0x5288]), 5u);  // the current clock
  EXPECT_EQ(Get32(&image[0x528C]), 6u);
  EXPECT_EQ(Get32(&image[0x5290]), 7u);
  EXPECT_EQ(Get32(&image[0x52B8]), 194u);
  EXPECT_EQ(Get32(&image[0x5270]), 2026u);
  EXPECT_EQ(Block(file, 1)[100], 0x44);
  EXPECT_EQ(Get32(&Block(file, 2)[9268]), 900u);  // the current skill block 0
  EXPECT_EQ(Get32(&Block(file, 3)[9268]), 77u);   // the dive point's block 1
  EXPECT_EQ(plat::le::Get16(&Block(file, 4)[0]), 0x1234);
  EXPECT_EQ(ReadFile("Save\\_Save004.dat"), ReadFile("Save\\Save998.dat"));
  // In memory: the dive point's snapshot and skill block 1, skill block 0 kept.
  EXPECT_EQ(g_BattleSnapshot.bytes[100], 0x44);
  EXPECT_EQ(PilotSkills[1].bestComboHits, 77u);
  EXPECT_EQ(PilotSkills[0].bestComboHits, 900u);

  // A damaged dive point: nothing saved, nothing in memory replaced.
  std::vector<uint8_t> dive = ReadFile("Save\\Save998.dat");
  dive[dive.size() - 1] ^= 0xFF;
  // The extra byte makes the length disagree with the header, so the dive point is refused before
  // any of it reaches memory.
  dive.push_back(0);
  WriteFile("Save\\Save998.dat", dive);
  const std::vector<uint8_t> before = ReadFile("Save\\Save004.dat");
  g_BattleSnapshot.bytes[100] = 0x55;
  PilotSkills[1].bestComboHits = 2;
  EXPECT_EQ(AdvSaveGame(3, 0), 0);
  EXPECT_EQ(ReadFile("Save\\Save004.dat"), before);
  EXPECT_EQ(g_BattleSnapshot.bytes[100], 0x55);
  EXPECT_EQ(PilotSkills[1].bestComboHits, 2u);
}

TEST_F(SaveFileTest, LoadMakesTheSlotsCompanionTheDivePoint) {
  // Slot 2 with a companion, slot 3 without, and a current dive point.
  MakeSave(kDivePointSlot, 1, 0x10, 0);
  ASSERT_EQ(AdvSaveGame(2, 0), 1);  // companion = this dive point
  const std::vector<uint8_t> companion = ReadFile("Save\\_Save003.dat");
  // Two empty files would compare equal further down, so the companion must hold something.
  ASSERT_FALSE(companion.empty());
  fs::Remove("Save\\Save998.dat");
  ASSERT_EQ(AdvSaveGame(3, 0), 1);  // no companion
  // Another chapter and snapshot byte than the first dive point, so that the companion and the
  // current dive point cannot be mistaken for each other.
  MakeSave(kDivePointSlot, 4, 0x20, 0);
  const std::vector<uint8_t> current = ReadFile("Save\\Save998.dat");

  // A bad slot leaves the dive point whole.
  std::vector<uint8_t> bad = ReadFile("Save\\Save003.dat");
  bad.push_back(1);
  WriteFile("Save\\Save003.dat", bad);
  g_GameState->chapter = 11;
  EXPECT_EQ(AdvLoadGame(2), 0);
  // The slot has a companion, so copying it before the slot itself was checked would have replaced
  // the dive point here.
  EXPECT_EQ(ReadFile("Save\\Save998.dat"), current);
  EXPECT_EQ(g_GameState->chapter, 11);

  // A good slot with its companion: that becomes the dive point.
  MakeSave(2, 8, 0x30, 0);
  g_GameState->resultMarker = 3;
  ASSERT_EQ(AdvLoadGame(2), 1);
  EXPECT_EQ(ReadFile("Save\\Save998.dat"), companion);
  EXPECT_EQ(g_GameState->chapter, 8);
  EXPECT_EQ(g_GameState->resultMarker, 0);
  EXPECT_EQ(g_BattleSnapshot.bytes[100], 0x30);
  EXPECT_EQ(AdvSystemState, 8);

  // A good slot without one: no dive point afterwards.
  MakeSave(9, 2, 0x40, 0);
  ASSERT_EQ(AdvLoadGame(9), 1);
  // The dive point belonged to another save. Left in place, it would be attached to the next save
  // as its companion.
  EXPECT_FALSE(fs::Exists("Save\\Save998.dat"));
}

TEST_F(SaveFileTest, RewriteKeepsTheSlotWithTheCurrentSkills) {
  PilotSkills[1].bestComboHits = 8;
  MakeSave(5, 4, 0x66, 0x4321);
  PilotSkills[0].bestComboHits = 1000;
  // Unlike the 8 in the file, so the checks can tell the file's block 1 from the current one.
  // Block 0 is the one taken from memory.
  PilotSkills[1].bestComboHits = 9;
  g_BattleSnapshot.bytes[100] = 0;
  g_GameState->resultMarker = 13;
  ASSERT_EQ(AdvRewriteSaveSlot(5), 1);
  const std::vector<uint8_t> file = ReadFile("Save\\Save006.dat");
  EXPECT_EQ(Get32(&Block(file, 0)[0x4EA4]), 4u);
  // The result marker comes from the current game, while the chapter, snapshot and thumbnail stay
  // those of the file.
  EXPECT_EQ(Get32(&Block(file, 0)[0x52AC]), 13u);
  EXPECT_EQ(Get32(&Block(file, 2)[9268]), 1000u);
  EXPECT_EQ(Get32(&Block(file, 3)[9268]), 8u);
  EXPECT_EQ(plat::le::Get16(&Block(file, 4)[0]), 0x4321);
  // The rewrite loads the file into memory on its way, so the snapshot and skill block 1 there are
  // the file's afterwards.
  EXPECT_EQ(g_BattleSnapshot.bytes[100], 0x66);
  EXPECT_EQ(PilotSkills[1].bestComboHits, 8u);
  EXPECT_EQ(AdvRewriteSaveSlot(6), 0);  // no file
}

TEST_F(SaveFileTest, SaveListFromTheFiles) {
  MakeSave(0, 3, 0, 0);
  MakeSave(1, 61, 0, 0);
  MakeSave(2, 62, 0, 0);   // beyond the chapter table
  MakeSave(3, -1, 0, 0);
  FillSaveSlotTable();
  EXPECT_EQ(SaveSlotTable[0].chapter, 3);
  EXPECT_EQ(SaveSlotTable[0].month, 12);
  EXPECT_EQ(SaveSlotTable[1].chapter, 61);
  // Chapter 61 is the last one accepted. 62 and -1 become 0, not -1, because -1 marks a slot
  // without a usable file.
  EXPECT_EQ(SaveSlotTable[2].chapter, 0);
  EXPECT_EQ(SaveSlotTable[3].chapter, 0);
  EXPECT_EQ(SaveSlotTable[4].chapter, -1) << "no file: empty";
}

}  // namespace

// With a display: the thumbnail a save stores and the loading notice.
#include "adventure/files/pac_archive.h"
#include "adventure/objects/object_manager.h"
#include "engine/display/display.h"
#include "platform/window.h"
#include "tests/support/image_files.h"
#include "tests/support/pac_writer.h"

namespace {

// Adds a 640 x 480 display and the object manager to the save fixture. They are set up after the
// base, which makes the platform headless, and taken down before it.
class SaveDisplayTest : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    g_Display = DisplayState{};
    int32_t fullScreen = 0;
    ASSERT_EQ(DD_Init(640, 480, 16, fullScreen), 1);
    AdvCreateObjectManager();
  }
  void TearDown() override {
    AdvDestroyObjectManager();
    AdvGroups[kGroupMain] = nullptr;
    AdvImageCacheObject = nullptr;
    DD_ReleaseAll();
    SaveFileTest::TearDown();
  }
};

TEST_F(SaveDisplayTest, ThumbnailIsTheSceneScaledDown) {
  // A screen filled with one colour scales down to that same colour, so the expected pixels do not
  // depend on how the scaling mixes them.
  g_GameState->screenFilled = 1;
  g_GameState->fillColour = DD_PackColor(0, 255, 0);
  ASSERT_EQ(AdvSaveGame(0, 0), 1);
  const std::vector<uint8_t> pixels = Block(ReadFile("Save\\Save001.dat"), 4);
  // Takes 20 samples over the 19200 pixels. A step of 997 moves 37 columns on from row to row, so
  // they do not all lie in one column.
  for (size_t i = 0; i < kThumbnailPixels; i += 997)
    ASSERT_EQ(plat::le::Get16(&pixels[2 * i]), DD_PackColor(0, 255, 0)) << i;
  std::vector<uint16_t> thumb(kThumbnailPixels);
  ASSERT_EQ(SaveFile::ReadThumbnail(thumb.data(), 0), 1);
  EXPECT_EQ(thumb[kThumbnailPixels - 1], DD_PackColor(0, 255, 0));
  // Larger than the thumbnail on both sides, so the pixels beside it show whether the copy keeps
  // to its size.
  ImageSurface surface(200, 200, 0);
  ASSERT_EQ(SaveFile::LoadThumbnail(&surface, 0), 1);
  std::vector<uint16_t> back(200 * 200);
  ASSERT_EQ(surface.ReadPixels(back.data(), 200, 200), 1);
  EXPECT_EQ(back[119 * 200 + 159], DD_PackColor(0, 255, 0));
  EXPECT_EQ(back[120 * 200 + 159], 0) << "only the top-left 160 x 120";
}

TEST_F(SaveDisplayTest, LoadingNoticeIsDrawnAtTheLowerRightAndPresented) {
  fixtures::BmpLayout layout;
  layout.width = 4;
  layout.height = 2;
  for (int i = 0; i < 8; ++i) layout.pixels.insert(layout.pixels.end(), {0, 0, 255});
  testsupport::PacWriter pac;
  pac.Add("Loading.bmp", fixtures::MakeBmp(layout));
  ASSERT_TRUE(pac.WriteTo("Bmp_adv.pac"));
  PacArchive group;
  ASSERT_TRUE(group.AddPac("Bmp_adv.pac"));
  AdvGroups[kGroupMain] = &group;
  ImageCache cache;
  AdvImageCacheObject = &cache;
  ImageSurface screen(&g_Display.renderTarget);
  // A black screen, so any pixel outside the notice must read 0.
  screen.Clear();
  // The counter runs on from earlier presents, so the test compares the difference.
  const uint64_t presented = plat::win::headless::PresentCount();
  AdvShowLoadingNotice();
  EXPECT_EQ(plat::win::headless::PresentCount(), presented + 1);
  std::vector<uint16_t> px(640 * 480);
  ASSERT_EQ(screen.ReadPixels(px.data(), 640, 480), 1);
  // The 4 x 2 picture sits two pixels from both edges: 640 - 4 - 2 = 634 and 480 - 2 - 2 = 476.
  // The checks take its first and last pixel, then one just outside each of these corners.
  EXPECT_EQ(px[476 * 640 + 634], DD_PackColor(255, 0, 0));
  EXPECT_EQ(px[477 * 640 + 637], DD_PackColor(255, 0, 0));
  EXPECT_EQ(px[478 * 640 + 638], 0);
  EXPECT_EQ(px[475 * 640 + 634], 0);
  EXPECT_EQ(cache.Count(), 0u) << "released after drawing";
}

}  // namespace
