// Computer-opponent programs: the ".cpu" image, counted loading with defaults
// for a missing file, short and bad files, saving, and the list operations.
#include <cstring>
#include <string>
#include <vector>

#include "battle/cpu/cpu_internal.h"
#include "battle/cpu/cpu_text.h"
#include "tests/battle/battle_env.h"
#include "tests/support/cpu_files.h"

namespace {

using fixtures::CpuBehaviorImage;
using fixtures::CpuFile;
using fixtures::CpuPatternImage;
using fixtures::CpuReactionImage;
using fixtures::CpuStepImage;
using fixtures::MakeCpu;

// Writes program images to disk, loads them into one roster row and checks the fields, the log
// text and the bytes saved back. A load fills the row's program and counts a holder; further loads
// only raise that count, so a test must free the row before it can read a changed file. The log is
// drained by each Take, which makes the order of the log checks matter. The list tests at the end
// need no file or row: they edit a program held in the fixture itself.
constexpr int kRow = 4;
constexpr const char* kFile = "Dat\\Cpu\\Gamma.cpu";

class CpuDataFile : public BattleEnv {
 protected:
  void SetUp() override {
    BattleEnv::SetUp();
    SetKind(kRow, "Gamma", "Third");
    // Drops what the set-up logged, so that a test finds only its own lines.
    plat::debugcapture::Take();
  }
  // The injected faults outlive a test body, and an ASSERT can leave it early, so they are
  // withdrawn here, before the base class cleans up.
  void TearDown() override {
    plat::fs::InjectUnreadable("");
    plat::fs::InjectWriteFailureAfter(-1);
    BattleEnv::TearDown();
  }
  // Reads the row afresh at each call, so it follows a reload and gives null once the last holder
  // is gone.
  static CpuData* D() { return MekaDataRows[kRow].cpu; }
  static int SeCount(int id) { return SE_GetRow(id)->count; }
};

// A file with one of each record, every field away from its default, and
// bytes 48..49 of the head holding what was once an address.
CpuFile OneOfEach() {
  CpuFile f;
  // Gives -7, -4, -1 and so on; later tests look for -4 at index 1 and -1 at index 2.
  for (int i = 0; i < 16; ++i) f.Value(i, 3 * i - 7);
  f.Body(1).Se(0, 12).Se(5, -1);
  // No field is named for this byte. The round trip allows only bytes 48..49 to change, so 0x5A
  // has to survive loading and saving.
  f.head.Put8(33, 0x5A);
  f.head.Put16(48, 0xBEEF);
  CpuBehaviorImage b;
  // The speed 0x12345 does not fit in 16 bits, so a load that narrowed it would be noticed.
  b.Flags(0x200F).Motion(2).Movement(1).Angle(1, -45).Turn(1, 7).Speed(0x12345).Vertical(1, 80, 120).Steering(1);
  b.Timing(3, 90).PatternChance(250).Continue(0x11).Put8(5, 0xC3);  // a byte not named keeps its value
  b.Cond().Priority(5).MinLevel(-2).BarsLeft(3).Distance(10, 400).Height(-20, 30).Exclude(0x1234, 0x5678).Chance(
      600, 25);
  f.behaviors = {b};
  CpuPatternImage p;
  p.word = 77;
  CpuStepImage s;
  // The word put at offset 8 is checked only through the byte comparison after saving.
  s.Flags(1).Waza(4).Count(2, 30).Switch(300).Put16(8, -5);
  s.Cond().Chance(900).Distance(0, 120);
  p.steps = {s};
  f.patterns = {p};
  CpuReactionImage r;
  r.Type(2, 3).Priority(6).MinLevel(1).Chance(700, 10).Delay(4, 1).Attack(0x3F).RangeHeight(0x1FF).Exclude(0xF0F);
  f.reactions = {r};
  return f;
}

TEST_F(CpuDataFile, MissingFileIsCreatedWithTheDefaultsOnceAndCounted) {
  // 0 says that the defaults were used, not that the row is empty: the program is there all the
  // same.
  EXPECT_EQ(CPU_Meka_Load(kRow), 0);
  ASSERT_NE(D(), nullptr);
  const std::vector<uint8_t> stored = Read(kFile);
  // 50 for the head, 2 for the behaviour count, 96 for the one default behaviour, and 2 each for
  // the empty pattern and reaction lists.
  ASSERT_EQ(stored.size(), 152u);
  CpuFile expected;
  expected.behaviors.resize(1);
  EXPECT_EQ(stored, MakeCpu(expected));
  EXPECT_EQ(D()->behaviorCount, 1);
  EXPECT_EQ(D()->patternCount, 0);
  EXPECT_EQ(D()->patterns, nullptr);
  EXPECT_EQ(D()->reactionCount, 0);
  EXPECT_EQ(D()->values[0], 10);
  EXPECT_EQ(D()->values[14], 1000);
  EXPECT_EQ(D()->se[1], 121);
  // The defaults' sound effects are held as for a loaded file; no load line.
  EXPECT_EQ(SeCount(121), kSeInitialTable[121].count + 1);
  EXPECT_EQ(plat::debugcapture::Take().find(std::string(kTextCpuLoad).substr(0, 6)), std::string::npos);

  // A second holder reads nothing; the file is not written again.
  Write(kFile, {1, 2, 3});
  // The three bytes just written would load as a short file with no behaviour. The count staying 1
  // shows that they were not read.
  EXPECT_EQ(CPU_Meka_Load(kRow), 1);
  EXPECT_EQ(MekaDataRows[kRow].cpuLoadCount, 2);
  EXPECT_EQ(D()->behaviorCount, 1);
  // The first free only gives up one holder, without a log line. The second releases the program,
  // returns its sound effect counts and logs.
  EXPECT_EQ(CPU_Meka_Free(kRow), 1);
  EXPECT_NE(D(), nullptr);
  EXPECT_EQ(plat::debugcapture::Take(), "");
  EXPECT_EQ(CPU_Meka_Free(kRow), 1);
  EXPECT_EQ(D(), nullptr);
  EXPECT_EQ(SeCount(121), kSeInitialTable[121].count);
  char line[256];
  std::snprintf(line, sizeof line, kTextCpuFree, kRow, 68);
  EXPECT_NE(plat::debugcapture::Take().find(line), std::string::npos);
  EXPECT_EQ(CPU_Meka_Free(kRow), 1);  // nothing held: nothing happens
}

TEST_F(CpuDataFile, OneOfEachRecordRoundTripsWithTheAddressBytesZero) {
  const CpuFile f = OneOfEach();
  Write(kFile, MakeCpu(f));
  ASSERT_EQ(CPU_Meka_Load(kRow), 1);
  char line[256];
  std::snprintf(line, sizeof line, kTextCpuLoad, kRow, 68);
  EXPECT_NE(plat::debugcapture::Take().find(line), std::string::npos);
  const CpuData& d = *D();
  EXPECT_EQ(d.values[1], -4);
  EXPECT_EQ(d.bodyKind, 1);
  EXPECT_EQ(d.se[5], -1);
  ASSERT_EQ(d.behaviorCount, 1);
  const CpuBehavior& b = d.behaviors[0];
  EXPECT_EQ(b.flags, 0x200F);
  EXPECT_EQ(b.movement, 1);
  EXPECT_EQ(b.angle, -45);
  EXPECT_EQ(b.speedClass, 0x12345);
  EXPECT_EQ(b.maxJumpHeight, 120);
  EXPECT_EQ(b.duration, 90);
  EXPECT_EQ(b.start.minLevel, -2);
  EXPECT_EQ(b.start.targetExclusion, 0x5678u);
  EXPECT_EQ(b.start.chancePerLevel, 25);
  EXPECT_EQ(b.continueMask, 0x11u);
  ASSERT_EQ(d.patternCount, 1);
  EXPECT_EQ(d.patterns[0].word, 77);
  ASSERT_EQ(d.patterns[0].stepCount, 1);
  EXPECT_EQ(d.patterns[0].steps[0].waza, 4);
  EXPECT_EQ(d.patterns[0].steps[0].duration, 30);
  EXPECT_EQ(d.patterns[0].steps[0].condition.maxDistance, 120);
  ASSERT_EQ(d.reactionCount, 1);
  EXPECT_EQ(d.reactions[0].number, 3);
  EXPECT_EQ(d.reactions[0].rangeHeightMask, 0x1FF);
  EXPECT_EQ(d.reactions[0].exclusionMask, 0xF0Fu);

  ASSERT_EQ(CPU_File_Save(kRow), 1);
  // The expected file differs from the one loaded in the address word alone, so this also covers
  // the bytes that no field check looks at.
  CpuFile zeroed = f;
  zeroed.head.Put16(48, 0);
  EXPECT_EQ(Read(kFile), MakeCpu(zeroed));
}

// Where a shipped file may end: everything before the cut loads, the rest is
// zero and the program still loads (1).
TEST_F(CpuDataFile, ShortFileLoadsWhatItHoldsAndLeavesTheRestZero) {
  const std::vector<uint8_t> whole = MakeCpu(OneOfEach());
  // 230 bytes in all: the behaviour starts at 52, the pattern count at 148, the pattern at 150,
  // its step at 156, the reaction count at 204 and the reaction at 206. The cuts below are taken
  // from these offsets.
  ASSERT_EQ(whole.size(), 50u + 2 + 96 + 2 + 6 + 48 + 2 + 24);
  struct Case {
    size_t cut;
    int behaviors, patterns, steps, reactions;
    int32_t maxDistance;  // of the behaviour's condition, 0 when unread
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},            // empty file
      {40, 0, 0, 0, 0, 0},           // inside the head
      {52 + 60, 1, 0, 0, 0, 0},      // inside the behaviour, before its distances
      {52 + 96, 1, 0, 0, 0, 400},    // before the pattern count
      {150 + 6 + 20, 1, 1, 1, 0, 400},  // inside the step
      {whole.size() - 1, 1, 1, 1, 1, 400},  // the reaction's last byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    Write(kFile, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.cut)));
    // An empty file counts as loaded too: it gives 1 and no behaviours, where a missing file gives
    // 0 and one default behaviour.
    ASSERT_EQ(CPU_Meka_Load(kRow), 1);
    const CpuData& d = *D();
    EXPECT_EQ(d.behaviorCount, c.behaviors);
    EXPECT_EQ(d.patternCount, c.patterns);
    EXPECT_EQ(d.reactionCount, c.reactions);
    if (c.cut >= 40) {
      EXPECT_EQ(d.values[2], -1);
    }
    EXPECT_EQ(d.se[0], c.cut >= 36 ? 12 : 0);
    if (c.behaviors) {
      EXPECT_EQ(d.behaviors[0].flags, 0x200F);
      EXPECT_EQ(d.behaviors[0].start.maxDistance, c.maxDistance);
      // With the cut at 112 the flags are in but the distances are not, and the continue mask,
      // which lies beyond them, is zero as well.
      EXPECT_EQ(d.behaviors[0].continueMask, c.maxDistance ? 0x11u : 0u);
    }
    if (c.steps) {
      EXPECT_EQ(d.patterns[0].steps[0].waza, 4);
      // The cut at 176 leaves 20 bytes of the step: enough for its skill number, not for its
      // chance.
      EXPECT_EQ(d.patterns[0].steps[0].condition.chance, c.cut == whole.size() - 1 ? 900 : 0);
    }
    if (c.reactions) {
      EXPECT_EQ(d.reactions[0].rangeHeightMask, 0x1FF);
      // A field cut part way reads as 0, not as the bytes that were present.
      EXPECT_EQ(d.reactions[0].exclusionMask, 0u);  // cut inside its last field
    }
    if (c.cut > 0) {
      EXPECT_NE(plat::debugcapture::Take().find("cut short"), std::string::npos);
    }
    // Without this the next case would only add a holder and look at the old program.
    CPU_Meka_Free(kRow);
  }
}

TEST_F(CpuDataFile, BadCountsAndHandlerBytesAreReportedAndNeutralised) {
  CpuFile f = OneOfEach();
  f.behaviors[0].Movement(9).Steering(-1).Vertical(3, 0, 0);
  CpuPatternImage negative;
  // Both copies of the count get the same bad value, so that each such pattern adds one fault and
  // no report of differing counts.
  negative.countOverride = -3;
  negative.firstCountOverride = -3;
  CpuPatternImage differ;
  differ.steps.resize(2);
  differ.firstCountOverride = 40;  // the editor's copy disagrees: the second count is read
  // The good pattern moves to index 2, behind both bad ones, where it loads correctly only if they
  // took up exactly their own bytes.
  f.patterns = {negative, differ, f.patterns[0]};
  for (int i = 0; i < 6; ++i) f.patterns.push_back(negative);  // eleven faults: eight are listed
  Write(kFile, MakeCpu(f));
  ASSERT_EQ(CPU_Meka_Load(kRow), 1);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("movement kind 9"), std::string::npos);
  EXPECT_NE(log.find("steering kind -1"), std::string::npos);
  EXPECT_NE(log.find("vertical kind 3"), std::string::npos);
  EXPECT_EQ(log.find("angle kind"), std::string::npos);
  EXPECT_NE(log.find("pattern 0: step count -3 is negative"), std::string::npos);
  EXPECT_NE(log.find("pattern 1: step counts 40 and 2 differ"), std::string::npos);
  // The behaviour gives three faults and patterns 0, 1, 3, 4 and 5 one each, which makes the eight
  // listed. Patterns 6, 7 and 8 are the three left over.
  EXPECT_NE(log.find("3 further faults not listed"), std::string::npos);
  EXPECT_EQ(log.find("pattern 8:"), std::string::npos);
  const CpuData& d = *D();
  ASSERT_EQ(d.patternCount, 9);
  EXPECT_EQ(d.patterns[0].stepCount, 0);
  EXPECT_EQ(d.patterns[0].steps, nullptr);
  EXPECT_EQ(d.patterns[1].stepCount, 2);
  EXPECT_EQ(d.patterns[2].steps[0].waza, 4);  // still in step after both
  EXPECT_EQ(d.reactionCount, 1);

  // A negative list count is an empty list.
  std::vector<uint8_t> bytes = MakeCpu(OneOfEach());
  // Bytes 50..51 are the behaviour count, here -1. The behaviour's 96 bytes stay in the file with
  // no count to claim them, so only the behaviour list is checked.
  bytes[50] = 0xFF, bytes[51] = 0xFF;
  Write(kFile, bytes);
  CPU_Meka_Free(kRow);
  CPU_Meka_Load(kRow);
  EXPECT_EQ(D()->behaviorCount, 0);
  EXPECT_NE(plat::debugcapture::Take().find("behaviour count -1 is negative"), std::string::npos);
}

TEST_F(CpuDataFile, AFileThatCannotBeReadIsNeverReplaced) {
  const std::vector<uint8_t> original = MakeCpu(OneOfEach());
  Write(kFile, original);
  // The file exists but cannot be read, which must not be taken for a missing one: writing the
  // defaults would destroy it.
  plat::fs::InjectUnreadable(kFile);
  EXPECT_EQ(CPU_Meka_Load(kRow), 0);
  ASSERT_NE(D(), nullptr);
  EXPECT_EQ(D()->behaviorCount, 1);  // the defaults, in memory only
  EXPECT_EQ(D()->values[0], 10);
  EXPECT_NE(plat::debugcapture::Take().find("left alone"), std::string::npos);
  // The fault has to go first, since the check reads the same file.
  plat::fs::InjectUnreadable("");
  EXPECT_EQ(Read(kFile), original);
  CPU_Meka_Free(kRow);

  // Without the folder the defaults cannot be written; they still load.
  SetKind(kRow, "Sub\\Gamma");
  EXPECT_EQ(CPU_Meka_Load(kRow), 0);
  EXPECT_EQ(D()->behaviorCount, 1);
  EXPECT_NE(plat::debugcapture::Take().find("Gamma.cpu cannot be created"), std::string::npos);
}

TEST_F(CpuDataFile, AFailedSaveKeepsTheOldFileAndTheProgram) {
  const std::vector<uint8_t> original = MakeCpu(OneOfEach());
  Write(kFile, original);
  ASSERT_EQ(CPU_Meka_Load(kRow), 1);
  // Makes memory differ from the file, so that the checks can tell which of the two a failed save
  // kept.
  CPU_Reaction_Ins(D(), 0);
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_EQ(CPU_File_Save(kRow), 0);
  EXPECT_EQ(Read(kFile), original);
  EXPECT_EQ(D()->reactionCount, 2);
  EXPECT_NE(plat::debugcapture::Take().find("stays in memory"), std::string::npos);
  // Nothing withdrew the fault in between; the test relies on the failed save having used it up.
  EXPECT_EQ(CPU_File_Save(kRow), 1);
  CPU_Meka_Free(kRow);
  ASSERT_EQ(CPU_Meka_Load(kRow), 1);
  EXPECT_EQ(D()->reactionCount, 2);
  // 0xF00 is the mask of the inserted default, which went in ahead of the file's reaction with
  // 0xF0F.
  EXPECT_EQ(D()->reactions[0].exclusionMask, 0xF00u);
  EXPECT_EQ(CPU_File_Save(kMekaRosterRows), 0);
  EXPECT_EQ(CPU_File_Save(kRow + 1), 0);  // nothing loaded
}

TEST(CpuText, LoadAndFreeLinesAreShiftJis) {
  // "●" and "○" in Shift-JIS, then the text up to the number.
  EXPECT_EQ(std::string(kTextCpuLoad).substr(0, 3), "\x81\x9C\x83");
  // The two lines differ in their second byte, 9C for load and 9B for free; the third is already
  // the lead byte of the next character.
  EXPECT_EQ(std::string(kTextCpuFree).substr(0, 3), "\x81\x9B\x83");
  // A \x escape takes in all hex digits that follow it. The N after \x4A is not one, so it ends
  // the escape.
  EXPECT_NE(std::string(kTextCpuLoad).find(" \x81\x46 \x83\x81\x83\x4ANo.%2d\x82\x62\x82\x6F\x82\x74"),
            std::string::npos);
}

class CpuLists : public ::testing::Test {
 protected:
  // The lists are allocated by the insert calls and must be released even when an ASSERT ends the
  // test early.
  void TearDown() override { CPU_Data_Clear(&d_); }
  // Zeroed, so that the first insert meets null lists and counts of 0.
  CpuData d_{};
};

TEST_F(CpuLists, InsertDeleteAndCopyKeepOrderAndDefaults) {
  CPU_Behavior_Ins(&d_, 0);
  CPU_Behavior_Ins(&d_, 9);  // beyond the count: appended
  d_.behaviors[1].duration = 7;
  // The durations are now 50, 50, 7: the new record takes index 1 and the marked one moves up.
  CPU_Behavior_Ins(&d_, 1);  // between the two
  ASSERT_EQ(d_.behaviorCount, 3);
  EXPECT_EQ(d_.behaviors[1].duration, 50);
  EXPECT_EQ(d_.behaviors[2].duration, 7);
  EXPECT_EQ(d_.behaviors[1].start.ownExclusion, 0x340F00u);
  // The source index comes before the destination: the list becomes 7, 50, 7, and deleting index 0
  // below leaves 50, 7.
  CPU_Behavior_Copy(&d_, 2, 0);
  EXPECT_EQ(d_.behaviors[0].duration, 7);
  CPU_Behavior_Copy(&d_, 0, 3);  // out of range: nothing
  CPU_Behavior_Del(&d_, 0);
  ASSERT_EQ(d_.behaviorCount, 2);
  EXPECT_EQ(d_.behaviors[0].duration, 50);
  CPU_Behavior_Del(&d_, 5);
  EXPECT_EQ(d_.behaviorCount, 2);
  // -1 empties the list, whereas an index beyond the end, such as 5 above, changes nothing.
  CPU_Behavior_Del(&d_, -1);
  EXPECT_EQ(d_.behaviorCount, 0);
  EXPECT_EQ(d_.behaviors, nullptr);

  // For an insert -1 does not mean the whole list: it adds a record, and the next insert makes the
  // second one that the copy needs.
  CPU_Reaction_Ins(&d_, -1);
  CPU_Reaction_Ins(&d_, 0);
  d_.reactions[0].type = 2;
  CPU_Reaction_Copy(&d_, 0, 1);
  EXPECT_EQ(d_.reactions[1].type, 2);
  CPU_Reaction_Del(&d_, 1);
  EXPECT_EQ(d_.reactionCount, 1);
}

TEST_F(CpuLists, PatternsOwnTheirStepsAndCopyOntoThemselvesSafely) {
  CPU_Pattern_Ins(&d_, 0);
  CPU_Pattern_Ins(&d_, 1);
  ASSERT_EQ(d_.patternCount, 2);
  EXPECT_EQ(d_.patterns[0].word, 1);
  EXPECT_EQ(d_.patterns[0].stepCount, 0);
  // Used only for the step calls; once patterns are copied or deleted, the test goes through the
  // list again.
  CpuPattern* p = &d_.patterns[0];
  CPU_Step_Ins(p, 0);
  CPU_Step_Ins(p, 1);
  CPU_Step_Ins(p, 5);  // into 2 steps at index 5: appended as step 2
  ASSERT_EQ(p->stepCount, 3);
  EXPECT_EQ(p->steps[2].waza, -999);
  EXPECT_EQ(p->steps[2].switchChance, 100);
  p->steps[0].waza = 11;
  CPU_Step_Copy(p, 0, 2);
  EXPECT_EQ(p->steps[2].waza, 11);
  // The steps held 11, -999, 11, so removing the middle one leaves 11 in both places.
  CPU_Step_Del(p, 1);
  EXPECT_EQ(p->stepCount, 2);

  // Source and destination are the same record, so releasing the destination's steps before
  // copying them would lose both.
  CPU_Pattern_Copy(&d_, 0, 0);
  ASSERT_EQ(d_.patterns[0].stepCount, 2);
  EXPECT_EQ(d_.patterns[0].steps[1].waza, 11);

  d_.patterns[0].word = 9;
  CPU_Pattern_Copy(&d_, 0, 1);
  EXPECT_EQ(d_.patterns[1].word, 9);
  ASSERT_EQ(d_.patterns[1].stepCount, 2);
  // The copy needs steps of its own. With a shared array the change to 3 below would show in both
  // patterns, and deleting one would leave the other pointing at released memory.
  EXPECT_NE(d_.patterns[1].steps, d_.patterns[0].steps);
  d_.patterns[0].steps[0].waza = 3;
  EXPECT_EQ(d_.patterns[1].steps[0].waza, 11);
  CPU_Pattern_Del(&d_, 0);  // its steps go with it
  ASSERT_EQ(d_.patternCount, 1);
  // The copy has moved down to index 0, and its 11 tells it from the deleted pattern, whose first
  // step was 3.
  EXPECT_EQ(d_.patterns[0].steps[0].waza, 11);
  CPU_Pattern_Del(&d_, -1);
  EXPECT_EQ(d_.patterns, nullptr);
}

}  // namespace
