// "Save\Config.dat": the block's stored image, the round trip, the defaults
// for every kind of bad file (which is left as it is), a save that fails
// halfway, and the values that fall back to their defaults.
#include "adventure/settings/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "engine/display/display.h"
#include "engine/input/pad.h"
#include "engine/sound/sound_effect.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/adventure_data.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = plat::fs;

// The block is 688640 bytes, so it is kept on the heap rather than the stack.
std::unique_ptr<SystemBlock> Defaults() {
  auto b = std::make_unique<SystemBlock>();
  SystemBlockDefaults(*b);
  return b;
}

// Compares raw bytes, so the reserved fields count as well as the named ones.
bool SameBlock(const SystemBlock& a, const SystemBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    g_PixelFormat = PixelFormat{};
  }
  void TearDown() override {
    // Passing -1 switches the injected failure off, so a test that stopped early cannot break the
    // writes of the next one.
    fs::InjectWriteFailureAfter(-1);
    g_PixelFormat = PixelFormat{};
    // The pad is global too; initialising it with null tables drops the key map that a load handed
    // to it.
    PAD_Init(&GamePad, nullptr, nullptr);
    plat::debugcapture::Enable(false);
  }
  static bool WriteFile(const std::vector<uint8_t>& bytes) {
    // The folder has to exist before the file can be put in it; a test that writes before any save
    // depends on this.
    fs::MakeDirs("Save");
    return fs::AtomicReplace(kConfigFileName, bytes.data(), bytes.size());
  }
  static std::vector<uint8_t> ReadFile() {
    std::vector<uint8_t> out;
    fs::ReadAll(kConfigFileName, out, size_t{1} << 30);
    return out;
  }
  // A block with something in every kind of field, reserved bytes included.
  static std::unique_ptr<SystemBlock> Sample() {
    // The values must stay within the accepted ranges, since other tests expect the sample to load
    // back unchanged. Several sit at a limit: 256 for the back-log size and 6 for the exclusive
    // item pass, while 512 and 7 are replaced. Many use the last index of their array, so a wrong
    // array length shifts something that is checked.
    auto b = Defaults();
    b->KeyMap[0] = 0x39;
    b->PadMap[9] = 0x4000;
    b->reserved80[19] = 0xA5;
    b->ChapterFlags[93][7] = 1;
    b->FlowFlags[325][2] = 1;
    b->ItemOn[28] = 1;
    b->CgSeenFlags[179][39] = 1;
    b->reserved44104[100] = 7;
    b->TextPalette[16] = 0x1234;
    b->reserved50358 = 0xBEEF;
    b->ReadMarks[276][575] = 0x7FFFFFFF;
    b->ReadMarks[0][0] = -3;
    b->BackLogSize = 256;
    b->BattleDifficulty = -1;
    b->ExclusiveItem = 6;
    return b;
  }

  testsupport::TempFolder dir_{true};
};

TEST_F(ConfigFileTest, StoredImageIsLittleEndianAtTheFieldOffsets) {
  auto b = Sample();
  std::vector<uint8_t> image(kSystemBlockSize);
  SystemBlockToBytes(*b, image.data());
  EXPECT_EQ(image[0], 0x39);
  EXPECT_EQ(image[1], 0x00);
  // The key map's 20 two-byte entries fill bytes 0 to 39, so pad entry 9 starts at 40 + 18 and
  // 0x4000 is stored as 00 40.
  EXPECT_EQ(image[40 + 18], 0x00);
  EXPECT_EQ(image[40 + 19], 0x40);
  EXPECT_EQ(image[99], 0xA5);
  // Palette entry 16 is the last of 17: it starts at 50324 + 32, and the reserved word follows at
  // 50358.
  EXPECT_EQ(image[50324 + 32], 0x34);
  EXPECT_EQ(image[50324 + 33], 0x12);
  EXPECT_EQ(image[50358], 0xEF);
  EXPECT_EQ(image[50359], 0xBE);
  const uint8_t minus3[] = {0xFD, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(image.data() + 50360, minus3, 4), 0);
  // The value 256 has an empty low byte, so a swapped byte order would show up here.
  EXPECT_EQ(image[688608], 0x00);
  EXPECT_EQ(image[688609], 0x01);  // 256
  EXPECT_EQ(image[688636], 6);

  auto back = std::make_unique<SystemBlock>();
  // Reading into a fresh block checks the fields whose offsets are not tested one by one.
  SystemBlockFromBytes(image.data(), *back);
  EXPECT_TRUE(SameBlock(*b, *back));
}

TEST_F(ConfigFileTest, SavedBlockLoadsBackWholeAndReachesThePad) {
  auto sample = Sample();
  std::memcpy(&g_SystemBlock, sample.get(), sizeof g_SystemBlock);
  ASSERT_EQ(AdvSaveConfig(), 1);  // also makes the "Save" folder
  const std::vector<uint8_t> file = ReadFile();
  ASSERT_GT(file.size(), 8u);
  // Two little-endian words: 100, then the unpacked size 0x000A8200, which is 688640.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
            (std::vector<uint8_t>{100, 0, 0, 0, 0x00, 0x82, 0x0A, 0x00}));
  // The bound is 8 + 86080 + 200 = 86288 bytes, about an eighth of the block.
  EXPECT_LT(file.size(), 8 + kSystemBlockSize / 8 + 200);  // mostly zero: about a bit a byte

  // Block and pad are both put back first, so the values found afterwards can only have come from
  // the file.
  SystemBlockDefaults(g_SystemBlock);
  PAD_Init(&GamePad, nullptr, nullptr);
  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_TRUE(SameBlock(g_SystemBlock, *sample));
  EXPECT_EQ(GamePad.keyTable[0], 0x39);
  EXPECT_EQ(GamePad.joyTable[9], 0x4000);
  EXPECT_EQ(GamePad.joyTable[8], 1);  // the block's own default masks, not the pad's
  EXPECT_EQ(plat::debugcapture::Take(), "");
}

TEST_F(ConfigFileTest, BadFilesLeaveTheDefaultsAndTheFile) {
  const std::vector<uint8_t> good = BuildConfigFile(*Sample());
  auto foreign = good;
  // Only the size word at offset 4 changes; the packed data behind it is still good, so the
  // refusal comes from the size alone.
  testsupport::PutU32(foreign, 4, kSystemBlockSize - 1);
  auto cutPacked = good;
  cutPacked.resize(good.size() / 2);
  // A tree of only internal nodes asks for more than 255 of them.
  std::vector<uint8_t> damagedTree = {100, 0, 0, 0, 0x00, 0x82, 0x0A, 0x00};
  // Sixty-four bytes of 0xFF follow the valid header, so every bit read from the packed data is 1.
  damagedTree.resize(8 + 64, 0xFF);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* report;
  };
  const Case cases[] = {
      {"header cut short", {100, 0, 0, 0, 0x00, 0x82}, "too short"},
      {"foreign size word", foreign, "block size 688639"},
      {"packed block cut short", cutPacked, "cut short"},
      {"damaged tree", damagedTree, "unpacks to 0 of"},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "unpacks to 0 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(c.bytes));
    // Volume and key code are marked before each load: the volume must return to its default,
    // showing that the block was reset, while 0x77 must remain, showing that a failed load does
    // not touch the pad.
    g_SystemBlock.SeVolume = 3;
    PAD_Init(&GamePad, nullptr, nullptr);
    GamePad.keyTable[0] = 0x77;
    EXPECT_EQ(AdvLoadConfig(), 0);
    EXPECT_TRUE(SameBlock(g_SystemBlock, *Defaults()));
    EXPECT_EQ(GamePad.keyTable[0], 0x77);  // the pad keeps its own tables
    // A file that is refused must not be rewritten or deleted by the load.
    EXPECT_EQ(ReadFile(), c.bytes);
    const std::string report = plat::debugcapture::Take();
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
  }
  // No file at all: the defaults without a report.
  ASSERT_TRUE(fs::Remove(kConfigFileName));
  g_SystemBlock.SeVolume = 3;
  EXPECT_EQ(AdvLoadConfig(), 0);
  EXPECT_TRUE(SameBlock(g_SystemBlock, *Defaults()));
  EXPECT_EQ(plat::debugcapture::Take(), "");
  // The format word is not tested.
  auto anyFormat = good;
  // The word at offset 0 is replaced; the size word is still right, so the load succeeds.
  testsupport::PutU32(anyFormat, 0, 0xDEADBEEF);
  ASSERT_TRUE(WriteFile(anyFormat));
  EXPECT_EQ(AdvLoadConfig(), 1);
  EXPECT_TRUE(SameBlock(g_SystemBlock, *Sample()));
}

TEST_F(ConfigFileTest, FailedSaveKeepsThePreviousFile) {
  auto sample = Sample();
  std::memcpy(&g_SystemBlock, sample.get(), sizeof g_SystemBlock);
  ASSERT_EQ(AdvSaveConfig(), 1);
  const std::vector<uint8_t> before = ReadFile();

  // The block is changed so that a save that went through would leave different bytes in the file.
  g_SystemBlock.CgSeenFlags[0][0] = 1;
  g_SystemBlock.SeVolume = 5;
  // Half the old length makes the write stop inside the packed data, after the header is out.
  fs::InjectWriteFailureAfter(static_cast<int64_t>(before.size() / 2));
  EXPECT_EQ(AdvSaveConfig(), 0);
  EXPECT_NE(plat::debugcapture::Take().find("could not be written"), std::string::npos);
  EXPECT_EQ(ReadFile(), before);
  // The folder listing also shows that no partial temporary file is left behind.
  EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"Config.dat"});

  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_TRUE(SameBlock(g_SystemBlock, *sample));
}

TEST_F(ConfigFileTest, OutOfRangeValuesFallBackToTheirDefaults) {
  auto b = Sample();
  // The limits are tested from both sides: 0xFF is the last code kept and 0x100 the first
  // replaced, with 0xFFFF accepted as the one exception.
  b->KeyMap[3] = 0x100;   // past the 256-byte key state
  b->KeyMap[4] = 0xFFFE;
  b->KeyMap[5] = 0xFFFF;  // none: kept
  b->KeyMap[6] = 0xFF;    // kept
  b->BackLogSize = 512;
  b->SaveMenuPage = 10;
  b->ReplayMenuPage = -1;
  b->ReplayMenuRow = 10;
  b->ExclusiveItem = 7;
  b->BattleDifficulty = 3;
  b->SeVolume = 129;
  b->BgmVolume = -1;
  b->TextSpeed = 9;  // not an index: kept as stored
  ASSERT_TRUE(WriteFile(BuildConfigFile(*b)));
  ASSERT_EQ(AdvLoadConfig(), 1);
  const SystemBlock& s = g_SystemBlock;
  EXPECT_EQ(s.KeyMap[3], kSystemDefaultKeyMap[3]);
  EXPECT_EQ(s.KeyMap[4], kSystemDefaultKeyMap[4]);
  EXPECT_EQ(s.KeyMap[5], 0xFFFF);
  EXPECT_EQ(s.KeyMap[6], 0xFF);
  EXPECT_EQ(s.KeyMap[0], 0x39);
  EXPECT_EQ(s.BackLogSize, 64);
  EXPECT_EQ(s.SaveMenuPage, 0);
  EXPECT_EQ(s.ReplayMenuPage, 0);
  EXPECT_EQ(s.ReplayMenuRow, 0);
  EXPECT_EQ(s.ExclusiveItem, 0);
  EXPECT_EQ(s.BattleDifficulty, 1);
  // A bad value is replaced by the default, not moved to the nearest limit: a volume of -1 becomes
  // 128, not 0.
  EXPECT_EQ(s.SeVolume, 128);
  EXPECT_EQ(s.BgmVolume, 128);
  EXPECT_EQ(s.TextSpeed, 9);
  // The pad receives the corrected table, so the values must be checked before they are handed on.
  EXPECT_EQ(GamePad.keyTable[3], kSystemDefaultKeyMap[3]);
  const std::string report = plat::debugcapture::Take();
  EXPECT_NE(report.find("key table entry 3 has code 256"), std::string::npos) << report;
  EXPECT_NE(report.find("back-log size 512"), std::string::npos) << report;
  // Good values pass untouched.
  auto good = Sample();
  // A return of 0 means that nothing had to be replaced.
  EXPECT_EQ(ValidateSystemBlock(*good), 0);
  EXPECT_TRUE(SameBlock(*good, *Sample()));
}

TEST_F(ConfigFileTest, DefaultsAndTheTextColoursOfEachPixelFormat) {
  auto b = Defaults();
  EXPECT_EQ(std::memcmp(b->KeyMap, kSystemDefaultKeyMap, sizeof b->KeyMap), 0);
  // The first eight entries have no button, the next nine take one bit each from 1 to 256, and
  // 0xFFFF marks the last three as none.
  const uint16_t pad[kKeyMapEntries] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 0xFFFF, 0xFFFF, 0xFFFF};
  EXPECT_EQ(std::memcmp(b->PadMap, pad, sizeof pad), 0);
  EXPECT_EQ(b->BgmHeardFlags[0], 1);
  EXPECT_EQ(b->BgmHeardFlags[1], 0);
  EXPECT_EQ(b->VoiceEnable[15], 1);
  EXPECT_EQ(b->VoiceEnableOthers, 1);
  EXPECT_EQ(b->MiddleButtonAction, 2);
  EXPECT_EQ(b->BackLogSize, 64);
  EXPECT_EQ(b->SeVolume, 128);
  EXPECT_EQ(b->BattleDifficulty, 1);
  EXPECT_EQ(b->ScreenMode, 0);
  // 565: (240, 204, 0) and (160, 240, 240).
  EXPECT_EQ(b->TextPalette[1], (240 >> 3) << 11 | (204 >> 2) << 5);
  EXPECT_EQ(b->TextPalette[0], (160 >> 3) << 11 | (240 >> 2) << 5 | 240 >> 3);
  const uint16_t stored565 = b->TextPalette[1];
  ASSERT_TRUE(WriteFile(BuildConfigFile(*b)));

  // 555: a fresh palette in that format; a file keeps its stored colours.
  PixelFormat f555;
  // Green loses three bits instead of two, which moves red down to bit 10.
  f555.greenLoss = 3;
  f555.redShift = 10;
  f555.redMask = 0x7C00;
  f555.greenMask = 0x03E0;
  g_PixelFormat = f555;
  AdvBuildTextPalette();
  // The same colour is now 30 << 10 plus 25 << 5, or 0x7B20.
  EXPECT_EQ(g_SystemBlock.TextPalette[1], (240 >> 3) << 10 | (204 >> 3) << 5);
  // Loading brings back 0xF660 although the format is now 555: stored colours are neither
  // converted nor rebuilt, so whoever needs them in the current format has to call
  // AdvBuildTextPalette afterwards.
  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_EQ(g_SystemBlock.TextPalette[1], stored565);
}

TEST_F(ConfigFileTest, AdventureStartUpAppliesTheFileAndShutdownWritesIt) {
  auto b = Sample();
  b->SeVolume = 64;
  ASSERT_TRUE(WriteFile(BuildConfigFile(*b)));
  // Start-up needs the game's data in the current folder as well as the settings file.
  ASSERT_TRUE(testsupport::WriteAdventureData(fs::CurrentDir()));
  ASSERT_EQ(AdvInit(), 1);
  // The stored range of 0 to 128 is scaled to 0 to 50, so 64 becomes 25.
  EXPECT_EQ(SE_GetVolume(), 64 * 50 / 128);
  EXPECT_EQ(GamePad.keyTable[0], 0x39);
  // Changed after start-up, so 17 can be in the file only if AdvExit wrote it.
  g_SystemBlock.BgmVolume = 17;
  AdvExit();
  SystemBlockDefaults(g_SystemBlock);
  ASSERT_EQ(AdvLoadConfig(), 1);
  EXPECT_EQ(g_SystemBlock.BgmVolume, 17);
  EXPECT_EQ(g_SystemBlock.SeVolume, 64);
  // The effect volume is global and would otherwise stay at 25 for later tests.
  SE_SetVolume(50);
}

}  // namespace
