// 64 MB through setup's chunked copy (1,000,000-byte chunks, a call between
// them as the window's pump would be) next to std::filesystem::copy_file of
// the same file in the same folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "setup/files.h"
#include "tests/support/temp_folder.h"

namespace {

// Compares two ways of copying one generated 67,108,864-byte file inside a temporary folder.
// Folder() writes the source on its first call, and both benchmarks then read that same file and
// write to a destination of their own, replacing it on each iteration.
constexpr size_t kSize = 64u << 20;

const testsupport::TempFolder& Folder() {
  static const testsupport::TempFolder* dir = [] {
    auto* d = new testsupport::TempFolder();
    std::string data(kSize, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 24);
    // The temporary stream closes at the end of this statement, so the data is flushed before a
    // benchmark opens the file.
    std::ofstream(d->Host("source.pac"), std::ios::binary) << data;
    return d;
  }();
  return *dir;
}

void BM_SetupCopy(benchmark::State& state) {
  const std::string src = Folder().Host("source.pac"), dst = Folder().Host("setup.pac.part");
  for (auto _ : state) {
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    // Opening and truncating are timed too, as copy_file has to do its own opening.
    const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int pumps = 0;
    // 67 full chunks and a last one of 108,864 bytes.
    const auto r = setup::CopyChunks(in, out, kSize, 1000000, [&](uint64_t) { return ++pumps > 0; });
    ::close(in);
    ::close(out);
    if (r != setup::CopyResult::Done) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(pumps);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
// Wall time, because waiting for the disk does not show up as CPU time.
BENCHMARK(BM_SetupCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilesystemCopyFile(benchmark::State& state) {
  const std::string src = Folder().Host("source.pac"), dst = Folder().Host("copy_file.pac");
  for (auto _ : state) {
    // Without overwrite_existing the second iteration would throw, as the destination already
    // exists.
    std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_FilesystemCopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
