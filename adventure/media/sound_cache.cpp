/*
 * Keeps each loaded sound in a list and hands out plain pointers to sounds the cache still owns.
 * An Acquire that returns a sound is paired with one Release, while Clear destroys the sounds
 * whatever their counts.
 */
#include "adventure/media/sound_cache.h"

#include <new>

#include "adventure/files/pac_archive.h"
#include "platform/sound.h"

SoundCache::~SoundCache() { Clear(); }

void SoundCache::Init() {
  Clear();
  volume_ = 0;
}

void SoundCache::Clear() { entries_.clear(); }

SoundBuffer* SoundCache::Acquire(PacArchive* archive, const char* name) {
  if (!name) return nullptr;
  for (Entry& e : entries_) {
    if (e.archive == archive && PacNameEquals(e.name, name)) {
      ++e.refs;
      return e.sound.get();
    }
  }
  std::unique_ptr<SoundBuffer> sound(new (std::nothrow) SoundBuffer);
  // A failed load adds no entry, so the next Acquire tries again.
  if (!sound || !sound->LoadMember(archive, name)) return nullptr;
  plat::snd::SetVolume(sound->buffer, volume_);
  // Taken before the move below; it stays valid when entries_ grows, since only the unique_ptr
  // moves.
  SoundBuffer* out = sound.get();
  entries_.push_back(Entry{std::move(sound), archive, name, 1});
  return out;
}

void SoundCache::Release(SoundBuffer* sound) {
  if (!sound) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->sound.get() != sound) continue;
    if (--it->refs <= 0) entries_.erase(it);
    return;
  }
}

void SoundCache::SetVolume(int32_t volume) {
  volume_ = volume;
  for (Entry& e : entries_) {
    if (e.sound && e.sound->buffer) plat::snd::SetVolume(e.sound->buffer, volume);
  }
}

int32_t SoundCache::References(const SoundBuffer* sound) const {
  for (const Entry& e : entries_)
    if (e.sound.get() == sound) return e.refs;
  return 0;
}
