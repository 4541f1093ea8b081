// Movies: ".mpg" files (or any container FFmpeg reads) decoded into a 16-bit
// picture that follows the clock, with the first audio stream played through
// a streaming buffer of the sound mixer.
//
// A movie is read from a whole file, from a byte range of one (a stored member
// of an archive) or from memory; the reader never reaches outside its range.
// Input that is no movie, has no video stream, or whose picture is 0 or more
// than kMaxSide pixels on a side does not open.
//
// Real backend: a worker thread demuxes and decodes into a short queue (its
// state shared under one lock) while the picture follows plat::TimeMs().
// Headless backend: the same decoder, run on the caller's thread by NextFrame
// as far as the clock (the test clock when it is enabled) has come, so a run
// repeats exactly. Either may be chosen for a movie (tests run the worker on
// the test clock too).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::snd {
struct Device;
}

namespace plat::movie {

constexpr int32_t kMaxSide = 2048;
// Times are in 100-nanosecond units.
constexpr int64_t kTimeUnitsPerSecond = 10'000'000;
// The duration of a movie whose container tells none: it ends by its stream.
constexpr int64_t kUnknownDuration = INT64_MAX;

// Where the bytes of a movie are.
struct Source {
  std::string path;           // host path of the file (empty: memory)
  uint64_t offset = 0;        // first byte of the movie in the file
  int64_t size = -1;          // bytes from the offset; -1 up to the end of the file
  bool inMemory = false;      // the bytes below instead of a file
  const uint8_t* data = nullptr;  // held by the caller while the movie lives
  size_t dataSize = 0;

  static Source Memory(const uint8_t* bytes, size_t size) {
    Source s;
    s.inMemory = true;
    s.data = bytes;
    s.dataSize = bytes ? size : 0;
    return s;
  }
};

enum class Decoding { kDefault, kWorker, kCaller };

struct Options {
  bool rgb565 = true;           // the 16-bit layout of the picture: 565, or 555
  snd::Device* audio = nullptr; // null: the sound is not played
  Decoding decoding = Decoding::kDefault;  // the worker, or the caller when headless
};

class Movie;

// Opens and probes a movie; null (LastError() says why) when it does not open.
std::unique_ptr<Movie> Open(const Source& source, const Options& options);
// Why the last Open on this thread failed.
const char* LastError();

class Movie {
 public:
  virtual ~Movie() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // The container's duration, or kUnknownDuration.
  virtual int64_t Duration() const = 0;
  // Starts the clock (and the sound) at the picture of time 0.
  virtual void Run() = 0;
  // Time since Run, 0 before.
  virtual int64_t Time() const = 0;
  // Converts the newest picture that is due by the clock into pixels (width x
  // height, pitch in pixels) and drops the older ones; false when no newer
  // picture is due. Never waits for the decoder. Also keeps the sound fed.
  virtual bool NextFrame(uint16_t* pixels, int32_t pitch) = 0;
  // The stream has ended (its end, or damage) and its last picture has had
  // its time: nothing more will come.
  virtual bool Ended() const = 0;
};

// The conversion of one decoded picture (planes of the decoder's format) into
// 16-bit pixels, as NextFrame does it.
class FrameConverter {
 public:
  FrameConverter();
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;
  // `format` is an FFmpeg pixel format number; false when it cannot convert.
  bool Prepare(int32_t width, int32_t height, int32_t format, bool rgb565);
  void Convert(const uint8_t* const planes[], const int strides[], uint16_t* pixels, int32_t pitch);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::movie
