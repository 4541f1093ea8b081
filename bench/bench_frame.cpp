// A heavy battle frame drawn through the render passes: a full-screen
// background picture, 32 sprite objects of 10 parts, 300 additive 16x16
// sprites, 200 alpha effects of 64x64, a full-screen alpha overlay and a line
// of text, then the present. Reported as milliseconds per frame and as the
// share of a 33 ms frame ("share_of_33ms", 1.0 = the whole frame interval).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/display/display.h"
#include "engine/text/font.h"
#include "engine/display/render_pass.h"
#include "engine/shell/shell.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "tests/support/font_files.h"

namespace {

constexpr int kSet = 5;  // a set slot of its own

// Random opaque pixels with transparent 8 x 8 holes.
void Fill(int32_t bitmap, uint32_t seed, bool holes) {
  DDSurface* s = SPR_GetBitmapSurface(bitmap);
  DDSurfaceDesc d;
  // If the lock fails the bitmap keeps its contents and the benchmark goes on.
  if (DD_Lock(s, &d) != 0) return;
  plat::Lcg rng(seed);
  for (int y = 0; y < d.height; ++y) {
    // The pitch is in bytes, so the row is found through a byte pointer before the cast back to
    // pixels.
    auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch);
    // With holes, a block is clear when its column and row numbers add up to a multiple of 4:
    // blocks 0, 4, 8 of the top row, then 3, 7, 11 of the next. The low bit keeps all other pixels
    // from being 0.
    for (int x = 0; x < d.width; ++x)
      row[x] = (holes && (x / 8 + y / 8) % 4 == 0) ? 0 : static_cast<uint16_t>(rng.Next() | 1);
  }
  DD_Unlock(s);
}

SpritePart Part(RECT dst, RECT src) {
  SpritePart p{};
  p.dst = dst;
  p.src = src;
  return p;
}

const char* g_text = "STAGE 12  SCORE 0012345  TIME 59";
// The text goes through "%s", so a percent sign in it would be drawn and not read as a format.
void DrawTextLine(int32_t) { FNT_DrawText(SPR_GetRenderTarget(), 120, 440, "%s", g_text); }

struct HeavyFrame {
  std::vector<TASK*> tasks;
  int32_t sheet = -1, background = -1, overlay = -1;

  // Builds the whole scene once, outside the timing. Display, task pool and sprites are set up
  // only if an earlier benchmark in the same process has not done so, and in that order.
  HeavyFrame() {
    plat::UseHeadless(true);
    int32_t fs = 0;
    if (!g_Display.device) DD_Init(640, 480, 16, fs);
    if (!TASK_PoolReady()) TASK_InitPool();
    if (!SPR_GetRenderTargetVar()) SPR_Init();
    DrawSkip = 0;
    FNT_Init();
    // Makes a font in memory, so no font file is needed. Each glyph row is one bit pattern shifted
    // by (i + r) & 7: glyph 3, row 6 shifts by 1.
    const std::vector<uint8_t> font = fixtures::MakeFnt(12, 12, [](bool, int i, int r) {
      return static_cast<uint32_t>(0x5A5A5A5Au >> ((i + r) & 7));
    });
    FNT_LoadMemory(2, font.data(), font.size());
    FNT_Select(2, FNT_SHADOW, 0);
    FNT_SetColours(DD_PackColor(255, 255, 255), DD_PackColor(80, 80, 255), DD_PackColor(0, 0, 0));

    sheet = SPR_CreateBitmap(256, 256, 0);
    background = SPR_CreateBitmap(640, 480, 0);
    overlay = SPR_CreateBitmap(640, 480, 0);
    Fill(sheet, 7, true);
    Fill(background, 11, false);
    Fill(overlay, 13, false);

    SpriteSet& set = SPR_Sets[kSet];
    set = SpriteSet{};
    set.loaded = true;
    set.header.bitmapCount = 1;
    set.header.bitmaps[0] = sheet;
    SpritePattern mech, spark, glow;
    // Ten overlapping 24 x 24 parts in a falling diagonal. Part 0 covers -40 to -16 across and
    // reads sheet columns 0 to 24; part 9 covers 32 to 56 and reads 216 to 240, still inside the
    // 256-pixel sheet.
    for (int i = 0; i < 10; ++i)
      mech.parts.push_back(Part({-40 + 8 * i, -48 + 4 * i, -16 + 8 * i, -24 + 4 * i}, {24 * i, 0, 24 * i + 24, 24}));
    spark.parts.push_back(Part({-8, -8, 8, 8}, {0, 32, 16, 48}));
    glow.parts.push_back(Part({-32, -32, 32, 32}, {64, 64, 128, 128}));
    // The counts go in before the next statement copies the patterns into the set; set afterwards,
    // they would miss the copies.
    for (SpritePattern* p : {&mech, &spark, &glow}) p->partCount = static_cast<uint16_t>(p->parts.size());
    set.patterns = {mech, spark, glow};
    set.header.patternCount = 3;

    TASK* rp = RP_CreateWithPasses();
    auto* data = static_cast<RenderPassData*>(rp->data);
    data->slots[0] = PictureSlot{background, 640, 480};
    TASK_Func_Change(rp, 1, 2);  // the background picture

    plat::Lcg rng(3);
    // Makes a task with a display record and a free sprite object, and notes the task for the
    // destructor. Each caller fills the object before the next search for a free one.
    auto object = [&]() {
      TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
      TaskDisplay* d = TASK_Display_Make(t);
      d->sprite = SPR_FindFreeObject();
      tasks.push_back(t);
      return std::pair{t, d->sprite};
    };
    for (int i = 0; i < 32; ++i) {
      auto [t, o] = object();
      // Four rows of eight: object 31 stands at x = 40 + 7 * 75 = 565, y = 80 + 3 * 110 = 410.
      SPR_CreatePatternObject(o, t->index, 40 + i % 8, 40 + (i % 8) * 75, 80 + (i / 8) * 110, kSet, 0);
      SPR_GetObject(o)->blitMode = i & BM_MIRROR_X;
    }
    for (int i = 0; i < 300; ++i) {
      auto [t, o] = object();
      // The origin is anywhere on the screen and the sprite reaches 8 pixels to each side, so some
      // cross the edge: at x = 4 it starts at -4.
      SPR_CreatePatternObject(o, t->index, 20, static_cast<int32_t>(rng.Next() % 640),
                              static_cast<int32_t>(rng.Next() % 480), kSet, 1);
      SPR_GetObject(o)->blitMode = BM_ADD;
    }
    for (int i = 0; i < 200; ++i) {
      auto [t, o] = object();
      SPR_CreatePatternObject(o, t->index, 10, static_cast<int32_t>(rng.Next() % 640),
                              static_cast<int32_t>(rng.Next() % 480), kSet, 2);
      SpriteObject* so = SPR_GetObject(o);
      so->blitMode = BM_ALPHA;
      so->level = 12;
    }
    {
      auto [t, o] = object();
      SPR_CreateBitmapObject(o, t->index, 2, 0, 0, overlay, nullptr);
      SpriteObject* so = SPR_GetObject(o);
      so->blitMode = BM_ALPHA;
      so->level = 6;
    }
    {
      auto [t, o] = object();
      SPR_CreateCallbackObject(o, t->index, 0, DrawTextLine);
    }
  }

  ~HeavyFrame() {
    // The objects refer to the set and its bitmaps, so they go before either is cleared.
    for (TASK* t : tasks) TASK_Del(t);  // frees their objects
    if (RP_Task) {
      // Empties the picture slot first, so that it no longer names the background bitmap released
      // below.
      static_cast<RenderPassData*>(RP_Task->data)->slots[0] = PictureSlot{-1, 0, 0};
      TASK_Del(RP_Task);
    }
    SPR_Sets[kSet] = SpriteSet{};
    for (int32_t* id : {&sheet, &background, &overlay}) SPR_ReleaseBitmap(id);
    FNT_Reset();
  }
};

void BM_RenderHeavyBattleFrame(benchmark::State& state) {
  HeavyFrame frame;
  // Timed by hand because the counter needs seconds per frame: 3.3 ms a frame gives 0.0033 / 0.033
  // = 0.1.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) TASK_RunAll();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["share_of_33ms"] = spent.count() / static_cast<double>(state.iterations()) / 0.033;
}
BENCHMARK(BM_RenderHeavyBattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
