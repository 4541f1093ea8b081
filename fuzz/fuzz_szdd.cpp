// "SZDD" expansion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  // Nothing checks the expanded bytes; only a fault inside the call shows.
  plat::fs::ExpandSzdd(data, size, out);
  return 0;
}
