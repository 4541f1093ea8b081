/*
 * Supplies a millisecond count and a local date, each from the system unless its own override is
 * on; the two overrides switch separately, so fixing the date leaves TimeMs running.
 */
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
  // Widened to 64 bits before scaling, so only the final cast wraps: 5 s and 250,000,000 ns give
  // 5250.
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps at 2^32 like the classic counter
}

void BeginTimerPeriod(uint32_t /*ms*/) {}

namespace fakeclock {
// Switching leaves the stored count as it was.
void Enable(bool on) { g_fakeOn.store(on); }
bool Enabled() { return g_fakeOn.load(); }
void Set(uint32_t ms) { g_fakeNow.store(ms); }
void Advance(uint32_t ms) { g_fakeNow.fetch_add(ms); }  // unsigned: wraps
}  // namespace fakeclock

namespace {
bool g_dateFixed = false;
int32_t g_fixedDate[6] = {};
}  // namespace

void LocalTime(int32_t (&date)[6]) {
  if (g_dateFixed) {
    for (int i = 0; i < 6; ++i) date[i] = g_fixedDate[i];
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm counts years from 1900 and months from 0: 101 and 3 become 2001 and 4.
  date[0] = t.tm_year + 1900;
  date[1] = t.tm_mon + 1;
  date[2] = t.tm_mday;
  date[3] = t.tm_hour;
  date[4] = t.tm_min;
  date[5] = t.tm_sec;
}

namespace fixeddate {
void Set(const int32_t (&date)[6]) {
  for (int i = 0; i < 6; ++i) g_fixedDate[i] = date[i];
  g_dateFixed = true;
}
void Clear() { g_dateFixed = false; }
}  // namespace fixeddate

}  // namespace plat
