/*
 * Checks the table of shared bitmaps, where an id is an index into SPR_BitmapTable and an entry
 * lives as long as its reference count is above zero. Loading looks for an entry with the same key
 * first and adds a reference if there is one; otherwise it reads the file into a free entry.
 * Created bitmaps take entries from the same table. Saving moves the pixels from the display
 * surface to a backup and restoring brings them back, with ids and counts unchanged.
 */
#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSheet;

class BitmapTable : public SpriteEnv {};

TEST_F(BitmapTable, KeyIgnoresFolderExtensionAndCaseAndReadsNoFile) {
  Write("C\\face.grp", MakeSheet(2, 2, [](int, int) { return 5; }));
  const int32_t a = SPR_LoadBitmap("C\\face.grp", 0);
  ASSERT_GE(a, 0);
  EXPECT_EQ(SPR_BitmapTable[a].name, "face");
  Remove("C\\face.grp");  // a second load must not need the file
  // No file of this path was ever written, so the load can succeed only through the key: folder
  // and extension are cut off and "Face" matches "face" without regard to case.
  const int32_t b = SPR_LoadBitmap("A\\B\\Face.GRP", 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(SPR_BitmapTable[a].refs, 2);
}

TEST_F(BitmapTable, GrpNameFallsBackToBmpAndKeepsTheShortKey) {
  fixtures::BmpLayout spec{1, 1, 24, 0, {}, 0, {0, 0, 255}};
  Write("Bmp\\X.bmp", fixtures::MakeBmp(spec));
  // There is no X.grp, so the load reads X.bmp instead. The name without either extension exists
  // nowhere in the second call, which therefore returns -1.
  const int32_t id = SPR_LoadBitmap("Bmp\\X.grp", 0);
  ASSERT_GE(id, 0);
  EXPECT_EQ(SPR_BitmapTable[id].name, "X");
  EXPECT_EQ(SPR_LoadBitmap("Bmp\\Missing.grp", 0), -1);
}

TEST_F(BitmapTable, LongKeysSharingTheirFirst17CharactersStayApart) {
  const std::string a = "Bmp\\ABCDEFGHIJKLMNOPQ_one.grp", b = "Bmp\\ABCDEFGHIJKLMNOPQ_two.grp";
  Write(a, MakeSheet(1, 1, [](int, int) { return 1; }));
  Write(b, MakeSheet(1, 1, [](int, int) { return 2; }));
  const int32_t ia = SPR_LoadBitmap(a, 0), ib = SPR_LoadBitmap(b, 0);
  ASSERT_GE(ia, 0);
  ASSERT_GE(ib, 0);
  EXPECT_NE(ia, ib);
  // The pixel tells the pictures apart: 2 comes from the second file, 1 would mean that the first
  // one was shared by mistake.
  EXPECT_EQ(Px(SPR_GetBitmapSurface(ib), 0, 0), 2);
}

TEST_F(BitmapTable, FullTableRefusesNewEntriesButSharesOldOnes) {
  Write("k.grp", MakeSheet(1, 1, [](int, int) { return 1; }));
  Write("new.grp", MakeSheet(1, 1, [](int, int) { return 1; }));
  const int32_t k = SPR_LoadBitmap("k.grp", 0);
  ASSERT_EQ(k, 0);
  // Entry 0 is taken by "k", so these calls use up the rest, and the exact ids show that entries
  // are handed out in order.
  for (int i = 1; i < kBitmapCount; ++i) ASSERT_EQ(SPR_CreateBitmap(1, 1, 0), i);
  EXPECT_EQ(SPR_LoadBitmap("new.grp", 0), -1);
  EXPECT_EQ(SPR_CreateBitmap(1, 1, 0), -1);
  // Sharing needs no free entry, so it still works in a full table and raises the count to 2.
  EXPECT_EQ(SPR_LoadBitmap("x\\K.grp", 0), k);
  EXPECT_EQ(SPR_BitmapTable[k].refs, 2);
}

// Two holders of one picture: each release clears its holder's id, so a
// holder that releases twice cannot take the other's reference.
TEST_F(BitmapTable, ReleaseAlwaysClearsTheCallersId) {
  Write("s.grp", MakeSheet(1, 1, [](int, int) { return 1; }));
  int32_t a = SPR_LoadBitmap("s.grp", 0), b = SPR_LoadBitmap("s.grp", 0);
  ASSERT_EQ(a, b);
  const int32_t id = a;
  EXPECT_EQ(SPR_ReleaseBitmap(&a), 1);
  EXPECT_EQ(a, -1);
  // The id is already -1, so this call reports 0 and leaves the count at 1 for the other holder.
  EXPECT_EQ(SPR_ReleaseBitmap(&a), 0);
  EXPECT_EQ(SPR_BitmapTable[id].refs, 1);
  ASSERT_NE(SPR_GetBitmapSurface(id), nullptr);
  EXPECT_EQ(SPR_ReleaseBitmap(&b), 1);
  EXPECT_EQ(SPR_BitmapTable[id].refs, 0);
  EXPECT_TRUE(SPR_BitmapTable[id].name.empty());
  EXPECT_EQ(SPR_BitmapTable[id].surface, nullptr);
}

TEST_F(BitmapTable, CountsAndPixelsSurviveSaveAndRestore) {
  Write("s.grp", MakeSheet(3, 2, [](int x, int y) { return static_cast<uint16_t>(10 * y + x + 1); }));
  int32_t a = SPR_LoadBitmap("s.grp", 0), b = SPR_LoadBitmap("s.grp", 0);
  int32_t blank = SPR_CreateBitmap(4, 4, 0);
  ASSERT_GE(blank, 0);
  SetPx(SPR_GetBitmapSurface(blank), 3, 3, 777);
  const int32_t live = plat::dd::LiveSurfaceCount();

  SPR_SaveAllBitmaps();
  EXPECT_EQ(SPR_BitmapTable[a].surface, nullptr);
  EXPECT_NE(SPR_BitmapTable[a].backup, nullptr);
  // Three ids are held but just two surfaces exist, because a and b share one entry.
  EXPECT_EQ(plat::dd::LiveSurfaceCount(), live - 2);
  EXPECT_EQ(SPR_BitmapTable[a].refs, 2);

  SPR_RestoreAllBitmaps();
  ASSERT_NE(SPR_GetBitmapSurface(a), nullptr);
  EXPECT_EQ(SPR_BitmapTable[a].backup, nullptr);
  // Pixel (2, 1) was made as 10 * 1 + 2 + 1 = 13.
  EXPECT_EQ(Px(SPR_GetBitmapSurface(a), 2, 1), 13);
  EXPECT_EQ(Px(SPR_GetBitmapSurface(blank), 3, 3), 777);
  EXPECT_EQ(SPR_BitmapTable[a].refs, 2);
  EXPECT_EQ(SPR_BitmapTable[blank].name, "CREATE !");

  SPR_ReleaseBitmap(&a);
  EXPECT_EQ(SPR_BitmapTable[b].refs, 1);
  SPR_ReleaseBitmap(&b);
  SPR_ReleaseBitmap(&blank);
  EXPECT_EQ(plat::dd::LiveSurfaceCount(), live - 2);
}

TEST_F(BitmapTable, SurfaceThatCannotBeSavedKeepsItsPixels) {
  const int32_t id = SPR_CreateBitmap(2, 2, 0);
  SetPx(SPR_GetBitmapSurface(id), 1, 1, 4321);
  // Makes the save's lock fail. The entry must then keep its surface and get no backup, since
  // dropping the surface would lose the pixels. The second call ends the failure so that the later
  // locks work.
  plat::dd::headless::InjectFailure(plat::dd::headless::Op::Lock, 0, 1);
  SPR_SaveAllBitmaps();
  plat::dd::headless::InjectFailure(plat::dd::headless::Op::Lock, 0, 0);
  ASSERT_NE(SPR_BitmapTable[id].surface, nullptr);
  EXPECT_EQ(SPR_BitmapTable[id].backup, nullptr);
  SPR_RestoreAllBitmaps();
  EXPECT_EQ(Px(SPR_GetBitmapSurface(id), 1, 1), 4321);
}

TEST_F(BitmapTable, ShutdownLeavesBitmapsNoSetHolds) {
  const int32_t id = SPR_CreateBitmap(2, 2, 0);
  SPR_Shutdown();
  EXPECT_EQ(SPR_BitmapTable[id].refs, 1);
  EXPECT_EQ(SPR_GetRenderTarget(), nullptr);
  SPR_Init();
  EXPECT_EQ(SPR_GetRenderTargetVar(), &g_Display.renderTarget);
}

}  // namespace
