/*
 * Encodes a small MPEG program stream in memory with FFmpeg: flat-coloured pictures as MPEG-1
 * video, a sine tone as MP2 sound, or both. Frames pass from the main loop through an encoder and
 * the muxer into a growing byte vector that stands in for a file. The order is fixed: open the
 * encoders, write the header, feed frames in time order, drain the encoders, write the trailer.
 */
#include "tests/support/movie_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace testsupport {

// Wraps k into 0..24, negative values too: -1 gives 24. Red steps with i % 5 and green with i / 5,
// so k = 7 gives (140, 90, 200). Blue follows the parity of k itself, so k = 0 and k = 25 differ
// only in blue and the colours repeat after 50.
Rgb MovieFrameColour(int32_t k) {
  const int32_t i = ((k % 25) + 25) % 25;
  return Rgb{static_cast<uint8_t>(40 + (i % 5) * 50), static_cast<uint8_t>(40 + (i / 5) * 50),
             static_cast<uint8_t>(k % 2 ? 200 : 90)};
}

namespace {

struct Sink {
  std::vector<uint8_t> bytes;
  int64_t pos = 0;
  static int Write(void* opaque, uint8_t* buf, int n) {
    auto* s = static_cast<Sink*>(opaque);
    const size_t end = static_cast<size_t>(s->pos) + static_cast<size_t>(n);
    // Grows only past the end, so a write after seeking back replaces bytes in place. With 100
    // bytes held, 20 bytes at position 90 make 110.
    if (end > s->bytes.size()) s->bytes.resize(end);
    std::memcpy(s->bytes.data() + s->pos, buf, static_cast<size_t>(n));
    s->pos = static_cast<int64_t>(end);
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<Sink*>(opaque);
    // A size query, not a move: it must leave pos alone.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(s->bytes.size());
    // The force flag may be combined with whence and is masked off before comparing.
    const int64_t to = (whence & ~AVSEEK_FORCE) == SEEK_CUR   ? s->pos + offset
                       : (whence & ~AVSEEK_FORCE) == SEEK_END ? static_cast<int64_t>(s->bytes.size()) + offset
                                                              : offset;
    if (to < 0) return -1;
    s->pos = to;
    return to;
  }
};

// Everything the writer holds, freed on every way out.
struct Writer {
  // The I/O context keeps this member's address, so a Writer must not be copied or moved once io
  // is set.
  Sink sink;
  AVIOContext* io = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // The streams belong to the format context and are freed with it. The I/O context is supplied by
  // the caller, so it is freed separately.
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_free_context(out);
    if (io) {
      // Taken from the context, as the library may have replaced the buffer first handed over;
      // freeing the context does not free it.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Needs out to be set already. One thread and the bit-exact flag keep the output repeatable.
  AVCodecContext* Encoder(const AVCodec* codec) {
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return c;
  }

  // Sends a frame (null: the end) and writes what comes out.
  bool Encode(AVCodecContext* c, AVStream* s, AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    for (;;) {
      const int r = avcodec_receive_packet(c, packet);
      // EAGAIN means the encoder wants another frame, EOF that it is drained after the null frame;
      // both are normal ends.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // Packets carry encoder time, the muxer wants stream time. With a stream base of 1/90000,
      // picture 2 at 25 fps becomes 7200.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      // Takes over the packet's data and leaves it blank, so the same packet serves the next
      // round.
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
  }
};

}  // namespace

// Returns an empty vector on failure or when neither pictures nor sound are asked for. With
// pictures, fps must be positive, as it is a divisor. The log level set here holds for the whole
// process.
std::vector<uint8_t> MpegMovieBytes(const MovieSpec& spec) {
  av_log_set_level(AV_LOG_QUIET);
  Writer w;
  if (avformat_alloc_output_context2(&w.out, nullptr, "mpeg", nullptr) < 0 || !w.out) return {};
  w.out->flags |= AVFMT_FLAG_BITEXACT;
  auto* buffer = static_cast<uint8_t*>(av_malloc(32768));
  if (!buffer) return {};
  w.io = avio_alloc_context(buffer, 32768, 1, &w.sink, nullptr, &Sink::Write, &Sink::Seek);
  if (!w.io) {
    // The Writer frees the buffer only through io, so without io it has to be freed here.
    av_free(buffer);
    return {};
  }
  w.out->pb = w.io;
  w.packet = av_packet_alloc();
  w.frame = av_frame_alloc();
  if (!w.packet || !w.frame) return {};

  if (spec.frames > 0) {
    w.video = w.Encoder(avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO));
    if (!w.video) return {};
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->time_base = AVRational{1, spec.fps};
    w.video->framerate = AVRational{spec.fps, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 12;
    // Without B-frames, pictures leave the encoder in display order.
    w.video->max_b_frames = 0;
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    // A fixed quantiser of 2, scaled to lambda units, keeps the flat colours close to their
    // source.
    w.video->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(w.video, w.video->codec, nullptr) < 0) return {};
    w.videoStream = avformat_new_stream(w.out, nullptr);
    if (!w.videoStream || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) return {};
    w.videoStream->time_base = w.video->time_base;
  }
  if (spec.sound) {
    // The fixed-point encoder: no float arithmetic between the tone and the bytes.
    const AVCodec* mp2 = avcodec_find_encoder_by_name("mp2fixed");
    w.audio = w.Encoder(mp2 ? mp2 : avcodec_find_encoder(AV_CODEC_ID_MP2));
    if (!w.audio) return {};
    w.audio->sample_rate = 44100;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&w.audio->ch_layout, 2);
    w.audio->bit_rate = 128000;
    w.audio->time_base = AVRational{1, 44100};
    if (avcodec_open2(w.audio, w.audio->codec, nullptr) < 0) return {};
    w.audioStream = avformat_new_stream(w.out, nullptr);
    if (!w.audioStream || avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0) return {};
    w.audioStream->time_base = w.audio->time_base;
  }
  if (!w.video && !w.audio) return {};
  // Sound and pictures packed close together, as a player reads them.
  AVDictionary* options = nullptr;
  // Both this and max_delay are in microseconds: 0.1 seconds.
  av_dict_set(&options, "preload", "100000", 0);
  w.out->max_delay = 100000;
  const int header = avformat_write_header(w.out, &options);
  av_dict_free(&options);
  if (header < 0) return {};

  // Sound lasts as long as the pictures, or one second without them: 50 pictures at 25 fps need
  // 88200 samples. Whole audio frames are sent, so the sound can run slightly over.
  const int64_t soundSamples = spec.frames > 0 ? int64_t{44100} * spec.frames / spec.fps : 44100;
  int64_t nextSample = 0;
  int32_t nextPicture = 0;
  // Pictures and sound in time order.
  while ((w.video && nextPicture < spec.frames) || (w.audio && nextSample < soundSamples)) {
    // Compares nextPicture / fps with nextSample / 44100 by cross-multiplying, which avoids
    // rounding; a tie goes to the picture. At 25 fps picture 1 is due at sample 1764, so with
    // 1152-sample frames two of them precede it.
    const bool picture = w.video && nextPicture < spec.frames &&
                         (!w.audio || nextSample >= soundSamples ||
                          int64_t{nextPicture} * 44100 <= nextSample * spec.fps);
    // Drops the previous buffers so that new ones are allocated; the encoder may still hold a
    // reference to the old ones.
    av_frame_unref(w.frame);
    if (picture) {
      w.frame->format = AV_PIX_FMT_YUV420P;
      w.frame->width = spec.width;
      w.frame->height = spec.height;
      if (av_frame_get_buffer(w.frame, 0) < 0) return {};
      // Each colour stays for `hold` pictures: with 3, pictures 0..2 show colour 0. A hold below 1
      // counts as 1.
      const Rgb c = MovieFrameColour(nextPicture / std::max(1, spec.hold));
      const double r = c.r, g = c.g, b = c.b;
      // BT.601 conversion to limited range, where white gives y = 235. Colour 0, (40, 40, 90),
      // gives y = 55.
      const auto y = static_cast<uint8_t>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
      const auto u = static_cast<uint8_t>(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
      const auto v = static_cast<uint8_t>(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
      // Filled row by row, since linesize may be larger than the width.
      for (int32_t row = 0; row < spec.height; ++row)
        std::memset(w.frame->data[0] + row * w.frame->linesize[0], y, static_cast<size_t>(spec.width));
      // The colour planes have half the size, rounded up: 5 rows of pixels need 3.
      for (int32_t row = 0; row < (spec.height + 1) / 2; ++row) {
        std::memset(w.frame->data[1] + row * w.frame->linesize[1], u, static_cast<size_t>((spec.width + 1) / 2));
        std::memset(w.frame->data[2] + row * w.frame->linesize[2], v, static_cast<size_t>((spec.width + 1) / 2));
      }
      w.frame->pts = nextPicture++;
      if (!w.Encode(w.video, w.videoStream, w.frame)) return {};
    } else {
      // Known only once the encoder is open.
      const int n = w.audio->frame_size;
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->nb_samples = n;
      w.frame->sample_rate = 44100;
      if (av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout) < 0) return {};
      if (av_frame_get_buffer(w.frame, 0) < 0) return {};
      auto* s = reinterpret_cast<int16_t*>(w.frame->data[0]);
      for (int i = 0; i < n; ++i) {
        // Time counts from the start of the movie, so the sine runs on without a jump between
        // audio frames.
        const double t = static_cast<double>(nextSample + i) / 44100.0;
        const auto level = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * spec.toneHz * t)));
        s[2 * i] = s[2 * i + 1] = level;
      }
      w.frame->pts = nextSample;
      nextSample += n;
      if (!w.Encode(w.audio, w.audioStream, w.frame)) return {};
    }
  }
  // A null frame drains what the encoders still hold; this must happen before the trailer.
  if (w.video && !w.Encode(w.video, w.videoStream, nullptr)) return {};
  if (w.audio && !w.Encode(w.audio, w.audioStream, nullptr)) return {};
  if (av_write_trailer(w.out) < 0) return {};
  // Pushes bytes still in the I/O buffer into the sink before it is copied out.
  avio_flush(w.io);
  return w.sink.bytes;
}

}  // namespace testsupport
