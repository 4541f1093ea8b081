// The adventure side's readers against hostile files (huge, FIFO, folder,
// unreadable): "Save\Config.dat" that exists but cannot be read is reported
// and never written over in that run; archives and file streams refuse them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "adventure/settings/config_file.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/save_file.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/hostile_files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/temp_folder.h"

namespace fs = plat::fs;

namespace {

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    fs::FlushCache();
  }
  void TearDown() override {
    fs::InjectUnreadable("");
    plat::debugcapture::Enable(false);
    fs::FlushCache();
  }
  testsupport::TempFolder tmp{true};
};

TEST_F(HostileFiles, SettingsThatCannotBeReadAreReportedAndKept) {
  const std::string host = tmp.Host("Save/Config.dat");
  for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
    g_SystemBlock.SeVolume = 3;
    plat::debugcapture::Take();
    EXPECT_EQ(AdvLoadConfig(), 0);
    EXPECT_EQ(g_SystemBlock.SeVolume, 128);  // the defaults
    const std::string report = plat::debugcapture::Take();
    EXPECT_NE(report.find("cannot be read"), std::string::npos) << report;
    EXPECT_NE(report.find("not written"), std::string::npos) << report;
    // Saves of this run (at exit, after a game is saved, ...) leave it alone,
    // even once it could be read again.
    EXPECT_EQ(AdvSaveConfig(), 0);
    fs::InjectUnreadable("");
    EXPECT_EQ(AdvSaveConfig(), 0);
    EXPECT_TRUE(k.kind == testsupport::Hostile::Unreadable || testsupport::StillHostile(k.kind, host));
    EXPECT_EQ(fs::ListDir("Save"), std::vector<std::string>{"Config.dat"});
    testsupport::ClearHostile(host);
  }
  // The injected failure kept the very bytes.
  ASSERT_TRUE(testsupport::MakeHostile(testsupport::Hostile::Unreadable, host, "the player's settings"));
  EXPECT_EQ(AdvLoadConfig(), 0);
  EXPECT_EQ(AdvSaveConfig(), 0);
  EXPECT_TRUE(testsupport::StillHostile(testsupport::Hostile::Unreadable, host, "the player's settings"));
  testsupport::ClearHostile(host);
  // Without a file the next run starts from defaults and writes them.
  EXPECT_EQ(AdvLoadConfig(), 0);
  EXPECT_EQ(AdvSaveConfig(), 1);
  EXPECT_EQ(AdvLoadConfig(), 1);
}

TEST_F(HostileFiles, ArchivesAndStreamsRefuseThem) {
  struct Reader {
    const char* name;
    std::function<bool(const std::string&)> read;
    bool capped;  // refuses a huge file; a stream reads a file in parts
  };
  const Reader readers[] = {
      {"archive file",
       [](const std::string& p) {
         PacArchive pac;
         return pac.AddPac(p);
       },
       true},
      {"loose member",
       [](const std::string& p) {
         PacArchive pac;
         FileStream s;
         return pac.AddFile(p) && s.OpenMember(&pac, "x.pac");
       },
       true},
      {"file stream",
       [](const std::string& p) {
         FileStream s;
         return s.OpenFile(p, false);
       },
       false},
  };
  const std::string host = tmp.Host("Data/x.pac");
  for (const Reader& r : readers) {
    for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
      SCOPED_TRACE(std::string(r.name) + " / " + k.name);
      ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
      EXPECT_EQ(r.read("Data\\x.pac"), k.kind == testsupport::Hostile::Huge && !r.capped);
      EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
      testsupport::ClearHostile(host);
    }
  }
  // A folder of loose files passes over the ones it cannot read.
  tmp.WriteHostFile("Loose/good.dat", "good");
  ASSERT_TRUE(testsupport::MakeHostile(testsupport::Hostile::Fifo, tmp.Host("Loose/fifo.dat")));
  PacArchive pac;
  ASSERT_TRUE(pac.AddDirectory("Loose"));
  EXPECT_EQ(pac.MemberSize("good.dat"), 4u);
  EXPECT_EQ(pac.Find("fifo.dat"), nullptr);
}

// A save slot's file that cannot be read is refused whole, and loading it
// changes nothing.
TEST_F(HostileFiles, SaveFilesRefuseThem) {
  const std::string host = tmp.Host(testsupport::TempFolder::HostRel(SaveFileName(3)));
  auto contents = std::make_unique<SaveContents>();
  for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
    EXPECT_FALSE(SaveFile::Read(3, kSaveFullAndThumbnail, *contents));
    std::vector<uint8_t> image(kStateImageSize, 0x5A);
    EXPECT_EQ(SaveFile::Load(image.data(), 3, 1), 0);
    EXPECT_EQ(image, std::vector<uint8_t>(kStateImageSize, 0x5A));
    EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
    testsupport::ClearHostile(host);
  }
}

// A huge archive whose table claims more entries than any archive holds is
// refused before the table is read.
TEST_F(HostileFiles, HugeArchiveWithAHugeTableIsRefused) {
  ASSERT_TRUE(testsupport::MakeHostile(testsupport::Hostile::Huge, tmp.Host("Data/x.pac")));
  {
    fs::File f;
    ASSERT_TRUE(f.Open("Data\\x.pac", fs::File::ForReadWrite));
    const uint8_t header[12] = {'P', 'A', 'C', 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    ASSERT_EQ(f.Write(header, sizeof header), sizeof header);
  }
  PacArchive pac;
  plat::debugcapture::Take();
  EXPECT_FALSE(pac.AddPac("Data\\x.pac"));
  EXPECT_NE(plat::debugcapture::Take().find("more than an archive holds"), std::string::npos);
}

}  // namespace
