// The platform's readers against hostile files (huge, FIFO, folder,
// unreadable): refused at once and never replaced; the settings store keeps a
// file it cannot read; the atomic replace clears what interrupted replaces
// left; host folders are taken byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_folder.h"

namespace fs = plat::fs;
namespace reg = plat::reg;

namespace {

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::FlushCache(); }
  void TearDown() override {
    fs::InjectUnreadable("");
    reg::SetStoreFolder("");
    plat::debugcapture::Enable(false);
    fs::FlushCache();
  }
  testsupport::TempFolder tmp{true};
};

TEST_F(HostileFiles, EveryReaderRefusesThemAndLeavesThemAlone) {
  struct Reader {
    const char* name;
    std::function<bool(const std::string&)> read;
    bool capped;  // whole-file reads refuse a huge file; an open file is read in parts
  };
  const Reader readers[] = {
      {"whole-file read",
       [](const std::string& p) {
         std::vector<uint8_t> out;
         return fs::ReadAll(p, out, size_t{64} << 20);
       },
       true},
      {"expanded read",
       [](const std::string& p) {
         std::vector<uint8_t> out;
         return fs::ReadExpanded(p, out);
       },
       true},
      {"file opened for reading",
       [](const std::string& p) {
         fs::File f;
         return f.Open(p, fs::File::ForRead);
       },
       false},
  };
  const std::string host = tmp.Host("Save/x.dat");
  for (const Reader& r : readers) {
    for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
      SCOPED_TRACE(std::string(r.name) + " / " + k.name);
      ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
      const bool huge = k.kind == testsupport::Hostile::Huge;
      EXPECT_EQ(r.read("Save\\x.dat"), huge && !r.capped);
      if (huge && r.capped) {
        EXPECT_EQ(fs::LastErrorCode(), fs::Error::TooLarge);
      } else if (k.kind == testsupport::Hostile::Fifo || k.kind == testsupport::Hostile::Folder ||
                 testsupport::IsLink(k.kind)) {
        EXPECT_EQ(fs::LastErrorCode(), fs::Error::NotRegular);
      } else if (!huge) {
        EXPECT_EQ(fs::LastErrorCode(), fs::Error::Unreadable);
      }
      EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
      testsupport::ClearHostile(host);
    }
  }
}

// The atomic replace puts a regular file in place of a regular file only; a
// link (even one to nothing) is not followed nor replaced.
TEST_F(HostileFiles, AtomicReplaceLeavesWhatIsNotARegularFile) {
  const std::string host = tmp.Host("Save/x.dat");
  for (testsupport::Hostile kind : {testsupport::Hostile::Fifo, testsupport::Hostile::Folder,
                                    testsupport::Hostile::DanglingLink, testsupport::Hostile::FileLink}) {
    ASSERT_TRUE(testsupport::MakeHostile(kind, host));
    EXPECT_FALSE(fs::AtomicReplace("Save\\x.dat", "new", 3));
    EXPECT_EQ(fs::LastErrorCode(), fs::Error::NotRegular);
    EXPECT_TRUE(testsupport::StillHostile(kind, host));
    EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"x.dat"});
    testsupport::ClearHostile(host);
  }
  fs::InjectWriteFailureAfter(1);
  EXPECT_FALSE(fs::AtomicReplace("Save\\x.dat", "new", 3));
  EXPECT_EQ(fs::LastErrorCode(), fs::Error::WriteFailed);
  EXPECT_STREQ(fs::LastError(), "could not be written");
}

// An exclusive create never writes where anything of the name is, a link to
// nothing included.
TEST_F(HostileFiles, CreateNewLeavesWhatIsThere) {
  const std::string host = tmp.Host("Save/x.dat");
  for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
    EXPECT_FALSE(fs::CreateNew("Save\\x.dat", "new", 3));
    EXPECT_EQ(fs::LastErrorCode(), fs::Error::Exists);
    EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
    EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"x.dat"});
    testsupport::ClearHostile(host);
  }
}

// A store file that exists but cannot be read is reported and kept: writes
// fail for the rest of the run instead of replacing every value in it.
TEST_F(HostileFiles, SettingsStoreThatCannotBeReadIsNeverWrittenOver) {
  plat::debugcapture::Enable(true);
  const std::string host = tmp.Host("config/veltrane/registry");
  const uint32_t v = 7;
  for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
    SCOPED_TRACE(k.name);
    reg::SetStoreFolder(tmp.Host("config/veltrane"));
    ASSERT_TRUE(reg::Write("Software\\A", "Kept", reg::Type::Dword, &v, 4));
    ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
    plat::debugcapture::Take();
    uint32_t got = 0;
    EXPECT_FALSE(reg::Read("Software\\A", "Kept", &got, 4));
    EXPECT_NE(plat::debugcapture::Take().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(reg::Write("Software\\A", "Other", reg::Type::Dword, &v, 4));
    EXPECT_FALSE(reg::Delete("Software\\A", ""));
    EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
    // Still kept once the file could be read again: not in this run.
    fs::InjectUnreadable("");
    EXPECT_FALSE(reg::Write("Software\\A", "Other", reg::Type::Dword, &v, 4));
    EXPECT_TRUE(k.kind == testsupport::Hostile::Unreadable || testsupport::StillHostile(k.kind, host));
    testsupport::ClearHostile(host);
  }
  // A missing store is simply empty and is written.
  reg::SetStoreFolder(tmp.Host("config/veltrane"));
  EXPECT_TRUE(reg::Write("Software\\A", "Kept", reg::Type::Dword, &v, 4));
  EXPECT_EQ(plat::debugcapture::Take(), "");
}

// Temporary files of replaces that were cut off go when their folder is next
// written, unless their process still runs (this one included).
TEST_F(HostileFiles, StaleTemporaryFilesGoWhenTheFolderIsNextWritten) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead), live = std::to_string(::getppid()), self = std::to_string(::getpid());
  const std::vector<std::string> stale = {".Config.dat.tmp" + d + "_0", ".Other.sav.tmp" + d + "_17"};
  const std::vector<std::string> kept = {".Config.dat.tmp" + live + "_3", ".Config.dat.tmp" + self + "_4",
                                         ".Config.dat.tmp" + d, ".Config.dat.tmpx" + d + "_1", "Config.dat.tmp" + d + "_2",
                                         "notes.txt"};
  for (const std::string& n : stale) tmp.WriteHostFile("Save/" + n, "partial");
  for (const std::string& n : kept) tmp.WriteHostFile("Save/" + n, "keep");
  ASSERT_TRUE(fs::MakeDirs("Save\\" + stale[0] + "x"));  // a folder of that shape is not a file: kept
  ASSERT_TRUE(fs::AtomicReplace("Save\\Config.dat", "new", 3));
  std::vector<std::string> want = kept;
  want.push_back("Config.dat");
  want.push_back(stale[0] + "x");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(fs::ListDir("Save"), want);
}

// A game folder anywhere on the host: its path may hold bytes that are not
// UTF-8 and backslashes; only the game's own part of a name is converted and
// split.
TEST_F(HostileFiles, HostFoldersAreTakenAsSpelled) {
  for (const std::string& folder : {std::string("g\xE9m\xFF"), std::string("a\\b"), std::string("\x83\x5C")}) {
    SCOPED_TRACE(folder);
    tmp.WriteHostFile(folder + "/Save/Config.dat", "cfg");
    tmp.WriteHostFile(folder + "/Font/\xE3\x83\x86.fnt", "fnt");  // U+30C6, CP932 83 65
    const std::string base = tmp.path() + "/" + folder + "/";
    std::vector<uint8_t> out;
    ASSERT_TRUE(fs::ReadAll(base + "Save\\Config.dat", out, 16));
    EXPECT_EQ(std::string(out.begin(), out.end()), "cfg");
    ASSERT_TRUE(fs::ReadAll(base + "font\\\x83\x65.FNT", out, 16));
    EXPECT_EQ(std::string(out.begin(), out.end()), "fnt");
    EXPECT_EQ(fs::Resolve(base + "Save\\New.dat"), tmp.path() + "/" + folder + "/Save/New.dat");
    ASSERT_TRUE(fs::AtomicReplace(base + "Save\\Config.dat", "new", 3));
    EXPECT_EQ(tmp.ReadHostFile(folder + "/Save/Config.dat"), "new");
    // The current folder is the same host folder for relative names.
    ASSERT_TRUE(fs::SetCurrentDir(base));
    ASSERT_TRUE(fs::ReadAll("FONT\\\x83\x65.fnt", out, 16));
    ASSERT_TRUE(fs::SetCurrentDir(tmp.path()));
  }
}

}  // namespace
