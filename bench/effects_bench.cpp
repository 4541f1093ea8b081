// Cost per frame of a battle full of fire: 300 bullets (fired by a volley,
// flying through the phase engine, the motion and the collision manager) and
// 500 effects (kept topped up from kinds that move, fade and play once).
//
// - BM_EffectsLogicFrame: one logic frame of the harness (every task, the
//   sprite animation). No library does this work; read microseconds per frame.
// - BM_EffectsRenderFrame: the 800 sprite objects drawn in the stage view
//   (camera offset, mirroring, colour key, additive and alpha modes), 16 x 16
//   parts; BM_EffectsRenderSDL and BM_EffectsRenderPixman blit the same 800
//   parts with the same modes on the same 565 buffers, the peers in the run.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "battle/bullet/tama.h"
#include "battle/map/map_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "tests/support/battle_harness.h"

namespace {

constexpr int kBullets = 300, kEffects = 500, kPart = 16;

fixtures::WazRecord LongShot() {
  fixtures::WazRecord r("shot");
  fixtures::WazPhase p;
  p.Put16(38, 1), p.Put16(40, 1), p.Put16(42, 1), p.Put16(44, 1), p.Put16(46, 0), p.Put16(48, 0);
  for (int k = 0; k < 7; ++k) p.Put8(1 + static_cast<size_t>(k), 0);  // passes through everything
  p.Put8(162, 255);
  p.Put8(163, 255);
  fixtures::WazFrame f;
  f.Wait(30000, 30000).Action(10);
  f.Put8(9, 2);
  f.Put32(12, 1 << 2);
  p.frames = {f};
  r.phases = {p};
  return r;
}

fixtures::WazRecord Volley() {
  fixtures::WazRecord r("volley");
  r.Put16(42, 0);
  fixtures::WazPhase p;
  p.Put8(0, 0);
  p.Put16(240, 0);
  p.Put16(254, 1);
  p.Put16(256, kBullets), p.Put16(258, kBullets);
  p.Put16(276, 180), p.Put16(278, 180);  // shots spread all round
  fixtures::WazFrame f;
  f.Wait(30000, 30000).Action(testsupport::kHarnessStrikeAction);
  f.Put8(8, 8);
  f.Put8(9, 2);
  p.frames = {f};
  r.phases = {p};
  return r;
}

// The harness with the volley fired and the effects made; the effect set's
// parts made 16 x 16 from a sheet of random pixels with holes.
struct FireScene {
  std::unique_ptr<testsupport::BattleHarness> h;
  int32_t sheet = -1;
  plat::Lcg rng{5};
  int kind = 0;

  FireScene() {
    plat::debugcapture::Enable(true);
    testsupport::BattleHarnessOptions o;
    o.columns = 96;
    o.rows = 64;
    o.skills0 = {Volley()};
    o.bullets = {LongShot()};
    h = std::make_unique<testsupport::BattleHarness>(o);
    if (!h->ok()) return;
    sheet = SPR_CreateBitmap(64, 64, 0);
    DDSurfaceDesc d;
    if (DD_Lock(SPR_GetBitmapSurface(sheet), &d) == 0) {
      for (int y = 0; y < d.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch);
        for (int x = 0; x < d.width; ++x) row[x] = (x / 4 + y / 4) % 5 == 0 ? 0 : static_cast<uint16_t>(rng.Next() | 1);
      }
      DD_Unlock(SPR_GetBitmapSurface(sheet));
    }
    SpriteSet& set = SPR_Sets[EffectSpriteSetSlot];
    set.header.bitmaps[0] = sheet;
    for (SpritePattern& p : set.patterns)
      for (SpritePart& part : p.parts) part.dst = RECT{-8, -8, 8, 8}, part.src = RECT{0, 0, kPart, kPart};
    TASK* firer = h->Place(0, 0, 0, 0, 400, 300);
    h->Place(1, 1, 1, 4, 200, 200, 0, 180, 2);
    WAZA_Start(firer, 0);
    h->Frame(0);
    TopUp();
  }
  ~FireScene() {
    TASK_Del_Effects();
    if (EffectSpriteSetSlot >= 0) SPR_Sets[EffectSpriteSetSlot].header.bitmaps[0] = -1;
    SPR_ReleaseBitmap(&sheet);
    h.reset();
  }
  // Effects of a few kinds around the view until there are 500.
  void TopUp() {
    static const int kinds[] = {10, 28, 25, 3, 29};
    while (TASK_DATA.count[TT_EFFECT] < kEffects) {
      const int32_t x = 100 + static_cast<int32_t>(rng.Next() % 440), y = 100 + static_cast<int32_t>(rng.Next() % 280);
      TASK* e = EFT_Make(nullptr, kinds[kind++ % 5], x, y, 0);
      if (e == nullptr) break;
      if (SpriteObject* s = SPR_GetObject(e->disp->sprite)) {
        s->scaleX = s->scaleY = 256;  // unscaled: the same work as the peers
        s->blitMode = (kind & 1) ? BM_ADD : BM_ALPHA;
        s->level = 16;
      }
    }
  }
};

void BM_EffectsLogicFrame(benchmark::State& state) {
  FireScene s;
  if (!s.h || !s.h->ok()) {
    state.SkipWithError("battle harness set-up failed");
    return;
  }
  for (auto _ : state) {
    s.h->Frame(0);
    s.TopUp();
  }
  state.counters["bullets"] = TASK_DATA.count[TT_TAMA];
  state.counters["effects"] = TASK_DATA.count[TT_EFFECT];
}
BENCHMARK(BM_EffectsLogicFrame)->Unit(benchmark::kMicrosecond);

void BM_EffectsRenderFrame(benchmark::State& state) {
  FireScene s;
  if (!s.h || !s.h->ok()) {
    state.SkipWithError("battle harness set-up failed");
    return;
  }
  TASK* view = s.h->view();
  Map_PlaceView(view, 400, 300);
  std::vector<int32_t> objects;
  for (int i = TASK_DATA.activeHead; i >= 0; i = TASK_DATA.rec[i]->next) {
    TASK* t = TASK_DATA.rec[i];
    if ((t->type == TT_TAMA || t->type == TT_EFFECT) && t->disp != nullptr && t->disp->sprite >= 0)
      objects.push_back(t->disp->sprite);
  }
  MapViewData* v = Map_ViewData(view);
  SPR_SetDrawOffset(v->screenX, v->screenY);
  DD_SetClip(v->screenX, v->screenY, v->width, v->height);
  // Only what lies in the view is compared with the peers' 800 blits.
  int shown = 0;
  for (int32_t o : objects) {
    const SpriteObject* so = SPR_GetObject(o);
    shown += so->visible && so->x - v->cameraLeft >= 8 && so->x - v->cameraLeft < v->width - 8 &&
             so->y - v->cameraTop >= 8 && so->y - v->cameraTop < v->height - 8;
  }
  for (auto _ : state)
    for (int32_t o : objects) Map_DrawPatternInView(view, o);
  SPR_SetDrawOffset(0, 0);
  state.counters["sprites"] = static_cast<double>(objects.size());
  state.counters["in_view"] = shown;
}
BENCHMARK(BM_EffectsRenderFrame)->Unit(benchmark::kMicrosecond);

// The same 800 parts at the same places for the peers: bullets colour-keyed,
// effects alternately additive and alpha (level 16 of 32).
struct PeerScene {
  std::vector<uint16_t> dst = std::vector<uint16_t>(640 * 480, 0x4208), src = std::vector<uint16_t>(kPart * kPart);
  struct Blit {
    int x, y, mode;  // 0 key, 1 add, 2 alpha
  };
  std::vector<Blit> blits;
  PeerScene() {
    plat::Lcg rng(5);
    for (uint16_t& p : src) p = static_cast<uint16_t>(rng.Next() | 1);
    for (int i = 0; i < kBullets + kEffects; ++i)
      blits.push_back({static_cast<int>(rng.Next() % 624), static_cast<int>(rng.Next() % 464),
                       i < kBullets ? 0 : 1 + (i & 1)});
  }
};

void BM_EffectsRenderSDL(benchmark::State& state) {
  PeerScene p;
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(p.dst.data(), 640, 480, 16, 640 * 2, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* s[3];
  for (int m = 0; m < 3; ++m) {
    s[m] = SDL_CreateRGBSurfaceWithFormatFrom(p.src.data(), kPart, kPart, 16, kPart * 2, SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(s[m], SDL_TRUE, 0);
    SDL_SetSurfaceBlendMode(s[m], m == 0 ? SDL_BLENDMODE_NONE : m == 1 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (m == 2) SDL_SetSurfaceAlphaMod(s[m], 128);
  }
  for (auto _ : state) {
    for (const PeerScene::Blit& b : p.blits) {
      SDL_Rect r{b.x, b.y, kPart, kPart};
      SDL_BlitSurface(s[b.mode], nullptr, d, &r);
    }
    benchmark::DoNotOptimize(p.dst.data());
  }
  for (SDL_Surface* x : s) SDL_FreeSurface(x);
  SDL_FreeSurface(d);
}
BENCHMARK(BM_EffectsRenderSDL)->Unit(benchmark::kMicrosecond);

void BM_EffectsRenderPixman(benchmark::State& state) {
  PeerScene p;
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, reinterpret_cast<uint32_t*>(p.dst.data()), 640 * 2);
  // pixman has no colour key: the sprite carries a 1-bit alpha made from it,
  // as a peer that keys would.
  std::vector<uint16_t> argb(p.src.size());
  for (size_t i = 0; i < p.src.size(); ++i) argb[i] = p.src[i] == 0 ? 0 : static_cast<uint16_t>(0x8000 | (p.src[i] >> 1));
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a1r5g5b5, kPart, kPart, reinterpret_cast<uint32_t*>(argb.data()), kPart * 2);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    for (const PeerScene::Blit& b : p.blits) {
      const pixman_op_t op = b.mode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
      pixman_image_composite32(op, s, b.mode == 2 ? mask : nullptr, d, 0, 0, 0, 0, b.x, b.y, kPart, kPart);
    }
    benchmark::DoNotOptimize(p.dst.data());
  }
  pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_EffectsRenderPixman)->Unit(benchmark::kMicrosecond);

}  // namespace
