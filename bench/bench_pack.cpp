// Packed-stream decoding against zlib's uncompress on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "engine/display/pack.h"
#include "platform/random.h"

namespace {

// Picture-like data: 16-bit rows of flat runs and gradients with some noise,
// the kind of body ".grp" and sprite files hold.
std::vector<uint8_t> PictureData(size_t width, size_t height) {
  // The fixed seed gives every run the same picture, so ratios and speeds can be compared between
  // runs.
  plat::Lcg rng(12345);
  std::vector<uint8_t> v;
  v.reserve(width * height * 2);
  for (size_t y = 0; y < height; ++y) {
    uint16_t p = static_cast<uint16_t>(rng.Next());
    for (size_t x = 0; x < width; ++x) {
      const int r = rng.Next();
      // A remainder of 0 picks a new colour; 1 to 3 add one to each 565 channel (0x0821 has the
      // lowest bit of all three set); 4 to 15 repeat the colour, which makes the flat runs.
      if (r % 16 == 0) p = static_cast<uint16_t>(rng.Next() * 3);
      else if (r % 16 < 4) p = static_cast<uint16_t>(p + 0x0821);
      // Diagonal bands: x 50, y 20 gives 70 % 64 = 6, so zero. The colour p keeps changing
      // underneath.
      const uint16_t q = (x + y) % 64 < 20 ? 0 : p;  // transparent areas
      v.push_back(static_cast<uint8_t>(q));
      v.push_back(static_cast<uint8_t>(q >> 8));
    }
  }
  return v;
}

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> d = PictureData(640, 480);
  return d;
}

void BM_PackedStreamDecode(benchmark::State& state) {
  const std::vector<uint8_t>& raw = Data();
  // Packed before the loop, so that only unpacking is timed.
  const std::vector<uint8_t> packed = PACK_Pack(raw.data(), raw.size());
  std::vector<uint8_t> out(raw.size());
  for (auto _ : state) {
    const int ok = PACK_Unpack(packed.data(), packed.size(), out.data(), out.size(), nullptr, nullptr);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts unpacked bytes, so decoders with different ratios are rated on the same output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(raw.size());
}
BENCHMARK(BM_PackedStreamDecode);

void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& raw = Data();
  // compress2 reads bound as the room available and overwrites it with the size used, to which z
  // is then cut.
  uLongf bound = compressBound(raw.size());
  std::vector<uint8_t> z(bound);
  compress2(z.data(), &bound, raw.data(), raw.size(), static_cast<int>(state.range(0)));
  z.resize(bound);
  std::vector<uint8_t> out(raw.size());
  for (auto _ : state) {
    // Reset for each pass, since uncompress also takes the capacity here and replaces it with the
    // length written.
    uLongf len = out.size();
    const int r = uncompress(out.data(), &len, z.data(), z.size());
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(z.size()) / static_cast<double>(raw.size());
}
// zlib levels: 1 is the fastest, 9 packs tightest.
BENCHMARK(BM_ZlibUncompress)->Arg(1)->Arg(6)->Arg(9);

void BM_PackedStreamEncode(benchmark::State& state) {
  const std::vector<uint8_t>& raw = Data();
  // The time includes allocating and freeing the returned vector.
  for (auto _ : state) benchmark::DoNotOptimize(PACK_Pack(raw.data(), raw.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_PackedStreamEncode)->Unit(benchmark::kMillisecond);

}  // namespace
