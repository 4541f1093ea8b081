// Replays: the input is taken as a whole replay file (packed); an accepted one
// holds exactly its words and only values the continuous mode can use.
#include <cstdint>
#include <cstdlib>

#include "battle_modes/replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ReplayState s;
  if (RPL_ParseFile(data, size, s, nullptr)) {
    if (s.count != s.capacity || s.words.size() != s.count || s.position > s.count || s.stage > kReplayStages)
      std::abort();
    for (uint16_t e : s.equipped)
      if (e >= kSkillRows) std::abort();
  }
  return 0;
}
