/*
 * Spawns the setup program three times as separate processes over one temporary folder and uses a
 * lock file and exit states to check that one instance runs at a time. The first process stays
 * alive while the second is waited for, then is killed so that the third can take the lock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// Runs setup (headless, its own XDG folders); the process id.
pid_t RunSetup(const testsupport::TempFolder& tmp) {
  ::setenv("VELTRANE_HEADLESS", "1", 1);
  ::setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", tmp.Host("config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", tmp.Host("data").c_str(), 1);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(SETUP_EXE), nullptr};
  EXPECT_EQ(::posix_spawn(&pid, SETUP_EXE, nullptr, nullptr, argv, environ), 0);
  return pid;
}

// True once someone holds the lock file (bounded wait).
bool LockHeld(const std::string& path) {
  for (int i = 0; i < 3000; ++i) {
    // Opened without O_CREAT, so the probe never makes the file itself; a missing file just means
    // another round.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      // A free lock is taken by the probe for a moment, and closing the descriptor gives it back.
      const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);
      if (!free) return true;
    }
    ::usleep(10000);
  }
  return false;
}

int WaitExit(pid_t pid) {
  int status = 0;
  // A second setup ends at once; the bound only stops a hang.
  for (int i = 0; i < 3000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  // Death by signal gives -1 and a timeout -2, neither of which can be mistaken for an exit code.
  return -2;
}

TEST(SetupInstance, ASecondSetupEndsAtOnceAndTheLockDiesWithItsHolder) {
  testsupport::TempFolder tmp;
  const std::string lock = tmp.Host("veltrane-setup.lock");
  const pid_t first = RunSetup(tmp);
  ASSERT_TRUE(LockHeld(lock));
  EXPECT_EQ(WaitExit(RunSetup(tmp)), 0);
  // With WNOHANG a result of 0 means the child is still running.
  EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first setup ended";
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  const pid_t next = RunSetup(tmp);
  EXPECT_TRUE(LockHeld(lock));
  EXPECT_EQ(::waitpid(next, nullptr, WNOHANG), 0) << "the next setup did not keep running";
  ::kill(next, SIGKILL);
  ::waitpid(next, nullptr, 0);
}

}  // namespace
