// Packed-stream reader; streams that unpack are packed again and must round-trip.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/display/pack.h"

// Unpacks the input as a stream of at most 4096 bytes and, if that works, checks that packing the
// result and unpacking it restores it. The raw input then makes the same round trip, whether or
// not it was a valid stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(4096);
  uint32_t raw = 0;
  size_t used = 0;
  if (PACK_Unpack(data, size, out.data(), out.size(), &raw, &used)) {
    out.resize(raw);
    const std::vector<uint8_t> again = PACK_Pack(out.data(), out.size());
    // Sized to exactly raw bytes, so the repacked stream has no spare room.
    std::vector<uint8_t> back(raw);
    if (!PACK_Unpack(again.data(), again.size(), back.data(), back.size(), nullptr, nullptr) || back != out)
      std::abort();
  }
  // The raw input packed and unpacked.
  const std::vector<uint8_t> s = PACK_Pack(data, size);
  std::vector<uint8_t> back(size);
  if (!PACK_Unpack(s.data(), s.size(), back.data(), back.size(), nullptr, nullptr) ||
      !std::equal(back.begin(), back.end(), data))
    std::abort();
  return 0;
}
