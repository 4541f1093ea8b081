// The extra mode's stage table, spawn lists and progress file: a fresh start,
// damaged files that open nothing and stay untouched, clamped gauges, saves
// that keep the old file whole when they fail.
#include <gtest/gtest.h>

#include <vector>

#include "battle_modes/extra/extra.h"
#include "engine/services.h"
#include "platform/files.h"
#include "tests/support/hell_files.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::HellProgressFile;
using testsupport::MakeHellProgress;
using testsupport::TempFolder;

constexpr char kFile[] = "Save\\Hell.dat";

// Every test works on a temporary game folder of its own, while g_HellProgress is global and
// carries over between tests. A test therefore has to load or reset the record before it checks
// it.
class HellProgressTest : public ::testing::Test {
 protected:
  // The folder member is constructed before SetUp runs, so the cache is flushed and the data path
  // set with the new folder already in place.
  void SetUp() override {
    plat::fs::FlushCache();
    SYS_InitDataPath();
  }
  // Switches the injected write failure off again, even when a test stops early at a failed
  // assertion, so that later saves are not hit.
  void TearDown() override { plat::fs::InjectWriteFailureAfter(-1); }
  std::vector<uint8_t> File() const { return folder_.ReadGameFile(kFile); }
  TempFolder folder_{true};
};

// The expected fresh record: no plays, empty gauges, and only stages 0, 1, 3 to 7, 9 and 12 open.
void ExpectFresh() {
  EXPECT_EQ(g_HellProgress.plays, 0u);
  for (int s = 0; s < kHellStages; ++s) {
    const bool open = s <= 1 || (s >= 3 && s <= 7) || s == 9 || s == 12;
    EXPECT_EQ(g_HellProgress.status[s], open ? kHellOpen : kHellLocked) << "stage " << s;
  }
  for (int8_t g : g_HellProgress.gauge) EXPECT_EQ(g, 0);
}

TEST_F(HellProgressTest, NoFileStartsFreshWithOnlyTheFreeStagesOpen) {
  // A leftover count in memory must be cleared by HELL_Init even though there is no file to read.
  g_HellProgress.plays = 9;
  HELL_Init();
  ExpectFresh();
  EXPECT_FALSE(plat::fs::Exists(kFile));
  EXPECT_EQ(g_HellMode.state, 0);
}

TEST_F(HellProgressTest, AFileOfTheWrongSizeOpensNothingAndIsLeftAsItIs) {
  // One byte short, one byte long and empty. Comparing the file afterwards shows that a refused
  // load does not write a fresh record over it.
  for (size_t size : {size_t{47}, size_t{49}, size_t{0}}) {
    std::vector<uint8_t> bytes(size, 0);  // all statuses 0 would open every stage
    folder_.WriteGameFile(kFile, bytes);
    EXPECT_EQ(HELL_Progress_Load(), 0) << size;
    ExpectFresh();
    EXPECT_EQ(File(), bytes) << size;
  }
}

TEST_F(HellProgressTest, GaugesAreClampedAndUnknownStatusesTakeTheFreshOne) {
  HellProgressFile p;
  // Four different bytes, so a wrong byte order would show up in the count.
  p.plays = 0x01020304;
  p.status.fill(kHellOpen);
  p.status[2] = 9;     // requirement 5: locked afresh
  p.status[3] = 200;   // free stage: open afresh
  p.status[8] = kHellJustCleared;
  // Gauges are held to 0 to 100: 120 becomes 100, while -5 and -128 become 0. Values already in
  // range, both ends included, stay as stored.
  p.gauge = {120, -5, 50, 100, 0, -128};
  folder_.WriteGameFile(kFile, MakeHellProgress(p));
  ASSERT_EQ(HELL_Progress_Load(), 1);
  EXPECT_EQ(g_HellProgress.plays, 0x01020304u);
  EXPECT_EQ(g_HellProgress.status[2], kHellLocked);
  EXPECT_EQ(g_HellProgress.status[3], kHellOpen);
  EXPECT_EQ(g_HellProgress.status[8], kHellJustCleared);
  // Stage 10 is locked in a fresh record, so finding it open shows that a known status is taken
  // from the file.
  EXPECT_EQ(g_HellProgress.status[10], kHellOpen);
  const int8_t want[kHellGauges] = {100, 0, 50, 100, 0, 0};
  for (int i = 0; i < kHellGauges; ++i) EXPECT_EQ(g_HellProgress.gauge[i], want[i]) << i;
}

// Checks the saved bytes against a separately built record, then breaks a second save and loads
// the file again to prove that the first one survived.
TEST_F(HellProgressTest, SaveWritesTheRecordAndAFailedSaveKeepsTheOldFile) {
  HELL_Progress_Fresh();
  g_HellProgress.plays = 1;
  g_HellProgress.status[3] = kHellJustCleared;
  g_HellProgress.gauge[2] = 6;
  ASSERT_TRUE(HELL_Progress_Save());
  HellProgressFile want;
  want.plays = 1;
  for (int s = 0; s < kHellStages; ++s) want.status[s] = g_HellProgress.status[s];
  want.gauge[2] = 6;
  const std::vector<uint8_t> saved = File();
  EXPECT_EQ(saved, MakeHellProgress(want));

  // The changed count makes the second record differ from the first, so a partly or fully replaced
  // file would be noticed.
  g_HellProgress.plays = 2;
  plat::fs::InjectWriteFailureAfter(10);
  EXPECT_FALSE(HELL_Progress_Save());
  EXPECT_EQ(File(), saved);

  // Clears the record in memory first, so the 1 and the 6 checked below can only have come from
  // the file.
  HELL_Progress_Fresh();
  ASSERT_EQ(HELL_Progress_Load(), 1);
  EXPECT_EQ(g_HellProgress.plays, 1u);
  EXPECT_EQ(g_HellProgress.gauge[2], 6);
}

// Lists the mech rows of a stage in spawn order with repeats kept, so a comparison checks order
// and number together.
std::vector<int> Rows(int stage) {
  std::vector<int> v;
  for (const HellSpawn& e : HELL_Stage_Spawns(stage)) v.push_back(e.row);
  return v;
}

TEST(HellStages, SpawnListsFollowTheStageTable) {
  EXPECT_EQ(Rows(8), (std::vector<int>{15, 17, 25, 15, 17, 15, 17, 25, 15, 17, 15, 17, 25}));
  const auto s9 = HELL_Stage_Spawns(9);
  // Stops here on a wrong count; otherwise the loop would check too few or too many times. The
  // eight spawns run from 10 to 10 + 150 * 7 = 1060.
  ASSERT_EQ(s9.size(), 8u);
  for (size_t i = 0; i < s9.size(); ++i) EXPECT_EQ(s9[i].time, 10 + 150 * static_cast<int>(i));
  EXPECT_EQ(HELL_Stage_Spawns(15).back().time, 1500);
  for (const HellSpawn& e : HELL_Stage_Spawns(4)) {
    EXPECT_EQ(e.level, 9);
    EXPECT_EQ(e.hp, 1);
  }
  EXPECT_EQ(Rows(0), std::vector<int>(20, 65));
  // Every stage sends as many enemies as its mech counts say, of those mechs.
  for (int s = 0; s < kHellStages; ++s) {
    const HellStage& st = HELL_Stage(s);
    int total = 0;
    // The mech list ends at its first negative entry or when the array is full. The index is
    // tested first so that a full list is not read past its end.
    for (int i = 0; i < kHellStageMechs && st.mech[i] >= 0; ++i) total += st.count[i];
    EXPECT_EQ(static_cast<int>(HELL_Stage_Spawns(s).size()), total) << "stage " << s;
  }
  // The hook tests work out their expected numbers from the factors of stages 5, 18 and 0, so a
  // change to these table values has to be carried over there.
  EXPECT_EQ(HELL_Stage(5).factor[kHellCS], 512);
  EXPECT_EQ(HELL_Stage(5).factor[kHellCV], 384);
  EXPECT_EQ(HELL_Stage(18).factor[kHellBS1], 376);
  EXPECT_EQ(HELL_Stage(18).factor[kHellSP], 3);
  EXPECT_EQ(HELL_Stage(0).factor[kHellHD], 3);
  EXPECT_EQ(HELL_Stage(34).factor[kHellPS], 256);
}

}  // namespace
