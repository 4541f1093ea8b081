/*
 * Plays one-shot effects through one shared slot and reads the streamed music's position, doing
 * nothing when the cache or player is null.
 */
#include "adventure/host/host_sound.h"

#include "adventure/media/sound_cache.h"
#include "adventure/media/stream_sound.h"
#include "adventure/runtime/adv_runtime.h"

void HostPlayEffectSound(const char* name) {
  if (AdvSoundCache == nullptr) return;
  // A reference, so the assignment below updates the slot itself; a failed Acquire leaves it null.
  SoundBuffer*& held = AdvSoundSlots[kSoundSlotEffect];
  if (held != nullptr) AdvSoundCache->Release(held);
  held = AdvSoundCache->Acquire(AdvMainGroup(), name);
  if (held != nullptr) held->PlayOnce();
}

bool HostBgmPositionMs(int32_t& ms) {
  if (AdvBgmPlayer == nullptr) return false;
  ms = AdvBgmPlayer->GetPositionMs();
  return true;
}
