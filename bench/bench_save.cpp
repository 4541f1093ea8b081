// Packing a whole save as the save menu writes it: the five blocks of the
// save file and the settings block (written first by every save), next to
// zlib packing the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "adventure/settings/config_file.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_file.h"
#include "platform/random.h"

namespace {

struct SaveInputs {
  uint8_t image[kStateImageSize];
  BattleSnapshot snapshot;
  PilotSkillBlock skills[2];
  uint16_t thumbnail[kThumbnailPixels];
  SystemBlock block;
};

// A game some way into its story: a serialised state, a battle block of
// mostly small words, the default skill blocks and a scene's thumbnail.
const SaveInputs& Inputs() {
  static const std::unique_ptr<SaveInputs> in = [] {
    auto s = std::make_unique<SaveInputs>();
    GameState g;
    for (int v = 0; v < kStateVariables; v += 3) g.variables[v] = v;
    g.Serialize(s->image, SerializeContext{});
    plat::Lcg r(5);
    for (uint8_t& b : s->snapshot.bytes) b = static_cast<uint8_t>(r.Next() % 7 == 0 ? r.Next() & 0xFF : 0);
    for (PilotSkillBlock& k : s->skills) PSB_Reset(&k);
    for (size_t i = 0; i < kThumbnailPixels; ++i)
      s->thumbnail[i] = static_cast<uint16_t>((i % kThumbnailWidth) / 5 << 11 | (i / kThumbnailWidth) / 2 << 5);
    SystemBlockDefaults(s->block);
    return s;
  }();
  return *in;
}

void BM_SavePackGame(benchmark::State& state) {
  const SaveInputs& in = Inputs();
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> config = BuildConfigFile(in.block);
    std::vector<uint8_t> save = BuildSaveFile(in.image, in.snapshot, in.skills, in.thumbnail);
    size = config.size() + save.size();
    benchmark::DoNotOptimize(save.data());
    benchmark::DoNotOptimize(config.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SavePackGame)->Unit(benchmark::kMillisecond);

void BM_SavePackGameZlib(benchmark::State& state) {
  const SaveInputs& in = Inputs();
  std::vector<uint8_t> raw(in.image, in.image + kStateImageSize);
  raw.insert(raw.end(), in.snapshot.bytes, in.snapshot.bytes + BattleSnapshot::kSize);
  std::vector<uint8_t> block(kSystemBlockSize);
  SystemBlockToBytes(in.block, block.data());
  raw.insert(raw.end(), block.begin(), block.end());
  const auto* thumb = reinterpret_cast<const uint8_t*>(in.thumbnail);
  raw.insert(raw.end(), thumb, thumb + kThumbnailBytes);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf packedSize = 0;
  for (auto _ : state) {
    packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["bytes"] = static_cast<double>(packedSize);
}
BENCHMARK(BM_SavePackGameZlib)->Unit(benchmark::kMillisecond);

}  // namespace
