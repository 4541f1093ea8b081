/*
 * Checks byte streams over archive members, plain files, memory blocks and registered resources,
 * then a pointer list with a cursor and two path helpers. In the archive cases a writer builds the
 * archive, PacArchive opens it by name and a stream opens one member of it. Seek takes an offset
 * and an origin: 0 for the start, 1 for the current position, 2 for the end. The list cases depend
 * on call order, because At, First and Next move the cursor that RemoveCurrent and Current work
 * on.
 */
#include "adventure/files/file_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/objects/ptr_list.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::PacWriter;

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
  }
  // Ends the capture that SetUp began, so it does not stay on for later tests in the same process.
  // Headless mode is left on.
  void TearDown() override { plat::debugcapture::Enable(false); }
  // Makes a single read of at most 256 bytes from the current position and shrinks the string to
  // the count returned, so longer content would come back cut.
  std::string ReadAll(FileStream& s) {
    std::string out(256, '\0');
    out.resize(s.Read(out.data(), out.size()));
    return out;
  }
  testsupport::TempFolder dir_{true};
};

// The member sits between two others, so a read that crossed either end of its window would pick
// up foreign bytes instead of stopping.
TEST_F(FileStreamTest, StoredMemberIsAWindowOfItsArchive) {
  PacWriter w(0);
  w.Add("first.txt", "0123456789").Add("second.txt", "window").Add("third.txt", "after");
  ASSERT_TRUE(w.WriteTo("Data.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("data.PAC"));

  FileStream s;
  ASSERT_TRUE(s.OpenMember(&pac, "SECOND.TXT"));
  EXPECT_EQ(s.kind(), FileStream::kFile);
  EXPECT_EQ(s.Size(), 6u);
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_EQ(ReadAll(s), "window");  // a read asking for more stops at the member's end
  EXPECT_EQ(s.Tell(), 6u);

  ASSERT_TRUE(s.Seek(0, 2));
  EXPECT_EQ(s.Tell(), 6u);
  EXPECT_EQ(ReadAll(s), "");
  // 6 - 3 = 3, which leaves "dow"; the next pair of seeks reaches the same index as 2 + 1.
  s.Seek(-3, 2);
  EXPECT_EQ(ReadAll(s), "dow");
  s.Seek(2, 0);
  s.Seek(1, 1);
  EXPECT_EQ(s.ReadU8(), 'd');
  // Positions outside the window are not clamped but read nothing.
  s.Seek(-1, 0);
  EXPECT_EQ(ReadAll(s), "");
  s.Seek(10, 0);
  EXPECT_EQ(ReadAll(s), "");
}

// Methods 1 and 2 give a kMemory stream where the stored member above gave kFile. The text is 200
// lines of 14 bytes, 2800 in all, and the read asks for 2810 to show that it stops at the expanded
// size.
TEST_F(FileStreamTest, CompressedMembersExpandIntoAnOwnedBlock) {
  for (uint32_t method : {1u, 2u}) {
    PacWriter w(method);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "member text " + std::to_string(i % 7) + "\n";
    w.Add("m.txt", text);
    ASSERT_TRUE(w.WriteTo("Packed.pac"));
    PacArchive pac;
    ASSERT_TRUE(pac.AddPac("Packed.pac"));
    FileStream s;
    ASSERT_TRUE(s.OpenMember(&pac, "m.txt")) << method;
    EXPECT_EQ(s.kind(), FileStream::kMemory);
    std::string got(text.size() + 10, '\0');
    got.resize(s.Read(got.data(), got.size()));
    EXPECT_EQ(got, text) << method;
    s.Seek(-4, 2);
    EXPECT_EQ(s.Tell(), text.size() - 4);
  }
}

TEST_F(FileStreamTest, EmptyMemberOpensAsAnEmptyStreamAndMissingOneFails) {
  PacWriter w(0);
  w.Add("empty.dat", "").Add("full.dat", "x");
  ASSERT_TRUE(w.WriteTo("E.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("E.pac"));
  FileStream s;
  ASSERT_TRUE(s.OpenMember(&pac, "empty.dat"));
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(ReadAll(s), "");
  uint8_t b = 7;
  // A member of size 0 takes no bytes, unlike OpenMemory with size 0, which means no limit.
  EXPECT_EQ(s.Write(&b, 1), 0u);
  // The stream still holds empty.dat here; a failed open leaves it closed rather than on the old
  // member.
  EXPECT_FALSE(s.OpenMember(&pac, "absent.dat"));
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(s.OpenMember(nullptr, "full.dat"));
}

// With no limit in the stream, the caller must stay inside the block: 200 + 4 = 204 bytes are used
// of the 300 allocated.
TEST_F(FileStreamTest, MemoryStreamOfSizeZeroIsUnbounded) {
  std::vector<uint8_t> block(300, 0);
  FileStream s;
  ASSERT_TRUE(s.OpenMemory(block.data(), 0));
  EXPECT_EQ(s.Size(), 0xFFFFFFFFu);
  std::vector<uint8_t> data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(s.Write(data.data(), data.size()), 200u);
  EXPECT_EQ(s.WriteU32(0xA1B2C3D4), 4u);
  EXPECT_EQ(s.Tell(), 204u);
  s.Seek(0, 0);
  std::vector<uint8_t> back(200);
  EXPECT_EQ(s.Read(back.data(), back.size()), 200u);
  EXPECT_EQ(back, data);
  EXPECT_EQ(s.ReadU32(), 0xA1B2C3D4u);
}

TEST_F(FileStreamTest, BoundedMemoryStreamStopsAtItsEnd) {
  uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  FileStream s;
  ASSERT_TRUE(s.OpenMemory(block, 6));
  s.Seek(4, 0);
  EXPECT_EQ(s.ReadU32(), 0x0605u);  // the missing bytes read as 0
  uint8_t big[10] = {};
  s.Seek(-8, 1);  // before the block: nothing is read or written
  EXPECT_EQ(s.Read(big, 10), 0u);
  EXPECT_EQ(s.Write(big, 10), 0u);
  s.Seek(3, 0);
  // From position 3 of 6 only three of the ten bytes fit; block[2] just before them must keep its
  // value.
  EXPECT_EQ(s.Write(big, 10), 3u);
  EXPECT_EQ(block[2], 3);
  EXPECT_EQ(block[3], 0);
}

TEST_F(FileStreamTest, SeekThatWouldOverflowLeavesThePosition) {
  uint8_t block[8] = {};
  FileStream mem;
  ASSERT_TRUE(mem.OpenMemory(block, 8));
  mem.Seek(3, 0);
  // 3 + INT64_MAX does not fit in 64 bits. Seek still returns true, so a caller has to look at
  // Tell to notice that nothing moved.
  EXPECT_TRUE(mem.Seek(INT64_MAX, 1));
  EXPECT_EQ(mem.Tell(), 3u);
  EXPECT_TRUE(mem.Seek(INT64_MIN, 2));  // 8 + INT64_MIN is fine: before the block
  EXPECT_EQ(mem.Read(block, 1), 0u);

  ASSERT_TRUE(plat::fs::AtomicReplace("Seek.dat", "0123456789", 10));
  FileStream file;
  ASSERT_TRUE(file.OpenFile("Seek.dat", false));
  file.Seek(4, 0);
  EXPECT_TRUE(file.Seek(INT64_MAX, 1));
  EXPECT_EQ(file.Tell(), 4u);
  // Reading '4' shows that the file's real read position stayed at 4 too, not just the number Tell
  // reports.
  EXPECT_EQ(file.ReadU8(), '4');
}

TEST_F(FileStreamTest, WrittenFileGrowsAndCopies) {
  FileStream out;
  ASSERT_TRUE(plat::fs::MakeDirs("Save"));
  ASSERT_TRUE(out.OpenFile("Save\\Out.dat", true));
  EXPECT_EQ(out.Size(), 0u);
  std::vector<uint8_t> data(100, 0x5A);
  EXPECT_EQ(out.Write(data.data(), data.size()), 100u);
  EXPECT_EQ(out.Size(), 100u);
  out.Seek(0, 0);
  out.WriteU32(1);  // rewriting does not count twice
  EXPECT_EQ(out.Size(), 100u);
  FileWriteTime t{};
  EXPECT_TRUE(out.GetWriteTime(t));
  EXPECT_GE(t.year, 2000);
  out.Close();

  FileStream in, copy;
  // Opened in another letter case than it was created with; the lookup must ignore case.
  ASSERT_TRUE(in.OpenFile("save\\out.DAT", false));
  EXPECT_EQ(in.Size(), 100u);
  EXPECT_EQ(in.ReadU32(), 1u);
  in.Seek(-10, 0);  // before the file: refused, the position stays
  EXPECT_EQ(in.Tell(), 4u);
  ASSERT_TRUE(copy.OpenFile("Copy.dat", true));
  // The copy starts at the source's current position, 4 after the ReadU32, so 100 - 4 = 96 bytes
  // arrive although 1000 were asked for.
  EXPECT_EQ(copy.CopyFrom(in, 1000), 96u);
  copy.Close();
  EXPECT_EQ(plat::fs::FileSize("Copy.dat"), 96);
  EXPECT_FALSE(in.OpenFile("Missing.dat", false));
}

TEST_F(FileStreamTest, ClosedStreamDoesNothing) {
  FileStream s;
  uint8_t b[4] = {};
  EXPECT_EQ(s.Read(b, 4), 0u);
  EXPECT_EQ(s.Write(b, 4), 0u);
  // False means there is no open stream; the refused seeks on open streams above return true.
  EXPECT_FALSE(s.Seek(0, 0));
  EXPECT_EQ(s.Tell(), 0u);
  FileWriteTime t{};
  EXPECT_FALSE(s.GetWriteTime(t));
}

TEST_F(FileStreamTest, ResourcesAreReadOnlyViews) {
  static const char kText[] = "resource bytes";
  FileStream::RegisterResource("TESTRES", "BIN", kText, sizeof kText - 1);
  FileStream s;
  ASSERT_TRUE(s.OpenResource("testres", "bin"));
  EXPECT_EQ(s.Write("xx", 2), 2u);  // reported, not written
  // The whole text comes back, so the ignored write did not advance the position either.
  EXPECT_EQ(ReadAll(s), "resource bytes");
  EXPECT_FALSE(s.OpenResource("testres", "other"));
}

// --- PtrList ---

struct RemoveCase {
  // Also becomes the suffix of the generated test name, so it must be unique and made of letters
  // and digits.
  const char* name;
  int size;
  int cursor;        // index of the node removed
  int returned;      // item returned, -1 for null
  int cursorAfter;   // item under the cursor afterwards, -1 for none
  const char* rest;  // items left, in order
};

// Found by GoogleTest through argument lookup; it prints the case name in failures instead of the
// struct's raw bytes.
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class PtrListRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(PtrListRemove, CursorAndResult) {
  const RemoveCase& c = GetParam();
  int items[4] = {10, 11, 12, 13};
  PtrList list;
  for (int i = 0; i < c.size; ++i) list.Append(&items[i]);
  ASSERT_NE(list.At(c.cursor), nullptr);
  void* r = list.RemoveCurrent();
  EXPECT_EQ(r == nullptr ? -1 : *static_cast<int*>(r), c.returned);
  // Read before the walk below, because First and Next move the cursor.
  void* cur = list.Current();
  EXPECT_EQ(cur == nullptr ? -1 : *static_cast<int*>(cur), c.cursorAfter);
  std::string rest;
  for (void* p = list.First(); p != nullptr; p = list.Next()) rest += std::to_string(*static_cast<int*>(p)) + " ";
  EXPECT_EQ(rest, c.rest);
  EXPECT_EQ(list.Count(), static_cast<uint32_t>(c.size - 1));
}

// Removal returns the follower and puts the cursor on it. At the tail there is no follower: the
// result is null, but the cursor steps back to the predecessor, here 11.
INSTANTIATE_TEST_SUITE_P(FourPositions, PtrListRemove,
                         ::testing::Values(RemoveCase{"Middle", 3, 1, 12, 12, "10 12 "},
                                           RemoveCase{"HeadWithFollower", 3, 0, 11, 11, "11 12 "},
                                           RemoveCase{"TailWithPredecessor", 3, 2, -1, 11, "10 11 "},
                                           RemoveCase{"OnlyNode", 1, 0, -1, -1, ""}),
                         [](const ::testing::TestParamInfo<RemoveCase>& i) { return std::string(i.param.name); });

TEST(PtrList, WalksAndEmpties) {
  int a = 1, b = 2, c = 3;
  PtrList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  list.Append(&b);
  list.Prepend(&a);
  list.Append(&c);
  EXPECT_EQ(list.Last(), &c);
  EXPECT_EQ(list.Prev(), &b);
  EXPECT_EQ(list.At(3), nullptr);  // At(count) empties the cursor
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  // RemoveCurrent inside a walk from the head empties the list.
  int removed = 0;
  // Each removal returns the next item, so the loop needs no Next: a gives b, b gives c, and c, by
  // then the only node, gives null.
  for (void* p = list.First(); p != nullptr; p = list.RemoveCurrent()) ++removed;
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.First(), nullptr);
}

// --- Path functions ---

TEST(PathFunctions, FileNameAndBackslash) {
  struct {
    const char* path;
    const char* name;
  } names[] = {
      {"Bmp\\Map\\a.map", "a.map"},
      {"name.bin", "name.bin"},
      {"\\root.bin", "\\root.bin"},            // a backslash at index 0 does not count
      {"Dir\\\x95\x5C.bmp", "\x95\x5C.bmp"},  // trail byte 0x5C of a double-byte character
      {"Dir\\", ""},
  };
  for (const auto& n : names) EXPECT_EQ(PathFileName(n.path), n.name) << n.path;

  // An empty or one-byte path stays as it is. The last entry gains a backslash because its final
  // 0x5C is a trail byte, not a separator.
  struct {
    const char* in;
    const char* out;
  } slashes[] = {
      {"Save", "Save\\"}, {"Save\\", "Save\\"}, {"S", "S"}, {"", ""}, {"\x95\x5C", "\x95\x5C\\"},
  };
  for (const auto& s : slashes) {
    std::string p = s.in;
    PathAddBackslash(p);
    EXPECT_EQ(p, s.out) << s.in;
  }
}

}  // namespace
