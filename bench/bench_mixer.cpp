// Cost of the sound mixer: one second of 8 effect channels and one streaming
// buffer at 44.1 kHz stereo, and SDL's SDL_MixAudioFormat accumulating the
// same nine sources (already at the device format: it neither resamples nor
// pans). "cpu_per_sound_second" is the CPU time per second of sound: 1 ms
// is 0.1% of one core.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/sound.h"

namespace snd = plat::snd;

namespace {

constexpr uint32_t kSecond = snd::kDeviceRate;
constexpr uint32_t kBlock = snd::kDeviceBufferFrames;

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  for (auto& b : v) {
    seed = seed * 214013u + 2531011u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

void Fill(snd::Buffer* b, const std::vector<uint8_t>& bytes) {
  void *p1, *p2;
  uint32_t n1, n2;
  snd::Lock(b, 0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer);
  std::memcpy(p1, bytes.data(), n1);
  snd::Unlock(b, p1, n1, p2, 0);
}

void BM_MixerEightEffectsAndStream(benchmark::State& state) {
  plat::UseHeadless(true);
  snd::Device* dev = snd::OpenDevice();
  // Effects as the game's files come: 22 kHz and 44 kHz, 8 and 16 bit, mono
  // and stereo; all looping so that all nine play for the whole second.
  const snd::WaveFormat formats[8] = {
      snd::PcmFormat(22050, 16, 1), snd::PcmFormat(22050, 8, 1),  snd::PcmFormat(44100, 16, 1),
      snd::PcmFormat(44100, 16, 2), snd::PcmFormat(11025, 8, 1),  snd::PcmFormat(22050, 16, 2),
      snd::PcmFormat(44100, 8, 1),  snd::PcmFormat(32000, 16, 1)};
  std::vector<snd::Buffer*> buffers;
  for (int i = 0; i < 8; ++i) {
    const uint32_t bytes = formats[i].avgBytesPerSec / 3;
    snd::Buffer* b = snd::CreateBuffer(dev, formats[i], bytes, 0x141E0);
    Fill(b, Noise(bytes, i + 1));
    snd::SetVolume(b, -100 * i);
    snd::SetPan(b, 1000 * (i - 4));
    snd::Play(b, true);
    buffers.push_back(b);
  }
  // The music stream: two seconds of 44.1 kHz 16-bit stereo.
  snd::Buffer* stream = snd::CreateBuffer(dev, snd::PcmFormat(44100, 16, 2), 4 * 2 * kSecond, 0x1E8);
  Fill(stream, Noise(4 * 2 * kSecond, 99));
  snd::Play(stream, true);
  buffers.push_back(stream);

  std::vector<int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (uint32_t done = 0; done < kSecond; done += kBlock) {
      snd::Render(dev, out.data(), std::min(kBlock, kSecond - done));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["cpu_per_sound_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (snd::Buffer* b : buffers) snd::ReleaseBuffer(b);
  snd::CloseDevice(dev);
}
BENCHMARK(BM_MixerEightEffectsAndStream)->Unit(benchmark::kMillisecond);

void BM_SdlMixAudioFormatNineSources(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> sources;
  for (int i = 0; i < 9; ++i) sources.push_back(Noise(4 * kSecond, i + 1));
  std::vector<uint8_t> out(4 * kBlock);
  for (auto _ : state) {
    for (uint32_t done = 0; done < kSecond; done += kBlock) {
      const uint32_t n = std::min(kBlock, kSecond - done);
      std::memset(out.data(), 0, 4 * n);
      for (int i = 0; i < 9; ++i) {
        SDL_MixAudioFormat(out.data(), sources[i].data() + 4 * done, AUDIO_S16SYS, 4 * n, 100 - 5 * i);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["cpu_per_sound_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SdlMixAudioFormatNineSources)->Unit(benchmark::kMillisecond);

}  // namespace
