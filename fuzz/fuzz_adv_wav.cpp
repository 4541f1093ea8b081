// The adventure side's WAV readers (PCM and Microsoft ADPCM) and the sound
// buffer they fill, and the streamed music's header, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/media/stream_sound.h"
#include "adventure/media/wave_reader.h"
#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  static plat::snd::Device* device = plat::snd::OpenDevice();
  SYS_SetSoundDevice(device);
  PcmWaveReader pcm;
  AdpcmWaveReader adpcm;
  std::vector<uint8_t> out;
  if (pcm.Open(data, size)) {
    if (pcm.Read(out) != pcm.DataSize() || !plat::snd::IsPlayableFormat(pcm.Format())) __builtin_trap();
  }
  if (adpcm.Open(data, size)) {
    const size_t n = adpcm.Read(out);
    if (n > adpcm.OutputSize() || n % (2 * adpcm.channels) != 0) __builtin_trap();
  }
  // The decoder alone, with the channel and block sizes taken from the data.
  if (size >= 3) {
    std::vector<int16_t> samples;
    AdpcmWaveReader::Decode(data + 3, size - 3, data[0] % 4, static_cast<uint32_t>(data[1] | data[2] << 8), samples);
  }
  plat::snd::WaveFormat f;
  uint64_t offset = 0;
  uint32_t stated = 0;
  if (StreamSound::ParseHeader(data, size, &f, &offset, &stated) &&
      (offset > size || !plat::snd::IsPlayableFormat(f)))
    __builtin_trap();
  FileStream s;
  s.OpenMemory(const_cast<uint8_t*>(data), static_cast<uint32_t>(size));
  SoundBuffer b;
  if (size > 0 && b.LoadStream(s)) {
    b.PlayOnce();
    b.Release();
  }
  plat::debugcapture::Take();
  return 0;
}
