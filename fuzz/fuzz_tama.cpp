// The bullet table reader: anything loads or is refused without a fault; a
// loaded table names only bullet types it holds, and writes an image that
// loads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/bullet/tama.h"
#include "battle/skill/waza_internal.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::debugcapture::Enable(true), true);
  (void)quiet;
  plat::debugcapture::Take();
  if (!TAMA_Data_Parse(data, size, 0, "fuzz")) {
    if (g_BulletTable.records != nullptr || g_BulletTable.count != 0) std::abort();
    return 0;
  }
  const BulletTable& t = g_BulletTable;
  for (int i = 0; i < t.count; ++i) {
    const WazaRecord& r = t.records[i];
    for (int p = 0; r.phases != nullptr && p < r.phaseCount; ++p)
      if (r.phases[p].fire.bulletType < -1 || r.phases[p].fire.bulletType >= t.count) std::abort();
  }
  const std::vector<uint8_t> once = WAZA_List_Bytes(t.records, t.count);
  const int16_t count = t.count;
  if (!TAMA_Data_Parse(once.data(), once.size(), 0, "fuzz") && count != 0) std::abort();
  if (g_BulletTable.count != count) std::abort();
  if (WAZA_List_Bytes(g_BulletTable.records, g_BulletTable.count) != once) std::abort();
  TAMA_Type_Del(-1);
  return 0;
}
