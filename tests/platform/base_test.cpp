/*
 * Checks three services of the platform layer: the choice of the headless backend from an
 * environment variable, the millisecond clock with its fake, and debug output both captured and
 * sent to stderr. Each test changes state that the whole process shares, so it ends by restoring
 * that state or, for the backend, by leaving headless mode on.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Backend, EnvironmentChoosesHeadless) {
  const char* old = std::getenv("VELTRANE_HEADLESS");
  // Copied at once, because setenv and unsetenv may invalidate the pointer from getenv. Later old
  // is only compared with null.
  std::string saved = old != nullptr ? old : "";
  struct Case {
    const char* value;
    bool headless;
  };
  for (Case c : {Case{"1", true}, Case{"yes", true}, Case{"0", false}, Case{"", false}}) {
    setenv("VELTRANE_HEADLESS", c.value, 1);
    EXPECT_EQ(plat::SelectBackendFromEnvironment(), c.headless) << c.value;
    EXPECT_EQ(plat::IsHeadless(), c.headless);
  }
  unsetenv("VELTRANE_HEADLESS");
  EXPECT_FALSE(plat::SelectBackendFromEnvironment());
  if (old != nullptr) setenv("VELTRANE_HEADLESS", saved.c_str(), 1);
  plat::UseHeadless(true);
  EXPECT_TRUE(plat::IsHeadless());
}

TEST(Clock, FakeClockWrapsLikeTheCounter) {
  plat::fakeclock::Enable(true);
  plat::fakeclock::Set(0xFFFFFFF0u);
  const uint32_t before = plat::TimeMs();
  // 0xFFFFFFF0 + 0x20 passes 32 bits and leaves 0x10.
  plat::fakeclock::Advance(0x20);
  EXPECT_EQ(plat::TimeMs(), 0x10u);
  EXPECT_EQ(plat::TimeMs() - before, 0x20u);  // unsigned difference survives the wrap
  plat::fakeclock::Enable(false);
  EXPECT_FALSE(plat::fakeclock::Enabled());
  const uint32_t a = plat::TimeMs();
  EXPECT_LT(plat::TimeMs() - a, 60000u);  // the real clock does not run backwards
}

TEST(Debug, CaptureKeepsBytesAndStderrGetsUtf8) {
  plat::debugcapture::Enable(true);
  plat::DebugOutput(" ( \x8f\x49\x97\xb9 ) \r\n");
  plat::DebugOutput("x");
  EXPECT_EQ(plat::debugcapture::Take(), " ( \x8f\x49\x97\xb9 ) \r\nx");
  EXPECT_EQ(plat::debugcapture::Take(), "");
  plat::debugcapture::Enable(false);

  testsupport::TempFolder tmp;
  const std::string path = tmp.Host("err.txt");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The duplicate keeps the real stderr reachable while descriptor 2 points at the file.
  int saved = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  plat::DebugOutput(" ( \x8f\x49\x97\xb9 ) \r\n");
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(fd);
  EXPECT_EQ(tmp.ReadHostFile("err.txt"), " ( \u7d42\u4e86 ) \n");
}

}  // namespace
