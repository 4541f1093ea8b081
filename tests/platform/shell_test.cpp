/*
 * Tests the desktop services of the platform: finding discs by label, writing and reading launcher
 * entries, free space, starting a program and the single-instance lock. The parsing helpers are
 * fed made-up text and temporary folders, so no real disc is needed. Other tests switch between
 * headless mode, which answers from settable values, and the real lookups; as that mode and the
 * disc list are global, those tests put them back at their end.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/backend.h"
#include "tests/support/temp_folder.h"

namespace {

using plat::shell::Volume;
namespace detail = plat::shell::detail;

TEST(ShellVolumes, EscapesAndDiscList) {
  EXPECT_EQ(detail::DecodeHexEscapes("VT\\x20DISC\\x2f1"), "VT DISC/1");
  // An escape needs two hex digits; an incomplete one stays as it was written.
  EXPECT_EQ(detail::DecodeHexEscapes("bad\\x2"), "bad\\x2");
  EXPECT_EQ(detail::DecodeOctalEscapes("/media/a\\040b"), "/media/a b");
  auto list = detail::ParseDiscList("VTULX=/discs/one;;=bad;VT2=/discs/two/;nolabel");
  // The empty entry, the one without a label and the one without '=' are dropped, which leaves
  // two. A root ends in one slash whether or not it was given with one.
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
  // The link's target is relative to the by-label folder. Following it leads to the device path
  // that the mount lines name, which ties a label to a mount point.
  ASSERT_EQ(::symlink("../dev/sr0", dir.Host("by-label/vt\\x20disc").c_str()), 0);
  ASSERT_EQ(::symlink("../dev/sr1", dir.Host("by-label/VTULX").c_str()), 0);
  ASSERT_EQ(::symlink("../dev/sda1", dir.Host("by-label/VT2").c_str()), 0);
  std::string mi =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 " + dir.Host("dev/sda1") + " rw\n" +
      "40 22 11:0 / /media/me/vt\\040disc ro,nosuid shared:9 - iso9660 " + dir.Host("dev/sr0") + " ro\n" +
      "41 22 11:1 / /mnt/cd ro - udf " + dir.Host("dev/sr1") + " ro\n" + "garbage line\n";
  // Two ways of escaping meet here: hex in the label's link name (\x20) and octal in the mount
  // point (\040). Both must come out as a space. The line that does not parse is skipped.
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
  // Labels match in any case, and the first of two equal ones wins. The variable set above has no
  // say in headless mode.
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
  // Both sources know this label, and the settable list is asked first.
  EXPECT_EQ(plat::shell::FindVolumeByLabel("vtulx").value_or(""), "/set/");
  auto all = plat::shell::ListVolumes();  // and whatever optical media this machine has mounted
  // One from the list and two from the environment. VTULX counts twice, as listing does not merge
  // equal labels.
  ASSERT_GE(all.size(), 3u);
  plat::shell::SetDiscFolders({});
  ::unsetenv("VELTRANE_DISCS");
  plat::UseHeadless(true);
}

}  // namespace

namespace {

TEST(ShellUser, DesktopExecParsesBackToTheProgram) {
  for (const std::string p : {"/opt/game/Veltrane", "/home/a b/Veltrane", "/x/\"q\"/Veltrane", "/x/100%/Veltrane",
                              "/x/$HOME`a`\\b/Veltrane"}) {
    const std::string exec = plat::shell::DesktopExec(p);
    // The entry file holds one setting a line, so a line break here would cut the Exec line short.
    EXPECT_EQ(exec.find('\n'), std::string::npos);
    EXPECT_EQ(plat::shell::ParseDesktopExec(exec).value_or("?"), p) << exec;
  }
  // In an Exec line '%' starts a field code, so a literal one is doubled; the quotes keep the
  // space inside one argument.
  EXPECT_EQ(plat::shell::DesktopExec("/a b/%"), "\"/a b/%%\"");
  // Among these are a quote never closed, a space outside quotes, text after the closing quote, a
  // field code, a backslash that swallows the closing quote and one before a letter that takes no
  // escape.
  for (const char* bad : {"", "\"", "/a b", "\"a\"b\"", "\"a%f\"", "\"a\\\"", "\"a\\q\""})
    EXPECT_FALSE(plat::shell::ParseDesktopExec(bad).has_value()) << bad;
}

TEST(ShellUser, DesktopEntryIsWrittenWholeWithItsFolders) {
  testsupport::TempFolder dir;
  const std::string path = dir.Host("apps/ZEFA/VELTRANE/VELTRANE.desktop");
  ASSERT_TRUE(plat::shell::WriteDesktopEntry(path, "VELTRANE", "/g d/Veltrane", "/g d/"));
  const std::string text = dir.ReadHostFile("apps/ZEFA/VELTRANE/VELTRANE.desktop");
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/g d/Veltrane\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nPath=/g d/\n"), std::string::npos);
  // A file where a folder must go: a failure, nothing left behind.
  dir.WriteHostFile("blocked", "x");
  // The parent folder cannot be made because a plain file has its name.
  EXPECT_FALSE(plat::shell::WriteDesktopEntry(dir.Host("blocked/e.desktop"), "E", "/p", "/"));
}

TEST(ShellUser, FreeSpaceOfTheNearestExistingFolder) {
  testsupport::TempFolder dir;
  plat::UseHeadless(true);
  plat::shell::SetFreeBytesStub(uint64_t{5} << 20);
  // The stub answers for any path, even one that does not exist; without a stub, headless mode
  // gives no answer.
  EXPECT_EQ(plat::shell::FreeBytes("/nowhere").value_or(0), uint64_t{5} << 20);
  plat::shell::SetFreeBytesStub(std::nullopt);
  EXPECT_FALSE(plat::shell::FreeBytes(dir.path()).has_value());
  plat::UseHeadless(false);
  const auto here = plat::shell::FreeBytes(dir.path());
  ASSERT_TRUE(here.has_value());
  // None of these folders exist yet, so the answer comes from the temporary folder above them. An
  // installer can thus ask before it creates its target.
  EXPECT_TRUE(plat::shell::FreeBytes(dir.Host("not/yet/made/")).has_value());
  dir.WriteHostFile("file", "x");
  EXPECT_TRUE(plat::shell::FreeBytes(dir.Host("file/below")).has_value());
  plat::UseHeadless(true);
}

TEST(ShellUser, StartInRunsTheProgramInItsFolder) {
  testsupport::TempFolder dir;
  // The script writes to a relative name, so the file turns up in the game folder only if the
  // program was started there.
  dir.WriteHostFile("game dir/run.sh", "#!/bin/sh\npwd > started\n");
  ASSERT_EQ(::chmod(dir.Host("game dir/run.sh").c_str(), 0755), 0);
  ASSERT_TRUE(plat::shell::StartIn(dir.Host("game dir/run.sh"), dir.Host("game dir")));
  std::string seen;
  // Waits up to about 10 s. The shell creates the file before pwd fills it, so an empty file
  // counts as not ready.
  for (int i = 0; i < 1000 && seen.empty(); ++i) {  // the child runs on its own
    seen = dir.ReadHostFile("game dir/started");
    if (seen.empty()) ::usleep(10000);
  }
  EXPECT_EQ(seen, dir.Host("game dir") + "\n");
  // A missing program, a file not marked executable and a missing folder must all be reported to
  // the caller, not lost in the child.
  EXPECT_FALSE(plat::shell::StartIn(dir.Host("game dir/missing"), dir.Host("game dir")));
  dir.WriteHostFile("plain", "not a program");
  EXPECT_FALSE(plat::shell::StartIn(dir.Host("plain"), dir.path()));
  EXPECT_FALSE(plat::shell::StartIn(dir.Host("game dir/run.sh"), dir.Host("no such folder")));
}

TEST(ShellUser, InstanceLockIsExclusiveAndFreedWhenItsHolderIsKilled) {
  testsupport::TempFolder dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child takes the lock and then sleeps for good. The variable was set before the fork, so
  // both processes look for the lock in the same folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::shell::InstanceLock lock;
    const char c = lock.Acquire("one.lock") ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    for (;;) ::pause();
  }
  char c = 0;
  // Blocks until the child has tried the lock; without this the parent could get there first.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  {
    plat::shell::InstanceLock second;
    EXPECT_FALSE(second.Acquire("one.lock"));
    EXPECT_FALSE(second.Held());
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL lets no destructor run in the child, so the system itself must have released the lock.
  // The wait above makes sure that the process has ended before this attempt.
  plat::shell::InstanceLock after;
  EXPECT_TRUE(after.Acquire("one.lock"));
  EXPECT_TRUE(after.Held());
  ::close(ready[0]);
  ::close(ready[1]);
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
