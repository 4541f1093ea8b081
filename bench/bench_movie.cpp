// Cost of a movie's pictures at 640 x 480: the conversion of one decoded
// picture (YUV 4:2:0) into the 16-bit surface through libswscale, beside a
// plain per-pixel conversion with the same BT.601 arithmetic; and a whole
// picture decoded from an MPEG-1 stream and converted, as NextFrame does at
// 25 a second (a frame at 60 a second lasts 16.7 ms).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "tests/support/movie_files.h"

namespace mv = plat::movie;

namespace {

// Times two ways of turning the same synthetic YUV picture into 16-bit pixels, then the full path
// from an MPEG-1 clip to converted pixels. The two conversion benchmarks fill a Planes before
// their loops, so only the conversion is measured. The decode benchmark replaces real time with a
// fake clock that it moves on itself, and reopens the movie with timing paused whenever it ends.
constexpr int kW = 640, kH = 480;

struct Planes {
  std::vector<uint8_t> y = std::vector<uint8_t>(kW * kH), u = std::vector<uint8_t>(kW * kH / 4),
                       v = std::vector<uint8_t>(kW * kH / 4);
  Planes() {
    // Luma stays in the video range: 16 + 219 gives at most 235. Chroma below reaches at most 16 +
    // 223 = 239.
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) y[r * kW + c] = static_cast<uint8_t>(16 + (r + c) % 220);
    for (int r = 0; r < kH / 2; ++r)
      for (int c = 0; c < kW / 2; ++c) {
        u[r * kW / 2 + c] = static_cast<uint8_t>(16 + (3 * r + c) % 224);
        v[r * kW / 2 + c] = static_cast<uint8_t>(16 + (r + 5 * c) % 224);
      }
  }
};

void BM_MovieConvertSws(benchmark::State& state) {
  Planes p;
  mv::FrameConverter conv;
  if (!conv.Prepare(kW, kH, AV_PIX_FMT_YUV420P, true)) {
    state.SkipWithError("no conversion");
    return;
  }
  const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
  const int strides[3] = {kW, kW / 2, kW / 2};
  std::vector<uint16_t> out(kW * kH);
  for (auto _ : state) {
    conv.Convert(planes, strides, out.data(), kW);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MovieConvertSws)->Unit(benchmark::kMicrosecond);

// Without the clamp an overshoot would wrap in the cast: 432 would become 176 instead of 255.
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void BM_MovieConvertPlainLoop(benchmark::State& state) {
  Planes p;
  std::vector<uint16_t> out(kW * kH);
  for (auto _ : state) {
    for (int r = 0; r < kH; ++r) {
      const uint8_t* yr = &p.y[r * kW];
      const uint8_t* ur = &p.u[(r / 2) * (kW / 2)];
      const uint8_t* vr = &p.v[(r / 2) * (kW / 2)];
      uint16_t* o = &out[r * kW];
      for (int c = 0; c < kW; ++c) {
        // One chroma sample serves a 2 x 2 block of pixels. The factors are scaled by 256, and the
        // 128 added before the shift rounds: y 235 with neutral chroma gives (298 * 219 + 128) >>
        // 8 = 255.
        const int y = 298 * (yr[c] - 16), u = ur[c / 2] - 128, v = vr[c / 2] - 128;
        const uint8_t R = Clamp((y + 409 * v + 128) >> 8);
        const uint8_t G = Clamp((y - 100 * u - 208 * v + 128) >> 8);
        const uint8_t B = Clamp((y + 516 * u + 128) >> 8);
        o[c] = static_cast<uint16_t>(((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MovieConvertPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_MovieDecodeAndConvert(benchmark::State& state) {
  plat::UseHeadless(true);
  plat::fakeclock::Enable(true);
  // Static, because the library may call this function several times while it settles the
  // iteration count, and the clip should be encoded once.
  static const std::vector<uint8_t> clip = testsupport::MpegMovieBytes(testsupport::MovieSpec{kW, kH, 25, 50, false, 440});
  std::vector<uint16_t> out(kW * kH);
  std::unique_ptr<mv::Movie> m;
  for (auto _ : state) {
    if (!m || m->Ended()) {
      state.PauseTiming();
      m = mv::Open(mv::Source::Memory(clip.data(), clip.size()), mv::Options{});
      if (!m) {
        state.SkipWithError("the clip does not open");
        // SkipWithError does not leave the loop by itself. Breaking, rather than returning, still
        // reaches the call that turns the fake clock off.
        break;
      }
      m->Run();
      state.ResumeTiming();
    }
    // 40 ms is one picture at 25 a second.
    plat::fakeclock::Advance(40);
    benchmark::DoNotOptimize(m->NextFrame(out.data(), kW));
  }
  plat::fakeclock::Enable(false);
}
BENCHMARK(BM_MovieDecodeAndConvert)->Unit(benchmark::kMicrosecond);

}  // namespace
