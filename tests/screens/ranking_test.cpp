// The ranking: the table file's reading, placing and writing, its bad
// files left as they were, the screen's rows sliding a new score into place
// (or showing one that beats none below the table), and the top edge that
// cuts the rows and their lines.
#include "screens/ranking/ranking.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screens/services.h"
#include "tests/screens/screen_harness.h"

namespace {

using ranking::Record;
using ranking::Table;

// Rows past the given scores stay default records, and scores beyond kRows are dropped. The year
// 2004 marks old rows; FixedDate stamps new ones with 2003.
Table Scores(const std::vector<int32_t>& scores) {
  Table t;
  for (size_t i = 0; i < scores.size() && i < ranking::kRows; ++i)
    t[i] = Record{scores[i], 2004, 5, 6, 7, 8, 9};
  return t;
}

void FixedDate(int32_t (&date)[6]) {
  const int32_t now[6] = {2003, 11, 2, 23, 59, 58};
  for (int i = 0; i < 6; ++i) date[i] = now[i];
}

// The world's own folder is the current one while it lives.
class RankingTest : public testsupport::ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    kept_ = AdvLocalTime;
    AdvLocalTime = FixedDate;
  }
  void TearDown() override {
    AdvLocalTime = kept_;
    // The injected file errors are global state and would reach into the next test if they stayed
    // on.
    plat::fs::InjectUnreadable("");
    plat::fs::InjectWriteFailureAfter(-1);
    ScreenHarness::TearDown();
  }
  static RankingScreen* Screen() { return static_cast<RankingScreen*>(ActiveRanking); }
  static void WriteFile(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::fs::MakeDirs("Save"));
    ASSERT_TRUE(plat::fs::AtomicReplace(ranking::kFileName, bytes.data(), bytes.size()));
  }
  static void Write(const Table& t) { WriteFile(ranking::BuildTable(t)); }
  static std::vector<uint8_t> File() {
    std::vector<uint8_t> bytes;
    plat::fs::ReadAll(ranking::kFileName, bytes, 4096);
    return bytes;
  }
  // Opens the screen with the score, waits for its presentation to end,
  // clicks and waits for it to close.
  void Run(int32_t score) {
    ObjectParams p;
    p[8] = score;
    AdvAddObject(NewRankingScreen(), &p);
    Frame();
    ASSERT_NE(Screen(), nullptr);
    // State 6 waits for the click. A failed ASSERT leaves only Run, so the caller's own checks
    // still follow.
    ASSERT_TRUE(FramesUntil([] { return Screen()->state == 6; }, 300));
    Click(10, 10);
    ASSERT_TRUE(FramesUntil([] { return ActiveRanking == nullptr; }, 40));
    Frames(2);
  }
  void (*kept_)(int32_t (&)[6]) = nullptr;
};

TEST_F(RankingTest, NewScoresTakeTheirPlaceBelowEqualOnes) {
  const Table before = Scores({90, 80, 70, 60, 50, 40, 30, 20, 10, 5});
  struct Case {
    int32_t score, place;
  };
  // The place is the number of rows whose score is at least the new one: 60 has 90, 80, 70 and 60
  // before it and gets 4. Place 10 lies past the last row and means no place, as for 5, which only
  // equals the last score.
  for (const Case& c : {Case{60, 4}, Case{91, 0}, Case{5, 10}, Case{6, 9}, Case{3, 10}, Case{0, 10}})
    EXPECT_EQ(ranking::PlaceOf(before, c.score), c.place) << c.score;
  Write(before);
  Run(60);
  Table after;
  std::string why;
  const std::vector<uint8_t> bytes = File();
  ASSERT_TRUE(ranking::ParseTable(bytes.data(), bytes.size(), after, why)) << why;
  const std::vector<int32_t> expected = {90, 80, 70, 60, 60, 50, 40, 30, 20, 10};
  for (int i = 0; i < ranking::kRows; ++i) EXPECT_EQ(after[i].score, expected[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(after[4].year, 2003u);
  EXPECT_EQ(after[4].second, 58u);
  EXPECT_EQ(after[3].year, 2004u);  // the equal older score stays above
  EXPECT_EQ(ranking::DateText(after[4]), "03/11/02 23:59:58");
  EXPECT_EQ(ranking::DateText(Record{}), "--/--/--/ --:--:--");
}

TEST_F(RankingTest, AScoreThatBeatsNoneLeavesTheFileAsItWas) {
  Write(Scores({90, 80, 70, 60, 50, 40, 30, 20, 10, 5}));
  const std::vector<uint8_t> before = File();
  Run(3);
  EXPECT_EQ(File(), before);
}

TEST_F(RankingTest, AMissingFileAndFolderAreCreatedOnClose) {
  ASSERT_FALSE(plat::fs::Exists("Save"));
  // A score of 0 gets no place, yet the close must create the folder and a full-sized file of
  // zeros.
  Run(0);
  const std::vector<uint8_t> bytes = File();
  ASSERT_EQ(bytes.size(), ranking::kFileSize);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

TEST_F(RankingTest, BadFilesAreReportedShownEmptyAndNotWrittenOver) {
  std::vector<uint8_t> good = ranking::BuildTable(Scores({90, 80}));
  // Overwrites four bytes of the good table at a byte offset, lowest byte first.
  auto withWord = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good;
  longer.push_back(0);
  // A record is seven words of 4 bytes, 28 in all: offset 0 makes the first score -1, 8 makes its
  // month 13, and 28 + 16 makes the second row's hour 24. The first two files are one byte too
  // short and one too long.
  const std::vector<std::vector<uint8_t>> files = {shorter, longer, withWord(0, 0xFFFFFFFFu), withWord(8, 13),
                                                   withWord(28 + 16, 24)};
  for (size_t i = 0; i < files.size(); ++i) {
    Table t;
    std::string why;
    EXPECT_FALSE(ranking::ParseTable(files[i].data(), files[i].size(), t, why)) << i;
    EXPECT_EQ(t[0].score, 0) << i;
    WriteFile(files[i]);
    plat::debugcapture::Take();
    // 100 would take first place, so a file written over would differ from the bad one.
    Run(100);
    EXPECT_EQ(File(), files[i]) << i;
    EXPECT_NE(plat::debugcapture::Take().find("not written over"), std::string::npos) << i;
  }
  // Unreadable (as mode 000 is) and not a regular file.
  Write(Scores({90}));
  const std::vector<uint8_t> kept = File();
  plat::fs::InjectUnreadable(ranking::kFileName);
  Run(100);
  plat::fs::InjectUnreadable("");
  EXPECT_EQ(File(), kept);
  ASSERT_TRUE(plat::fs::Remove(ranking::kFileName));
  // mkfifo works on the host's own path, not the game's file name. The old file had to go first,
  // since mkfifo fails on an existing name.
  const std::optional<std::string> host = plat::fs::Resolve(ranking::kFileName);
  ASSERT_TRUE(host.has_value());
  // Opening a FIFO for reading normally waits for a writer, so a reader that did not look at the
  // file type first could hang here.
  ASSERT_EQ(mkfifo(host->c_str(), 0600), 0);
  plat::fs::FlushCache();
  plat::debugcapture::Take();
  Run(100);
  EXPECT_NE(plat::debugcapture::Take().find("cannot be read"), std::string::npos);
}

TEST_F(RankingTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  Write(Scores({90, 80}));
  const std::vector<uint8_t> before = File();
  plat::fs::InjectWriteFailureAfter(10);
  plat::debugcapture::Take();
  // 85 belongs between 90 and 80, so a write is really tried and fails on the way.
  Run(85);
  EXPECT_EQ(File(), before);
  EXPECT_NE(plat::debugcapture::Take().find("could not be written"), std::string::npos);
}

TEST_F(RankingTest, RowsMovingUpAreCutAtTheTableTop) {
  Write(Scores({90, 80, 70, 60, 50, 40, 30, 20, 10, 5}));
  ObjectParams p;
  // 1 beats none of the rows, so it comes in as an extra line below the table and the others move
  // up for it.
  p[8] = 1;
  AdvAddObject(NewRankingScreen(), &p);
  Frame();
  ASSERT_TRUE(FramesUntil([] { return Screen()->state == 3; }, 200));
  ASSERT_NE(Screen()->rows[0], nullptr);
  EXPECT_LT(Screen()->rows[0]->y, 40);  // moved up a line, above the top
  world_.Draw();
  // The table's top edge is at 40: whatever a raised row would draw above it must be cut.
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 40; x < 640; ++x) ASSERT_EQ(world_.Pixel(x, y), 0) << x << "," << y;
  EXPECT_NE(world_.Pixel(270 + 4, Screen()->rows[1]->y + 4), 0);
  ASSERT_TRUE(FramesUntil([] { return Screen()->state == 6; }, 200));
  EXPECT_EQ(Screen()->rows[0]->y, 42);  // dropped back
  // Rows lie 44 apart from 42 on, which puts row 9 at 438; the extra row at index 10 ends one line
  // below that.
  EXPECT_EQ(Screen()->rows[ranking::kRows]->y, 438 + 44);  // the new line has left
  Click(10, 10);
  ASSERT_TRUE(FramesUntil([] { return ActiveRanking == nullptr; }, 40));
}

}  // namespace
