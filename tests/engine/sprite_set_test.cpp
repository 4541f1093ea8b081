/*
 * Tests loading, sharing, refusing and freeing sprite sets, with files written to the test's
 * folder and results read from the SPR_Sets and SPR_BitmapTable globals. Basic gives the contents
 * of a small valid set and WriteSheet the sheet it names, which has to be written before a load
 * that wants bitmaps. The bitmap table's reference counts link the tests: a load raises them, a
 * free lowers them, and a refused file must leave them alone. The last test follows a task's
 * sprite through the freeing of its set.
 */
#include <cstring>

#include "tests/engine/sprite_fixture.h"

namespace {

using fixtures::MakeSheet;
using fixtures::MakeSpr;
using fixtures::OnePart;
using fixtures::SprSpec;

class SpriteSets : public SpriteEnv {
 protected:
  // Sheet "sheet" (4x4, pixel 100 + 4y + x) and a set of two one-part
  // patterns; sequence 0 has two steps, sequence 7 none.
  SprSpec Basic() {
    SprSpec s;
    s.names = {"sheet"};
    // The second pattern reaches 2 pixels left of and above its origin, so a baked copy needs an
    // offset of -2, -2.
    s.patterns = {OnePart({0, 0, 4, 4}, {0, 0, 4, 4}), OnePart({-2, -2, 2, 2}, {0, 0, 4, 4})};
    s.anims[0] = {{0, 3}, {1, 3}};
    return s;
  }
  void WriteSheet(const std::string& path) {
    // Values run from 100 to 115, well apart from the background of 1 used when drawing.
    Write(path, MakeSheet(4, 4, [](int x, int y) { return static_cast<uint16_t>(100 + 4 * y + x); }));
  }
};

TEST_F(SpriteSets, LoadsPatternsSequencesAndSheetsFromTheSetsFolder) {
  WriteSheet("Bmp\\sheet.grp");
  Write("Bmp\\a.spr", MakeSpr(Basic()));
  // The set names only "sheet"; the folder comes from the set's own path and the table keeps the
  // bare name. Slot 3 is used, so the first free slot is still 0.
  ASSERT_EQ(SPR_LoadSet(3, "Bmp\\a.spr", 0), 1);
  const SpriteSet& s = SPR_Sets[3];
  EXPECT_EQ(SPR_CountSets(), 1);
  EXPECT_EQ(SPR_FindFreeSet(), 0);
  EXPECT_EQ(s.header.patternCount, 2);
  ASSERT_EQ(s.header.bitmapCount, 1);
  ASSERT_GE(s.header.bitmaps[0], 0);
  EXPECT_EQ(SPR_BitmapTable[s.header.bitmaps[0]].name, "sheet");
  EXPECT_EQ(s.patterns[1].parts[0].dst.left, -2);
  EXPECT_EQ(s.anims[0].count(), 2u);
  EXPECT_EQ(s.anims[0].steps[1].pattern, 1);
  // A set has sequences 0 to 511 whatever the file fills in; those without steps count 0.
  EXPECT_EQ(s.anims[7].count(), 0u);
  EXPECT_EQ(s.anims[511].count(), 0u);
}

TEST_F(SpriteSets, SetsShareSheetsThroughTheirCount) {
  WriteSheet("sheet.grp");
  Write("a.spr", MakeSpr(Basic()));
  ASSERT_EQ(SPR_LoadSet(0, "a.spr", 0), 1);
  ASSERT_EQ(SPR_LoadSet(1, "a.spr", 0), 1);
  // Copied out, because the set's header is no use as a source once the set is freed.
  const int32_t id = SPR_Sets[0].header.bitmaps[0];
  EXPECT_EQ(SPR_Sets[1].header.bitmaps[0], id);
  EXPECT_EQ(SPR_BitmapTable[id].refs, 2);
  SPR_FreeSet(0);
  EXPECT_FALSE(SPR_Sets[0].loaded);
  EXPECT_EQ(SPR_BitmapTable[id].refs, 1);
  // One set still holds the sheet, so its surface has to survive the first free.
  EXPECT_NE(SPR_GetBitmapSurface(id), nullptr);
  SPR_FreeSet(1);
  EXPECT_EQ(SPR_BitmapTable[id].refs, 0);
}

TEST_F(SpriteSets, WithoutBitmapsNothingIsDrawnUntilIdsAreFilledIn) {
  WriteSheet("sheet.grp");
  Write("a.spr", MakeSpr(Basic()));
  ASSERT_EQ(SPR_LoadSetNoBitmaps(0, "a.spr"), 1);
  // -1 marks a sheet without a bitmap, and drawing skips parts that use it.
  EXPECT_EQ(SPR_Sets[0].header.bitmaps[0], -1);
  EXPECT_EQ(SPR_BitmapTable[0].refs, 0);
  DDSurface* dst = Surface(8, 8, 1);
  SPR_DrawPattern(dst, 0, 0, 0, 0);
  EXPECT_EQ(Px(dst, 0, 0), 1);
  // With a real id in the header the same draw call now shows the sheet's first pixel, 100.
  SPR_Sets[0].header.bitmaps[0] = SPR_LoadBitmap("sheet.grp", 0);
  SPR_DrawPattern(dst, 0, 0, 0, 0);
  EXPECT_EQ(Px(dst, 0, 0), 100);
}

// Every inconsistency of a body refuses the whole file and leaves the slot
// (here one that holds a set already) and the bitmap table as they were.
TEST_F(SpriteSets, DamagedFilesAreRefusedWhole) {
  WriteSheet("sheet.grp");
  Write("good.spr", MakeSpr(Basic()));
  ASSERT_EQ(SPR_LoadSet(5, "good.spr", 0), 1);
  // The body before packing, so that a case can change one field and have it packed again.
  const std::vector<uint8_t> good = fixtures::SprBody(Basic());
  // Offsets in the body of Basic(): names at 2, pattern count at 8, first
  // pattern head at 10, its part at 20 (sheet index), its source rect at 40.
  constexpr size_t kPatCount = 8, kPart = 20, kSrc = 40;
  // Counted from the end: 511 empty sequences take 2 bytes each, and sequence 0 before them takes
  // a 2-byte count and two steps of 8 bytes, so it starts 1040 bytes before the end.
  const size_t kFirstSeq = good.size() - 2 * 511 - (2 + 2 * 8);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Each edit works on its own copy, so a case carries one kind of damage.
  auto body = [&](auto edit) {
    std::vector<uint8_t> b = good;
    edit(b);
    return fixtures::MakeSprFromBody(b);
  };
  auto put16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) { fixtures::Put16(b, at, v); };
  // Several values are the first invalid ones: sheet index 1 with one sheet, pattern 2 with two
  // patterns, 129 names. Cutting at 7 keeps the five letters of "sheet" and drops the NUL. A left
  // edge of 5 passes the right edge of 4. The last cases damage the packed file instead of the
  // body.
  std::vector<Case> cases = {
      {"more than 128 sheet names", body([&](auto& b) { put16(b, 0, 129); })},
      {"name without its NUL", body([&](auto& b) { b.resize(7); })},
      {"pattern count beyond the body", body([&](auto& b) { put16(b, kPatCount, 60000); })},
      {"part count beyond the body", body([&](auto& b) { put16(b, 10, 5000); })},
      {"sheet index of a part", body([&](auto& b) { put16(b, kPart, 1); })},
      {"inverted source rect", body([&](auto& b) { fixtures::Put32(b, kSrc, 5); })},
      {"negative source rect", body([&](auto& b) { fixtures::Put32(b, kSrc + 4, static_cast<uint32_t>(-1)); })},
      {"source rect beyond any sheet", body([&](auto& b) { fixtures::Put32(b, kSrc + 8, 1u << 30); })},
      {"destination rect beyond the 32-bit sums", body([&](auto& b) { fixtures::Put32(b, kPart + 4, 0x80000000u); })},
      {"step count beyond the body", body([&](auto& b) { put16(b, kFirstSeq, 300); })},
      {"pattern number of a step", body([&](auto& b) { put16(b, kFirstSeq + 2, 2); })},
      {"fewer than 512 sequences", body([&](auto& b) { b.resize(b.size() - 2); })},
      {"wrong magic", [&] { auto f = MakeSpr(Basic()); f[2] = 'X'; return f; }()},
      {"truncated stream", [&] { auto f = MakeSpr(Basic()); f.resize(f.size() - 3); return f; }()},
      {"raw size beyond the stream", [&] { auto f = MakeSpr(Basic()); fixtures::Put32(f, 3, 1u << 30); return f; }()},
      {"empty file", {}},
  };
  const int32_t id = SPR_Sets[5].header.bitmaps[0];
  for (const Case& c : cases) {
    Write("bad.spr", c.file);
    // Tried on a slot in use and on an empty one: the first must keep its set, the second must
    // stay unloaded.
    EXPECT_EQ(SPR_LoadSet(5, "bad.spr", 0), 0) << c.what;
    EXPECT_EQ(SPR_LoadSet(6, "bad.spr", 0), 0) << c.what;
    EXPECT_FALSE(SPR_Sets[6].loaded) << c.what;
    ASSERT_TRUE(SPR_Sets[5].loaded) << c.what;
    EXPECT_EQ(SPR_Sets[5].patterns.size(), 2u) << c.what;
    // Still 1: a refused load neither keeps a reference to the shared sheet nor drops the one slot
    // 5 holds.
    EXPECT_EQ(SPR_BitmapTable[id].refs, 1) << c.what;
  }
  EXPECT_EQ(SPR_LoadSet(6, "missing.spr", 0), 0);
}

TEST_F(SpriteSets, FreeingASetBakesTheTasksThatShowIt) {
  WriteSheet("sheet.grp");
  Write("a.spr", MakeSpr(Basic()));
  ASSERT_EQ(SPR_LoadSet(0, "a.spr", 0), 1);
  TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskDisplay* d = TASK_Display_Make(t);
  ASSERT_EQ(SPR_CreatePatternObject(10, t->index, 5, 20, 30, 0, 1), 1);
  d->sprite = 10;
  // A second object of the set that no task shows as its main sprite.
  ASSERT_EQ(SPR_CreatePatternObject(11, -1, 5, 0, 0, 0, 0), 1);
  d->sprite2 = 11;

  // The task's object would lose its picture with the set, so it is turned into a bitmap object
  // with the same position and priority.
  SPR_FreeSet(0);
  const SpriteObject* o = SPR_GetObject(d->sprite);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->type, SPR_TYPE_BITMAP);
  EXPECT_EQ(o->x, 20);
  EXPECT_EQ(o->y, 30);
  EXPECT_EQ(o->priority, 5);
  EXPECT_EQ(o->offsetX, -2);
  EXPECT_EQ(o->offsetY, -2);
  ASSERT_GE(d->bitmap, 0);

  DDSurface* dst = Surface(64, 64, 1);
  EXPECT_EQ(SPR_DrawBitmapObject(dst, d->sprite), 1);
  // The object at 20, 30 with offset -2 starts at 18, 28. Its last pixel, 21, 31, is sheet pixel
  // 3, 3: 100 + 12 + 3 = 115.
  EXPECT_EQ(Px(dst, 18, 28), 100);
  EXPECT_EQ(Px(dst, 21, 31), 115);
  EXPECT_EQ(Px(dst, 22, 32), 1);
  // The object whose set is gone draws nothing.
  EXPECT_EQ(SPR_DrawPatternObject(dst, 11), 0);
  TASK_Del(t);
  // Object 11 has no owner but is the task's second sprite, so deleting the task frees it along
  // with the baked one.
  EXPECT_EQ(SPR_CountObjects(), 0);
}

}  // namespace
