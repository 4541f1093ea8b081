// Huffman: arbitrary input decoded to a size taken from the input, and the
// input itself packed and unpacked again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adventure/files/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  HuffmanCodec c;
  const size_t outSize = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) * ((data[2] & 31) != 0 ? 1 : 8);
  std::vector<uint8_t> out(outSize);
  size_t n = c.Decode(out.data(), out.size(), data + 3, size - 3);
  if (n > outSize) std::abort();

  const size_t packedSize = HuffmanCodec::EncodedSize(data, size);
  std::vector<uint8_t> packed(packedSize);
  if (c.Encode(packed.data(), packed.size(), data, size) != packedSize) std::abort();
  std::vector<uint8_t> back(size);
  if (c.Decode(back.data(), back.size(), packed.data(), packed.size()) != size) std::abort();
  if (std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
