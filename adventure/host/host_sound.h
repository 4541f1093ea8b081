// The host's uses of the adventure sound: the one-shot effect of slot A and
// the streamed music's play position.
#pragma once
#include <cstdint>

// Releases what slot A holds, then acquires the member from the main group
// into it and plays it once.
void HostPlayEffectSound(const char* name);
// The streamed music's play position in milliseconds; false when no music
// player exists.
bool HostBgmPositionMs(int32_t& ms);
