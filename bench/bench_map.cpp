// Stage view rendering: one 640x480 view over a 2048x1024 map, unzoomed and
// zoomed, with 300 sprites with shadows and a foreground map object; and a
// camera jump across the map (the whole chip ring redrawn). Peers: SDL2 doing
// comparable blits on 565 surfaces (the ring's keyed pieces, 300 keyed
// sprites and 300 half-black shadows, a 2x stretch; a ring of 16x16 chips).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/map/map_internal.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"
#include "tests/support/temp_folder.h"

namespace {

// The map is counted in chips of 16 pixels: 128 x 64 chips make 2048 x 1024.
constexpr int kCols = 128, kRows = 64, kSprites = 300;

// Writes a small map with its sheets and sprite sets into a temporary folder, then loads it
// through the engine's own calls. The files must exist before Map_Load, and the map must be loaded
// and its area chosen before the view is made.
struct MapScene {
  MapScene() {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    SYS_InitDataPath();
    int32_t fs = 0;
    if (!g_Display.device) DD_Init(640, 480, 16, fs);
    if (!TASK_PoolReady()) TASK_InitPool();
    SPR_Init();
    RP_CreateWithPasses();
    auto write = [&](const std::string& rel, const std::vector<uint8_t>& b) {
      // Built from the iterator range, so zero bytes in the binary data are kept.
      folder.WriteHostFile(rel, std::string(b.begin(), b.end()));
    };
    write("Bmp/Map/chips.grp", fixtures::MakeChipSheet(8, 8, 63));
    fixtures::SprSpec obj;
    obj.names = {"obj"};
    obj.patterns.push_back(fixtures::OnePart(RECT{-32, -48, 32, 0}, RECT{0, 0, 64, 48}));
    obj.anims[1] = {{0, 10}};
    write("Bmp/Map/obj.spr", fixtures::MakeSpr(obj));
    // Every seventh diagonal is 0 and the rest one grey, so the object has thin gaps throughout.
    write("Bmp/Map/obj.grp", fixtures::MakeSheet(64, 48, [](int x, int y) { return (x + y) % 7 ? uint16_t{0x7BEF} : uint16_t{0}; }));
    fixtures::SprSpec act;
    act.names = {"act"};
    act.patterns.push_back(fixtures::OnePart(RECT{-16, -32, 16, 0}, RECT{0, 0, 32, 32}));
    write("Bmp/Map/act.spr", fixtures::MakeSpr(act));
    // A disc of radius just under 16 around the middle of the 32 x 32 sheet, with 0 outside it.
    write("Bmp/Map/act.grp", fixtures::MakeSheet(32, 32, [](int x, int y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 250 ? uint16_t{0x5A5A} : uint16_t{0}; }));
    fixtures::MapSpec s;
    s.chipSheet = "Bmp\\Map\\chips.bmp";
    s.objectSet = "Bmp\\Map\\obj.spr";
    s.width = kCols * 16;
    s.height = kRows * 16;
    s.areas[0] = RECT{0, 0, kCols * 16, kRows * 16};
    // Spreads the chip numbers 0 to 63 over the map row by row, so that neighbours differ: column
    // 10, row 2 gets (70 + 6) % 64 = 12.
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) s.chips.push_back(static_cast<uint16_t>((x * 7 + y * 3) % 64));
    s.objects = {{1, 640, 560}};
    write("Bmp/Map/bench.map", fixtures::MakeMap(s));
    Map_Init();
    Map_Load("bench");
    Map_SelectArea(0);
    actSet = SPR_FindFreeSet();
    SPR_LoadSet(actSet, SYS_MakePath("Bmp\\Map\\act.spr"), 0);
    view = Map_CreateView(0, 0, 0, 640, 480, 0);
    Map_PlaceView(view, 640, 512);
    for (int i = 0; i < kSprites; ++i) {
      TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_BATTLE, 0);
      TaskDisplay* d = TASK_Display_Make(t);
      d->sprite = SPR_FindFreeObject();
      // The strides scatter the sprites over a 600 x 440 area without a random generator: sprite
      // 20 lands at 340 + 140 = 480, 300 + 180 = 480.
      SPR_CreatePatternObject(d->sprite, t->index, 128, 340 + (i * 37) % 600, 300 + (i * 53) % 440, actSet, 0);
      SPR_GetObject(d->sprite)->z = 8 + i % 24;
      d->word = 2;
    }
    RunMask = 0xFF;
  }
  // Members are initialised before the constructor's body runs, so the folder is there when the
  // files are written.
  testsupport::TempFolder folder{true};
  TASK* view = nullptr;
  int actSet = -1;
};

// Both map benchmarks use this one scene, so each must put the view back as it found it.
MapScene& Scene() {
  static MapScene scene;
  return scene;
}

void BM_MapView(benchmark::State& state) {
  MapScene& s = Scene();
  const bool zoomed = state.range(0) != 0;
  // Zoom is in 256ths: 256 is life size and 512 doubles both axes.
  Map_SetViewZoom(s.view, zoomed ? 512 : 256, zoomed ? 512 : 256, 0, 0);
  RunMask = 0;  // the zoom holds still
  // Calls the view renderer directly, so the rest of the task run and the present stay out of the
  // time.
  for (auto _ : state) Map_RenderViews(RP_Task, 2);
  RunMask = 0xFF;
  Map_SetViewZoom(s.view, 256, 256, 0, 0);
  state.SetLabel(zoomed ? "ours zoomed" : "ours unzoomed");
}
BENCHMARK(BM_MapView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MapCameraJump(benchmark::State& state) {
  MapScene& s = Scene();
  int i = 0;
  for (auto _ : state) {
    // Cycles through four places: (330, 250), (1700, 250), (330, 800), (1700, 800). Each step
    // moves 1370 pixels across, more than the view's width, so no chip already drawn can be
    // reused.
    Map_PlaceView(s.view, (i & 1) ? 1700 : 330, (i & 2) ? 800 : 250);
    ++i;
  }
  Map_PlaceView(s.view, 640, 512);
  state.SetLabel("ours");
}
BENCHMARK(BM_MapCameraJump)->Unit(benchmark::kMillisecond);

// SDL2 peers over 565 surfaces.
struct SdlScene {
  SdlScene() {
    auto make = [](int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565); };
    target = make(640, 480);
    // One 16-pixel chip larger than the screen each way, which makes it 41 x 31 chips.
    ring = make(656, 496);
    zoom = make(640, 480);
    sheet = make(128, 128);
    sprite = make(32, 32);
    shadow = make(32, 32);
    SDL_FillRect(sheet, nullptr, 0x1234);
    SDL_FillRect(ring, nullptr, 0x1234);
    SDL_FillRect(sprite, nullptr, 0x5A5A);
    SDL_FillRect(shadow, nullptr, 0);
    SDL_SetColorKey(ring, SDL_TRUE, 0);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_SetSurfaceBlendMode(shadow, SDL_BLENDMODE_BLEND);
    // 128 of 255 is about half, which over black darkens the ground by half.
    SDL_SetSurfaceAlphaMod(shadow, 128);
    SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceBlendMode(zoom, SDL_BLENDMODE_NONE);
  }
  void Frame(SDL_Surface* into) {
    // The view is cut from the ring at an offset of half a chip; SDL_BlitSurface takes only the
    // position from the target rectangle.
    SDL_Rect a{8, 8, 640, 480}, d{0, 0, 0, 0};
    SDL_BlitSurface(ring, &a, into, &d);
    for (int i = 0; i < kSprites; ++i) {
      // The shadow is squashed to half height and drawn before its sprite, which then covers part
      // of it. The positions repeat MapScene's strides.
      SDL_Rect sd{(i * 37) % 600, 8 + (i * 53) % 440, 32, 16};
      SDL_Rect hs{0, 0, 32, 32};
      SDL_BlitScaled(shadow, &hs, into, &sd);
      SDL_Rect pd{(i * 37) % 600, (i * 53) % 440, 0, 0};
      SDL_BlitSurface(sprite, nullptr, into, &pd);
    }
  }
  SDL_Surface *target, *ring, *zoom, *sheet, *sprite, *shadow;
};

SdlScene& Sdl() {
  static SdlScene s;
  return s;
}

void BM_SdlView(benchmark::State& state) {
  SdlScene& s = Sdl();
  const bool zoomed = state.range(0) != 0;
  for (auto _ : state) {
    if (!zoomed) {
      s.Frame(s.target);
    } else {
      // Draws the scene at full size into a spare surface, then stretches its top left quarter,
      // 320 x 240, over the whole target.
      s.Frame(s.zoom);
      SDL_Rect src{0, 0, 320, 240}, dst{0, 0, 640, 480};
      SDL_BlitScaled(s.zoom, &src, s.target, &dst);
    }
  }
  state.SetLabel(zoomed ? "SDL2 zoomed" : "SDL2 unzoomed");
}
BENCHMARK(BM_SdlView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SdlCameraJump(benchmark::State& state) {
  SdlScene& s = Sdl();
  for (auto _ : state)
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 41; ++x) {
        // The sheet's 8 x 8 chips repeat over the ring: column 10, row 9 is read from x = 32, y =
        // 16. A pass makes 41 x 31 = 1271 blits.
        SDL_Rect src{(x % 8) * 16, (y % 8) * 16, 16, 16}, dst{x * 16, y * 16, 16, 16};
        SDL_BlitSurface(s.sheet, &src, s.ring, &dst);
      }
  state.SetLabel("SDL2");
}
BENCHMARK(BM_SdlCameraJump)->Unit(benchmark::kMillisecond);

}  // namespace
