// The stage map reader: block decoding, the grid, the object list order,
// crafted bad files, and a failed read that every query, view and draw takes.
#include "tests/battle/map_fixture.h"
#include "platform/bytes.h"

namespace {

using fixtures::MapSpec;

class MapFileTest : public MapEnv {};

TEST_F(MapFileTest, LoadsTheGridChipsAttributesAndTables) {
  MapSpec s = Spec();
  s.spawnPoints[3] = {100, 200};
  s.placementPoints[0] = {512, 300};
  s.backdrops[1] = RECT{16, 16, 96, 64};
  WriteMap("stage", s);
  ASSERT_EQ(Map_Load("stage"), 1);
  const StageMap& m = g_StageMap;
  EXPECT_EQ(m.loaded, 1);
  EXPECT_STREQ(m.name, "stage");
  EXPECT_STREQ(m.chipSheetName, "Bmp\\Map\\chips.grp");
  EXPECT_GE(m.chipSheet, 0);
  EXPECT_EQ(m.objectSet, -1);
  EXPECT_EQ(m.columns, kColumns);
  EXPECT_EQ(m.rows, kRows);
  EXPECT_EQ(m.width, kColumns * 16);
  ASSERT_EQ(m.cells.size(), static_cast<size_t>(kColumns * kRows));
  for (int y = 0; y < kRows; y += 7)
    for (int x = 0; x < kColumns; x += 5) {
      const MapCell& c = m.cells[static_cast<size_t>(y * kColumns + x)];
      EXPECT_EQ(c.x, (ChipOf(x, y) % 8) * 16);
      EXPECT_EQ(c.y, (ChipOf(x, y) / 8) * 16);
      EXPECT_EQ(c.attrB, x % 5);
    }
  EXPECT_EQ(m.spawnPoints[3].x, 100);
  EXPECT_EQ(m.spawnPoints[3].y, 200);
  EXPECT_EQ(m.placementPoints[0].x, 512);
  EXPECT_EQ(m.backdrops[1].right, 96);
  for (int i = 0; i < kMapObjectsMax; ++i) EXPECT_EQ(m.objectTasks[i], -1);
  Map_Free();
  EXPECT_EQ(m.loaded, 0);
  EXPECT_EQ(m.chipSheet, -1);
  EXPECT_TRUE(m.cells.empty());
}

TEST_F(MapFileTest, RunDecoding) {
  MapSpec s = Spec();
  s.width = 16 * 8;
  s.height = 16;
  Write("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(4, 4));
  // {5, 5, 3, 7, end}: three cells of chip 5 and one of chip 7.
  s.chipBlock = std::vector<uint8_t>{5, 0, 5, 0, 3, 0, 7, 0, 0xFF, 0xFF};
  // {1, 1, 0x2C, 0x01}: 300 cells of 1, but the grid holds 8.
  s.attrABlock = std::vector<uint8_t>{1, 1, 0x2C, 0x01, 0xFF};
  s.attrBBlock = std::vector<uint8_t>{2, 3, 3, 2, 0, 4, 0xFF};
  WriteMap("runs", s);
  ASSERT_EQ(Map_Load("runs"), 1);
  const std::vector<MapCell>& c = g_StageMap.cells;
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(Map_LastChipCells(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c[static_cast<size_t>(i)].x, 16) << i;  // chip 5 of a 4-wide sheet
  EXPECT_EQ(c[0].y, 16);
  EXPECT_EQ(c[3].x, 48);  // chip 7
  EXPECT_EQ(c[4].x, 0);   // not written
  for (const MapCell& cell : c) EXPECT_EQ(cell.attrA, 1);
  // 2, then the run {3, 3, 2, 0} gives two cells of 3, then 4.
  const uint8_t b[] = {2, 3, 3, 4, 0, 0, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c[i].attrB, b[i]) << i;
}

TEST_F(MapFileTest, AThousandPixelsGiveSixtyTwoColumns) {
  MapSpec s = Spec();
  s.width = 1000;
  s.height = 100;
  WriteMap("odd", s);
  ASSERT_EQ(Map_Load("odd"), 1);
  EXPECT_EQ(g_StageMap.columns, 62);
  EXPECT_EQ(g_StageMap.rows, 6);
  EXPECT_EQ(g_StageMap.width, 992);
  EXPECT_EQ(g_StageMap.height, 96);
}

TEST_F(MapFileTest, ObjectsAreSortedByTheExchangeSortAndIndexedAfterIt) {
  MapSpec s = Spec();
  // Kinds tell the entries apart; equal y keep or swap as the exchange sort
  // does: (a 50) (b 10) (c 50) (d 10) -> i=0 swaps a and b: b a c d; then
  // a(50) > d(10): b d c a; i=1: d vs c no, d vs a no; i=2: c vs a no.
  s.objects = {{1, 0, 50}, {2, 0, 10}, {3, 0, 50}, {4, 0, 10}};
  WriteMap("objects", s);
  ASSERT_EQ(Map_Load("objects"), 1);
  EXPECT_EQ(g_StageMap.objectCount, 4);
  const int kinds[] = {2, 4, 3, 1};
  for (int i = 0; i < 4; ++i) {
    MapObjectData* d = DOOR_Data(TASK_Get(g_StageMap.objectTasks[i]));
    ASSERT_NE(d, nullptr) << i;
    EXPECT_EQ(d->kind, kinds[i]) << i;
    EXPECT_EQ(d->index, i);
  }
  for (int i = 4; i < kMapObjectsMax; ++i) EXPECT_EQ(g_StageMap.objectTasks[i], -1);
}

// Every query, view and draw takes what a failed read left.
void ExerciseEverything() {
  Map_GetAttrA(0, 0);
  Map_GetAttrB(100, 100);
  Map_SelectArea(0);
  Map_CheckLine(10, 10, 200, 300, 0);
  RECT box{-5, -5, 40, 40};
  Map_CheckBox(&box, 0);
  TASK* view = Map_CreateView(0, 0, 0, 640, 480, 0);
  ASSERT_NE(view, nullptr);
  Map_PlaceView(view, 300, 200);
  Map_SetViewTarget(view, 1, -999, -999, -999);
  Map_SetViewPointB(view, 900, 900);
  for (int i = 0; i < 3; ++i) TASK_RunAll();
  Map_ScrollRing(view, 37, -53);
  Map_SetViewZoom(view, 512, 460, 8, 16);
  TASK_RunAll();
  Map_QuakeViewsAt(0, 0, 5, 10);
}

TEST_F(MapFileTest, BadFilesAreReportedAndLeaveAMapEveryQueryTakes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  const std::vector<uint8_t> good = fixtures::MakeMap(Spec());
  auto patch32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    fixtures::Put32(b, at, v);
    return b;
  };
  cases.push_back({"empty", {}});
  cases.push_back({"version", [&] {
                     std::vector<uint8_t> b = good;
                     b[7] = '2';
                     return b;
                   }()});
  cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 2000)});
  cases.push_back({"width over 16 bits of columns", patch32(fixtures::kMapWidthAt, 0xFFFFFFF0u)});
  cases.push_back({"grid too large", [&] {
                     std::vector<uint8_t> b = patch32(fixtures::kMapHeightAt, 0x7FFF0u);
                     fixtures::Put32(b, fixtures::kMapWidthAt, 0x7FFF0u);
                     return b;
                   }()});
  cases.push_back({"chip block past the end", patch32(fixtures::kMapOffsetsAt, 0x7FFFFFFFu)});
  cases.push_back({"object offset before chips", patch32(fixtures::kMapOffsetsAt + 4, 10)});
  cases.push_back({"layer B end past the file", patch32(fixtures::kMapOffsetsAt + 16, 0xFFFFFFFFu)});
  cases.push_back({"file cut in the blocks", std::vector<uint8_t>(good.begin(), good.end() - 40)});
  {
    MapSpec s = Spec();
    std::vector<uint8_t> objects;
    plat::ByteWriter w(objects);
    w.U32(5000);  // more than the list holds
    for (int i = 0; i < 3; ++i) w.U16(1), w.I32(0), w.I32(i);
    s.objectBlock = objects;
    cases.push_back({"object count beyond the list", fixtures::MakeMap(s)});
  }
  {
    MapSpec s = Spec();
    s.objects = {{600, 10, 10}, {2, 20, 20}};  // kind 600 has no sequence
    cases.push_back({"object kind beyond 512", fixtures::MakeMap(s)});
  }
  {
    MapSpec s = Spec();
    s.chipBlock = std::vector<uint8_t>{9, 0, 9, 0, 0xFF, 0xFF, 1, 0, 2};  // a run of 65535 cells, then a cut word
    s.attrABlock = std::vector<uint8_t>{1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1};
    cases.push_back({"runs past the grid", fixtures::MakeMap(s)});
  }
  {
    std::vector<uint8_t> b = good;
    for (size_t i = 9; i < 9 + 260; ++i) b[i] = 'a';  // sheet name without NUL
    cases.push_back({"names without NUL", b});
  }
  {
    MapSpec s = Spec();
    s.chipSheet = std::string(257, 'x') + ".b";  // + ".grp" is over 260
    s.backgrounds[0] = "..\\..\\etc\\passwd.bmp";
    s.objectSet = "\\abs\\set.spr";
    cases.push_back({"long and unsafe names", fixtures::MakeMap(s)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Bmp\\Map\\bad.map", c.bytes);
    plat::debugcapture::Take();
    const int r = Map_Load("bad");
    EXPECT_EQ(g_StageMap.loaded, 1);
    if (r == 0) {
      EXPECT_FALSE(plat::debugcapture::Take().empty());
    }
    ExerciseEverything();
    for (int i = 0; i < kMapViews; ++i)
      if (TASK* v = Map_GetView(i)) TASK_Del(v);
    DOOR_RemoveMapObjects();
    Map_Free();
  }
  // A missing file and a name that leaves the folder fail too.
  EXPECT_EQ(Map_Load("missing"), 0);
  EXPECT_EQ(g_StageMap.loaded, 1);
  EXPECT_EQ(g_StageMap.columns, 0);
  EXPECT_EQ(Map_GetAttrA(0, 0), -1);
  EXPECT_EQ(Map_SelectArea(0), 0);
  ExerciseEverything();
  for (int i = 0; i < kMapViews; ++i)
    if (TASK* v = Map_GetView(i)) TASK_Del(v);
  EXPECT_EQ(Map_Load("..\\..\\x"), 0);
}

TEST_F(MapFileTest, ANarrowChipSheetPlacesNoChips) {
  Write("Bmp\\Map\\chips.grp", fixtures::MakeSheet(8, 8, [](int, int) { return uint16_t{5}; }));
  WriteMap("narrow", Spec());
  ASSERT_EQ(Map_Load("narrow"), 1);
  for (const MapCell& c : g_StageMap.cells) ASSERT_EQ(c.x | c.y, 0);
  EXPECT_EQ(Map_LastChipCells(), 0);
}

}  // namespace
