// The display module's own blits (copy, colour key, mirror, nearest stretch)
// against SDL2's SDL_BlitSurface / SDL_BlitScaled on the same 565 pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/random.h"

namespace {

namespace dd = plat::dd;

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
int DstSize(Op op, int n) { return op == Op::Half ? n / 2 : (op == Op::Double || op == Op::KeyDouble) ? n * 2 : n; }

// Source pixels with a quarter of them 0 (the colour key).
void FillSource(uint16_t* px, int w, int h, int pitchPixels) {
  plat::Lcg rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitchPixels + x] = rng.Next() % 4 == 0 ? 0 : static_cast<uint16_t>(rng.Next() | 1);
}

void SurfaceBlit(benchmark::State& st, Op op, int n) {
  plat::UseHeadless(true);
  dd::ReleaseDevice();
  dd::headless::Reset();
  dd::CreateDevice(false, 640, 480, 16);
  const int dn = DstSize(op, n);
  dd::Surface *src = nullptr, *dst = nullptr;
  dd::CreateSurface(n, n, dd::Memory::System, &src);
  dd::CreateSurface(dn, dn, dd::Memory::System, &dst);
  dd::SurfaceDesc d;
  dd::Lock(src, &d);
  FillSource(d.pixels, n, n, d.pitch / 2);
  dd::Unlock(src);
  dd::SetColorKey(src, 0, 0);
  uint32_t flags = Keyed(op) ? uint32_t{dd::kBltKeySrc} : 0u;
  if (op == Op::Mirror || op == Op::KeyMirror) flags |= dd::kBltMirrorLeftRight | dd::kBltMirrorUpDown;
  const dd::Rect dr{0, 0, dn, dn};
  for (auto _ : st) {
    if (op == Op::Copy) dd::BltFast(dst, 0, 0, src, nullptr, dd::kBltFastNoColorKey);
    else dd::Blt(dst, &dr, src, nullptr, flags);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * int64_t{dn} * dn);
  dd::Release(src);
  dd::Release(dst);
  dd::ReleaseDevice();
}

void SdlBlit(benchmark::State& st, Op op, int n) {
  const int dn = DstSize(op, n);
  std::vector<uint16_t> sp(static_cast<size_t>(n) * n), dp(static_cast<size_t>(dn) * dn);
  FillSource(sp.data(), n, n, n);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sp.data(), n, n, 16, n * 2, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(dp.data(), dn, dn, 16, dn * 2, SDL_PIXELFORMAT_RGB565);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  if (Keyed(op)) SDL_SetColorKey(s, SDL_TRUE, 0);
  for (auto _ : st) {
    SDL_Rect r{0, 0, dn, dn};
    if (op == Op::Half || op == Op::Double || op == Op::KeyDouble) SDL_BlitScaled(s, nullptr, d, &r);
    else SDL_BlitSurface(s, nullptr, d, &r);  // SDL has no mirrored blit: the plain one is the peer
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * int64_t{dn} * dn);
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
}

const bool kRegistered = [] {
  for (Op op : {Op::Copy, Op::Key, Op::Mirror, Op::KeyMirror, Op::Half, Op::Double, Op::KeyDouble})
    for (int n : {32, 128, 480}) {
      const std::string tail = std::string(Name(op)) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("Surface/dd " + tail).c_str(), SurfaceBlit, op, n)->MinTime(0.05);
      benchmark::RegisterBenchmark(("Surface/SDL " + tail).c_str(), SdlBlit, op, n)->MinTime(0.05);
    }
  return true;
}();

}  // namespace
