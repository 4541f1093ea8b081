// Entry point of the game program.
//
// Environment:
//   VELTRANE_HEADLESS=1         run without a window, sound or input devices.
//   VELTRANE_HEADLESS_FRAMES=N  (headless only) after N frames the program sends
//                               itself a close message and ends as if its window
//                               had been closed, writing its window settings; a
//                               scripted end for runs that have no user.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/window.h"

namespace {

uint32_t g_closeAfterFrames = 0;  // 0: no scripted end
bool g_closeSent = false;

// The headless message queue answers the idle wait at once (nothing but the
// program itself posts to it), so a headless run sleeps the idle millisecond
// here and does not hold a core.
void HeadlessIdle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (g_closeAfterFrames == 0 || g_closeSent || FrameCount < g_closeAfterFrames) return;
  plat::win::PostMessage({plat::win::Msg::Close, 0, 0});
  g_closeSent = true;
}

}  // namespace

int main() {
  if (plat::SelectBackendFromEnvironment()) {
    if (const char* frames = std::getenv("VELTRANE_HEADLESS_FRAMES")) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(frames, &end, 10);
      if (end != frames && *end == '\0' && n > 0 && n <= UINT32_MAX) g_closeAfterFrames = static_cast<uint32_t>(n);
    }
    SYS_SetIdleHook(HeadlessIdle);
  }
  return SYS_WinMain();
}
