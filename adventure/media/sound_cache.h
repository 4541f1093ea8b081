// Sounds of the adventure side shared by (archive, member name), names
// compared ignoring case, with counted references and one common volume.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/media/sound_buffer.h"

class PacArchive;

class SoundCache {
 public:
  SoundCache() = default;
  virtual void Reserved() {}
  virtual ~SoundCache();
  SoundCache(const SoundCache&) = delete;
  SoundCache& operator=(const SoundCache&) = delete;

  // Empty, volume 0.
  void Init();
  // Destroys every sound.
  void Clear();
  // The cached sound with one more reference, or a newly loaded one (at the
  // cache's volume) with count 1; null when it cannot be loaded.
  SoundBuffer* Acquire(PacArchive* archive, const char* name);
  // One reference less; the sound goes at 0. Unknown pointers are ignored.
  void Release(SoundBuffer* sound);
  // Hundredths of a decibel (0 full, -10000 silent), set on every cached sound.
  void SetVolume(int32_t volume);
  int32_t Volume() const { return volume_; }

  size_t Count() const { return entries_.size(); }
  int32_t References(const SoundBuffer* sound) const;

 private:
  struct Entry {
    std::unique_ptr<SoundBuffer> sound;
    PacArchive* archive = nullptr;
    std::string name;
    int32_t refs = 0;
  };
  std::vector<Entry> entries_;
  int32_t volume_ = 0;
};
