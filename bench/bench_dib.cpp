// Pictures into and out of 16-bit surfaces: a 640x480 24-bit DibImage onto a
// 565 surface (LoadBitmap's copy) and a 565 surface into a 24-bit DibImage (the
// screenshot), each against SDL_ConvertPixels on the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "adventure/images/dib_image.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/random.h"

namespace {

namespace dd = plat::dd;

struct Screen {
  dd::Surface* surface = nullptr;
  Screen() {
    plat::UseHeadless(true);
    DD_ReleaseAll();  // through the engine, so that it knows its device is gone
    dd::headless::Reset();
    dd::CreateDevice(false, 640, 480, 16);
    dd::CreateSurface(640, 480, dd::Memory::System, &surface);
  }
  ~Screen() {
    dd::Release(surface);
    dd::ReleaseDevice();
  }
};

void FillRandom(uint8_t* p, size_t n) {
  plat::Lcg rng(11);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng.Next());
}

void BM_DibPictureToSurface(benchmark::State& st) {
  Screen screen;
  DibImage img;
  img.Create(640, 480, 24);
  FillRandom(img.Pixels(), img.Size());
  for (auto _ : st) benchmark::DoNotOptimize(img.StretchToSurface(screen.surface, 0, 0));
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_DibPictureToSurface);

void BM_SdlBgr24To565(benchmark::State& st) {
  std::vector<uint8_t> src(640 * 480 * 3);
  std::vector<uint16_t> dst(640 * 480);
  FillRandom(src.data(), src.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_BGR24, src.data(), 640 * 3,
                                               SDL_PIXELFORMAT_RGB565, dst.data(), 640 * 2));
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_SdlBgr24To565);

void BM_DibCaptureSurface(benchmark::State& st) {
  Screen screen;
  dd::SurfaceDesc d;
  dd::Lock(screen.surface, &d);
  for (int y = 0; y < 480; ++y) FillRandom(reinterpret_cast<uint8_t*>(d.pixels + y * (d.pitch / 2)), 1280);
  dd::Unlock(screen.surface);
  for (auto _ : st) {
    DibImage shot;
    benchmark::DoNotOptimize(shot.CaptureSurface(screen.surface));
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_DibCaptureSurface);

void BM_Sdl565ToBgr24(benchmark::State& st) {
  std::vector<uint16_t> src(640 * 480);
  FillRandom(reinterpret_cast<uint8_t*>(src.data()), src.size() * 2);
  for (auto _ : st) {
    std::vector<uint8_t> dst(640 * 480 * 3);  // a new image each time, as the capture makes one
    benchmark::DoNotOptimize(SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_RGB565, src.data(), 640 * 2,
                                               SDL_PIXELFORMAT_BGR24, dst.data(), 640 * 3));
  }
  st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_Sdl565ToBgr24);

}  // namespace
