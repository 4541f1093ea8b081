// Millisecond clock: a wrapping u32 count like the system's timeGetTime.
#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary origin; wraps at 2^32.
uint32_t TimeMs();

// Asks for a timer resolution in milliseconds (the monotonic clock already has
// it; kept so that start-up reads as it always has).
void BeginTimerPeriod(uint32_t ms);

// Headless clock: while enabled, TimeMs() returns a value only the test moves.
namespace fakeclock {
void Enable(bool on);
bool Enabled();
void Set(uint32_t ms);
void Advance(uint32_t ms);
}  // namespace fakeclock

// The local date and time now: year, month, day, hour, minute, second; or the
// fixed date while one is set (scripted runs must repeat, saves included).
void LocalTime(int32_t (&date)[6]);
namespace fixeddate {
void Set(const int32_t (&date)[6]);
void Clear();
}  // namespace fixeddate

}  // namespace plat
