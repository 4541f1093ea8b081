// The settings store's file parser: anything parses or is refused, never
// crashes, and what parses writes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<plat::reg::store::Value> values;
  if (plat::reg::store::Parse(data, size, values)) {
    std::vector<uint8_t> again = plat::reg::store::Serialize(values);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  return 0;
}
