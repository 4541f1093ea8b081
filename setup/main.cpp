// The installer, launcher and uninstaller of the game.
#include <unistd.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell.h"
#include "setup/app.h"

int main() {
  const bool headless = plat::SelectBackendFromEnvironment();
  // One setup at a time; a second one ends at once, silently.
  plat::shell::InstanceLock lock;
  if (!lock.Acquire("veltrane-setup.lock")) return 0;
  setup::App app;
  if (!app.Open()) {
    std::fprintf(stderr, "setup: %s\n", plat::dlg::LastError());
    return 1;
  }
  while (!app.Done()) {
    plat::dlg::Pump(50);
    if (headless) ::usleep(50000);  // nothing to wait on without a display
  }
  return 0;
}
