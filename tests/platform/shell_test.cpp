#include "platform/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend.h"
#include "tests/support/temp_folder.h"

namespace {

using plat::shell::Volume;
namespace detail = plat::shell::detail;

TEST(ShellVolumes, EscapesAndDiscList) {
  EXPECT_EQ(detail::DecodeHexEscapes("VT\\x20DISC\\x2f1"), "VT DISC/1");
  EXPECT_EQ(detail::DecodeHexEscapes("bad\\x2"), "bad\\x2");
  EXPECT_EQ(detail::DecodeOctalEscapes("/media/a\\040b"), "/media/a b");
  auto list = detail::ParseDiscList("VTULX=/discs/one;;=bad;VT2=/discs/two/;nolabel");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].label, "VTULX");
  EXPECT_EQ(list[0].root, "/discs/one/");
  EXPECT_EQ(list[1].root, "/discs/two/");
}

TEST(ShellVolumes, MountedOpticalMediaAreLabelledThroughTheirDevice) {
  testsupport::TempFolder dir;
  dir.WriteHostFile("dev/sr0", "");
  dir.WriteHostFile("dev/sr1", "");
  dir.WriteHostFile("dev/sda1", "");
  dir.WriteHostFile("by-label/.keep", "");
  ASSERT_EQ(::symlink("../dev/sr0", dir.Host("by-label/vt\\x20disc").c_str()), 0);
  ASSERT_EQ(::symlink("../dev/sr1", dir.Host("by-label/VTULX").c_str()), 0);
  ASSERT_EQ(::symlink("../dev/sda1", dir.Host("by-label/VT2").c_str()), 0);
  std::string mi =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 " + dir.Host("dev/sda1") + " rw\n" +
      "40 22 11:0 / /media/me/vt\\040disc ro,nosuid shared:9 - iso9660 " + dir.Host("dev/sr0") + " ro\n" +
      "41 22 11:1 / /mnt/cd ro - udf " + dir.Host("dev/sr1") + " ro\n" + "garbage line\n";
  auto v = detail::ScanMountedMedia(mi, dir.Host("by-label"));
  ASSERT_EQ(v.size(), 2u);  // the ext4 partition is not a disc
  EXPECT_EQ(v[0].label, "vt disc");
  EXPECT_EQ(v[0].root, "/media/me/vt disc/");
  EXPECT_EQ(v[1].label, "VTULX");
  EXPECT_EQ(v[1].root, "/mnt/cd/");
}

TEST(ShellVolumes, HeadlessSeesOnlyTheSettableList) {
  plat::UseHeadless(true);
  ::setenv("VELTRANE_DISCS", "VTULX=/from/env", 1);
  plat::shell::SetDiscFolders({{"vtulx", "/first"}, {"VTULX", "/second"}});
  EXPECT_EQ(plat::shell::FindVolumeByLabel("VTulx").value_or(""), "/first/");
  EXPECT_FALSE(plat::shell::FindVolumeByLabel("VT2").has_value());
  plat::shell::SetDiscFolders({});
  EXPECT_FALSE(plat::shell::FindVolumeByLabel("VTULX").has_value());
  ::unsetenv("VELTRANE_DISCS");
}

}  // namespace

namespace {

TEST(ShellVolumes, RealLookupReadsTheEnvironmentAfterTheSettableList) {
  plat::UseHeadless(false);
  ::setenv("VELTRANE_DISCS", "EnvDisc=/from/env;VTULX=/env/vtulx", 1);
  plat::shell::SetDiscFolders({{"VTULX", "/set"}});
  EXPECT_EQ(plat::shell::FindVolumeByLabel("envdisc").value_or(""), "/from/env/");
  EXPECT_EQ(plat::shell::FindVolumeByLabel("vtulx").value_or(""), "/set/");
  auto all = plat::shell::ListVolumes();  // and whatever optical media this machine has mounted
  ASSERT_GE(all.size(), 3u);
  plat::shell::SetDiscFolders({});
  ::unsetenv("VELTRANE_DISCS");
  plat::UseHeadless(true);
}

}  // namespace
