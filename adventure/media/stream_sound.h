// Streamed music: a sound buffer of two seconds refilled one half at a time
// from a PCM WAV member by a worker thread, woken by the buffer's position
// notifications at its start and at its half and by its stop. A track may
// loop from a point inside it, start at an offset and fade in or out; fades
// run from a timer of the main thread's message loop.
//
// Threads: the worker refills, the main thread starts, stops, pauses, resumes
// and fades. The file, the state, the consumed count and the refill time are
// guarded by one mutex taken for every refill, seek and state change; the
// state is also readable without it. The worker never waits for the main
// thread while it holds the mutex, and Release joins the worker without
// holding it, so releasing a playing stream cannot deadlock.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "adventure/files/file_stream.h"
#include "adventure/media/sound_buffer.h"
#include "platform/sound.h"
#include "platform/threads.h"

class PacArchive;
class StreamSound;

// The worker: refills the half the play cursor has left and ends on the stop
// notification of a stopped (not paused) stream.
class StreamThread : public plat::WorkerThread {
 public:
  explicit StreamThread(StreamSound* owner) : owner_(owner) {}
  ~StreamThread() override;

 protected:
  int Run() override;

 private:
  StreamSound* owner_;
};

class StreamSound : public SoundBuffer {
 public:
  enum State : int32_t { kPlaying = 0, kPaused = 1, kStopped = 2, kDataUsedUp = 3 };

  StreamSound() = default;
  ~StreamSound() override;

  // Releases what it held, then opens a PCM WAV member and starts the worker
  // (the stream waits, stopped). 0 when the member is missing or not a
  // streamable PCM WAV ("fmt " then "data"). Without a sound device 1, and
  // nothing plays.
  int Open(PacArchive* archive, const char* name);

  // Plays from a start in hundredths of a second, once or looping from the
  // loop point (hundredths too). Nothing happens without an open stream; a
  // stream stopped since it was opened must be opened again.
  void Play(int32_t start);
  void PlayLooped(int32_t loopPoint, int32_t start);
  // The same from volume -10000, fading to the volume over the milliseconds;
  // while another stream fades: from 0, at the volume, without a fade.
  void PlayFadeIn(int32_t fadeMs, int32_t volume, int32_t start);
  void PlayLoopedFadeIn(int32_t fadeMs, int32_t volume, int32_t loopPoint, int32_t start);
  // Fades from the current volume to -10000, then stops; ignored while
  // another stream fades.
  void FadeOut(int32_t ms);

  // Kills this stream's fade; unless stopped: state 2, the buffer stopped,
  // and the worker ends.
  void Stop() override;
  // While playing (or playing out the tail): state 1, the buffer stopped;
  // the worker stays.
  void Pause() override;
  // Only when paused: both halves refilled with what follows, playing again.
  void Resume() override;
  // Stops, ends and joins the worker, frees the buffer and the file.
  void Release() override;

  // Milliseconds played (an estimate from the data consumed), never below 0.
  int32_t GetPositionMs();
  int32_t GetState() const { return state_.load(std::memory_order_acquire); }
  bool IsOpen() const { return file_ != nullptr; }
  bool HasWorker() const;
  const plat::snd::WaveFormat& Format() const { return format_; }
  uint32_t HalfSize() const { return halfSize_; }
  uint32_t DataSize() const;
  // Refills the worker has made since Open (tests wait on it).
  uint32_t WorkerRefills() const { return workerRefills_.load(std::memory_order_acquire); }
  uint32_t FadeTimer() const { return fadeTimer_; }

  // The byte offset of a time in hundredths of a second: t x average bytes
  // per second / 100 in 64 bits, rounded down to a whole block, 0 for a
  // negative time.
  static uint64_t ByteOffset(int32_t hundredths, const plat::snd::WaveFormat& format);
  // The streamed layout of a WAV header: "RIFF" "WAVE", a PCM "fmt " chunk,
  // then "data" at once; its format, the data's offset and its stated size.
  static bool ParseHeader(const uint8_t* data, size_t size, plat::snd::WaveFormat* format, uint64_t* dataOffset,
                          uint32_t* dataSize);
  // The stream that is fading, or null (at most one fade runs).
  static StreamSound* Fading();

 private:
  friend class StreamThread;

  void Start(bool looped, int32_t loopPoint, int32_t start, bool fadeIn, int32_t fadeMs, int32_t volume);
  void StartFade(int32_t fromVolume, int32_t toVolume, int32_t ms);
  static void FadeTick(uint32_t timer, void* user);
  // The mutex is held for these.
  void RefillLocked(uint32_t offset);
  void StopLocked();
  // Worker side: a half event came, or the stop event (true: end the thread).
  void WorkerRefill(uint32_t offset);
  bool WorkerShouldEnd();

  PacArchive* archive_ = nullptr;
  std::unique_ptr<StreamThread> thread_;
  std::unique_ptr<FileStream> file_;
  std::unique_ptr<plat::Event> events_[3];  // first half reached, second half reached, stopped
  plat::snd::WaveFormat format_;
  uint32_t halfSize_ = 0;
  std::atomic<int32_t> state_{kStopped};
  uint32_t loopFlag_ = 0;
  int32_t loopPoint_ = 0;
  uint64_t loopOffset_ = 0;
  uint64_t consumed_ = 0;
  uint64_t dataOffset_ = 0;  // of the data chunk's first byte in the file
  uint32_t dataSize_ = 0;
  uint32_t lastRefill_ = 0;
  uint32_t endCounter_ = 0;
  bool ended_ = false;  // stopped since opened: the worker ends on the stop event
  std::atomic<uint32_t> workerRefills_{0};
  mutable std::mutex mutex_;

  // Fades: main thread only.
  int32_t fadeDuration_ = 0;
  uint32_t fadeStart_ = 0;
  int32_t fadeFrom_ = 0, fadeTo_ = 0;
  uint32_t fadeTimer_ = 0;
};
