// The ten info tables read from a fixture archive: the fields at their
// offsets, the failure message of a missing member, capacity, short and
// unterminated records, and the standing-character ranges.
#include "adventure/settings/info_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/window.h"
#include "tests/support/info_table_writer.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::InfoTableWriter;
using testsupport::PacWriter;

// One table of the fixture: two records written by `fill`, and a check of the
// second one after loading.
struct TableCase {
  // Doubles as the list position: the missing-member test fetches the check of table id - 1 as
  // Cases()[id - 1], so the entries must stay in id order.
  int id;
  // Called once per record with index 0 and then 1. Most tables write the same values to both
  // records; where the index is used, the two rows can be told apart.
  std::function<void(testsupport::InfoRecord&, int)> fill;
  // Reads the global tables directly, so it means something only after a load has filled them.
  std::function<void()> check;
};

// Each fill writes at raw byte offsets and each check reads through the struct's field names, so a
// field that moves within a row makes the two disagree.
std::vector<TableCase> Cases() {
  return {
      {kInfoBgm, [](auto& r, int i) { r.Text(0, "bgm0" + std::to_string(i) + ".wav").I32(64, i == 1 ? -1 : 250); },
       [] {
         // Record 1 holds -1 and record 0 holds 250, so a wrong record size or swapped rows would
         // show here.
         EXPECT_STREQ(BGMInfo[1].name, "bgm01.wav");
         EXPECT_EQ(BGMInfo[1].loopStart, -1);
         EXPECT_EQ(BGMInfo[0].loopStart, 250);
       }},
      {kInfoScript, [](auto& r, int i) { r.Text(0, i == 1 ? "Scene02.bin" : "Title.bin"); },
       [] { EXPECT_STREQ(ScriptInfo[1].name, "Scene02.bin"); }},
      {kInfoCg, [](auto& r, int i) { r.I32(0, 7).I32(4, 100 + i).I32(160, -5); },
       [] {
         EXPECT_EQ(CGInfo[1].head, 7u);
         // The array starts at offset 4 with four bytes an entry: cg[0] is 100 + 1 = 101, and
         // cg[39] lies at 4 + 39 * 4 = 160.
         EXPECT_EQ(CGInfo[1].cg[0], 101);
         EXPECT_EQ(CGInfo[1].cg[39], -5);
       }},
      {kInfoVisual, [](auto& r, int) { r.Text(0, "ev_base.bmp").Text(152, "ev_part3.bmp").I32(184, 12).I32(188, -34); },
       [] {
         EXPECT_STREQ(VisualInfo[1].base, "ev_base.bmp");
         // Parts of 40 bytes behind a 32-byte base put part 3 at 32 + 3 * 40 = 152, with x and y
         // 32 and 36 bytes further on, at 184 and 188.
         EXPECT_STREQ(VisualInfo[1].parts[3].name, "ev_part3.bmp");
         EXPECT_EQ(VisualInfo[1].parts[3].x, 12);
         EXPECT_EQ(VisualInfo[1].parts[3].y, -34);
       }},
      {kInfoScene, [](auto& r, int) { r.I32(12, 325).Text(16, "scene title").I32(268, 42); },
       [] {
         EXPECT_EQ(SceneInfo[1].flowRows[3], 325u);
         EXPECT_STREQ(SceneInfo[1].title, "scene title");
         EXPECT_EQ(SceneInfo[1].thumbs[47], 42);
       }},
      {kInfoStand, [](auto& r, int) { r.Text(0, "ab0001").Text(32, "pic.bmp").Text(64, "body.ani").Text(216, "arm.bmp").I32(252, 9); },
       [] {
         EXPECT_STREQ(StandInfo[1].expression, "ab0001");
         EXPECT_STREQ(StandInfo[1].picture, "pic.bmp");
         EXPECT_STREQ(StandInfo[1].body, "body.ani");
         EXPECT_STREQ(StandInfo[1].parts[3].name, "arm.bmp");
         EXPECT_EQ(StandInfo[1].parts[3].y, 9);
       }},
      {kInfoChapterFlow, [](auto& r, int) { r.Text(4, "chap01").Text(100, "second line").I32(140, 5).I32(152, -1); },
       [] {
         EXPECT_STREQ(ChapterFlowInfo[1].stem, "chap01");
         EXPECT_STREQ(ChapterFlowInfo[1].subtitle, "second line");
         EXPECT_EQ(ChapterFlowInfo[1].colour, 5);
         // With next[0] at 144, entry 2 is at 144 + 2 * 4 = 152. The negative value must come back
         // with its sign.
         EXPECT_EQ(ChapterFlowInfo[1].next[2], -1);
       }},
      {kInfoFlow, [](auto& r, int) { r.I32(4, 4).Text(8, "node text").I32(144, 61).I32(164, 325); },
       [] {
         EXPECT_EQ(FlowInfo[1].kind, 4);
         EXPECT_STREQ(FlowInfo[1].text, "node text");
         EXPECT_EQ(FlowInfo[1].chapter, 61);
         EXPECT_EQ(FlowInfo[1].next[4], 325);
       }},
      {kInfoDatabase, [](auto& r, int) { r.I32(0, -1).Text(4, "entry").Text(3092, "last page"); },
       [] {
         EXPECT_EQ(DatabaseInfo[1].face, -1);
         EXPECT_STREQ(DatabaseInfo[1].name, "entry");
         EXPECT_STREQ(DatabaseInfo[1].pages[3], "last page");
       }},
      {kInfoItem, [](auto& r, int) { r.I32(0, 2).Text(4, "item").Text(164, "hint text"); },
       [] {
         EXPECT_EQ(ItemInfo[1].kind, 2u);
         EXPECT_STREQ(ItemInfo[1].name, "item");
         EXPECT_STREQ(ItemInfo[1].hint, "hint text");
       }},
  };
}

// The tables are globals that outlive each test, and SetUp does not clear them. Rows seen in one
// test can therefore come from an earlier one unless a load overwrites or clears them.
class InfoTablesTest : public ::testing::Test {
 protected:
  // Message boxes are recorded instead of shown, and debug output is captured, so the tests can
  // count the former and compare the latter.
  void SetUp() override {
    plat::UseHeadless(true);
    plat::win::headless::Reset();
    plat::debugcapture::Enable(true);
  }
  void TearDown() override {
    plat::win::headless::Reset();
    plat::debugcapture::Enable(false);
  }

  // The ten members, each of two records; the table `skip` is left out.
  static PacWriter Fixture(uint32_t method, int skip = -1) {
    PacWriter pac(method);
    for (const TableCase& c : Cases()) {
      // The default skip of -1 equals no table id, so all ten members are written.
      if (c.id == skip) continue;
      // Record size and member name come from the same descriptor the tests read back through, so
      // the fixture follows a change to either.
      InfoTableWriter w(InfoTable(c.id).recordSize);
      for (int i = 0; i < 2; ++i) c.fill(w.Add(), i);
      pac.Add(InfoTable(c.id).member, w.Build());
    }
    return pac;
  }
  // Every call uses the same Main.pac in the test's folder. The archive is opened only if writing
  // it succeeded.
  bool Open(const PacWriter& w, PacArchive& pac) {
    const std::string path = dir_.Host("Main.pac");
    return w.WriteTo(path) && pac.AddPac(path);
  }
  // Reads one member through a stream into its table.
  int ReadMember(int id, const std::vector<uint8_t>& bytes) {
    // Returns -1 when the archive or stream cannot be opened, which stays distinct from the 0 rows
    // of an empty member. The stream is declared after the archive it reads from, so it is
    // destroyed first.
    PacWriter w;
    w.Add(InfoTable(id).member, bytes);
    PacArchive pac;
    if (!Open(w, pac)) return -1;
    FileStream s;
    if (!s.OpenMember(&pac, InfoTable(id).member)) return -1;
    return ReadInfoTable(id, s);
  }

  testsupport::TempFolder dir_;
};

TEST_F(InfoTablesTest, EveryTableLoadsItsFieldsFromTheArchive) {
  for (uint32_t method : {0u, 2u}) {
    SCOPED_TRACE(method);
    PacArchive pac;
    ASSERT_TRUE(Open(Fixture(method), pac));
    ASSERT_EQ(LoadInfoTables(&pac), 1);
    for (const TableCase& c : Cases()) {
      SCOPED_TRACE(InfoTable(c.id).member);
      c.check();
    }
    // A complete load must be silent: no message box and no debug report, whichever method the
    // members were stored with.
    EXPECT_TRUE(plat::win::headless::MessageBoxes().empty());
    EXPECT_EQ(plat::debugcapture::Take(), "");
  }
}

TEST_F(InfoTablesTest, AMissingMemberShowsItsMessageAndLeavesTheLaterTablesEmpty) {
  for (int id = 0; id < kInfoTableCount; ++id) {
    SCOPED_TRACE(InfoTable(id).member);
    // Drops the box recorded by the previous pass, so the count of one below belongs to this pass
    // alone.
    plat::win::headless::Reset();
    PacArchive pac;
    ASSERT_TRUE(Open(Fixture(0, id), pac));
    EXPECT_EQ(LoadInfoTables(&pac), 0);
    ASSERT_EQ(plat::win::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(plat::win::headless::MessageBoxes()[0].text, kInfoTableFailedText[id]);
    EXPECT_EQ(plat::win::headless::MessageBoxes()[0].caption, "");
    // The tables before it loaded; it and the ones after stay empty.
    if (id > 0) Cases()[id - 1].check();
    // Starts at the missing table itself. When an earlier test has filled these rows in the same
    // process, the check also shows that old contents do not survive a failed load.
    for (int later = id; later < kInfoTableCount; ++later) {
      const auto* rows = static_cast<const uint8_t*>(InfoTable(later).rows);
      // Two rows are enough, as the fixture never writes more. The rows are empty when the number
      // of zero bytes equals their whole size.
      const size_t bytes = InfoTable(later).recordSize * 2;
      EXPECT_EQ(std::count(rows, rows + bytes, 0), static_cast<long>(bytes)) << InfoTable(later).member;
    }
  }
  // With no archive at all, the first table's message.
  plat::win::headless::Reset();
  EXPECT_EQ(LoadInfoTables(nullptr), 0);
  ASSERT_EQ(plat::win::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::win::headless::MessageBoxes()[0].text, kInfoTableFailedText[kInfoBgm]);
}

TEST_F(InfoTablesTest, FailureMessagesAreShiftJis) {
  // Written as byte values so the expected text does not depend on the encoding this source file
  // is read in. The array has no terminating NUL, hence the explicit length in the comparison.
  const unsigned char item[] = {0x83, 0x41, 0x83, 0x43, 0x83, 0x65, 0x83, 0x80, 0x83, 0x65, 0x81, 0x5b, 0x83, 0x75,
                                0x83, 0x8b, 0x82, 0xcc, 0x8f, 0x89, 0x8a, 0xfa, 0x89, 0xbb, 0x82, 0xc9, 0x8e, 0xb8,
                                0x94, 0x73, 0x82, 0xb5, 0x82, 0xdc, 0x82, 0xb5, 0x82, 0xbd};
  EXPECT_EQ(std::string(kInfoTableFailedText[kInfoItem]), std::string(reinterpret_cast<const char*>(item), sizeof item));
  EXPECT_EQ(std::string(kInfoTableFailedText[kInfoBgm]).substr(0, 3), "BGM");
}

TEST_F(InfoTablesTest, CapacityShortLastRecordAndEmptyMember) {
  struct Case {
    int id;
    size_t textAt;
    int records;
    size_t cut;      // bytes dropped from the end
    int expected;    // rows read
    const char* report;  // part of the debug report, empty: none
  };
  // Two items too many at 292 bytes each give the 584 bytes left out. Three script records of 32
  // bytes less 16 leave two whole rows and a half one, which still counts as a row. An empty
  // member yields 0 rows and no report.
  const Case cases[] = {
      {kInfoItem, 4, kItemInfoRows + 2, 0, kItemInfoRows, "584 bytes beyond its 50 records left out"},
      {kInfoBgm, 0, kBgmInfoRows, 0, kBgmInfoRows, ""},
      {kInfoScript, 0, 3, 16, 3, "last record 2 has 16 of 32 bytes"},
      {kInfoFlow, 8, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(InfoTable(c.id).member);
    const size_t size = InfoTable(c.id).recordSize;
    InfoTableWriter w(size);
    // The number goes into the last four bytes of the record. For the BGM table that is loopStart,
    // so row 29 holds 30; in the script table it falls in the name field, behind the text's NUL.
    for (int i = 0; i < c.records; ++i) w.Add().Text(c.textAt, "row" + std::to_string(i)).I32(size - 4, i + 1);
    EXPECT_EQ(ReadMember(c.id, w.Build(c.cut)), c.expected);
    // Taking the report also empties the capture, so the next case starts with none.
    const std::string report = plat::debugcapture::Take();
    if (*c.report == '\0') {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
  }
  // These checks can wait until after the loop because each case fills a different table.
  EXPECT_STREQ(ItemInfo[49].name, "row49");
  EXPECT_STREQ(BGMInfo[29].name, "row29");
  EXPECT_EQ(BGMInfo[29].loopStart, 30);
  // The short last record keeps its first half, the rest zero.
  EXPECT_STREQ(ScriptInfo[2].name, "row2");
  EXPECT_STREQ(ScriptInfo[1].name, "row1");
  EXPECT_EQ(ScriptInfo[3].name[0], '\0');
}

TEST_F(InfoTablesTest, TextWithoutItsNulIsCutAtTheFieldsEnd) {
  InfoTableWriter w(sizeof(StandInfoRow));
  // Both texts fill their 32 bytes completely, so without the cut the expression would run on into
  // the picture name. Each keeps 31 characters and a NUL; the body has its NUL and is not counted
  // in the report.
  w.Add().Text(0, std::string(32, 'E')).Text(32, std::string(32, 'P')).Text(64, "body.ani");
  EXPECT_EQ(ReadMember(kInfoStand, w.Build()), 1);
  EXPECT_EQ(std::string(StandInfo[0].expression), std::string(31, 'E'));
  EXPECT_EQ(std::string(StandInfo[0].picture), std::string(31, 'P'));
  EXPECT_STREQ(StandInfo[0].body, "body.ani");
  EXPECT_NE(plat::debugcapture::Take().find("2 texts without their NUL"), std::string::npos);

  InfoTableWriter bgm(sizeof(BgmInfoRow));
  bgm.Add().Text(0, std::string(64, 'b')).I32(64, 77);
  EXPECT_EQ(ReadMember(kInfoBgm, bgm.Build()), 1);
  EXPECT_EQ(std::strlen(BGMInfo[0].name), 63u);
  // The field directly behind the 64-byte name must be untouched by the cut.
  EXPECT_EQ(BGMInfo[0].loopStart, 77);
}

// Rows 0..8 with pictures a b m1 c M2 end x ---- y under a list of four
// markers for characters 0, 3, 1 and 2.
TEST(InfoTablesStandRanges, RangesFollowTheMarkerPictures) {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  // Markers are awaited one at a time in list order, which need not be character order. A
  // character's range ends on the row before its marker, and the next character's begins on the
  // marker row itself. In the first case "m1" on row 2 gives character 0 rows 0 to 1, and "M2" on
  // row 4 gives character 3 rows 2 to 3. The second "m1" on row 9 is no longer awaited and has no
  // effect.
  const StandMarker markers[] = {{0, "m1"}, {3, "m2"}, {1, "end"}, {2, "----"}};
  struct Case {
    std::vector<std::string> pictures;
    std::vector<StandRange> expected;  // characters 0..4
  };
  const Case cases[] = {
      {{"a", "b", "m1", "c", "M2", "END", "x", "----", "y", "m1"}, {{0, 1}, {4, 4}, {5, 6}, {2, 3}, {0, 0}}},
      // "m2" never occurs: character 3 begins but never ends, later ones stay unset.
      {{"a", "m1", "b", "end", "----"}, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}}},
      // A marker name must match whole, not as a prefix.
      {{"a", "m1x", "m1"}, {{0, 1}, {0, 0}, {0, 0}, {2, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> member;
    for (const std::string& p : c.pictures) {
      const auto rec = testsupport::StandInfoRecordBytes("code", p, "body.ani");
      member.insert(member.end(), rec.begin(), rec.end());
    }
    FileStream s;
    ASSERT_TRUE(s.OpenMemory(member.data(), static_cast<uint32_t>(member.size())));
    // Marker rows count as ordinary rows. The ranges start from zero on each read, or character 1
    // would keep 4 to 4 from the first case in the second.
    EXPECT_EQ(ReadInfoTable(kInfoStand, s, markers, 4), static_cast<int>(c.pictures.size()));
    for (size_t ch = 0; ch < c.expected.size(); ++ch) {
      SCOPED_TRACE(ch);
      EXPECT_EQ(StandRanges[ch].first, c.expected[ch].first);
      EXPECT_EQ(StandRanges[ch].last, c.expected[ch].last);
    }
  }
  // A list whose character numbers lie outside the table changes nothing there.
  const StandMarker wild[] = {{0, "a"}, {99, "b"}, {kStandCharacters, "c"}};
  std::vector<uint8_t> member;
  for (const char* p : {"a", "b", "c", "d"}) {
    const auto rec = testsupport::StandInfoRecordBytes("", p, "");
    member.insert(member.end(), rec.begin(), rec.end());
  }
  FileStream s;
  ASSERT_TRUE(s.OpenMemory(member.data(), static_cast<uint32_t>(member.size())));
  // All four rows are read even though two of the markers name characters that have no range
  // entry.
  EXPECT_EQ(ReadInfoTable(kInfoStand, s, wild, 3), 4);
  EXPECT_EQ(StandRanges[0].first, 0);
  // The marker is on row 0, so the last row is 0 - 1 = -1. This empty range differs from the 0, 0
  // of a character that was never set.
  EXPECT_EQ(StandRanges[0].last, -1);
  plat::debugcapture::Enable(false);
}

TEST(InfoTablesScenario, LookupIgnoresAsciiCase) {
  // Clears names left by earlier loads, so only the two rows set here can match. Row 5 follows
  // four empty rows, which must not end the search.
  std::memset(ScriptInfo, 0, sizeof ScriptInfo);
  std::strcpy(ScriptInfo[0].name, "Title.bin");
  std::strcpy(ScriptInfo[5].name, "Scene05.bin");
  EXPECT_EQ(FindScenario("SCENE05.BIN"), 5);
  EXPECT_EQ(FindScenario("title.bin"), 0);
  // The whole name must match: a shorter prefix and a longer name both give -1.
  EXPECT_EQ(FindScenario("Scene05"), -1);
  EXPECT_EQ(FindScenario("Scene05.bin.x"), -1);
}

}  // namespace
