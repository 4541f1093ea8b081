/*
 * Streams a PCM WAV from an archive member through a ring buffer of two one-second halves. Open
 * parses the header, creates the buffer with its notifications and starts a worker thread; Start
 * fills the first half, and each cursor notification then makes the worker fill the half not being
 * played. The mutex guards the state, read position and data size between the threads, and
 * functions ending in Locked expect it held. A stopped stream must be opened again before it can
 * play. Fades run on a timer, one stream at a time.
 */
#include "adventure/media/stream_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "engine/services.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

// In software, with position notification, volume, pan and frequency control.
constexpr uint32_t kStreamFlags = 0x1E8;
// Longest "fmt " chunk read (the extensible layout has 40 bytes).
constexpr uint32_t kMaxFmtSize = 256;
// Enough for the RIFF header (12), the fmt chunk's header (8) and largest body (256), a pad byte
// and the data chunk's header (8): 285 bytes.
constexpr size_t kHeaderRoom = 12 + 8 + kMaxFmtSize + 1 + 8;

// The stream that is fading; main thread only.
StreamSound* g_fading = nullptr;

}  // namespace

// StreamThread -------------------------------------------------------------------

StreamThread::~StreamThread() { Join(); }

int StreamThread::Run() {
  plat::Event* const events[3] = {owner_->events_[0].get(), owner_->events_[1].get(), owner_->events_[2].get()};
  for (;;) {
    switch (plat::WaitForAny(events, 3)) {
      case 0:  // the cursor entered the first half: the second is free
        owner_->WorkerRefill(owner_->halfSize_);
        break;
      case 1:
        owner_->WorkerRefill(0);
        break;
      case 2:
        // The buffer's stop notification comes for a pause as well as for the end, so ended_
        // decides.
        if (owner_->WorkerShouldEnd()) return -1;
        break;  // paused: the buffer stopped, the stream lives on
      default:
        return -1;
    }
  }
}

// StreamSound ------------------------------------------------------------------

StreamSound::~StreamSound() { StreamSound::Release(); }

StreamSound* StreamSound::Fading() { return g_fading; }

// Turns hundredths of a second into bytes, cut down to a whole sample block so that channels and
// sample bytes stay in step. At 22050 Hz, 16-bit mono, 1 gives 44100 / 100 = 441, which becomes
// 440.
uint64_t StreamSound::ByteOffset(int32_t hundredths, const plat::snd::WaveFormat& format) {
  if (hundredths <= 0) return 0;
  uint64_t offset = uint64_t{static_cast<uint32_t>(hundredths)} * format.avgBytesPerSec / 100;
  if (format.blockAlign > 1) offset -= offset % format.blockAlign;
  return offset;
}

bool StreamSound::HasWorker() const { return thread_ != nullptr && thread_->IsRunning(); }

uint32_t StreamSound::DataSize() const {
  // The worker can shorten dataSize_ when a read falls short, hence the lock.
  std::lock_guard<std::mutex> g(mutex_);
  return dataSize_;
}

// Takes only a fmt chunk directly after WAVE and a data chunk directly after that; another chunk
// between them fails. The outputs are written only on success. With a 16-byte fmt chunk the
// samples start at 12 + 8 + 16 + 8 = 44.
bool StreamSound::ParseHeader(const uint8_t* data, size_t size, plat::snd::WaveFormat* format,
                              uint64_t* dataOffset, uint32_t* dataSize) {
  plat::ByteReader r(data, size);
  auto id = [&r](const char* want) {
    uint8_t b[4];
    r.Bytes(b, 4);
    return r.Ok() && std::memcmp(b, want, 4) == 0;
  };
  if (!id("RIFF")) return false;
  r.U32();
  if (!id("WAVE") || !id("fmt ")) return false;
  const uint32_t fmtSize = r.U32();
  if (!r.Ok() || fmtSize < 16 || fmtSize > kMaxFmtSize) return false;
  plat::ByteReader fmt = r.Sub(fmtSize);
  if (fmtSize & 1) r.Skip(1);  // chunks are padded to even sizes
  if (!id("data")) return false;
  const uint32_t stated = r.U32();
  if (!r.Ok()) return false;
  const plat::snd::WaveFormat f = plat::snd::ReadWaveFormat(fmt);
  if (!plat::snd::IsPlayableFormat(f)) return false;
  if (format) *format = f;
  if (dataOffset) *dataOffset = r.Pos();
  if (dataSize) *dataSize = stated;
  return true;
}

int StreamSound::Open(PacArchive* archive, const char* name) {
  Release();
  archive_ = archive;
  if (!archive || !name) return 0;
  auto file = std::make_unique<FileStream>();
  if (!file->OpenMember(archive, name)) return 0;
  file_ = std::move(file);
  loop = 1;
  plat::snd::Device* device = SYS_GetSoundDevice();
  if (!device) return 1;  // no sound: the music is silently off

  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(file_->Remaining(), kHeaderRoom)));
  head.resize(file_->Read(head.data(), head.size()));
  plat::snd::WaveFormat f;
  uint64_t dataOffset = 0;
  uint32_t stated = 0;
  if (!ParseHeader(head.data(), head.size(), &f, &dataOffset, &stated)) {
    AdvDebugReport("%s: not a PCM WAV that can be streamed", name);
    file_.reset();
    return 0;
  }
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;  // the rate the samples play at
  dataOffset_ = dataOffset;
  const uint64_t held = file_->Size() > dataOffset_ ? file_->Size() - dataOffset_ : 0;
  dataSize_ = static_cast<uint32_t>(std::min<uint64_t>(stated, held));
  if (dataSize_ < stated) AdvDebugReport("%s: data chunk of %u bytes, %u held", name, stated, dataSize_);
  dataSize_ -= dataSize_ % f.blockAlign;
  format_ = f;
  // One half holds one second: 176400 bytes at 44100 Hz, 16-bit stereo, 352800 for the ring.
  // GetPositionMs counts on this.
  halfSize_ = f.avgBytesPerSec;

  buffer = plat::snd::CreateBuffer(device, format_, 2 * halfSize_, kStreamFlags);
  if (!buffer) {
    Release();
    return 0;
  }
  for (auto& e : events_) e = std::make_unique<plat::Event>(false, false);
  // The order of the events must match the cases in StreamThread::Run.
  const plat::snd::Notification notes[3] = {
      {0, events_[0].get()}, {halfSize_, events_[1].get()}, {plat::snd::kNotifyOnStop, events_[2].get()}};
  if (!plat::snd::SetNotifications(buffer, notes, 3)) {
    Release();
    return 0;
  }
  state_.store(kStopped, std::memory_order_release);
  loopFlag_ = 0;
  endCounter_ = 0;
  ended_ = false;
  workerRefills_.store(0, std::memory_order_release);
  thread_ = std::make_unique<StreamThread>(this);
  if (!thread_->Start()) {
    thread_.reset();
    Release();
    return 0;
  }
  return 1;
}

void StreamSound::Play(int32_t start) { Start(false, 0, start, false, 0, 0); }

void StreamSound::PlayLooped(int32_t loopPoint, int32_t start) { Start(true, loopPoint, start, false, 0, 0); }

void StreamSound::PlayFadeIn(int32_t fadeMs, int32_t volume, int32_t start) {
  // While another stream is fading, this one starts at its target volume at once.
  if (g_fading && g_fading != this) {
    if (buffer) plat::snd::SetVolume(buffer, volume);
    Play(0);
    return;
  }
  Start(false, 0, start, true, fadeMs, volume);
}

void StreamSound::PlayLoopedFadeIn(int32_t fadeMs, int32_t volume, int32_t loopPoint, int32_t start) {
  if (g_fading && g_fading != this) {
    if (buffer) plat::snd::SetVolume(buffer, volume);
    PlayLooped(loopPoint, 0);
    return;
  }
  Start(true, loopPoint, start, true, fadeMs, volume);
}

void StreamSound::Start(bool looped, int32_t loopPoint, int32_t start, bool fadeIn, int32_t fadeMs,
                        int32_t volume) {
  if (!thread_ || !buffer) return;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (ended_) return;  // stopped since it was opened: the worker is gone
    const uint64_t startOffset = std::min<uint64_t>(ByteOffset(start, format_), dataSize_);
    consumed_ = startOffset;
    endCounter_ = 0;
    state_.store(kPlaying, std::memory_order_release);
    loopFlag_ = looped ? 1 : 0;
    loopPoint_ = loopPoint;
    loopOffset_ = std::min<uint64_t>(ByteOffset(loopPoint, format_), dataSize_);
    file_->Seek(static_cast<int64_t>(dataOffset_ + startOffset), 0);
    // Only the first half is filled here; the notification at position 0 has the worker fill the
    // second once the buffer plays.
    RefillLocked(0);
    if (fadeIn) plat::snd::SetVolume(buffer, plat::snd::kVolumeMin);
    plat::snd::SetPosition(buffer, 0);
    plat::snd::Play(buffer, true);
    lastRefill_ = plat::TimeMs();
  }
  if (fadeIn) StartFade(plat::snd::kVolumeMin, volume, fadeMs);
}

// Fills the half at offset, which never wraps around the ring, so the first locked part holds all
// of it. The end takes three refills: the one that runs out of data pads with silence and sets
// endCounter_ to 1; the next, made while those last samples play, writes silence and brings it to
// 0; the third comes when the cursor has left them, and stops the stream.
void StreamSound::RefillLocked(uint32_t offset) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (!plat::snd::Lock(buffer, offset, halfSize_, &p1, &n1, &p2, &n2, 0)) return;
  uint8_t* out = static_cast<uint8_t*>(p1);
  // Unsigned 8-bit samples rest at 0x80, wider signed ones at 0.
  const uint8_t silence = format_.bitsPerSample == 8 ? 0x80 : 0x00;
  bool stop = false;
  if (state_.load(std::memory_order_relaxed) == kDataUsedUp) {
    std::memset(out, silence, n1);
    if (endCounter_ > 0) {
      --endCounter_;
    } else {
      stop = true;
    }
  } else {
    // Reads until the half is full, going back to the loop point as often as
    // the loop region needs (it may be shorter than the half).
    uint32_t filled = 0;
    while (filled < n1) {
      const uint64_t avail = dataSize_ > consumed_ ? dataSize_ - consumed_ : 0;
      if (avail == 0) {
        // The second test keeps this loop from spinning: with a loop point at or past the end,
        // each jump back would find no data again.
        if (loopFlag_ && loopOffset_ < dataSize_) {
          file_->Seek(static_cast<int64_t>(dataOffset_ + loopOffset_), 0);
          consumed_ = loopOffset_;
          continue;
        }
        state_.store(kDataUsedUp, std::memory_order_release);
        std::memset(out + filled, silence, n1 - filled);
        endCounter_ = 1;
        break;
      }
      const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(avail, n1 - filled));
      const uint32_t got = static_cast<uint32_t>(file_->Read(out + filled, want));
      filled += got;
      consumed_ += got;
      if (got < want) dataSize_ = static_cast<uint32_t>(consumed_);  // unreadable: the data ends here
    }
    lastRefill_ = plat::TimeMs();
  }
  plat::snd::Unlock(buffer, p1, n1, p2, n2);
  if (stop) StopLocked();
}

// With ended_ set the worker leaves its loop and Start refuses, until Open begins afresh.
void StreamSound::StopLocked() {
  state_.store(kStopped, std::memory_order_release);
  ended_ = true;
  plat::snd::Stop(buffer);
  events_[0]->Reset();
  events_[1]->Reset();
  events_[2]->Set();  // the worker ends even when the buffer had stopped already
}

void StreamSound::WorkerRefill(uint32_t offset) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    const int32_t s = state_.load(std::memory_order_relaxed);
    // A stopped or paused stream has nothing to play; Resume refills both
    // halves once it plays again.
    if (s == kPlaying || s == kDataUsedUp) RefillLocked(offset);
  }
  workerRefills_.fetch_add(1, std::memory_order_acq_rel);
}

bool StreamSound::WorkerShouldEnd() {
  std::lock_guard<std::mutex> g(mutex_);
  return ended_;
}

void StreamSound::Stop() {
  // The fade goes first, even without a buffer, so that no later tick acts on this stream and
  // others may fade again.
  if (fadeTimer_) {
    plat::KillTimer(fadeTimer_);
    fadeTimer_ = 0;
  }
  if (g_fading == this) g_fading = nullptr;
  if (!buffer) return;
  std::lock_guard<std::mutex> g(mutex_);
  if (state_.load(std::memory_order_relaxed) != kStopped) StopLocked();
}

void StreamSound::Pause() {
  if (!buffer) return;
  std::lock_guard<std::mutex> g(mutex_);
  // Only what plays can pause: a stopped stream that was "paused" would play
  // again on Resume with no worker (or no data) behind it.
  const int32_t s = state_.load(std::memory_order_relaxed);
  if (s != kPlaying && s != kDataUsedUp) return;
  state_.store(kPaused, std::memory_order_release);
  plat::snd::Stop(buffer);
  events_[0]->Reset();
  events_[1]->Reset();
}

void StreamSound::Resume() {
  if (!buffer) return;
  std::lock_guard<std::mutex> g(mutex_);
  if (state_.load(std::memory_order_relaxed) != kPaused) return;
  // A stream paused in kDataUsedUp becomes kPlaying too; its next refill finds no data left and
  // begins the ending again.
  state_.store(kPlaying, std::memory_order_release);
  events_[0]->Set();
  events_[1]->Set();
  plat::snd::Play(buffer, true);
}

// The worker uses the buffer, events and file, so it is joined before they go. Stop alone does not
// end it when the stream was opened but never played: the state is then kStopped already, hence
// ended_ and the event are set here.
void StreamSound::Release() {
  Stop();
  if (thread_) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      ended_ = true;
    }
    events_[2]->Set();
    thread_->Join();  // the mutex is not held: the worker can finish a refill
    thread_.reset();
  }
  if (buffer) {
    plat::snd::Stop(buffer);
    plat::snd::ReleaseBuffer(buffer);
    buffer = nullptr;
  }
  for (auto& e : events_) e.reset();
  file_.reset();
  std::lock_guard<std::mutex> g(mutex_);
  state_.store(kStopped, std::memory_order_release);
  consumed_ = 0;
  dataSize_ = 0;
  endCounter_ = 0;
}

// consumed_ counts what was read, up to two buffered seconds ahead of what is heard, so 2000 ms
// come off and the time since the last refill, at most the second a half lasts, is added. At
// 176400 bytes a second perMs is 176; with 529200 consumed and 250 ms since the refill this gives
// 250 + 3006 - 2000 = 1256.
int32_t StreamSound::GetPositionMs() {
  if (!thread_ || !buffer) return 0;
  const uint32_t perMs = format_.avgBytesPerSec / 1000;
  if (perMs == 0) return 0;
  std::lock_guard<std::mutex> g(mutex_);
  const int64_t since = std::min<int64_t>(plat::TimeMs() - lastRefill_, 1000);
  const int64_t ms = since + static_cast<int64_t>(consumed_ / perMs) - 2000;
  return ms < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
}

// Fades --------------------------------------------------------------------------

void StreamSound::StartFade(int32_t fromVolume, int32_t toVolume, int32_t ms) {
  if (fadeTimer_) plat::KillTimer(fadeTimer_);
  fadeDuration_ = std::max(ms, 0);
  fadeStart_ = plat::TimeMs();
  fadeFrom_ = fromVolume;
  fadeTo_ = toVolume;
  g_fading = this;
  // About 64 steps a fade: 2000 ms gives an interval of 31 ms.
  fadeTimer_ = plat::SetTimer(static_cast<uint32_t>(fadeDuration_ / 64), &StreamSound::FadeTick, this);
}

void StreamSound::FadeOut(int32_t ms) {
  if (g_fading && g_fading != this) return;
  int32_t from = 0;
  if (!buffer || !plat::snd::GetVolume(buffer, &from)) from = 0;
  StartFade(from, plat::snd::kVolumeMin, ms);
}

void StreamSound::FadeTick(uint32_t timer, void* user) {
  auto* s = static_cast<StreamSound*>(user);
  // A tick from a replaced timer or a fade already over only removes that timer.
  if (s != g_fading || timer != s->fadeTimer_) {
    plat::KillTimer(timer);
    return;
  }
  const uint32_t elapsed = plat::TimeMs() - s->fadeStart_;
  if (elapsed < static_cast<uint32_t>(s->fadeDuration_)) {
    // elapsed below fadeDuration_ means the divisor is above 0. From 0 to -4000 over 2000 ms, 500
    // ms in: 0 + -4000 * 500 / 2000 = -1000.
    const int64_t v = s->fadeFrom_ + int64_t{s->fadeTo_ - s->fadeFrom_} * elapsed / s->fadeDuration_;
    if (s->buffer) plat::snd::SetVolume(s->buffer, static_cast<int32_t>(v));
    return;
  }
  if (s->fadeTo_ != plat::snd::kVolumeMin) {
    if (s->buffer) plat::snd::SetVolume(s->buffer, s->fadeTo_);
  } else {
    // Fading to silence ends the stream, not just its sound; Stop has also cleared fadeTimer_, so
    // the kill below is skipped.
    s->Stop();
  }
  if (s->fadeTimer_) plat::KillTimer(s->fadeTimer_);
  s->fadeTimer_ = 0;
  g_fading = nullptr;
}
