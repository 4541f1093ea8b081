#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace plat {

namespace {
std::atomic<bool> g_fakeOn{false};
std::atomic<uint32_t> g_fakeNow{0};
}  // namespace

uint32_t TimeMs() {
  if (g_fakeOn.load(std::memory_order_relaxed)) return g_fakeNow.load(std::memory_order_relaxed);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps at 2^32 like the classic counter
}

void BeginTimerPeriod(uint32_t /*ms*/) {}

namespace fakeclock {
void Enable(bool on) { g_fakeOn.store(on); }
bool Enabled() { return g_fakeOn.load(); }
void Set(uint32_t ms) { g_fakeNow.store(ms); }
void Advance(uint32_t ms) { g_fakeNow.fetch_add(ms); }  // unsigned: wraps
}  // namespace fakeclock

}  // namespace plat
