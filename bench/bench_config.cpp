// Packing and unpacking the settings file's 688,640-byte block, next to zlib
// on the same stored image.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "adventure/settings/config_file.h"
#include "adventure/settings/system_block.h"
#include "platform/random.h"

namespace {

// A block well into a play: flags seen, a quarter of the read marks set.
const SystemBlock& PlayedBlock() {
  // Built on the first call and kept, so later calls cost a guard check and all three benchmarks
  // get the same block; the fixed seed makes its contents repeat from run to run.
  static const std::unique_ptr<SystemBlock> block = [] {
    auto b = std::make_unique<SystemBlock>();
    SystemBlockDefaults(*b);
    plat::Lcg r(77);
    for (auto& row : b->ReadMarks)
      for (int e = 0; e < kReadMarkEntries / 4; ++e) row[e] = static_cast<int32_t>(r.Next() % 3000);
    for (auto& row : b->CgSeenFlags)
      for (auto& w : row) w = r.Next() & 1;
    for (auto& row : b->FlowFlags) row[0] = row[1] = 1;
    return b;
  }();
  return *block;
}

void BM_ConfigBuildFile(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> file = BuildConfigFile(PlayedBlock());
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  // Counts the unpacked block, not the file, so that the rate compares directly with parsing and
  // with zlib.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSystemBlockSize));
  // Packed size over unpacked size: 0.25 would mean a file a quarter of the block's length.
  state.counters["ratio"] = static_cast<double>(size) / kSystemBlockSize;
}
BENCHMARK(BM_ConfigBuildFile);

void BM_ConfigParseFile(benchmark::State& state) {
  const std::vector<uint8_t> file = BuildConfigFile(PlayedBlock());
  // One block on the heap takes the result of every pass, so its allocation stays outside the
  // timing.
  auto out = std::make_unique<SystemBlock>();
  for (auto _ : state) {
    bool ok = ParseConfigFile(file.data(), file.size(), *out);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSystemBlockSize));
}
BENCHMARK(BM_ConfigParseFile);

void BM_ConfigZlibRoundTrip(benchmark::State& state) {
  std::vector<uint8_t> image(kSystemBlockSize);
  SystemBlockToBytes(PlayedBlock(), image.data());
  std::vector<uint8_t> packed(compressBound(kSystemBlockSize));
  std::vector<uint8_t> out(kSystemBlockSize);
  uLongf packedSize = 0;
  for (auto _ : state) {
    // compress2 reads this as the room available and writes the packed length back, so it is set
    // again for each pass; otherwise the second pass would be offered only the first one's length.
    packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, image.data(), kSystemBlockSize, Z_DEFAULT_COMPRESSION);
    uLongf outSize = kSystemBlockSize;
    uncompress(out.data(), &outSize, packed.data(), packedSize);
    benchmark::DoNotOptimize(out.data());
  }
  // Checked once, after the timing: the last pass's output is compared byte for byte with the
  // image.
  if (out != image) state.SkipWithError("zlib round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSystemBlockSize));
  state.counters["ratio"] = static_cast<double>(packedSize) / kSystemBlockSize;
}
BENCHMARK(BM_ConfigZlibRoundTrip);

}  // namespace
