// Case-insensitive name resolution against the host's own lookup of the
// exact spelling.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

struct Tree {
  testsupport::TempFolder tmp;
  Tree() {
    for (int i = 0; i < 200; ++i) tmp.WriteHostFile("Dat/Waza/w" + std::to_string(i) + ".waz", "");
  }
};

// Built on first use and shared by the three benchmarks, so the 200 files are written once.
Tree& GetTree() {
  static Tree t;
  return t;
}

void BM_FilesResolveCached(benchmark::State& state) {
  // Each part below the temporary folder differs in case from the file on disk, and one separator
  // is a backslash. Nothing flushes the cache in the loop, so later passes can reuse the first
  // one's work.
  const std::string name = GetTree().tmp.path() + "/dat\\WAZA\\W123.WAZ";
  for (auto _ : state) benchmark::DoNotOptimize(plat::fs::ResolveExisting(name));
}
BENCHMARK(BM_FilesResolveCached);

void BM_FilesHostStatExact(benchmark::State& state) {
  const std::string path = GetTree().tmp.path() + "/Dat/Waza/w123.waz";
  struct stat st{};
  for (auto _ : state) benchmark::DoNotOptimize(::stat(path.c_str(), &st));
}
BENCHMARK(BM_FilesHostStatExact);

void BM_FilesResolveAfterFlush(benchmark::State& state) {
  const std::string name = GetTree().tmp.path() + "/dat\\WAZA\\W123.WAZ";
  for (auto _ : state) {
    // Flushed inside the timing, so the result includes the flush as well as a lookup that starts
    // with nothing cached.
    plat::fs::FlushCache();
    benchmark::DoNotOptimize(plat::fs::ResolveExisting(name));
  }
}
BENCHMARK(BM_FilesResolveAfterFlush);

}  // namespace
