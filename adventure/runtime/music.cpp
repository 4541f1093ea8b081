// Background music through the streamed-music player, with the heard flags;
// the ambience loops of the sound slots.
#include "adventure/media/sound_cache.h"
#include "adventure/media/stream_sound.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"

namespace {

// Both fade functions use this length whatever duration the caller passes.
constexpr int32_t kBgmFadeMs = 1000;

// Opens the track of a BGM id; the row, or null when there is nothing to play.
const BgmInfoRow* OpenTrack(int32_t id) {
  // Checked before BGMInfo is indexed, so -1 or a too large id simply plays nothing.
  if (AdvBgmPlayer == nullptr || id < 0 || id >= kBgmInfoRows) return nullptr;
  const BgmInfoRow& row = BGMInfo[id];
  if (row.name[0] == '\0' || !AdvBgmPlayer->Open(AdvMainGroup(), row.name)) return nullptr;
  return &row;
}

// A play-once track starts at its beginning; a looping one at its loop point
// when asked to.
int32_t StartPosition(const BgmInfoRow& row, int32_t fromLoop) {
  // A loop start of 0 or below also gives 0, even when fromLoop is set.
  return fromLoop != 0 && row.loopStart > 0 ? row.loopStart : 0;
}

}  // namespace

// Asking for the current id changes nothing, so a track is not restarted by a repeated request.
// CurrentBgm takes the new id before the track is opened; an id that fails to open is therefore
// not tried again until another id or a stop replaces it.
void AdvPlayBgm(int32_t id, int32_t fromLoop) {
  if (id == CurrentBgm) return;
  // Marked before opening, so the flag is set even if the track turns out to be missing.
  if (id >= 0 && id < kBgmWords) g_SystemBlock.BgmHeardFlags[id] = 1;
  CurrentBgm = id;
  const BgmInfoRow* row = OpenTrack(id);
  if (row == nullptr) return;
  plat::snd::SetVolume(AdvBgmPlayer->buffer, AdvBgmVolume(g_SystemBlock.BgmVolume));
  const int32_t start = StartPosition(*row, fromLoop);
  // A negative loop start marks a play-once track; 0 loops the whole track.
  if (row->loopStart < 0)
    AdvBgmPlayer->Play(start);
  else
    AdvBgmPlayer->PlayLooped(row->loopStart, start);
}

// Same path as AdvPlayBgm, but the volume goes to the player as part of the fade call and no heard
// flag is touched.
void AdvPlayBgmFadeIn(int32_t id, int32_t, int32_t fromLoop) {
  if (id == CurrentBgm) return;
  CurrentBgm = id;
  const BgmInfoRow* row = OpenTrack(id);
  if (row == nullptr) return;
  const int32_t volume = AdvBgmVolume(g_SystemBlock.BgmVolume);
  const int32_t start = StartPosition(*row, fromLoop);
  if (row->loopStart < 0)
    AdvBgmPlayer->PlayFadeIn(kBgmFadeMs, volume, start);
  else
    AdvBgmPlayer->PlayLoopedFadeIn(kBgmFadeMs, volume, row->loopStart, start);
}

void AdvStopBgm() {
  CurrentBgm = -1;
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->Stop();
}

// The id is forgotten as the fade begins, so a request for the same track during the fade opens it
// again.
void AdvFadeOutBgm(int32_t) {
  CurrentBgm = -1;
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->FadeOut(kBgmFadeMs);
}

// Applies the given setting without storing it; g_SystemBlock stays as it was.
void AdvApplyBgmVolume(int32_t setting) {
  if (AdvBgmPlayer != nullptr && AdvBgmPlayer->buffer != nullptr)
    plat::snd::SetVolume(AdvBgmPlayer->buffer, AdvBgmVolume(setting));
}

void AdvPauseBgm() {
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->Pause();
}

void AdvResumeBgm() {
  if (AdvBgmPlayer != nullptr) AdvBgmPlayer->Resume();
}

// The old sound is stopped, given back to the cache and cleared before the name is looked at. A
// null or empty name, or a failed Acquire, therefore leaves the slot empty.
void AdvPlayAmbience(int slot, const char* name) {
  if (slot < 0 || slot >= 3 || AdvSoundCache == nullptr) return;
  SoundBuffer*& held = AdvSoundSlots[slot];
  if (held != nullptr) {
    held->Stop();
    AdvSoundCache->Release(held);
    held = nullptr;
  }
  if (name == nullptr || name[0] == '\0') return;
  held = AdvSoundCache->Acquire(AdvMainGroup(), name);
  if (held != nullptr) held->PlayLoop();
}

void AdvReleaseSceneSounds() {
  for (int slot = 0; slot < 3; ++slot) AdvPlayAmbience(slot, nullptr);
}
