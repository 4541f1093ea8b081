/*
 * Checks how the file module maps game-style names (backslashes, any letter case, CP932 bytes) to
 * real host paths, and how it opens, reads, replaces and lists files by such names. Each fixture
 * test starts from a small tree in a temporary folder that is also the current directory, changes
 * it either through the module or directly on the host, and compares the two views. The module's
 * name cache and its injected write failure are shared state that outlives a test, so the fixture
 * clears the cache before and after each one and disarms the failure at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace fs = plat::fs;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Listings cached by an earlier test describe another folder tree.
    fs::FlushCache();
    tmp.WriteHostFile("Bmp/Map/a.map", "map");
    tmp.WriteHostFile("Save/Config.dat", "cfg");
    tmp.WriteHostFile("plain.txt", "x");
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT could leave the failure armed, and the next test's
    // write would use it up.
    fs::InjectWriteFailureAfter(-1);
    fs::FlushCache();
  }
  // As a member it exists before SetUp writes into it and is removed after TearDown has run.
  testsupport::TempFolder tmp{true};
};

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Resolve gives parts that exist their spelling on disk and keeps the rest as written, so it also
// serves for files about to be created. It refuses names that pass through a plain file, the empty
// name and names with a zero byte.
TEST_F(FilesTest, ResolveTable) {
  const std::string root = tmp.path();
  std::string rootBackslashed = root;
  // The table puts a drive letter before this form of the root; the drive is dropped and the rest
  // is taken as an absolute host path.
  for (char& c : rootBackslashed)
    if (c == '/') c = '\\';
  struct Case {
    // A std::string, since the entry with a zero byte needs its explicit length of 3; a C string
    // would end after "a".
    std::string name;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"Bmp\\Map\\a.map", root + "/Bmp/Map/a.map"},
      {"bmp\\MAP\\A.MAP", root + "/Bmp/Map/a.map"},
      {"BMP/map\\a.Map", root + "/Bmp/Map/a.map"},
      {"Bmp\\\\Map\\.\\a.map", root + "/Bmp/Map/a.map"},
      {".\\Bmp\\..\\save\\config.DAT", root + "/Save/Config.dat"},
      {"Bmp\\Map\\New.map", root + "/Bmp/Map/New.map"},
      {"bmp\\Missing\\Deeper\\x.dat", root + "/Bmp/Missing/Deeper/x.dat"},
      {root + "/BMP/map/a.map", root + "/Bmp/Map/a.map"},
      {"C:" + rootBackslashed + "\\save\\config.dat", root + "/Save/Config.dat"},
      {"plain.txt\\x", std::nullopt},
      {"Save\\Config.dat\\x\\y", std::nullopt},
      {"", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::Resolve(c.name), c.want) << "name: " << c.name;

  EXPECT_EQ(fs::ResolveExisting("bmp\\map\\A.MAP"), root + "/Bmp/Map/a.map");
  // Resolve accepts this same name; here the last part has to exist.
  EXPECT_EQ(fs::ResolveExisting("Bmp\\Map\\New.map"), std::nullopt);
}

TEST_F(FilesTest, Cp932NamesSplitOnlyAtRealSeparators) {
  // U+8868 is 0x95 0x5C in CP932: its trail byte is a backslash.
  tmp.WriteHostFile("Dat/\u8868/\u30bd.txt", "ok");  // U+30BD is 0x83 0x5C
  // The first 0x5c belongs to the character before it and the second one separates. Splitting at
  // every 0x5c byte would cut both characters in half. The result is UTF-8, and the ASCII parts
  // still match in any case.
  const std::string name = "dat\\\x95\x5c\\\x83\x5c.TXT";
  EXPECT_EQ(fs::ResolveExisting(name), tmp.path() + "/Dat/\u8868/\u30bd.txt");
  std::vector<uint8_t> data;
  ASSERT_TRUE(fs::ReadAll(name, data, size_t{1} << 30));
  EXPECT_EQ(Str(data), "ok");
  // A trail-byte backslash directly before a separator.
  EXPECT_EQ(fs::Resolve("\x95\x5c\\x"), tmp.path() + "/\u8868/x");
}

// The check works on the text alone, so no folder is set up. It is stricter than Resolve: drive
// letters, absolute names, empty parts and whole parts of "." or ".." are refused even where
// Resolve would accept them. "..a" passes because the dots are only the start of a longer part.
TEST(FilesSafeName, Table) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"a.map", true},        {"Bmp\\Map\\a.map", true}, {"Bmp/Map/a.map", true}, {"..a", true},
      {"", false},            {"\\a", false},            {"/etc/passwd", false},  {"C:a", false},
      {"c:\\a", false},       {"..\\a", false},          {"a\\..\\b", false},     {"a/../../b", false},
      {"..", false},          {".", false},              {"a\\.\\b", false},      {"a\\\\b", false},
      {"a\\", false},
      // CP932 names whose trail byte is '\' (U+8868 is 0x95 0x5C, U+30BD 0x83 0x5C).
      {"Dat\\\x95\x5c", true},   {"\x83\x5c\\x.txt", true},  {"\x95\x5c..", true},
      {"\x95\x5c\\..\\x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::IsSafeDataName(c.name), c.safe) << c.name;
  EXPECT_FALSE(fs::IsSafeDataName(std::string("a\0b", 3)));
}

TEST_F(FilesTest, CacheSeesFilesThatAppearAndChangeCase) {
  // Lists the folder, then the file appears behind the module's back.
  EXPECT_FALSE(fs::Exists("Save\\Late.dat"));
  tmp.WriteHostFile("Save/late.DAT", "1");
  EXPECT_EQ(fs::ResolveExisting("SAVE\\LATE.dat"), tmp.path() + "/Save/late.DAT");

  // Replaced by another spelling: the stale cached name is not kept.
  ASSERT_EQ(::unlink(tmp.Host("Save/late.DAT").c_str()), 0);
  tmp.WriteHostFile("Save/Late.dat", "2");
  EXPECT_EQ(fs::ResolveExisting("save\\late.dat"), tmp.path() + "/Save/Late.dat");

  // A folder renamed under a cached path.
  ASSERT_EQ(::rename(tmp.Host("Save").c_str(), tmp.Host("SAVE2").c_str()), 0);
  // The folder now exists only as "save", while the cache still knows it as "Save".
  ASSERT_EQ(::rename(tmp.Host("SAVE2").c_str(), tmp.Host("save").c_str()), 0);
  EXPECT_EQ(fs::ResolveExisting("Save\\Late.dat"), tmp.path() + "/save/Late.dat");
}

TEST_F(FilesTest, CreatedFilesAreFoundInEverySpelling) {
  fs::File f;
  // The existing folder is found as "Save", and the new file keeps the spelling given here.
  ASSERT_TRUE(f.Open("save\\New.dat", fs::File::ForWrite));
  EXPECT_EQ(f.Write("abc", 3), 3u);
  f.Close();
  EXPECT_EQ(tmp.ReadHostFile("Save/New.dat"), "abc");
  EXPECT_EQ(fs::FileSize("SAVE\\NEW.DAT"), 3);
  ASSERT_TRUE(fs::Remove("save\\new.dat"));
  // Remove has to reach the cache too, or the name would still be found.
  EXPECT_FALSE(fs::Exists("Save\\New.dat"));

  ASSERT_TRUE(fs::MakeDirs("Replay\\Sub\\Deep"));
  EXPECT_TRUE(fs::IsDirectory("replay\\SUB\\deep"));
  EXPECT_TRUE(fs::MakeDirs("REPLAY\\sub"));  // already there
  // A plain file stands where a folder would be needed.
  EXPECT_FALSE(fs::MakeDirs("plain.txt\\x"));
  ASSERT_TRUE(fs::AtomicReplace("replay\\sub\\deep\\r.dat", "zz", 2));
  EXPECT_EQ(tmp.ReadHostFile("Replay/Sub/Deep/r.dat"), "zz");
}

TEST_F(FilesTest, AtomicReplaceKeepsOldFileOnFailure) {
  const std::string next = "a much longer new content";
  // The failure comes before the first byte, after four bytes, and after all 25. In the last case
  // the content is complete and the call still fails, so the old file may be replaced only after
  // that point.
  for (int64_t failAt : {int64_t{0}, int64_t{4}, static_cast<int64_t>(next.size())}) {
    fs::InjectWriteFailureAfter(failAt);
    EXPECT_FALSE(fs::AtomicReplace("Save\\Config.dat", next.data(), next.size())) << failAt;
    EXPECT_EQ(tmp.ReadHostFile("Save/Config.dat"), "cfg") << failAt;
    // No temporary file is left behind.
    EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"Config.dat"});
  }
  // The injection is used up by one call.
  ASSERT_TRUE(fs::AtomicReplace("save\\config.dat", next.data(), next.size()));
  EXPECT_EQ(tmp.ReadHostFile("Save/Config.dat"), next);
  EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"Config.dat"});

  // Creating a new file; an empty one; a missing folder; a folder as target.
  ASSERT_TRUE(fs::AtomicReplace("Save\\Empty.dat", nullptr, 0));
  EXPECT_EQ(fs::FileSize("Save\\Empty.dat"), 0);
  // Missing parent folders are not created; that takes MakeDirs.
  EXPECT_FALSE(fs::AtomicReplace("NoSuchFolder\\x.dat", "1", 1));
  EXPECT_FALSE(fs::AtomicReplace("Save", "1", 1));
  EXPECT_TRUE(fs::IsDirectory("Save"));
}

TEST_F(FilesTest, ReadAllAndFileAccess) {
  // Filled beforehand to show that a failed read empties the vector, so a caller cannot mistake
  // old bytes for the file's content.
  std::vector<uint8_t> data{1, 2, 3};
  EXPECT_FALSE(fs::ReadAll("missing.dat", data, size_t{1} << 30));
  EXPECT_TRUE(data.empty());
  data = {1};
  EXPECT_FALSE(fs::ReadAll("Bmp", data, size_t{1} << 30));  // a folder is not a file
  EXPECT_TRUE(data.empty());
  ASSERT_TRUE(fs::ReadAll("BMP\\MAP\\A.MAP", data, size_t{1} << 30));
  EXPECT_EQ(Str(data), "map");

  fs::File f;
  // ForReadWrite needs an existing file, whereas ForWrite creates one.
  EXPECT_FALSE(f.Open("missing.dat", fs::File::ForReadWrite));
  EXPECT_FALSE(f.Open("missing.dat", fs::File::ForRead));
  EXPECT_FALSE(f.Open("Bmp", fs::File::ForRead));
  ASSERT_TRUE(f.Open("PLAIN.TXT", fs::File::ForReadWrite));
  // Seek returns the new position. The file holds "x", so the end is 1 and writing "yz" there
  // makes it 3 bytes.
  EXPECT_EQ(f.Seek(0, fs::File::End), 1);
  EXPECT_EQ(f.Write("yz", 2), 2u);
  EXPECT_EQ(f.Size(), 3);
  EXPECT_EQ(f.Seek(1, fs::File::Begin), 1);
  char buf[8] = {};
  // Eight bytes are asked for and two remain after position 1, so the count is short; at the end
  // it is 0.
  EXPECT_EQ(f.Read(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "yz");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(f.Tell(), 3);

  // Moving hands over the open file and leaves the source closed.
  fs::File moved = std::move(f);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  // On a closed file Read returns 0, just as at the end of a file, while Seek returns -1.
  EXPECT_EQ(moved.Read(buf, 1), 0u);
  EXPECT_EQ(moved.Seek(0, fs::File::Begin), -1);
}

TEST_F(FilesTest, ListDirIsSorted) {
  tmp.WriteHostFile("List/b", "");
  tmp.WriteHostFile("List/A", "");
  // Creates folder c as well; the listing names it beside the files, without what it contains.
  tmp.WriteHostFile("List/c/x", "");
  EXPECT_EQ(fs::ListDir("list"), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_TRUE(fs::ListDir("nothing").empty());
  // A plain file and a missing folder both give an empty list, so the result alone does not tell
  // them from an empty folder.
  EXPECT_TRUE(fs::ListDir("plain.txt").empty());
}

TEST_F(FilesTest, CurrentDirFollowsSetCurrentDir) {
  EXPECT_EQ(fs::CurrentDir(), tmp.path());
  ASSERT_TRUE(fs::SetCurrentDir(tmp.Host("Bmp")));
  // Relative names start from the new folder, not from the one in force when the cache was filled.
  EXPECT_EQ(fs::ResolveExisting("map\\a.map"), tmp.path() + "/Bmp/Map/a.map");
  EXPECT_FALSE(fs::SetCurrentDir(tmp.Host("nope")));
}

}  // namespace

namespace {

TEST_F(FilesTest, FolderThatCannotBeListedIsPassedByExactName) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  tmp.WriteHostFile("Locked/Inner/Data.bin", "d");
  ASSERT_EQ(::chmod(tmp.Host("Locked").c_str(), 0711), 0);
  fs::FlushCache();
  // Below the unreadable folder, names are matched ignoring case again.
  EXPECT_EQ(fs::ResolveExisting("Locked\\inner\\DATA.BIN"), tmp.path() + "/Locked/Inner/Data.bin");
  EXPECT_EQ(fs::ResolveExisting("Locked\\nothing"), std::nullopt);
  ::chmod(tmp.Host("Locked").c_str(), 0755);
}

}  // namespace

namespace {

// Files a reader must refuse without crashing, hanging or allocating their size.
TEST_F(FilesTest, ReadAllRefusesHostileFiles) {
  std::vector<uint8_t> data;
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((tmp.path() + "/fifo.dat").c_str(), 0600), 0);
  EXPECT_FALSE(fs::ReadAll("fifo.dat", data, 1024));  // must not block
  EXPECT_EQ(fs::LastErrorCode(), fs::Error::NotRegular);

  {
    int fd = ::open((tmp.path() + "/huge.dat").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so the file reports 2 TiB but takes almost no disk
    // space.
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 41), 0);  // 2 TiB, sparse
    ::close(fd);
  }
  // The cap is 64 MiB, and the refusal must come before a buffer of the reported size is
  // allocated.
  EXPECT_FALSE(fs::ReadAll("huge.dat", data, size_t{64} << 20));
  EXPECT_EQ(fs::LastErrorCode(), fs::Error::TooLarge);
  EXPECT_TRUE(data.empty());

  EXPECT_FALSE(fs::ReadAll("nothing.dat", data, 1024));
  EXPECT_EQ(fs::LastErrorCode(), fs::Error::Missing);
  EXPECT_FALSE(fs::ReadAll("Bmp", data, 1024));
  EXPECT_EQ(fs::LastErrorCode(), fs::Error::NotRegular);

  // The cap is inclusive.
  EXPECT_TRUE(fs::ReadAll("plain.txt", data, 1));
  EXPECT_FALSE(fs::ReadAll("Bmp\\Map\\a.map", data, 2));
}

}  // namespace
