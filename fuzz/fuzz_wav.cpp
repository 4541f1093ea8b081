// The WAV reader of the sound buffers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pcm;
  plat::snd::WaveFormat format;
  if (SND_ParseWav(data, size, pcm, format) && (pcm.empty() || !plat::snd::IsPlayableFormat(format))) {
    __builtin_trap();
  }
  return 0;
}
