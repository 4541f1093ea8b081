// Extra-mode progress: the input is taken as a whole "Save\Hell.dat"; an
// accepted record holds only known statuses and gauges within 0..100.
#include <cstdint>
#include <cstdlib>

#include "battle_modes/extra/extra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HellProgress p{};
  if (HELL_Progress_Parse(data, size, p)) {
    for (uint8_t s : p.status)
      if (s > kHellJustCleared) std::abort();
    for (int8_t g : p.gauge)
      if (g < 0 || g > 100) std::abort();
  }
  return 0;
}
