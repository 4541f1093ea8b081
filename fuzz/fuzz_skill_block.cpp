// The pilot skill block reader: anything loads or is refused without touching
// the block, never crashes, and what loads writes back byte for byte (the
// address slot at byte 264 always as zero).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/tasks/skill_block.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::debugcapture::Enable(true), true);
  (void)quiet;
  plat::debugcapture::Take();
  PilotSkillBlock b;
  PSB_Reset(&b);
  const PilotSkillBlock before = b;
  if (!PSB_Read(&b, data, size)) {
    if (std::memcmp(&b, &before, sizeof b) != 0) std::abort();
    return 0;
  }
  std::vector<uint8_t> again(kPilotSkillBlockSize);
  PSB_Write(b, again.data());
  for (size_t i = 0; i < size; ++i) {
    const uint8_t expected = (i >= 264 && i < 268) ? 0 : data[i];
    if (again[i] != expected) std::abort();
  }
  return 0;
}
