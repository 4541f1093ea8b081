#include "adventure/host/host_sound.h"

// Stand-in until the sound cache and the streamed music land: nothing plays
// and there is no music position.
void HostPlayEffectSound(const char*) {}

bool HostBgmPositionMs(int32_t&) { return false; }
