// The battle voice list reader: anything is read or refused without a fault;
// every name kept is terminated, non-empty and a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/voice/voice.h"
#include "platform/debug.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::debugcapture::Enable(true), true);
  (void)quiet;
  plat::debugcapture::Take();
  BattleVoiceList list;
  const int kept = VOICE_List_Parse(data, size, &list, "fuzz");
  if (size < kVoiceListSize) {
    if (kept != -1) std::abort();
    return 0;
  }
  int named = 0;
  for (auto& category : list.names) {
    for (auto& name : category) {
      if (std::memchr(name, 0, sizeof name) == nullptr) std::abort();
      if (name[0] == '\0') continue;
      if (!plat::fs::IsSafeDataName(name)) std::abort();
      ++named;
    }
  }
  if (named != kept) std::abort();
  return 0;
}
