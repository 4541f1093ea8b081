// The adventure side's sound object: one static sound buffer filled from a
// WAV file or archive member (PCM or Microsoft ADPCM, always handed to the
// mixer as PCM), and the loop flag. The battle voices make one per voice line
// and also use its buffer directly (status, volume, position).
#pragma once
#include <cstdint>

namespace plat::snd {
struct Buffer;
}
class FileStream;
class PacArchive;

class SoundBuffer {
 public:
  SoundBuffer() = default;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;
  virtual void Reserved() {}
  // Stops and releases the buffer; the object stays, holding none.
  virtual void Release();
  // Rewinds to 0 and plays once (loop flag 0).
  virtual void PlayOnce();
  // Rewinds to 0 and plays looping (loop flag 1).
  virtual void PlayLoop();
  // Stops; the position stays. Pause is the same.
  virtual void Stop();
  virtual void Pause();
  // Plays on from the position, looping when the loop flag is 1.
  virtual void Resume();
  virtual ~SoundBuffer();

  // Releases the current buffer, then reads a WAV file (PCM or MS-ADPCM) into
  // a new static buffer; 1 loaded, 0 failure (no device, a missing or
  // unacceptable file, no buffer).
  int LoadFile(const char* path);
  // The same from an archive member.
  int LoadMember(PacArchive* archive, const char* name);
  // The same from the stream's position (the buffer is not released first).
  int LoadStream(FileStream& stream);

  plat::snd::Buffer* buffer = nullptr;
  uint32_t loop = 0;
};
