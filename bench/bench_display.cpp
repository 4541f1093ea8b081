// The display module's own blits (copy, colour key, mirror, nearest stretch)
// against SDL2's SDL_BlitSurface / SDL_BlitScaled on the same 565 pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/display_present.h"
#include "platform/display_rows.h"
#include "platform/random.h"

namespace {

namespace dd = plat::dd;

// The blit cases that SurfaceBlit and SdlBlit both run, so that each pair of results covers the
// same sizes and pixels.
enum class Op { Copy, Key, Mirror, KeyMirror, Half, Double, KeyDouble };
const char* Name(Op op) {
  switch (op) {
    case Op::Copy: return "copy";
    case Op::Key: return "keyed";
    case Op::Mirror: return "mirrored";
    case Op::KeyMirror: return "keyed mirrored";
    case Op::Half: return "x0.5";
    case Op::Double: return "x2";
    case Op::KeyDouble: return "keyed x2";
  }
  return "";
}
bool Keyed(Op op) { return op == Op::Key || op == Op::KeyMirror || op == Op::KeyDouble; }
// Side of the square target for a source of side n: with n = 128, Half gives 64, Double and
// KeyDouble give 256, and the rest stay at 128.
int DstSize(Op op, int n) { return op == Op::Half ? n / 2 : (op == Op::Double || op == Op::KeyDouble) ? n * 2 : n; }

// Source pixels with a quarter of them 0 (the colour key).
void FillSource(uint16_t* px, int w, int h, int pitchPixels) {
  // The fixed seed gives every peer the same pixels. Setting the low bit keeps the other three
  // quarters from becoming 0 by chance, which would turn them into key pixels. The pitch is in
  // pixels, not bytes.
  plat::Lcg rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitchPixels + x] = rng.Next() % 4 == 0 ? 0 : static_cast<uint16_t>(rng.Next() | 1);
}

// Sets up a fresh headless device for each run and tears it down at the end. The old device goes
// first, then the headless state is reset, and only then are the new device and its surfaces made.
void SurfaceBlit(benchmark::State& st, Op op, int n) {
  plat::UseHeadless(true);
  DD_ReleaseAll();  // through the engine, so that it knows its device is gone
  dd::headless::Reset();
  dd::CreateDevice(false, 640, 480, 16);
  const int dn = DstSize(op, n);
  dd::Surface *src = nullptr, *dst = nullptr;
  dd::CreateSurface(n, n, dd::Memory::System, &src);
  dd::CreateSurface(dn, dn, dd::Memory::System, &dst);
  dd::SurfaceDesc d;
  dd::Lock(src, &d);
  // The locked pitch is in bytes and FillSource steps in 16-bit pixels, hence the halving.
  FillSource(d.pixels, n, n, d.pitch / 2);
  dd::Unlock(src);
  dd::SetColorKey(src, 0, 0);
  // The key is set on the source for every case, but only the keyed ones ask for it here. Half and
  // Double add no flag: their scaling comes from the target rectangle differing in size from the
  // source.
  uint32_t flags = Keyed(op) ? uint32_t{dd::kBltKeySrc} : 0u;
  if (op == Op::Mirror || op == Op::KeyMirror) flags |= dd::kBltMirrorLeftRight | dd::kBltMirrorUpDown;
  const dd::Rect dr{0, 0, dn, dn};
  for (auto _ : st) {
    // The plain copy takes the BltFast route, which has a target position but no target size; the
    // other cases need Blt for its rectangle and flags.
    if (op == Op::Copy) dd::BltFast(dst, 0, 0, src, nullptr, dd::kBltFastNoColorKey);
    else dd::Blt(dst, &dr, src, nullptr, flags);
    benchmark::ClobberMemory();
  }
  // Items are target pixels, so a 128 source at x0.5 counts 64 x 64 = 4096 a pass. SdlBlit counts
  // the same way.
  st.SetItemsProcessed(st.iterations() * int64_t{dn} * dn);
  dd::Release(src);
  dd::Release(dst);
  dd::ReleaseDevice();
}

void SdlBlit(benchmark::State& st, Op op, int n) {
  const int dn = DstSize(op, n);
  std::vector<uint16_t> sp(static_cast<size_t>(n) * n), dp(static_cast<size_t>(dn) * dn);
  FillSource(sp.data(), n, n, n);
  // Both surfaces borrow the vectors' memory, so the vectors must outlive them; SDL_FreeSurface
  // leaves such pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sp.data(), n, n, 16, n * 2, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(dp.data(), dn, dn, 16, dn * 2, SDL_PIXELFORMAT_RGB565);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  if (Keyed(op)) SDL_SetColorKey(s, SDL_TRUE, 0);
  for (auto _ : st) {
    // Made anew for each pass because SDL writes the clipped rectangle back into it.
    SDL_Rect r{0, 0, dn, dn};
    if (op == Op::Half || op == Op::Double || op == Op::KeyDouble) SDL_BlitScaled(s, nullptr, d, &r);
    else SDL_BlitSurface(s, nullptr, d, &r);  // SDL has no mirrored blit: the plain one is the peer
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * int64_t{dn} * dn);
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
}

// The keyed copy of a 640x480 picture (DD_Blt's keyed rows: a quarter of the
// pixels are the key) against memcpy of the same rows, and the row kernel at
// each vector width the processor has.
void KeyedWhole(benchmark::State& st, int kind) {
  constexpr int w = 640, h = 480;
  std::vector<uint16_t> src(static_cast<size_t>(w) * h), dst(static_cast<size_t>(w) * h, 0x1234);
  FillSource(src.data(), w, h, w);
  const auto level = static_cast<plat::dd::rows::Simd>(kind);
  // Tested before the loop, since running a kernel the processor lacks would stop the program with
  // an illegal instruction. The memcpy case skips the test, as its kind is no real level.
  if (kind >= 0 && !plat::dd::rows::Available(level)) {
    st.SkipWithError("not on this processor");
    return;
  }
  for (auto _ : st) {
    for (int y = 0; y < h; ++y) {
      const uint16_t* s = src.data() + static_cast<size_t>(y) * w;
      uint16_t* d = dst.data() + static_cast<size_t>(y) * w;
      // A row is 640 pixels of two bytes, so memcpy moves 1280 bytes; the key range 0 to 0 matches
      // just the value FillSource uses for holes.
      if (kind < 0) std::memcpy(d, s, w * 2);
      else plat::dd::rows::Keyed(level, d, s, w, plat::dd::rows::KeyRange{0, 0}, false);
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t{w} * h * 2);
}

// The same through the display module's Blt with the source key (the width it
// picks) and its plain copy.
void KeyedWholeBlt(benchmark::State& st, bool keyed) {
  plat::UseHeadless(true);
  dd::ReleaseDevice();
  dd::headless::Reset();
  dd::CreateDevice(false, 640, 480, 16);
  dd::Surface *src = nullptr, *dst = nullptr;
  dd::CreateSurface(640, 480, dd::Memory::System, &src);
  dd::CreateSurface(640, 480, dd::Memory::System, &dst);
  dd::SurfaceDesc d;
  dd::Lock(src, &d);
  FillSource(d.pixels, 640, 480, d.pitch / 2);
  dd::Unlock(src);
  dd::SetColorKey(src, 0, 0);
  for (auto _ : st) {
    // Both cases make the same call on the same surfaces and differ only in the key flag, so the
    // gap between their times is the price of keying.
    dd::BltFast(dst, 0, 0, src, nullptr, keyed ? dd::kBltFastSrcColorKey : dd::kBltFastNoColorKey);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t{640} * 480 * 2);
  dd::Release(src);
  dd::Release(dst);
  dd::ReleaseDevice();
}

// The value is unused; initialising it runs the lambda before main, which is early enough for the
// library to list these benchmarks. The two other registration constants work the same way.
const bool kKeyedRegistered = [] {
  benchmark::RegisterBenchmark("Keyed640x480/memcpy", KeyedWhole, -1)->MinTime(0.2);
  for (auto level : {plat::dd::rows::Simd::Scalar, plat::dd::rows::Simd::Sse2, plat::dd::rows::Simd::Avx2,
                     plat::dd::rows::Simd::Avx512})
    benchmark::RegisterBenchmark((std::string("Keyed640x480/rows ") + plat::dd::rows::Name(level)).c_str(),
                                 KeyedWhole, static_cast<int>(level))
        ->MinTime(0.2);
  benchmark::RegisterBenchmark("Keyed640x480/dd BltFast plain", KeyedWholeBlt, false)->MinTime(0.2);
  benchmark::RegisterBenchmark("Keyed640x480/dd BltFast keyed", KeyedWholeBlt, true)->MinTime(0.2);
  return true;
}();

// The present path: a 640x480 565 picture converted to XRGB8888 and scaled
// into a window's pixels (x2 on 1280x1024, x1.6 on 1024x768), against SDL's
// SDL_BlitScaled and pixman's nearest composite doing the same conversion and
// scale; and the change check of a frame that did not change.
struct PresentCase {
  int tw, th;
};
enum class PresentPeer { Ours, Sdl, Pixman };

void PresentScaled(benchmark::State& st, PresentPeer peer, PresentCase c) {
  std::vector<uint16_t> src(640 * 480);
  FillSource(src.data(), 640, 480, 640);
  std::vector<uint32_t> dst(static_cast<size_t>(c.tw) * c.th);
  namespace pr = plat::dd::present;
  // At x2 the picture takes 1280 x 960 of a 1280 x 1024 window, leaving 64 rows outside it; at
  // x1.6 it fills 1024 x 768 exactly. All three peers draw into this same rectangle.
  const plat::win::Rect place = pr::Fit(c.tw, c.th, 640, 480);
  const int pw = place.right - place.left, ph = place.bottom - place.top;
  if (peer == PresentPeer::Ours) {
    const pr::Target t{reinterpret_cast<uint8_t*>(dst.data()), c.tw, c.th, c.tw * 4, 4};
    const pr::Picture p{src.data(), 640, 480, 1280, true};
    for (auto _ : st) {
      pr::Draw(t, place, p, plat::win::Rect{0, 0, 640, 480});
      benchmark::ClobberMemory();
    }
  } else if (peer == PresentPeer::Sdl) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), 640, 480, 16, 1280, SDL_PIXELFORMAT_RGB565);
    // SDL's RGB888 is a 32-bit format with an unused top byte, the same layout as pixman's
    // x8r8g8b8 below.
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), c.tw, c.th, 32, c.tw * 4, SDL_PIXELFORMAT_RGB888);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    for (auto _ : st) {
      SDL_Rect r{place.left, place.top, pw, ph};
      SDL_BlitScaled(s, nullptr, d, &r);
      benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
  } else {
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, reinterpret_cast<uint32_t*>(src.data()), 1280);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, c.tw, c.th, dst.data(), c.tw * 4);
    pixman_transform_t tr;
    // A pixman transform maps target positions back to source ones, so the factor is source over
    // target: 640 / 1280 = 0.5, or 32768 in 16.16 fixed point, and 640 / 1024 = 0.625, or 40960.
    pixman_transform_init_scale(&tr, pixman_int_to_fixed(640) / pw, pixman_int_to_fixed(480) / ph);
    pixman_image_set_transform(s, &tr);
    pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : st) {
      pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, place.left, place.top, pw, ph);
      benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
  // Only the pixels of the placed picture count, not the window's borders.
  st.SetItemsProcessed(st.iterations() * int64_t{pw} * ph);
}

void PresentUnchanged(benchmark::State& st) {
  std::vector<uint16_t> src(640 * 480);
  FillSource(src.data(), 640, 480, 640);
  plat::dd::present::ChangeTracker tracker;
  const plat::dd::present::Picture p{src.data(), 640, 480, 1280, true};
  // Shows the tracker the picture once before timing, so that each timed call meets pixels it has
  // already seen.
  tracker.Changes(p);
  for (auto _ : st) benchmark::DoNotOptimize(tracker.Changes(p));
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}

const bool kPresentRegistered = [] {
  for (PresentCase c : {PresentCase{1280, 1024}, PresentCase{1024, 768}}) {
    const std::string tail = std::to_string(c.tw) + "x" + std::to_string(c.th);
    benchmark::RegisterBenchmark(("Present/dd " + tail).c_str(), PresentScaled, PresentPeer::Ours, c)->MinTime(0.2);
    benchmark::RegisterBenchmark(("Present/SDL " + tail).c_str(), PresentScaled, PresentPeer::Sdl, c)->MinTime(0.2);
    benchmark::RegisterBenchmark(("Present/pixman " + tail).c_str(), PresentScaled, PresentPeer::Pixman, c)
        ->MinTime(0.2);
  }
  benchmark::RegisterBenchmark("Present/dd unchanged frame check", PresentUnchanged)->MinTime(0.2);
  return true;
}();

// Seven operations at three sizes for two peers make 42 benchmarks, with names such as "Surface/dd
// keyed x2/128".
const bool kRegistered = [] {
  for (Op op : {Op::Copy, Op::Key, Op::Mirror, Op::KeyMirror, Op::Half, Op::Double, Op::KeyDouble})
    for (int n : {32, 128, 480}) {
      const std::string tail = std::string(Name(op)) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("Surface/dd " + tail).c_str(), SurfaceBlit, op, n)->MinTime(bench::MinTime(0.05));
      benchmark::RegisterBenchmark(("Surface/SDL " + tail).c_str(), SdlBlit, op, n)->MinTime(bench::MinTime(0.05));
    }
  return true;
}();

}  // namespace
