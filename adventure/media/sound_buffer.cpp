/*
 * Loads a whole WAV into memory, decodes it to PCM and copies it into one static mixer buffer,
 * which the play calls then drive. LoadFile and LoadMember release the old buffer, open a stream
 * and leave the rest to LoadStream. The loop flag outlives Stop and Pause, so Resume can tell how
 * to go on. Without a buffer the play calls set at most the flag.
 */
#include "adventure/media/sound_buffer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "adventure/media/member_bytes.h"
#include "adventure/media/wave_reader.h"
#include "engine/services.h"
#include "platform/sound.h"

namespace {
// Static, in software, with frequency, pan and volume control.
constexpr uint32_t kStaticFlags = 0xEA;
}  // namespace

void SoundBuffer::Release() {
  // With no buffer this does nothing, so the destructor may follow an explicit Release.
  if (!buffer) return;
  Stop();
  plat::snd::ReleaseBuffer(buffer);
  buffer = nullptr;
}

void SoundBuffer::PlayOnce() {
  loop = 0;
  if (!buffer) return;
  plat::snd::SetPosition(buffer, 0);
  plat::snd::Play(buffer, false);
}

void SoundBuffer::PlayLoop() {
  loop = 1;
  if (!buffer) return;
  plat::snd::SetPosition(buffer, 0);
  plat::snd::Play(buffer, true);
}

void SoundBuffer::Stop() {
  if (buffer) plat::snd::Stop(buffer);
}

void SoundBuffer::Pause() {
  if (buffer) plat::snd::Stop(buffer);
}

void SoundBuffer::Resume() {
  if (buffer) plat::snd::Play(buffer, loop == 1);
}

// Release here is this class's own: a derived class has gone by now.
SoundBuffer::~SoundBuffer() { SoundBuffer::Release(); }

int SoundBuffer::LoadFile(const char* path) {
  Release();
  if (!path) return 0;
  FileStream s;
  if (!s.OpenFile(path, false)) return 0;
  return LoadStream(s);
}

int SoundBuffer::LoadMember(PacArchive* archive, const char* name) {
  Release();
  if (!archive || !name) return 0;
  FileStream s;
  if (!s.OpenMember(archive, name)) return 0;
  return LoadStream(s);
}

int SoundBuffer::LoadStream(FileStream& stream) {
  plat::snd::Device* device = SYS_GetSoundDevice();
  if (!device) return 0;
  std::vector<uint8_t> file;
  if (!ReadStreamBytes(stream, WaveReader::kMaxFileSize, file, "WAV")) return 0;
  // PCM is tried first; the ADPCM reader gets the same bytes only when that fails.
  std::unique_ptr<WaveReader> reader = std::make_unique<PcmWaveReader>();
  if (!reader->Open(file.data(), file.size())) {
    reader = std::make_unique<AdpcmWaveReader>();
    if (!reader->Open(file.data(), file.size())) {
      AdvDebugReport("WAV: neither PCM nor Microsoft ADPCM that can be played");
      return 0;
    }
  }
  const plat::snd::WaveFormat format = reader->Format();
  std::vector<uint8_t> pcm;
  const size_t bytes = reader->Read(pcm);
  reader.reset();
  file = {};
  // Less than one sample block is nothing to play, and the size goes to CreateBuffer as 32 bits.
  if (bytes < format.blockAlign || bytes > UINT32_MAX) return 0;
  plat::snd::Buffer* b = plat::snd::CreateBuffer(device, format, static_cast<uint32_t>(bytes), kStaticFlags);
  if (!b) return 0;
  void* p1 = nullptr;
  uint32_t n1 = 0;
  if (!plat::snd::Lock(b, 0, 0, &p1, &n1, nullptr, nullptr, plat::snd::kLockEntireBuffer)) {
    plat::snd::ReleaseBuffer(b);
    return 0;
  }
  // The smaller of the locked and the decoded size bounds the copy, so it neither overruns the
  // buffer nor reads past pcm.
  std::memcpy(p1, pcm.data(), std::min<size_t>(n1, bytes));
  plat::snd::Unlock(b, p1, n1, nullptr, 0);
  buffer = b;
  return 1;
}
