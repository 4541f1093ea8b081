// LZSS expansion, checked against a byte-at-a-time ring of the format.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adventure/files/lzss.h"

namespace {
// Expands the input twice, with the decoder under test and with this plain ring version, and
// aborts unless both give the same length and bytes. The first two input bytes set the output
// limit, the rest is the stream.
std::vector<uint8_t> Reference(const uint8_t* in, size_t n, size_t outSize) {
  std::vector<uint8_t> ring(4096, 0), out;
  // 4078 is 4096 - 18, and 18 is the longest match (15 + 3).
  unsigned w = 4078;
  size_t i = 0;
  while (i < n && out.size() < outSize) {
    unsigned flags = in[i++];
    for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (i >= n) return out;
        ring[w] = in[i++];
        if (out.size() < outSize) out.push_back(ring[w]);
        w = (w + 1) & 4095;
      } else {
        if (i + 1 >= n) return out;
        // Bytes 0x12 0x34 give p = 0x312 and len = 7.
        unsigned p = in[i] | ((in[i + 1] & 0xF0u) << 4), len = (in[i + 1] & 0x0Fu) + 3;
        i += 2;
        for (unsigned k = 0; k < len; ++k) {
          uint8_t c = ring[(p + k) & 4095];
          ring[w] = c;
          if (out.size() < outSize) out.push_back(c);
          w = (w + 1) & 4095;
        }
      }
    }
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outSize = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) * 4;
  std::vector<uint8_t> out(outSize);
  LzssDecoder d;
  size_t n = d.Decode(out.data(), out.size(), data + 2, size - 2);
  std::vector<uint8_t> want = Reference(data + 2, size - 2, outSize);
  // Lengths are compared first, so std::equal stays inside out.
  if (n != want.size() || !std::equal(want.begin(), want.end(), out.begin())) std::abort();
  return 0;
}
