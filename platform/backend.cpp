/*
 * Holds one process-wide choice between real and headless backends, taken from the environment at
 * the first query unless a caller has set it before.
 */
#include "platform/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
// -1 until chosen; then 0 (real) or 1 (headless).
std::atomic<int> g_headless{-1};
}  // namespace

bool SelectBackendFromEnvironment() {
  const char* v = std::getenv("VELTRANE_HEADLESS");
  // Unset, empty and exactly "0" mean real; "00" or "false" still give headless.
  const bool headless = v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
  g_headless.store(headless ? 1 : 0);
  return headless;
}

bool IsHeadless() {
  int state = g_headless.load();
  if (state < 0) return SelectBackendFromEnvironment();
  return state == 1;
}

void UseHeadless(bool headless) { g_headless.store(headless ? 1 : 0); }

}  // namespace plat
