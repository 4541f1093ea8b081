// Decode rates of the archive codecs next to zlib on the same data, and the
// script machine's instruction rate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/huffman.h"
#include "adventure/files/lzss.h"
#include "adventure/script/script_vm.h"
#include "platform/random.h"
#include "tests/support/lzss_encoder.h"
#include "tests/support/script_assembler.h"

namespace {

// 0: script-like text; 1: 16-bit picture rows (smooth gradients with noise).
const std::vector<uint8_t>& Sample(int kind) {
  // One buffer per kind, filled on first request and then shared, so the codecs are compared on
  // identical input. The kind is used as the index and must be 0 or 1.
  static std::vector<uint8_t> data[2];
  std::vector<uint8_t>& d = data[kind];
  if (!d.empty()) return d;
  plat::Lcg r(1234);
  if (kind == 0) {
    static const char* words[] = {"the ", "mech ", "pilot ", "moves ", "to ", "sector ", "seven, ", "and ",
                                  "fires ", "at ", "once. ", "\r\n", "message ", "voice ", "wait ", "battle "};
    while (d.size() < (1u << 20)) {
      // The mean of two draws favours the middle of the list, as real text favours some words: of
      // the 256 pairs, 31 give index 7 and one gives index 15.
      const char* w = words[(r.Next() % 16 + r.Next() % 16) / 2];
      d.insert(d.end(), w, w + std::char_traits<char>::length(w));
    }
  } else {
    // The size is tested between rows, so the picture ends on a full row: at 1,280 bytes a row,
    // 820 rows or 1,049,600 bytes.
    for (int y = 0; d.size() < (1u << 20); ++y) {
      for (int x = 0; x < 640; ++x) {
        // The masks keep each channel within its 5, 6 or 5 bits. From x = 620 red is 31, and a
        // noise bit of 1 wraps it to 0.
        int red = (x / 20 + (r.Next() & 1)) & 31, green = (y / 8 + x / 40) & 63, blue = (y / 16) & 31;
        uint16_t px = static_cast<uint16_t>(red << 11 | green << 5 | blue);
        // Low byte first, then the high one.
        d.push_back(static_cast<uint8_t>(px));
        d.push_back(static_cast<uint8_t>(px >> 8));
      }
    }
  }
  return d;
}

void BM_ArchiveLzssDecode(benchmark::State& state) {
  const auto& src = Sample(static_cast<int>(state.range(0)));
  // Packing happens before the loop, so the rate covers decoding alone.
  std::vector<uint8_t> packed = testsupport::LzssEncode(src);
  std::vector<uint8_t> out(src.size());
  LzssDecoder d;
  for (auto _ : state) {
    size_t n = d.Decode(out.data(), out.size(), packed.data(), packed.size());
    benchmark::DoNotOptimize(n);
  }
  // Checked once after the loop, on what the last round left, to keep the comparison out of the
  // timing.
  if (out != src) state.SkipWithError("LZSS round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
  // Packed size over plain size, so 0.25 means a quarter of the original; smaller is better.
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(src.size());
}
BENCHMARK(BM_ArchiveLzssDecode)->Arg(0)->Arg(1);

void BM_ArchiveHuffmanDecode(benchmark::State& state) {
  const auto& src = Sample(static_cast<int>(state.range(0)));
  HuffmanCodec c;
  // The buffer is sized for this very input before Encode writes into it.
  std::vector<uint8_t> packed(HuffmanCodec::EncodedSize(src.data(), src.size()));
  c.Encode(packed.data(), packed.size(), src.data(), src.size());
  std::vector<uint8_t> out(src.size());
  for (auto _ : state) {
    size_t n = c.Decode(out.data(), out.size(), packed.data(), packed.size());
    benchmark::DoNotOptimize(n);
  }
  if (out != src) state.SkipWithError("Huffman round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(src.size());
}
BENCHMARK(BM_ArchiveHuffmanDecode)->Arg(0)->Arg(1);

void BM_ArchiveZlibUncompress(benchmark::State& state) {
  const auto& src = Sample(static_cast<int>(state.range(0)));
  // Starts as the worst-case bound, then compress2 replaces it with the real length. Later steps
  // must use this value, since the vector keeps its larger size.
  uLongf packedSize = compressBound(static_cast<uLong>(src.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, src.data(), static_cast<uLong>(src.size()), Z_DEFAULT_COMPRESSION);
  std::vector<uint8_t> out(src.size());
  for (auto _ : state) {
    // Set again in each round, because uncompress reads it as the room available and overwrites it
    // with the length written.
    uLongf outSize = static_cast<uLongf>(out.size());
    int rc = uncompress(out.data(), &outSize, packed.data(), packedSize);
    benchmark::DoNotOptimize(rc);
  }
  if (out != src) state.SkipWithError("zlib round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
  state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(src.size());
}
BENCHMARK(BM_ArchiveZlibUncompress)->Arg(0)->Arg(1);

// 14 instructions per round: i += 3; s ^= i; loop while i < limit.
constexpr int kLoopRounds = 100000;
// Five for the addition, five for the xor and four for the test and jump. It must follow the
// script text below, or the reported rate is off.
constexpr int kInstructionsPerRound = 14;

void BM_ScriptVMArithmeticLoop(benchmark::State& state) {
  std::string src =
      ".locals 2\n@0:\nloop:\n local 0\n local 0\n push 3\n add\n assign\n local 1\n local 1\n local 0\n xor\n"
      " assign\n local 0\n push " +
      std::to_string(3 * kLoopRounds) + "\n lt\n jnz loop\n host 1 0\n";
  std::vector<uint8_t> bytes = testsupport::AssembleScriptBytes(src);
  ScriptVM vm;
  for (auto _ : state) {
    // The stream is opened and started anew in each round. That cost is timed too, but is spread
    // over 1.4 million instructions.
    FileStream s;
    s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    vm.StartStream(s);
    vm.JumpToLabel(0);
    int r = vm.Run();
    benchmark::DoNotOptimize(r);
  }
  // Counts the loop body alone; the closing host instruction is left out.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLoopRounds * kInstructionsPerRound);
}
BENCHMARK(BM_ScriptVMArithmeticLoop);

}  // namespace
