// Movies made in process with FFmpeg's own encoders: an MPEG program stream
// (mpeg1video and mp2) of solid pictures, picture k in its own colour, over a
// steady tone. Bit-exact (one thread, exact encoders and muxer), so the same
// spec gives the same bytes on every machine.
#pragma once
#include <cstdint>
#include <vector>

namespace testsupport {

struct MovieSpec {
  int32_t width = 320, height = 240;
  int32_t fps = 25;         // one of MPEG-1's rates (24, 25, 30, 50, 60)
  int32_t frames = 25;      // 0: sound only
  bool sound = true;
  int32_t toneHz = 440;     // amplitude 8000 on both channels, 44,100 Hz
  int32_t hold = 1;         // pictures in a row of one colour: picture k is colour k / hold
};

struct Rgb {
  uint8_t r, g, b;
};
// The colour of picture k: 25 colours at least 50 apart in one channel.
Rgb MovieFrameColour(int32_t k);

// The stream's bytes; empty when the encoders cannot be had.
std::vector<uint8_t> MpegMovieBytes(const MovieSpec& spec);

}  // namespace testsupport
