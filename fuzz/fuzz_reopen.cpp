// Continuous-mode suspend files: the input is taken as a whole
// "Save\Reopen%02d.dat"; an accepted one has its stage within the replays'
// stages and a skill block whose lists hold only skill numbers.
#include <cstdint>
#include <cstdlib>

#include "battle_modes/continuous/continuous.h"
#include "battle_modes/replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PilotSkillBlock block;
  static ContStageRecord record;
  if (CONT_Reopen_Parse(data, size, &block, &record, nullptr)) {
    if (size != kContSuspendSize || record.stage > static_cast<uint32_t>(kReplayStages)) std::abort();
    for (const auto& list : block.equip)
      for (uint16_t s : list)
        if (s >= kSkillRows) std::abort();
  }
  return 0;
}
