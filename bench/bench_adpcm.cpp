// Microsoft ADPCM decoding of a 10-second stereo voice at 22,050 Hz (blocks of
// 1,024 bytes, 1,012 samples) by the adventure's WAV reader, next to FFmpeg's
// adpcm_ms decoder on the same blocks. "samples_per_second" counts decoded
// frames.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <vector>

#include "adventure/media/wave_reader.h"
#include "tests/support/sound_files.h"

namespace {

// Both decoders are given this layout. Each call passes the constants again, because the encoded
// blocks are handed over without a WAV header.
constexpr uint16_t kChannels = 2;
constexpr uint16_t kSamplesPerBlock = 1012;
constexpr uint32_t kRate = 22050;

// The voice is encoded once, on the first call, and both benchmarks then decode the same bytes.
// The encoding falls before their timed loops.
const testsupport::AdpcmEncoded& Voice() {
  static const testsupport::AdpcmEncoded e = [] {
    std::vector<int16_t> pcm;
    uint32_t seed = 1;
    int level = 0;
    for (uint32_t k = 0; k < 10 * kRate; ++k) {
      // The product wraps at 32 bits by design, and the fixed seed gives the same voice in each
      // run.
      seed = seed * 214013u + 2531011u;
      // The remainder is 0 to 800, so a step moves the level by -400 to 400, a random walk instead
      // of white noise.
      level += static_cast<int>((seed >> 16) % 801) - 400;
      // The bounds keep the cast to 16 bits lossless.
      level = level > 20000 ? 20000 : level < -20000 ? -20000 : level;
      pcm.push_back(static_cast<int16_t>(level));
      // The second channel is inverted at half strength: a level of 20000 gives -10000.
      pcm.push_back(static_cast<int16_t>(-level / 2));
    }
    return testsupport::EncodeMsAdpcm(pcm, kChannels, kSamplesPerBlock, 3);
  }();
  return e;
}

void BM_AdpcmDecodeOurs(benchmark::State& state) {
  const testsupport::AdpcmEncoded& e = Voice();
  std::vector<int16_t> out;
  size_t frames = 0;
  for (auto _ : state) {
    // Clearing leaves the vector's storage in place for the next round to reuse.
    out.clear();
    frames = AdpcmWaveReader::Decode(e.data.data(), e.data.size(), kChannels, kSamplesPerBlock, out);
    benchmark::DoNotOptimize(out.data());
  }
  // The count is that of one round; the flag multiplies it by the iterations and divides by the
  // time.
  state.counters["samples_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AdpcmDecodeOurs);

void BM_AdpcmDecodeFfmpeg(benchmark::State& state) {
  const testsupport::AdpcmEncoded& e = Voice();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
  if (!codec) {
    state.SkipWithError("no adpcm_ms decoder");
    return;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  av_channel_layout_default(&ctx->ch_layout, kChannels);
  ctx->sample_rate = kRate;
  // The codec needs channels and block size before it is opened, as no demuxer fills them in.
  ctx->block_align = e.blockAlign;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    state.SkipWithError("adpcm_ms does not open");
    return;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The blocks in place, with the padding the decoder may read past the last.
  std::vector<uint8_t> data(e.data);
  data.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  int64_t frames = 0;
  for (auto _ : state) {
    frames = 0;
    // Steps by whole blocks; a shorter tail would be left out.
    for (size_t at = 0; at + e.blockAlign <= e.data.size(); at += e.blockAlign) {
      pkt->data = data.data() + at;
      pkt->size = e.blockAlign;
      if (avcodec_send_packet(ctx, pkt) < 0) break;
      // Takes out each ready frame before the next packet is sent, since a full decoder refuses
      // input.
      while (avcodec_receive_frame(ctx, frame) == 0) {
        frames += frame->nb_samples;
        benchmark::DoNotOptimize(frame->data[0]);
      }
    }
  }
  state.counters["samples_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
}
BENCHMARK(BM_AdpcmDecodeFfmpeg);

}  // namespace
