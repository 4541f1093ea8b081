// The installer, launcher and uninstaller. Built by its own issue; until then
// it only says so.
#include <cstdio>

int main() {
  std::fprintf(stderr, "setup: the installer is not built yet\n");
  return 1;
}
