// The ".waz" skill list reader: anything loads or is refused without a fault;
// what loads (bad fields neutralised) writes an image that reads back to the
// same records and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/skill/waza_internal.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::debugcapture::Enable(true), true);
  (void)quiet;
  plat::debugcapture::Take();
  WazaRecord* records = nullptr;
  int16_t count = 0;
  const int spare = size > 0 ? data[0] & 1 : 0;
  if (!WAZA_List_Parse(data, size, spare, "fuzz", &records, &count)) {
    if (records != nullptr || count != 0) std::abort();
    return 0;
  }
  const std::vector<uint8_t> once = WAZA_List_Bytes(records, count);
  WazaRecord* again = nullptr;
  int16_t againCount = 0;
  if (!WAZA_List_Parse(once.data(), once.size(), 0, "fuzz", &again, &againCount) && count != 0) std::abort();
  if (againCount != count) std::abort();
  if (WAZA_List_Bytes(again, againCount) != once) std::abort();
  WAZA_List_Free(again, againCount);
  WAZA_List_Free(records, count);
  return 0;
}
