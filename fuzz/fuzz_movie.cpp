// The movie opener and decoder on arbitrary bytes: it opens only what has a
// picture of 1..2048 pixels a side, and then plays without reading outside
// the bytes or writing outside the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bounded: the probe alone reads up to its limit of a bigger input.
  if (size > 256 * 1024) return 0;
  plat::UseHeadless(true);
  plat::fakeclock::Enable(true);
  static plat::snd::Device* device = plat::snd::OpenDevice();
  plat::movie::Options o;
  o.audio = device;
  std::unique_ptr<plat::movie::Movie> m = plat::movie::Open(plat::movie::Source::Memory(data, size), o);
  if (!m) return 0;
  const int32_t w = m->Width(), h = m->Height();
  if (w < 1 || h < 1 || w > plat::movie::kMaxSide || h > plat::movie::kMaxSide) __builtin_trap();
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
  m->Run();
  for (int i = 0; i < 32 && !m->Ended(); ++i) {
    m->NextFrame(pixels.data(), w);
    plat::fakeclock::Advance(40);
  }
  return 0;
}
