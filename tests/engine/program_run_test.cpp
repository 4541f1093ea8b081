// The Veltrane program itself, run headless in a folder of its own: it starts,
// runs its frames, ends by the scripted close after the frames asked for and
// leaves its window settings in the store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/shell/shell.h"
#include "platform/registry.h"
#include "tests/support/adventure_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the program in `cwd` with the given environment entries added to this
// process's; its exit status, or -1 when it did not end within the guard.
int RunProgram(const std::string& cwd, const std::vector<std::string>& extraEnv, const std::string& log) {
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);  // the extra entries come first and win
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = VELTRANE_EXE;
  char* argv[] = {exe.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  // A guard against a program that never ends (a few hundred frames take
  // seconds; sanitizer builds are slower).
  for (int i = 0; i < 24000; ++i) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(ProgramRun, HeadlessRunEndsByItsScriptedCloseAndWritesTheWindowSettings) {
  testsupport::TempFolder game, config;
  ASSERT_TRUE(testsupport::WriteAdventureData(game.path()));  // the archives the start-up opens
  const std::string store = config.path() + "/veltrane";
  plat::reg::SetStoreFolder(store);
  // The last run ended in a window; its rectangle is of the wrong size and
  // is passed over, so the window opens at 0, 0.
  const uint8_t shortRect[8] = {120, 0, 0, 0, 80, 0, 0, 0};
  ASSERT_EQ(SYS_RegWriteDword("Data", "WndMode", 1), 1);
  ASSERT_EQ(SYS_RegWrite("Data", "WndRect", plat::reg::Type::Binary, shortRect, sizeof shortRect), 1);

  const std::string log = config.Host("program.log");
  const int status = RunProgram(game.path(),
                                {"VELTRANE_HEADLESS=1", "VELTRANE_HEADLESS_FRAMES=200", "XDG_CONFIG_HOME=" + config.path(),
                                 "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"},
                                log);
  EXPECT_EQ(status, 0) << config.ReadHostFile("program.log");

  // Written when the window went: a window run, and the window's rectangle.
  EXPECT_EQ(SYS_RegReadDword("Data", "WndMode"), 1u);
  uint8_t back[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  size_t size = 0;
  ASSERT_EQ(SYS_RegRead("Data", "WndRect", back, sizeof back, &size), 1);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[4], 0);
  // The shutdown wrote the settings file in the game's folder.
  EXPECT_NE(game.ReadHostFile("Save/Config.dat"), "");
  plat::reg::SetStoreFolder("");
}

}  // namespace
