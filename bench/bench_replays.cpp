// Start-up's reading of the kept replays: 100 files of a 54,000-word run
// (pad words of a played fight with stage marks) read, unpacked and checked
// into the slot table.
#include <benchmark/benchmark.h>

#include <vector>

#include "adventure/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/replay_files.h"
#include "tests/support/temp_folder.h"

namespace {

struct KeptReplays {
  testsupport::TempFolder folder{true};
  KeptReplays() {
    plat::fs::FlushCache();
    SYS_InitDataPath();
    testsupport::ReplayFile f;
    f.stage = 40;
    plat::Srand(5);
    uint16_t held = 0;
    for (int i = 0; i < 54000; ++i) {
      // Buttons change every few frames, as a player's hands do.
      if (plat::Rand() % 6 == 0) held = static_cast<uint16_t>(plat::Rand() & 0x3FF);
      f.words.push_back(i % 1350 == 1349 ? 0xFFFF : held);
    }
    const std::vector<uint8_t> file = testsupport::PackReplay(testsupport::MakeReplayImage(f));
    for (int n = 1; n <= kReplaySlots; ++n) folder.WriteGameFile(testsupport::ReplayPath(n, true), file);
  }
};

void BM_ReplayStartupRead(benchmark::State& state) {
  static KeptReplays replays;
  for (auto _ : state) {
    FillReplaySlotTable();
    benchmark::DoNotOptimize(ReplaySlotTable[99].stage);
  }
  if (ReplaySlotTable[99].stage != 40) state.SkipWithError("a kept replay was not read");
}
BENCHMARK(BM_ReplayStartupRead)->Unit(benchmark::kMillisecond);

}  // namespace
