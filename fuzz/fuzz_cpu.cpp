// The ".cpu" program reader: anything loads (a short image leaves the rest
// zero) without a fault; what loads writes an image that reads back to the
// same program and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/cpu/cpu_internal.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::debugcapture::Enable(true), true);
  (void)quiet;
  plat::debugcapture::Take();
  CpuData program{};
  CPU_Data_Parse(data, size, &program, "fuzz");
  const std::vector<uint8_t> once = CPU_Data_Bytes(program);
  CpuData again{};
  if (CPU_Data_Parse(once.data(), once.size(), &again, "fuzz") != 1) std::abort();
  if (again.behaviorCount != program.behaviorCount || again.patternCount != program.patternCount ||
      again.reactionCount != program.reactionCount)
    std::abort();
  if (CPU_Data_Bytes(again) != once) std::abort();
  // The editor's list operations on what was read.
  CPU_Pattern_Copy(&again, 0, 0);
  CPU_Pattern_Copy(&again, 0, again.patternCount - 1);
  CPU_Behavior_Del(&again, 0);
  CPU_Step_Ins(again.patterns, size > 0 ? data[0] : 0);
  CPU_Data_Clear(&again);
  CPU_Data_Clear(&program);
  return 0;
}
