// Sprite drawing into the 640x480 render target: the object load of a heavy
// battle frame (32 objects of 10 parts, 300 additive 16x16 sprites), scaled
// objects, and one frame's animation step of many playing objects.
#include <benchmark/benchmark.h>

#include "engine/display/display.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "platform/backend.h"
#include "platform/random.h"

namespace {

// Builds a headless display and one sprite set, then times drawing and animating objects that use
// it. Scene() constructs this on first use and keeps it until exit, so the benchmarks share the
// sheet, the two patterns and the animation. Each benchmark calls Scene() before it touches
// sprites or the render target, creates its objects outside the timed loop, and frees them all
// afterwards so that the next one starts without them.
struct SpriteScene {
  SpriteScene() {
    plat::UseHeadless(true);
    int32_t fs = 0;
    if (!g_Display.device) DD_Init(640, 480, 16, fs);
    if (!TASK_PoolReady()) TASK_InitPool();
    SPR_Init();
    sheet = SPR_CreateBitmap(256, 256, 0);
    DDSurfaceDesc d;
    DDSurface* s = SPR_GetBitmapSurface(sheet);
    DD_Lock(s, &d);
    plat::Lcg rng(7);
    for (int y = 0; y < d.height; ++y) {
      // The pitch is in bytes, so the row is found through a byte pointer before it is read as
      // 16-bit pixels.
      auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch);
      // Every fourth diagonal of 8 x 8 blocks is zero, for holes; the | 1 keeps random pixels from
      // being zero as well.
      for (int x = 0; x < d.width; ++x) row[x] = ((x / 8 + y / 8) % 4 == 0) ? 0 : static_cast<uint16_t>(rng.Next() | 1);
    }
    DD_Unlock(s);
    SpriteSet& set = SPR_Sets[0];
    set.loaded = true;
    set.header.bitmapCount = 1;
    set.header.bitmaps[0] = sheet;
    // Pattern 0: 10 parts of 24x24 around the origin; pattern 1: one 16x16 part.
    SpritePattern big;
    // Each part overlaps the one before, shifted by 8 and 4 pixels; together they span -40 to 56
    // across and -48 to 12 down. The last source ends at x 240, inside the 256-pixel sheet.
    for (int i = 0; i < 10; ++i) {
      SpritePart p{};
      p.dst = RECT{-40 + 8 * i, -48 + 4 * i, -16 + 8 * i, -24 + 4 * i};
      p.src = RECT{24 * i, 0, 24 * i + 24, 24};
      big.parts.push_back(p);
    }
    big.partCount = 10;
    SpritePattern small;
    SpritePart p{};
    p.dst = RECT{-8, -8, 8, 8};
    p.src = RECT{0, 32, 16, 48};
    small.parts.push_back(p);
    small.partCount = 1;
    // The patterns are copied here, so their parts must be complete by now.
    set.patterns = {big, small};
    set.header.patternCount = 2;
    set.anims[0].steps = {{0, 1, {}}, {1, 1, {}}};
  }
  ~SpriteScene() { SPR_Shutdown(); }
  int32_t sheet = -1;
};

SpriteScene& Scene() {
  static SpriteScene scene;
  return scene;
}

void BM_SpriteObjects32x10(benchmark::State& state) {
  Scene();
  for (int i = 0; i < 32; ++i) {
    // A grid of 8 by 4 with origins from (40, 80) to (565, 410), which keeps all ten parts on the
    // 640 x 480 target.
    SPR_CreatePatternObject(i, -1, 10, 40 + (i % 8) * 75, 80 + (i / 8) * 110, 0, 0);
    SPR_GetObject(i)->blitMode = i & 1;
  }
  DDSurface* target = g_Display.renderTarget;
  for (auto _ : state)
    for (int i = 0; i < 32; ++i) SPR_DrawPatternObject(target, i);
  SPR_FreeAllObjects();
}
BENCHMARK(BM_SpriteObjects32x10)->Unit(benchmark::kMillisecond);

void BM_SpriteAdditive300x16(benchmark::State& state) {
  Scene();
  plat::Lcg rng(3);
  for (int i = 0; i < 300; ++i) {
    // Origins fall anywhere on the screen, so some sprites can cross an edge: at x 3 one spans -5
    // to 11.
    SPR_CreatePatternObject(i, -1, 10, static_cast<int32_t>(rng.Next() % 640), static_cast<int32_t>(rng.Next() % 480),
                            0, 1);
    SPR_GetObject(i)->blitMode = BM_ADD;
  }
  DDSurface* target = g_Display.renderTarget;
  for (auto _ : state)
    for (int i = 0; i < 300; ++i) SPR_DrawPatternObject(target, i);
  SPR_FreeAllObjects();
}
BENCHMARK(BM_SpriteAdditive300x16)->Unit(benchmark::kMillisecond);

void BM_SpriteObjects32x10Scaled(benchmark::State& state) {
  Scene();
  for (int i = 0; i < 32; ++i) {
    SPR_CreatePatternObject(i, -1, 10, 40 + (i % 8) * 75, 80 + (i / 8) * 110, 0, 0);
    SpriteObject* o = SPR_GetObject(i);
    // 256 is unscaled, so 384 is one and a half times: a 24-pixel part covers 36.
    o->scaleX = o->scaleY = 384;
    o->centre = 1;
    o->blitMode = (i & 1) ? BlitMode{BM_ALPHA} : BlitMode{0};
    o->level = 16;
  }
  DDSurface* target = g_Display.renderTarget;
  for (auto _ : state)
    for (int i = 0; i < 32; ++i) SPR_DrawPatternObject(target, i);
  SPR_FreeAllObjects();
}
BENCHMARK(BM_SpriteObjects32x10Scaled)->Unit(benchmark::kMillisecond);

void BM_SpriteUpdateAnims1000(benchmark::State& state) {
  Scene();
  for (int i = 0; i < 1000; ++i) {
    // Only even slots are filled, up to 1998, which leaves gaps between the playing objects.
    SPR_CreatePatternObject(i * 2, -1, 10, 0, 0, 0, 0);
    SPR_StartAnim(i * 2, 0, 1, 1);
  }
  for (auto _ : state) SPR_UpdateAnims(1, 1);
  SPR_FreeAllObjects();
}
BENCHMARK(BM_SpriteUpdateAnims1000)->Unit(benchmark::kMicrosecond);

}  // namespace
