// The ending's busiest frame: the tiled picture, six bursts of digits (384
// drops), the hexagon spray's 32 cells and the lit cells of the picture,
// updated and drawn.
#include <benchmark/benchmark.h>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "bench/bench_options.h"
#include "screens/ending/ending.h"
#include "screens/services.h"
#include "tests/support/host_call.h"
#include "tests/support/screen_world.h"

namespace {

void BM_EndingFrame(benchmark::State& st) {
  testsupport::ScreenWorld world;
  if (!world.ok) {
    st.SkipWithError("no headless display");
    return;
  }
  testsupport::HostCall host;
  host(129, {7}, {"", "EndPicture.bmp"});
  host(129, {2});
  host(129, {3});
  // Until the spray has slowed and six bursts are out.
  for (int f = 0; f < 128; ++f) {
    world.Frame();
    world.Draw();
  }
  int frame = 0;
  for (auto _ : st) {
    // A new set of lit cells every 16 frames: 36 tiles that live 16 frames.
    if (frame++ % 16 == 0) host(129, {8, 0, 0});
    world.Frame();
    world.Draw();
    benchmark::ClobberMemory();
  }
  // What the last frame held.
  int drops = 0, cells = 0, tiles = 0;
  for (int l = 0; l < ObjectManager::kLayerCount; ++l)
    for (const ScreenObject* o : AdvObjectManager()->Layer(l)) {
      drops += dynamic_cast<const BinaryDigitsDrop*>(o) != nullptr;
      cells += dynamic_cast<const HexEffectCell*>(o) != nullptr;
      tiles += dynamic_cast<const HexPictureTile*>(o) != nullptr;
    }
  st.counters["drops"] = drops;
  st.counters["cells"] = cells;
  st.counters["tiles"] = tiles;
  for (ScreenObject*& slot : EffectSlots) slot = nullptr;
}
BENCHMARK(BM_EndingFrame)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinTime(0.5));

}  // namespace
