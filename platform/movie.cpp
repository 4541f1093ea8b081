// The movie decoder over libavformat, libavcodec, libswscale and
// libswresample, with its two ways of running (a worker, or the caller).
#include "platform/movie.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/threads.h"

namespace plat::movie {

namespace {

thread_local std::string t_lastError;
// FFmpeg's own messages would fill the log with a damaged movie's every
// fault; a movie that does not open is reported once by its caller.
std::once_flag g_quiet;

bool Fail(std::string why) {
  t_lastError = std::move(why);
  return false;
}

// The containers and codecs a movie may use: MPEG streams only, so that no
// other demuxer or decoder ever sees a file of the game.
constexpr const char* kFormats = "mpeg,mpegts,mpegvideo";
constexpr const char* kCodecs = "mpeg1video,mpeg2video,mp1,mp2,mp3,pcm_s16be,pcm_s16le,pcm_dvd,ac3";
constexpr AVCodecID kVideoCodecs[] = {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO};
constexpr AVCodecID kAudioCodecs[] = {AV_CODEC_ID_MP1,       AV_CODEC_ID_MP2,       AV_CODEC_ID_MP3,
                                      AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_DVD,
                                      AV_CODEC_ID_AC3};

template <size_t N>
bool Allowed(const AVCodecID (&ids)[N], AVCodecID id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

constexpr int kIoBufferBytes = 32 * 1024;
// Decoded pictures held ahead of the clock; more only while the sound needs
// the demuxer to go on.
constexpr size_t kQueue = 6;
constexpr size_t kQueueMost = 24;
// The sound: a looping 1-second buffer kept 250 ms ahead of its play position,
// never less than 60 ms (silence fills in when the decoder is late); the
// decoder keeps up to 0.5 s ready, at most 2 s.
constexpr uint32_t kRate = snd::kDeviceRate;
constexpr uint32_t kAudioBufferFrames = kRate;
constexpr uint32_t kLeadFrames = kRate / 4;
constexpr uint32_t kMarginFrames = kRate * 60 / 1000;
constexpr size_t kReadyFrames = kRate / 2;
constexpr size_t kReadyMost = kRate * 2;
constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo

// The bytes of the movie: a range of a file, or a block of memory.
struct RangeIo {
  fs::File file;
  const uint8_t* data = nullptr;
  int64_t base = 0;
  int64_t size = 0;
  int64_t pos = 0;

  static int Read(void* opaque, uint8_t* buf, int n) {
    auto* io = static_cast<RangeIo*>(opaque);
    const int64_t left = io->size - io->pos;
    if (left <= 0 || n <= 0) return AVERROR_EOF;
    const size_t want = static_cast<size_t>(std::min<int64_t>(n, left));
    size_t got = 0;
    if (io->data) {
      std::memcpy(buf, io->data + io->pos, want);
      got = want;
    } else {
      if (io->file.Seek(io->base + io->pos, fs::File::Begin) < 0) return AVERROR(EIO);
      got = io->file.Read(buf, want);
      if (got == 0) return AVERROR_EOF;  // the file became shorter
    }
    io->pos += static_cast<int64_t>(got);
    return static_cast<int>(got);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<RangeIo*>(opaque);
    if (whence & AVSEEK_SIZE) return io->size;
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        to = offset;
        break;
      case SEEK_CUR:
        to = io->pos + offset;
        break;
      case SEEK_END:
        to = io->size + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (to < 0 || to > io->size) return AVERROR(EINVAL);
    io->pos = to;
    return to;
  }
};

struct Frame {
  AVFrame* frame = nullptr;
  int64_t time = 0;
};

class Decoder;

class Worker : public WorkerThread {
 public:
  explicit Worker(Decoder* d) : decoder_(d) {}

 protected:
  int Run() override;

 private:
  Decoder* decoder_;
};

class Decoder final : public Movie {
 public:
  ~Decoder() override;

  // False (LastError() set) when the movie does not open.
  bool OpenSelf(const Source& source, const Options& options);

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int64_t Duration() const override { return duration_; }
  void Run() override;
  int64_t Time() const override;
  bool NextFrame(uint16_t* pixels, int32_t pitch) override;
  bool Ended() const override;

  // Worker body.
  int WorkerLoop();

 private:
  int64_t NowLocked() const;
  bool NeedMore() {
    std::lock_guard<std::mutex> g(lock_);
    return NeedMoreLocked(NowLocked());
  }
  // Whether the decoder should go on now (under the lock); drops a stale
  // picture when the queue is full of due ones.
  bool NeedMoreLocked(int64_t now);
  // Reads and decodes one packet; false once the stream has ended.
  bool Step();
  void DecodeVideo(const AVPacket* packet);
  void DecodeAudio(const AVPacket* packet);
  void EndStream();
  void FeedSound();
  void WriteSound(const int16_t* samples, uint32_t frames);

  // Set at Open, then read only.
  RangeIo io_;
  AVIOContext* avio_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  SwrContext* resampler_ = nullptr;
  // What the resampler was set up for: the decoder may change its context's
  // layout, format or rate while decoding, and only frames of these fit.
  AVChannelLayout inLayout_{};
  int inRate_ = 0;
  int inFormat_ = -1;
  int videoIndex_ = -1, audioIndex_ = -1;
  int32_t width_ = 0, height_ = 0;
  int pixelFormat_ = AV_PIX_FMT_NONE;
  int64_t duration_ = kUnknownDuration;
  int64_t interval_ = 400'000;  // one picture's time
  int64_t origin_ = AV_NOPTS_VALUE;  // stream time of the first picture
  AVRational videoBase_{1, 90000};
  bool rgb565_ = true;
  bool worker_ = false;

  // Decoder state: the worker's (or the caller's) alone.
  AVPacket* packet_ = nullptr;
  AVFrame* scratch_ = nullptr;
  int64_t lastDecoded_ = -1;

  // Shared with the worker, under lock_.
  mutable std::mutex lock_;
  std::deque<Frame> queue_;
  std::deque<int16_t> ready_;  // resampled sound, interleaved stereo
  bool running_ = false;
  uint32_t runStart_ = 0;
  bool ended_ = false;  // the stream has no more pictures
  bool stop_ = false;
  int64_t lastShown_ = -1;
  Event wake_{false, false};
  std::unique_ptr<Worker> thread_;

  // Main thread: the conversion and the sound buffer.
  FrameConverter converter_;
  snd::Buffer* sound_ = nullptr;
  uint64_t played_ = 0, written_ = 0;  // frames through the looping buffer
  uint32_t lastPlay_ = 0;
  uint32_t lastFeedMs_ = 0;
};

int Worker::Run() { return decoder_->WorkerLoop(); }

Decoder::~Decoder() {
  if (thread_) {
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
    }
    wake_.Set();
    thread_->Join();
    thread_.reset();
  }
  if (sound_) snd::ReleaseBuffer(sound_);
  for (Frame& f : queue_) av_frame_free(&f.frame);
  av_frame_free(&scratch_);
  av_packet_free(&packet_);
  swr_free(&resampler_);
  av_channel_layout_uninit(&inLayout_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);
  if (avio_) {
    av_freep(&avio_->buffer);
    avio_context_free(&avio_);
  }
}

AVCodecContext* OpenCodec(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  // One thread and the exact decoder: a movie decodes to the same pictures on
  // every machine.
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (avcodec_parameters_to_context(c, stream->codecpar) >= 0) c->pkt_timebase = stream->time_base;
  else avcodec_free_context(&c);
  if (c && avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

bool Decoder::OpenSelf(const Source& source, const Options& options) {
  rgb565_ = options.rgb565;
  worker_ = options.decoding == Decoding::kWorker || (options.decoding == Decoding::kDefault && !IsHeadless());

  if (source.inMemory) {
    static const uint8_t kNothing = 0;
    io_.data = source.data ? source.data : &kNothing;
    io_.size = static_cast<int64_t>(source.dataSize);
  } else {
    if (!io_.file.Open(source.path, fs::File::ForRead))
      return Fail(source.path + ": " + fs::LastError());
    const int64_t fileSize = io_.file.Size();
    const int64_t offset = static_cast<int64_t>(std::min<uint64_t>(source.offset, INT64_MAX));
    if (fileSize < 0 || offset > fileSize || (source.size >= 0 && source.size > fileSize - offset))
      return Fail(source.path + ": the movie's bytes lie outside the file");
    io_.base = offset;
    io_.size = source.size >= 0 ? source.size : fileSize - offset;
  }

  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return Fail("out of memory");
  avio_ = avio_alloc_context(buffer, kIoBufferBytes, 0, &io_, &RangeIo::Read, nullptr, &RangeIo::Seek);
  if (!avio_) {
    av_free(buffer);
    return Fail("out of memory");
  }
  format_ = avformat_alloc_context();
  if (!format_) return Fail("out of memory");
  format_->pb = avio_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->format_whitelist = av_strdup(kFormats);
  format_->codec_whitelist = av_strdup(kCodecs);
  if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return Fail("not a movie");
  if (avformat_find_stream_info(format_, nullptr) < 0) return Fail("not a movie (no stream information)");

  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVCodecParameters* p = format_->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex_ < 0 && Allowed(kVideoCodecs, p->codec_id))
      videoIndex_ = static_cast<int>(i);
    if (p->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex_ < 0) audioIndex_ = static_cast<int>(i);
  }
  if (videoIndex_ < 0) return Fail("the movie has no video stream");
  const AVStream* vs = format_->streams[videoIndex_];
  if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxSide ||
      vs->codecpar->height > kMaxSide)
    return Fail("the movie's picture size " + std::to_string(vs->codecpar->width) + " x " +
                std::to_string(vs->codecpar->height) + " is out of range");
  video_ = OpenCodec(vs);
  if (!video_) return Fail("the movie's video cannot be decoded");
  width_ = video_->width;
  height_ = video_->height;
  pixelFormat_ = video_->pix_fmt;
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide ||
      !converter_.Prepare(width_, height_, pixelFormat_, rgb565_))
    return Fail("the movie's picture cannot be converted");
  videoBase_ = vs->time_base;
  if (vs->start_time != AV_NOPTS_VALUE) origin_ = vs->start_time;
  const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) interval_ = av_rescale(kTimeUnitsPerSecond, rate.den, rate.num);

  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
    duration_ = av_rescale(format_->duration, kTimeUnitsPerSecond, AV_TIME_BASE);
  } else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0) {
    duration_ = av_rescale_q(vs->duration, vs->time_base, AVRational{1, static_cast<int>(kTimeUnitsPerSecond)});
  }

  // The first audio stream, when there is a device to play it: a movie whose
  // sound cannot be decoded still plays its picture.
  if (audioIndex_ >= 0 && options.audio && Allowed(kAudioCodecs, format_->streams[audioIndex_]->codecpar->codec_id)) {
    audio_ = OpenCodec(format_->streams[audioIndex_]);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (audio_ && audio_->sample_rate > 0 && audio_->ch_layout.nb_channels > 0 &&
        swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kRate, &audio_->ch_layout, audio_->sample_fmt,
                            audio_->sample_rate, 0, nullptr) == 0 &&
        swr_init(resampler_) == 0 && av_channel_layout_copy(&inLayout_, &audio_->ch_layout) == 0) {
      inRate_ = audio_->sample_rate;
      inFormat_ = audio_->sample_fmt;
      sound_ = snd::CreateBuffer(options.audio, snd::PcmFormat(kRate, 16, 2), kAudioBufferFrames * kFrameBytes,
                                 snd::flags::GetCurrentPosition2);
    }
    if (!sound_) {
      swr_free(&resampler_);
      avcodec_free_context(&audio_);
    }
  }
  if (!audio_) audioIndex_ = -1;

  packet_ = av_packet_alloc();
  scratch_ = av_frame_alloc();
  if (!packet_ || !scratch_) return Fail("out of memory");
  if (worker_) {
    thread_ = std::make_unique<Worker>(this);
    if (!thread_->Start()) {
      thread_.reset();
      worker_ = false;  // decode on the caller's thread instead
    }
  }
  return true;
}

int64_t Decoder::NowLocked() const {
  if (!running_) return 0;
  return static_cast<int64_t>(static_cast<uint32_t>(TimeMs() - runStart_)) * 10'000;
}

int64_t Decoder::Time() const {
  std::lock_guard<std::mutex> g(lock_);
  return NowLocked();
}

bool Decoder::NeedMoreLocked(int64_t now) {
  if (ended_ || stop_) return false;
  if (queue_.empty() || queue_.back().time <= now) {
    // Every queued picture is due: only the newest will be shown.
    if (queue_.size() >= kQueue) {
      av_frame_free(&queue_.front().frame);
      queue_.pop_front();
    }
    return true;
  }
  return audio_ && ready_.size() / 2 < kReadyFrames && queue_.size() < kQueueMost;
}

int Decoder::WorkerLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> g(lock_);
      while (!stop_ && !ended_ && !NeedMoreLocked(NowLocked())) {
        g.unlock();
        // The clock moves without telling: look again soon.
        wake_.Wait(4);
        g.lock();
      }
      if (stop_ || ended_) return 0;
    }
    Step();
  }
}

void Decoder::EndStream() {
  std::lock_guard<std::mutex> g(lock_);
  ended_ = true;
}

bool Decoder::Step() {
  const int r = av_read_frame(format_, packet_);
  if (r < 0) {
    // The end, or unreadable bytes: what the decoder still holds comes out.
    DecodeVideo(nullptr);
    EndStream();
    return false;
  }
  if (packet_->stream_index == videoIndex_) {
    DecodeVideo(packet_);
  } else if (packet_->stream_index == audioIndex_) {
    DecodeAudio(packet_);
  }
  av_packet_unref(packet_);
  std::lock_guard<std::mutex> g(lock_);
  return !ended_;
}

void Decoder::DecodeVideo(const AVPacket* packet) {
  const int sent = avcodec_send_packet(video_, packet);
  if (sent < 0 && sent != AVERROR_EOF) {
    // A damaged picture ends the movie where it is.
    EndStream();
    if (packet) return;
  }
  for (;;) {
    const int got = avcodec_receive_frame(video_, scratch_);
    if (got < 0) {
      if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) EndStream();
      return;
    }
    // A picture that changed its size or format mid-stream is not shown.
    if (scratch_->width != width_ || scratch_->height != height_ || scratch_->format != pixelFormat_) {
      av_frame_unref(scratch_);
      continue;
    }
    int64_t pts = scratch_->best_effort_timestamp;
    int64_t time = 0;
    if (pts != AV_NOPTS_VALUE) {
      if (origin_ == AV_NOPTS_VALUE) origin_ = pts;
      time = av_rescale_q(pts - origin_, videoBase_, AVRational{1, static_cast<int>(kTimeUnitsPerSecond)});
    } else {
      time = lastDecoded_ < 0 ? 0 : lastDecoded_ + interval_;
    }
    time = std::max<int64_t>(time, lastDecoded_ < 0 ? 0 : lastDecoded_ + 1);
    lastDecoded_ = time;
    AVFrame* kept = av_frame_alloc();
    if (!kept) {
      av_frame_unref(scratch_);
      continue;
    }
    av_frame_move_ref(kept, scratch_);
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back(Frame{kept, time});
  }
}

void Decoder::DecodeAudio(const AVPacket* packet) {
  if (avcodec_send_packet(audio_, packet) < 0) return;  // a bad sound packet is skipped
  while (avcodec_receive_frame(audio_, scratch_) >= 0) {
    if (scratch_->sample_rate != inRate_ || scratch_->format != inFormat_ ||
        av_channel_layout_compare(&scratch_->ch_layout, &inLayout_) != 0 || scratch_->nb_samples <= 0) {
      av_frame_unref(scratch_);
      continue;
    }
    const int most = swr_get_out_samples(resampler_, scratch_->nb_samples);
    if (most <= 0) {
      av_frame_unref(scratch_);
      continue;
    }
    std::vector<int16_t> out(static_cast<size_t>(most) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int n = swr_convert(resampler_, planes, most, const_cast<const uint8_t**>(scratch_->extended_data),
                              scratch_->nb_samples);
    av_frame_unref(scratch_);
    if (n <= 0) continue;
    std::lock_guard<std::mutex> g(lock_);
    ready_.insert(ready_.end(), out.begin(), out.begin() + static_cast<ptrdiff_t>(n) * 2);
    if (ready_.size() > kReadyMost * 2) ready_.erase(ready_.begin(), ready_.end() - kReadyMost * 2);
  }
}

void Decoder::Run() {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (running_) return;
    running_ = true;
    runStart_ = TimeMs();
  }
  if (!worker_) {
    while (NeedMore() && Step()) {
    }
  }
  if (sound_) {
    lastFeedMs_ = TimeMs();
    FeedSound();
    snd::Play(sound_, true);
  }
}

bool Decoder::NextFrame(uint16_t* pixels, int32_t pitch) {
  if (!worker_) {
    while (NeedMore() && Step()) {
    }
  }
  Frame chosen;
  {
    std::lock_guard<std::mutex> g(lock_);
    const int64_t now = NowLocked();
    while (!queue_.empty() && queue_.front().time <= now) {
      if (chosen.frame) av_frame_free(&chosen.frame);
      chosen = queue_.front();
      queue_.pop_front();
    }
    if (chosen.frame) lastShown_ = chosen.time;
  }
  if (worker_) wake_.Set();
  if (sound_) FeedSound();
  if (!chosen.frame) return false;
  if (pixels && pitch >= width_) converter_.Convert(chosen.frame->data, chosen.frame->linesize, pixels, pitch);
  av_frame_free(&chosen.frame);
  return true;
}

bool Decoder::Ended() const {
  std::lock_guard<std::mutex> g(lock_);
  if (!ended_ || !queue_.empty()) return false;
  return lastShown_ < 0 || NowLocked() >= lastShown_ + interval_;
}

void Decoder::FeedSound() {
  uint32_t play = 0, write = 0;
  if (!snd::GetPosition(sound_, &play, &write)) return;
  const uint32_t bytes = kAudioBufferFrames * kFrameBytes;
  const uint32_t nowMs = TimeMs();
  const uint32_t sinceMs = nowMs - lastFeedMs_;
  lastFeedMs_ = nowMs;
  played_ += ((play + bytes - lastPlay_) % bytes) / kFrameBytes;
  lastPlay_ = play;
  // After a stall as long as the buffer the position says nothing: all of
  // it has played.
  if (sinceMs >= 900) played_ = std::max(played_, written_);
  if (written_ < played_) written_ = played_;

  std::vector<int16_t> take;
  bool ended = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    const uint64_t want = written_ < played_ + kLeadFrames ? played_ + kLeadFrames - written_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(want, ready_.size() / 2));
    take.assign(ready_.begin(), ready_.begin() + static_cast<ptrdiff_t>(n) * 2);
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<ptrdiff_t>(n) * 2);
    ended = ended_;
  }
  if (!take.empty()) WriteSound(take.data(), static_cast<uint32_t>(take.size() / 2));
  // Silence where the decoder is late (or done), so the loop never plays a
  // stale second.
  const uint64_t floor = played_ + (ended ? kLeadFrames : kMarginFrames);
  if (written_ < floor) {
    std::vector<int16_t> quiet(static_cast<size_t>(floor - written_) * 2, 0);
    WriteSound(quiet.data(), static_cast<uint32_t>(floor - written_));
  }
}

void Decoder::WriteSound(const int16_t* samples, uint32_t frames) {
  const uint32_t bytes = frames * kFrameBytes;
  const uint32_t at = static_cast<uint32_t>((written_ % kAudioBufferFrames) * kFrameBytes);
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t b1 = 0, b2 = 0;
  if (!snd::Lock(sound_, at, bytes, &p1, &b1, &p2, &b2, 0)) return;
  std::memcpy(p1, samples, b1);
  if (p2) std::memcpy(p2, reinterpret_cast<const uint8_t*>(samples) + b1, b2);
  snd::Unlock(sound_, p1, b1, p2, b2);
  written_ += frames;
}

}  // namespace

std::unique_ptr<Movie> Open(const Source& source, const Options& options) {
  t_lastError.clear();
  std::call_once(g_quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  if (!source.inMemory && source.path.empty()) {
    Fail("no movie named");
    return nullptr;
  }
  auto d = std::make_unique<Decoder>();
  if (!d->OpenSelf(source, options)) return nullptr;
  return d;
}

const char* LastError() { return t_lastError.c_str(); }

// --- conversion ---------------------------------------------------------------

struct FrameConverter::Impl {
  SwsContext* sws = nullptr;
  int32_t width = 0, height = 0;
  bool rgb565 = true;
};

FrameConverter::FrameConverter() : impl_(std::make_unique<Impl>()) {}

FrameConverter::~FrameConverter() { sws_freeContext(impl_->sws); }

bool FrameConverter::Prepare(int32_t width, int32_t height, int32_t format, bool rgb565) {
  sws_freeContext(impl_->sws);
  impl_->sws = nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  const auto src = static_cast<AVPixelFormat>(format);
  if (!sws_isSupportedInput(src)) return false;
  // Same size: a point rule; exact arithmetic so a movie converts alike on
  // every machine.
  impl_->sws = sws_getContext(width, height, src, width, height, rgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE,
                              SWS_POINT | SWS_BITEXACT, nullptr, nullptr, nullptr);
  impl_->width = width;
  impl_->height = height;
  impl_->rgb565 = rgb565;
  return impl_->sws != nullptr;
}

void FrameConverter::Convert(const uint8_t* const planes[], const int strides[], uint16_t* pixels, int32_t pitch) {
  if (!impl_->sws || !pixels || pitch < impl_->width) return;
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
  const int dstStride[4] = {pitch * 2, 0, 0, 0};
  sws_scale(impl_->sws, planes, strides, 0, impl_->height, dst, dstStride);
}

}  // namespace plat::movie
